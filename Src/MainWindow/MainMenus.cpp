/*
 * Turns compact text descriptions into the main window's menus and tool bar. BuildMainMenus walks
 * the top-level entries and hands each one's contents to TMenuBuilder, which splits them, looks
 * the commands up in the catalogue and calls itself for nested menus. On the way the builder
 * records in the shared TMainMenus the menus that receive run-time lists. The tool bar goes
 * through the same builder, after its two drop-down buttons and the save command have been added
 * by hand.
 */
#include "MainWindow/MainMenus.h"

#include "MainWindow/CommandCatalogue.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace velto {

namespace {

// The menu tree: a sub-menu is its caption with its items in parentheses; "-" is a
// separator, "*Name" the place a run-time list follows, anything else a command.
constexpr const char* MenuTree[] = {
    "&File(&New(actNewImage,actNewIcon,actNewCursor,actNewToolbar,-,actNewIcl,actNewCul),actOpen,actSave,"
    "actSaveAs,actClose,actCloseAll,-,actCapture,actExtract,-,&Recent Files(actClear,-,*RecentFiles),-,actExit)",
    "&Edit(actUndo,actUndoAll,actRedo,actRedoAll,-,actDelete,actCut,actCopy,actCopyMerged,actPaste,actPasteNew,"
    "actPasteLayer,-,actSelAll,actSelNone,actSelInvert,-,actLoadSelection,actSaveSelection,-,actSelFit,actSelOrig,"
    "actSelToFront,actSelToBack)",
    "&View(actZoomIn,actZoomOut,actFitScreen,actActualPixels,-,actAutoZoom,actGrid,actSideBar)",
    "Effe&cts(actLast,-,C&olors(actGrayscale,actInvert,-,actRed,actGreen,actBlue,actYellow,actCyan,actMagenta,-,"
    "actSwapRG,actSwapRB,actSwapGB),&Emboss(actEmbossColor,actEmbossDark,actEmboss,actEmbossLight),&Blur(actAverage,"
    "actBlur,actBlurSoft,actBlurMore,actMotionBlur,actGaussBlur),&Sharpen(actSharpen,actSharpenLess,actSharpenMore,"
    "actSharpenDir),E&dges(actFindEdgesVert,actFindEdgesHoriz,actEnhanceEdges,actDetectEdges,actEdgesStrong,"
    "actEdgesWeak,actContour),actNoise,actGlow,actWaggle,actPattern,actPaintDark,actPaintBright,actShake,actShakeLess,"
    "actPale,actScene,actDropShadow,-,actCustomFilter)",
    "&Adjustments(actContrast,actHue,actColBalance,actLevels,actCurves,actBevel,actOpacity,actFade,actShadow,"
    "actReplace,actReplacePixels,actTransp,-,actSize,actCanvasSize,actExpand,actTrim,-,&Rotate/Flip(actRotate,"
    "actRotateLeft,actRotateRight,actRotate180,actFlipHoriz,actFlipVert),-,&Data Type(act32Bits,act24Bits,act8Bits,"
    "act4Bits,actWin4Bits,actWin1Bit))",
    "&Image(actNew,actDel,actDelMore,actImportImage,-,actDuplicate,actPrev,actNext,-,&Cursor(actHotSpot,"
    "actTestCursor),&Animation(actAuthor,actFrameRate,-,actDuplicateFrame,actFrameUp,actFrameDown,actFrameReverse),"
    "Ima&ge Strip(actToolbarTranspCol,actDuplicateImage,actImageUp,actImageDown,actReverseImages),-,actCreateWinIco,"
    "actCreateMacIco,actCreateCur,actCreateAndroidIco,actCreateiPhoneIco,-,actSnapshot,actProperties)",
    "&Options(actPreferences,-,&Languages(actSelectLanguage,-,*Languages),-,actFilterAlpha,actAntialiasing,"
    "actSelTrans,actAdjustAll)",
    "&Tools(actBatchIcon,actBatchImage,actBatchExtract,-,actResEditIcl,actResEditCul,-,actIconCustomization)",
    "&Window(&Arrange(actArrangeCascade,actArrangeTile,actArrangeTileHoriz,actArrangeTileVert),&Toolbars And Panels("
    "actToolbar,actLocalToolbar,actPanelToolProperties,actStatusbar,-,actPanelBrushes,actPanelColors,"
    "actPanelExplorer,actPanelGradients,actPanelHistogram,actPanelHistory,actPanelInfo,actPanelLayers,"
    "actPanelPalette,actPanelPreview,actPanelSwatches,actPanelTools),&Workspace(actSaveWorkspace,"
    "actDeleteWorkspace,-,actShortcuts,-,actDefaultWorkspace,-,*Workspaces),-,*Windows)",
    "&Help(actHelp,actTutorials,actForum,actTip,actHomePage,actObjectPacks,-,actUpdate,-,actAbout)",
};

// The same list as the New sub-menu of the File entry in MenuTree; a command added to one has to
// be added to the other to keep them alike.
constexpr const char* NewItems = "actNewImage,actNewIcon,actNewCursor,actNewToolbar,-,actNewIcl,actNewCul";
constexpr const char* ToolBarItems = "-,actCut,actCopy,actPaste,-,actUndo,actRedo,-,actCreateWinIco,actCreateMacIco,"
                                     "actCreateCur,actCreateAndroidIco,actCreateiPhoneIco,-,actIconCustomization,-,"
                                     "actFilterAlpha,actAntialiasing,actSelTrans,actAdjustAll";

// Splits a list of items at the commas outside parentheses.
QStringList SplitItems(const QString& Text)
{
    // Only commas at depth 0 split, so nested lists stay whole for the next call: "a,b(c,d),e"
    // gives "a", "b(c,d)" and "e".
    QStringList items;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            items.append(Text.mid(start, i - start));
            start = i + 1;
        }
    }
    // The last item has no comma after it and is taken here. Empty text gives an empty list, and a
    // comma at the very end adds no empty item.
    if (start < Text.size())
        items.append(Text.mid(start));
    return items;
}

// Fills menus and tool bars from item lists. It keeps references to the catalogue and to the
// result structure, so both must outlive it.
class TMenuBuilder {
public:
    TMenuBuilder(TCommandCatalogue& Catalogue, TMainMenus& Menus) : FCatalogue(Catalogue), FMenus(Menus) {}

    // Adds the items in the order of the text. Menu is a plain QWidget because both a QMenu and a
    // QToolBar take actions through addAction.
    void Fill(QWidget& Menu, const QString& Items)
    {
        for (const QString& item : SplitItems(Items)) {
            if (item == QLatin1String("-")) {
                // QWidget has no addSeparator, so the separator is an action made by hand, owned
                // by the menu or bar it stands in.
                auto* separator = new QAction(&Menu);
                separator->setSeparator(true);
                Menu.addAction(separator);
            } else if (item.startsWith(QLatin1Char('*'))) {
                // A run-time list adds no action here; its menu is only remembered. In a tool bar
                // the cast gives null and the marker is ignored.
                if (auto* menu = qobject_cast<QMenu*>(&Menu))
                    Remember(item.mid(1), menu);
            } else if (const qsizetype open = item.indexOf(QLatin1Char('(')); open >= 0) {
                QMenu* sub = NewMenu(item.left(open), &Menu);
                // Drops the caption, the opening and the final parenthesis: in "&Blur(a,b)" open
                // is 5 and the size 10, so 3 characters from position 6 give "a,b". The item must
                // therefore end with its closing parenthesis.
                Fill(*sub, item.mid(open + 1, item.size() - open - 2));
                Menu.addAction(sub->menuAction());
            } else if (QAction* action = FCatalogue.Action(item)) {
                Menu.addAction(action);
            }
        }
    }

    // Makes an empty menu owned by Parent; the caller still has to attach it. The object name is
    // "mnu" plus the caption's letters, so "&Rotate/Flip" becomes "mnuRotateFlip". Names can
    // repeat: the File menu's New sub-menu and the tool bar's New drop-down are both "mnuNew".
    QMenu* NewMenu(const QString& Caption, QWidget* Parent)
    {
        auto* menu = new QMenu(Caption, Parent);
        QString name = QStringLiteral("mnu");
        for (const QChar c : Caption)
            if (c.isLetter())
                name += c;
        menu->setObjectName(name);
        menu->setToolTipsVisible(false);
        // Sub-menus are made here too, so opening one refreshes the commands again.
        QObject::connect(menu, &QMenu::aboutToShow, &FCatalogue, &TCommandCatalogue::UpdateAll);
        return menu;
    }

private:
    // Maps a marker's name to its field in the result. The names must match those in MenuTree; an
    // unknown one is dropped and its field stays null. Note that "Windows" is stored in the field
    // Window.
    void Remember(const QString& List, QMenu* Menu)
    {
        if (List == QLatin1String("RecentFiles"))
            FMenus.RecentFiles = Menu;
        else if (List == QLatin1String("Languages"))
            FMenus.Languages = Menu;
        else if (List == QLatin1String("Workspaces"))
            FMenus.Workspaces = Menu;
        else if (List == QLatin1String("Windows"))
            FMenus.Window = Menu;
    }

    TCommandCatalogue& FCatalogue;
    TMainMenus& FMenus;
};

// The bars' colours: the menu bar's face, a white highlight, black text on selected
// buttons and grey disabled text.
void SetBarColours(QWidget& Bar)
{
    QPalette palette = Bar.palette();
    palette.setColor(QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    // Only the disabled group is changed for these roles, so enabled text keeps the bar's own
    // colour.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        palette.setColor(QPalette::Disabled, role, QColor(0x6D, 0x6D, 0x6D));
    Bar.setPalette(palette);
}

// Makes a split button: its face triggers Action and its arrow opens Menu. The bar owns the
// button, but setMenu does not take ownership of the menu, which therefore needs a parent of its
// own.
QToolButton* DropDownButton(QToolBar& Bar, QAction* Action, QMenu* Menu)
{
    auto* button = new QToolButton(&Bar);
    button->setDefaultAction(Action);
    button->setMenu(Menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Bar.addWidget(button);
    return button;
}

} // namespace

// The pointers returned are owned by their Qt parents, not by the caller, and are valid only as
// long as the window and the tool bar keep those objects. The catalogue must already hold its
// commands, since the actions are looked up during the build.
TMainMenus BuildMainMenus(QMainWindow& Window, QToolBar& ToolBar, TCommandCatalogue& Catalogue)
{
    TMainMenus menus;
    // The builder writes into menus while it fills, so the run-time list fields are complete only
    // after the loop over MenuTree.
    TMenuBuilder builder(Catalogue, menus);
    menus.MenuBar = new QMenuBar(&Window);
    menus.MenuBar->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    for (const char* top : MenuTree) {
        const QString text = QString::fromLatin1(top);
        const qsizetype open = text.indexOf(QLatin1Char('('));
        QMenu* menu = builder.NewMenu(text.left(open), menus.MenuBar);
        // The same cut as for a sub-menu in Fill: every MenuTree entry has to be a caption
        // followed by one list in parentheses.
        builder.Fill(*menu, text.mid(open + 1, text.size() - open - 2));
        menus.MenuBar->addMenu(menu);
    }
    Window.setMenuBar(menus.MenuBar);
    SetBarColours(*menus.MenuBar);

    ToolBar.setToolButtonStyle(Qt::ToolButtonIconOnly);
    menus.NewDropDown = builder.NewMenu(QStringLiteral("New"), &ToolBar);
    builder.Fill(*menus.NewDropDown, QString::fromLatin1(NewItems));
    menus.NewButton = DropDownButton(ToolBar, Catalogue.Action(QStringLiteral("actNewImage")), menus.NewDropDown);
    menus.OpenDropDown = builder.NewMenu(QStringLiteral("Open"), &ToolBar);
    auto* placeholder = new QAction(menus.OpenDropDown);
    placeholder->setVisible(false);
    menus.OpenDropDown->addAction(placeholder);
    menus.OpenButton = DropDownButton(ToolBar, Catalogue.Action(QStringLiteral("actOpen")), menus.OpenDropDown);
    ToolBar.addAction(Catalogue.Action(QStringLiteral("actSave")));
    // The order of the calls is the order on the bar: New, Open, Save, then this list, whose
    // leading "-" sets it apart from those three.
    builder.Fill(ToolBar, QString::fromLatin1(ToolBarItems));
    SetBarColours(ToolBar);
    return menus;
}

} // namespace velto
