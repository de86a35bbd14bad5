/*
 * Keeps one document on screen with its toolbar, side bar and zoomable canvas, from opening to
 * closing. The constructor builds the widgets, FormCreate attaches to the subjects and applies the
 * settings, and SetImage then takes over the document and shows the buttons its kind needs. Many
 * buttons select this window first and then run an action of the main window by name. Subject
 * notifications are acted on only while this window is the selected one. FormClose detaches the
 * window, removes it from the window manager and frees the document, so FImage can be null in any
 * method.
 */
#include "Workspace/FormCanvas.h"

#include "Formats/Exporters.h"
#include "Model/Selection.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTMultiImage.h"
#include "Model/VTToolbar.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/GDIImage.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"
#include "Workspace/ZoomBase.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace velto {

namespace {

constexpr int AntsInterval = 200;
constexpr uint32_t SystemColorFlag = 0xFF000000u;

IToolManager* Tools()
{
    return AppContext ? AppContext->ToolMngr : nullptr;
}

ITool* ActiveTool()
{
    IToolManager* tools = Tools();
    return tools ? tools->Tool() : nullptr;
}

void Notify(TSubject* subject)
{
    if (subject)
        subject->Notify();
}

// The toolbar image list: the theme's when one is loaded, else the built-in pictures.
TPngImageList ToolbarImages()
{
    if (ThemeMngr && ThemeMngr->Loaded())
        return ThemeMngr->Toolbar;
    return TThemeManager::BuiltInList(TThemeList::tlToolbar);
}

} // namespace

// Turns a stored window colour into a Qt colour. A top byte of 0xFF marks a palette colour picked
// by the low byte; otherwise the low three bytes are red, green and blue from the bottom up, so
// 0x00FF8000 gives red 0, green 128 and blue 255.
QColor WindowColorToQColor(uint32_t Value)
{
    if ((Value & SystemColorFlag) == SystemColorFlag) {
        // The system colours the program stores; button face is the one "WindowColor"
        // defaults to.
        switch (Value & 0xFFu) {
        case 5:
            return QApplication::palette().color(QPalette::Base);
        case 12:
            return QApplication::palette().color(QPalette::Dark);
        default:
            return QApplication::palette().color(QPalette::Button);
        }
    }
    return QColor(int(Value & 0xFFu), int((Value >> 8) & 0xFFu), int((Value >> 16) & 0xFFu));
}

TfrmCanvas::TfrmCanvas(QWidget* parent) : TfrmBase(QStringLiteral("frmCanvas"), parent)
{
    FCentreOnMainForm = false;
    setWindowFlags(Qt::Widget);
    // Closing does not delete the widget by itself: closeEvent schedules the deletion of the
    // sub-window, and this window goes with it as its child.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Made before the child widgets because the event handlers use it without a null test.
    CapHint = std::make_unique<TCaptionHint>();
    CreateActions();
    CreateCanvas();
    QWidget* sidebar = CreateSidebar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ActionToolBar1);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(sidebar);
    body->addWidget(imgCanvas, 1);
    layout->addLayout(body, 1);
    setAutoFillBackground(true);
    setMouseTracking(true);
    TmrAnt.SetInterval(AntsInterval);
    TmrAnt.SetOnTimer([this] { AntsTick(); });
    // Installed only once the canvas and the side bar exist, because eventFilter reads them while
    // it compares the watched object.
    ActionToolBar1->installEventFilter(this);
}

TfrmCanvas::~TfrmCanvas()
{
    // A window freed without closing (the end of the program) is forgotten all the same.
    if (IToolManager* tools = Tools())
        tools->WindowClosed(this);
    // The canvas outlives this part of the window while the base destructor frees the
    // children: it must not call back into it.
    TGDIZoomImage* image = imgCanvas->Image();
    image->OnMouseDown = nullptr;
    image->OnMouseMove = nullptr;
    image->OnMouseUp = nullptr;
    image->OnMouseEnter = nullptr;
    image->OnMouseLeave = nullptr;
    image->OnDblClick = nullptr;
    image->OnBeforePaintFinished = nullptr;
    image->OnDragOver = nullptr;
    image->OnDragDrop = nullptr;
    DetachSidebar();
    imgCanvas->OnBorderClicked = nullptr;
    imgCanvas->OnScrolled = nullptr;
    imgCanvas->GetCenterCont()->removeEventFilter(this);
    ActionToolBar1->removeEventFilter(this);
    if (QMdiSubWindow* sub = SubWindow())
        sub->removeEventFilter(this);
    // Covers a window that is freed without FormClose having detached it.
    if (SubjectMngr) {
        SubjectMngr->FZoomChanged->Detach(this);
        SubjectMngr->FImageSelected->Detach(this);
        SubjectMngr->FImageChanged->Detach(this);
        SubjectMngr->FWindowSelected->Detach(this);
    }
}

// Creates an action owned by this window. The caption stands in for an empty hint, and a negative
// image index leaves the action without an icon.
QAction* TfrmCanvas::AddAction(const QString& name, const QString& caption, const QString& hint, int image)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint.isEmpty() ? caption : hint);
    if (image >= 0)
        action->setIcon(ToolbarImages().Icon(image));
    Components().Add(action);
    return action;
}

void TfrmCanvas::CreateActions()
{
    ActionToolBar1 = new QToolBar(this);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ActionToolBar1->setIconSize(QSize(16, 16));
    ActionToolBar1->setMaximumHeight(27);
    ActionToolBar1->setFloatable(false);
    ActionToolBar1->setMovable(false);

    actNewImg = AddAction("actNewImg", "Add New Image...", {}, 11);
    actDelImg = AddAction("actDelImg", "Delete Image", {}, 12);
    actImportImg = AddAction("actImportImg", "Import Image...", {}, 13);
    actZoomOut = AddAction("actZoomOut", "Zoom Out", {}, 9);
    actZoomIn = AddAction("actZoomIn", "Zoom In", {}, 10);
    actAutoZoom = AddAction("actAutoZoom", "Automatic Zoom", "Automatically Zoom Images", 57);
    actLocalGrid = AddAction("actLocalGrid", "Local Grid", "Show/Hide Grid", 16);
    actLocalSidebar = AddAction("actLocalSidebar", "Local Side Bar", "Show/Hide Side Bar", 17);
    actCompress = AddAction("actCompress", "Compress", "Compress Image for Windows Vista", 71);
    actHotSpot = AddAction("actHotSpot", "Hot Spot...", "Set cursor hot spot", 18);
    actTestCursor = AddAction("actTestCursor", "Test Cursor...", "Test cursor", 19);
    actFrameRate = AddAction("actFrameRate", "Frame Rate...", "Set animation frame rate", 20);
    actAuthor = AddAction("actAuthor", "Author and Name...", "Author and Name", 21);
    actTranspCol = AddAction("actTranspCol", "Transparent Color", {}, 70);
    for (QAction* toggle : {actAutoZoom, actLocalGrid, actLocalSidebar, actCompress})
        toggle->setCheckable(true);

    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setEditable(true);
    // By default an editable combo box completes typed text from its list, which could turn a
    // freely typed zoom into a listed one. NoInsert likewise keeps typed values out of the list.
    cmbZoom->setCompleter(nullptr);
    cmbZoom->setInsertPolicy(QComboBox::NoInsert);
    cmbZoom->setMaxVisibleItems(25);
    for (auto step = TZoomBase::ZoomSteps.rbegin(); step != TZoomBase::ZoomSteps.rend(); ++step)
        cmbZoom->addItem(TZoomBase::FormatZoom(*step));
    cmbZoom->setCurrentText(QStringLiteral("100 %"));
    cmbZoom->setMinimumContentsLength(7);
    // A toolbar is filled with actions, so the combo box is wrapped in one and gets a position in
    // ToolbarItems like the buttons.
    auto* placeholder = new QWidgetAction(this);
    placeholder->setObjectName(QStringLiteral("actPlaceholder"));
    placeholder->setDefaultWidget(cmbZoom);
    actPlaceholder = placeholder;

    auto separator = [this] {
        auto* action = new QAction(this);
        action->setSeparator(true);
        return action;
    };
    // The order must agree with the pos constants, which index this vector when FormCreate,
    // ShowTypeItems and UpdateActions switch items on and off. Counted from 0, actCompress is at
    // 12 and actTranspCol at 18; an item inserted before them moves every later position.
    ToolbarItems = {actNewImg,   actDelImg,     actImportImg, separator(),     actZoomOut,  actPlaceholder, actZoomIn,
                    separator(), actAutoZoom,   actLocalGrid, actLocalSidebar, separator(), actCompress,    separator(),
                    actHotSpot,  actTestCursor, actFrameRate, actAuthor,       actTranspCol};
    for (QAction* item : ToolbarItems)
        ActionToolBar1->addAction(item);
    Components().Add(cmbZoom);

    popColor = new QMenu(this);
    popColor->setObjectName(QStringLiteral("popColor"));
    actColorGray = AddAction("actColorGray", "Gray", {}, -1);
    actColorBlack = AddAction("actColorBlack", "Black", {}, -1);
    actColorCustom = AddAction("actColorCustom", "Custom Color...", {}, -1);
    popColor->addActions({actColorGray, actColorBlack, actColorCustom});

    connect(actNewImg, &QAction::triggered, this, [this] { RunMainAction("actNew"); });
    connect(actDelImg, &QAction::triggered, this, [this] { RunMainAction("actDel"); });
    connect(actImportImg, &QAction::triggered, this, [this] { RunMainAction("actImportImage"); });
    connect(actHotSpot, &QAction::triggered, this, [this] { RunMainAction("actHotSpot"); });
    connect(actTestCursor, &QAction::triggered, this, [this] { RunMainAction("actTestCursor"); });
    connect(actFrameRate, &QAction::triggered, this, [this] { RunMainAction("actFrameRate"); });
    connect(actAuthor, &QAction::triggered, this, [this] { RunMainAction("actAuthor"); });
    connect(actTranspCol, &QAction::triggered, this, [this] { RunMainAction("actToolbarTranspCol"); });
    connect(actZoomIn, &QAction::triggered, this, [this] { RunMainAction("actZoomIn"); });
    connect(actZoomOut, &QAction::triggered, this, [this] { RunMainAction("actZoomOut"); });
    // The click has already flipped the check mark, so the handler works from FAutoZoom instead,
    // and SetActions then sets the mark to match it.
    connect(actAutoZoom, &QAction::triggered, this, [this] {
        SelectSelf();
        SetAutoZoom(!FAutoZoom);
    });
    // The signal carries the new check state, which is passed on as the wanted visibility.
    connect(actLocalGrid, &QAction::triggered, this, [this](bool on) {
        SelectSelf();
        ShowGrid(on);
    });
    connect(actLocalSidebar, &QAction::triggered, this, [this](bool on) {
        SelectSelf();
        ShowSidebar(on);
    });
    connect(actCompress, &QAction::triggered, this, [this] { CompressExecute(); });
    connect(actColorGray, &QAction::triggered, this, [this] { ColorChosen(0xC0C0C0u); });
    connect(actColorBlack, &QAction::triggered, this, [this] { ColorChosen(0u); });
    connect(actColorCustom, &QAction::triggered, this, [this] {
        if (!DialogService() || !Setting)
            return;
        const std::optional<QColor> color =
            DialogService()->AskColor({WindowColorToQColor(Setting->WindowColor), TColorDialogMode::cmFull});
        // Red goes into the lowest byte, the order in which WindowColorToQColor unpacks it: red
        // 255, green 128, blue 0 becomes 0x0080FF. A cancelled dialog gives no colour and changes
        // nothing.
        if (color)
            ColorChosen(uint32_t(color->red()) | uint32_t(color->green()) << 8 | uint32_t(color->blue()) << 16);
    });
}

void TfrmCanvas::FormCreate()
{
    // The set-up runs once; a second pass would attach to the subjects again and hide the buttons
    // that SetImage has shown.
    if (WasCreated())
        return;
    TfrmBase::FormCreate();
    setWindowFlags(Qt::Widget);
    if (SubjectMngr) {
        SubjectMngr->FZoomChanged->Attach(this);
        SubjectMngr->FImageSelected->Attach(this);
        SubjectMngr->FImageChanged->Attach(this);
        SubjectMngr->FWindowSelected->Attach(this);
    }
    // The items that depend on the document's kind start hidden. SetImage shows the fitting ones
    // through ShowTypeItems, so it has to come after this method.
    for (int pos = posCompressSeparator; pos <= posTranspCol; ++pos)
        ToolbarItems[size_t(pos)]->setVisible(false);
    // A new window counts as modified, so closing it asks about saving unless the flag has been
    // cleared in between.
    FModified = true;
    FAutoZoom = Setting ? bool(Setting->AutoZoom) : true;
    FDrawSelection = true;
    FQuickMaskMode = false;
    if (Setting) {
        ShowSidebar(Setting->ShowSidebar);
        ShowGrid(Setting->ShowGrid);
    }
    IsConstructed = true;
}

// Null while the window is not placed directly in an MDI sub-window, so callers test the result.
QMdiSubWindow* TfrmCanvas::SubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

// Takes ownership of the document and frees the previous one, so frame pointers taken from that
// one become invalid. A null value only clears the document; buttons, title and icon stay as they
// were.
void TfrmCanvas::SetImage(std::unique_ptr<TVTMultiImage> Value)
{
    FImage = std::move(Value);
    if (!FImage)
        return;
    ShowTypeItems();
    // Frames whose order the user chooses can be dragged into a new order.
    auto* icon = dynamic_cast<TVTIcon*>(FImage.get());
    // An icon with FAutoOrderIconImages set fails this test, so its frames are not made draggable
    // here.
    if ((icon && !icon->FAutoOrderIconImages) || dynamic_cast<TVTAni*>(FImage.get()) ||
        dynamic_cast<TVTToolbar*>(FImage.get()))
        SetSidebarReorder(false);
    else if (dynamic_cast<TVTLayeredImage*>(FImage.get()))
        SetSidebarReorder(true);
    if (WinMngr) {
        WinMngr->RefreshTab(this);
        setWindowTitle(WinMngr->AddTypeName(this, windowTitle()));
    }
    // The theme's new-document icon of the kind, or the built-in one without a theme.
    if (const int kind = DocumentKindOf(*this); kind >= 0) {
        QIcon icon = ThemeMngr ? ThemeMngr->GetIcon(kind) : QIcon();
        if (icon.isNull())
            icon = TThemeManager::BuiltInIcon(kind);
        setWindowIcon(icon);
    }
    // Remembered so that UpdateActions reacts only to a later change of format; ShowTypeItems has
    // already set the buttons for this one.
    OldPreferedExtension = FImage->FPreferedExtension;
    SetActions();
}

// Null without a document, which is also the state after FormClose.
TVTImage* TfrmCanvas::SelectedImage()
{
    return FImage ? FImage->Selected() : nullptr;
}

// Returns a snapshot of plain pointers: the document keeps the frames, and adding or removing one
// later does not update the list.
std::vector<TVTImage*> TfrmCanvas::Images()
{
    std::vector<TVTImage*> frames;
    if (FImage)
        for (int i = 0; i < FImage->GetImageCount(); ++i)
            frames.push_back(FImage->GetImage(i));
    return frames;
}

// Sets the visibility of every kind-specific item, so buttons left from a previous document are
// hidden as well. For example, an animation gets the separator, hot spot, test cursor, frame rate
// and author items, while a toolbar strip gets only the separator and the transparent colour.
void TfrmCanvas::ShowTypeItems()
{
    const bool cursor = dynamic_cast<TVTCursor*>(FImage.get()) != nullptr;
    const bool icon = dynamic_cast<TVTIcon*>(FImage.get()) != nullptr;
    const bool ani = dynamic_cast<TVTAni*>(FImage.get()) != nullptr;
    const bool strip = dynamic_cast<TVTToolbar*>(FImage.get()) != nullptr;
    // The icon test is false for a null FImage, so the extension is read only when there is a
    // document. Cursors are excluded explicitly, whatever their extension.
    const bool ico = icon && !cursor && FImage->FPreferedExtension == ftIco;
    auto show = [this](int from, int to, bool on) {
        for (int pos = from; pos <= to; ++pos)
            ToolbarItems[size_t(pos)]->setVisible(on);
    };
    show(posCompressSeparator, posCompress, ico);
    show(posCursorSeparator, posCursorSeparator, cursor || ani || strip);
    show(posHotSpot, posTestCursor, cursor || ani);
    show(posFrameRate, posAuthor, ani);
    show(posTranspCol, posTranspCol, strip);
}

// Does nothing for the window already selected, and a closing window must not become the current
// one again.
void TfrmCanvas::SelectSelf()
{
    if (WinMngr && WinMngr->Selected() != this && !IsClosing)
        WinMngr->Select(this);
}

// The main window is given only the action's name, not the window the click came from, so this
// window has to be the selected one before the action runs.
void TfrmCanvas::RunMainAction(const QString& name)
{
    SelectSelf();
    if (AppContext)
        AppContext->MainWindow().ExecuteAction(name);
}

// Switching it on fits the image at once; switching it off keeps the present zoom.
void TfrmCanvas::SetAutoZoom(bool Value)
{
    FAutoZoom = Value;
    SetActions();
    if (Value)
        ZoomFitAll();
}

// The flag is stored first because CreateEmptyMaskIfNeeded returns at once without it. Entering
// the mode gives a selection without a mask an empty one; leaving it calls CreateMaskRegion with
// the current zoom.
void TfrmCanvas::SetQuickMaskMode(bool Value)
{
    FQuickMaskMode = Value;
    if (IToolManager* tools = Tools())
        tools->CheckQuickMask();
    if (Value)
        CreateEmptyMaskIfNeeded();
    else if (FImage && FImage->FSelection)
        FImage->FSelection->CreateMaskRegion(Zoom().GetImage()->GetZoom(), true);
}

// Gives the selection an empty mask of the selected frame's size and leaves an existing mask
// alone. It also runs after each image change, so a selection that has lost its mask in quick mask
// mode gets a new one.
void TfrmCanvas::CreateEmptyMaskIfNeeded()
{
    if (!FQuickMaskMode || !FImage || !FImage->FSelection || FImage->FSelection->HasMask())
        return;
    TVTImage* frame = FImage->Selected();
    if (!frame)
        return;
    FImage->FSelection->CreateEmptyMask(frame->GetWidth(), frame->GetHeight());
    FImage->FSelection->CreateMaskOverlay(true);
    imgCanvas->Image()->Repaint();
}

// The palette goes to the canvas and to its centre container, so that both have the same
// background.
void TfrmCanvas::SetWindowColor(uint32_t Value)
{
    FWindowColor = WindowColorToQColor(Value);
    QPalette palette = imgCanvas->palette();
    palette.setColor(QPalette::Window, FWindowColor);
    imgCanvas->setPalette(palette);
    imgCanvas->GetCenterCont()->setPalette(palette);
}

// The colour is a program setting, not a property of this window, so it is stored first and then
// applied to all windows through the manager.
void TfrmCanvas::ColorChosen(uint32_t Value)
{
    if (!Setting)
        return;
    Setting->WindowColor = Value;
    if (WinMngr)
        WinMngr->SetColorOnAllWindows();
}

void TfrmCanvas::ShowLocalToolbar(bool Show)
{
    ActionToolBar1->setVisible(Show);
}

void TfrmCanvas::ShowGrid(bool Show)
{
    // setChecked does not emit triggered, so this cannot call itself again through the button. The
    // state must be set before RefreshGrid, which reads it from the action.
    actLocalGrid->setChecked(Show);
    RefreshGrid();
    SetActions();
}

void TfrmCanvas::RefreshGrid()
{
    TGrid& grid = imgCanvas->Image()->Grid();
    grid.SetShow(actLocalGrid->isChecked());
    if (Setting) {
        grid.SetColor(Setting->GridColor);
        // The stored number is limited to 0 to 2 before the cast, so 7 becomes 2. The helper step
        // below is raised to at least 1 in the same way.
        grid.SetStyle(TGridStyle(std::clamp(int(Setting->GridStyle), 0, 2)));
        grid.SetShowHelper(Setting->ShowGridHelper);
        grid.SetStrongColor(Setting->GridHelperColor);
        grid.SetStrongStep(std::max(1, int(Setting->GridHelperStep)));
    }
    imgCanvas->Image()->Repaint();
}

void TfrmCanvas::SetActions()
{
    if (!FImage)
        return;
    // The last remaining frame cannot be deleted.
    actDelImg->setEnabled(FImage->GetImageCount() > 1);
    // The ends of the zoom range are recognised by the text in the combo box, blanks included, so
    // a change in how zoom values are written must be made in these literals too.
    actZoomOut->setEnabled(cmbZoom->currentText() != QStringLiteral("2 %"));
    actZoomIn->setEnabled(cmbZoom->currentText() != QStringLiteral("10000%"));
    actAutoZoom->setChecked(FAutoZoom);
    UpdateActions();
}

void TfrmCanvas::UpdateActions()
{
    if (!FImage)
        return;
    // Only icon frames carry the compression flag; with another frame selected, the button and the
    // remembered extension stay as they are.
    auto* frame = dynamic_cast<TVTImageIcon*>(FImage->Selected());
    if (!frame)
        return;
    // Both sides must reach 256: a 256 x 256 frame qualifies, a 256 x 128 frame does not and is
    // shown unchecked even when its flag is set.
    const bool large = frame->GetWidth() >= 256 && frame->GetHeight() >= 256;
    actCompress->setEnabled(large);
    actCompress->setChecked(large && frame->FCompress);
    // Acts only when the extension differs from the one last seen, for instance when the document
    // turns into an ICO or stops being one while it is open.
    if (FImage->FPreferedExtension != OldPreferedExtension) {
        OldPreferedExtension = FImage->FPreferedExtension;
        const bool ico = OldPreferedExtension == ftIco;
        ToolbarItems[posCompressSeparator]->setVisible(ico);
        ToolbarItems[posCompress]->setVisible(ico);
        SetCompressionIndicators(ico);
    }
}

void TfrmCanvas::CompressExecute()
{
    auto* frame = FImage ? dynamic_cast<TVTImageIcon*>(FImage->Selected()) : nullptr;
    if (!frame)
        return;
    // Flips the frame's own flag and ignores the button's state; UpdateActions then sets the check
    // mark from the flag.
    frame->FCompress = !frame->FCompress;
    FModified = true;
    UpdateActions();
    RedrawThumbnail(FImage->SelectedIndex());
}

void TfrmCanvas::FocusImage()
{
    if (isVisible() && isEnabled())
        setFocus(Qt::OtherFocusReason);
}

void TfrmCanvas::StartAnts(bool Run)
{
    TmrAnt.SetEnabled(Run);
}

void TfrmCanvas::AntsTick()
{
    // Without a visible mask there is nothing to animate, so the tick skips the repaint.
    if (!FImage || !FDrawSelection || !FImage->FSelection || !FImage->FSelection->HasMask())
        return;
    if (AppContext && AppContext->Ants)
        AppContext->Ants->Advance();
    TGDIZoomImage* image = imgCanvas->Image();
    // Limits this repaint to the additional painting. The flag is taken back right after it, as it
    // would otherwise apply to later repaints too.
    image->SetOnlyPaintAdditional(true);
    image->Repaint();
    image->SetOnlyPaintAdditional(false);
}

void TfrmCanvas::UpdateObserver(TSubject* Subject)
{
    // The subjects do not tell which window they mean, so only the selected window responds;
    // otherwise every open window would refresh.
    if (!WinMngr || WinMngr->Selected() != this || !SubjectMngr)
        return;
    if (Subject == SubjectMngr->FZoomChanged.get()) {
        ZoomChanged();
    } else if (Subject == SubjectMngr->FImageSelected.get()) {
        RefreshSidebar();
        SetActions();
    } else if (Subject == SubjectMngr->FImageChanged.get()) {
        ChangedSidebar();
        SetActions();
        // The change may have left the selection without a mask, which quick mask mode needs.
        CreateEmptyMaskIfNeeded();
    } else if (Subject == SubjectMngr->FWindowSelected.get()) {
        if (ITool* tool = ActiveTool())
            tool->SetWindow(this);
    }
}

void TfrmCanvas::keyPressEvent(QKeyEvent* event)
{
    // A document window is no dialog: Escape and Enter neither reject nor accept it.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    default:
        TfrmBase::keyPressEvent(event);
    }
}

void TfrmCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // A move that arrives here is inside the window and no longer on the caption.
    CapHint->ForceHideHint();
    TfrmBase::mouseMoveEvent(event);
}

// Tells whether the window may close. An unmodified document passes without a question; No passes
// and drops the changes, and Cancel keeps the window open.
bool TfrmCanvas::FormCloseQuery()
{
    // Selected before anything else because the save action below is run by name and is not told
    // which window to save.
    if (WinMngr)
        WinMngr->Select(this);
    if (FQuickMaskMode)
        if (IToolManager* tools = Tools())
            tools->SetQuickMask(false);
    if (!FModified)
        return true;
    const QString name = QFileInfo(GetCaptionHint()).fileName();
    const QString question = Lang.ReadMessage(QStringLiteral("msgSave"), QStringLiteral("Save changes to %s1 ?"));
    const int answer =
        ShowMessageDlg(QString(question).replace(QStringLiteral("%s1"), name), TMsgDlgType::mtConfirmation,
                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, this);
    if (answer == mrYes) {
        if (AppContext)
            AppContext->MainWindow().ExecuteAction(QStringLiteral("actSave"));
        // Saving counts as done only if it has cleared FModified, so a save that was cancelled or
        // failed keeps the window open.
        return !FModified;
    }
    return answer != mrCancel;
}

void TfrmCanvas::closeEvent(QCloseEvent* event)
{
    // FormClose has already run for this window, so a further close event is accepted without
    // asking about saving again.
    if (IsClosing) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    TfrmBase::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Closing the window by code, by its close box or from the tab strip takes its
    // sub-window along; both go once the event handling has returned.
    if (QMdiSubWindow* sub = SubWindow())
        sub->deleteLater();
}

// Takes the window out of the program in a fixed order: first the ants timer and the active tool
// are stopped, then the window leaves the manager, then the others are told, and the document is
// freed after that.
void TfrmCanvas::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    setEnabled(false);
    hide();
    TmrAnt.SetEnabled(false);
    // Cancelled while FImage still exists, so that the tool can still reach the document.
    if (ITool* tool = ActiveTool())
        tool->Cancel();
    // Set before the manager is called, so that SelectSelf and the title bar handling in
    // eventFilter no longer act for this window.
    IsClosing = true;
    imgCanvas->Image()->OnPaintFinished = nullptr;
    if (AppContext && AppContext->Preview)
        AppContext->Preview->StopAnimation();
    FDrawSelection = true;
    // Removed before FWindowClosed is raised, so observers that look the window up in the manager,
    // as a delayed history step does, no longer find it there.
    if (WinMngr)
        WinMngr->Remove(this);
    if (SubjectMngr) {
        SubjectMngr->FZoomChanged->Detach(this);
        SubjectMngr->FImageSelected->Detach(this);
        SubjectMngr->FImageChanged->Detach(this);
        SubjectMngr->FWindowSelected->Detach(this);
        Notify(SubjectMngr->FWindowClosed.get());
    }
    // The tools are told before the document is freed, while pointers to its frames are still
    // valid.
    if (IToolManager* tools = Tools())
        tools->WindowClosed(this);
    FImage.reset();
    if (ITool* tool = ActiveTool(); tool && tool->IsMovePixTool())
        tool->Reset();
}

// Asks the sub-window's style where the title text lies, in the sub-window's coordinates. Without
// a title bar the result is an empty rectangle, which contains no point, so the caption hint finds
// no hit.
QRect TfrmCanvas::TitleLabelRect() const
{
    QMdiSubWindow* sub = SubWindow();
    if (!sub || !sub->widget() || sub->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    // The title bar takes the space above the content: with the content at y = 30 it is 30 pixels
    // high.
    option.rect = QRect(0, 0, sub->width(), sub->widget()->y());
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = sub->windowState();
    option.subControls = QStyle::SC_All;
    option.text = sub->windowTitle();
    return sub->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, sub);
}

// To be called once the window sits in its sub-window; before that it does nothing. Mouse tracking
// is needed because moves without a pressed button are not reported otherwise.
void TfrmCanvas::AttachSubWindow()
{
    if (QMdiSubWindow* sub = SubWindow()) {
        sub->setMouseTracking(true);
        sub->installEventFilter(this);
    }
}

// Watches the sub-window, the canvas, the side bar and the toolbar for the caption hint and for
// selecting the window. It only observes: whether the event is consumed is left to the base class.
bool TfrmCanvas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SubWindow() && !IsClosing) {
        // The sub-window's title bar is this window's caption: its label area shows the
        // caption tooltip, a press there is a press on the caption.
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::HoverMove: {
            const QPoint pos = event->type() == QEvent::MouseMove
                                   ? static_cast<QMouseEvent*>(event)->position().toPoint()
                                   : static_cast<QHoverEvent*>(event)->position().toPoint();
            // The position is relative to the sub-window, as is the label's rectangle; only the
            // place for the hint is converted to global coordinates.
            CapHint->HitTest(TitleLabelRect().contains(pos), SubWindow()->mapToGlobal(pos));
            break;
        }
        case QEvent::Leave:
        case QEvent::HoverLeave:
            CapHint->HitTest(false, QCursor::pos());
            break;
        case QEvent::MouseButtonPress:
            // A press above the content's top edge counts as one on the caption: with the content
            // at y = 30, a press at 12 does. Without content the limit is 0, so no press inside
            // the sub-window counts.
            if (static_cast<QMouseEvent*>(event)->position().y() <
                (SubWindow()->widget() ? SubWindow()->widget()->y() : 0))
                CapHint->NonClientButtonDown();
            break;
        default:
            break;
        }
    }
    // Moves over these widgets are delivered to them and not to this window, so the hint is hidden
    // from here as well.
    if ((watched == imgCanvas->GetCenterCont() || watched == SidebarImage()) && event->type() == QEvent::MouseMove)
        CapHint->ForceHideHint();
    if (watched == ActionToolBar1) {
        // An enabled button receives its own presses, so this catches presses on the toolbar's
        // free area; the handlers of the buttons select the window themselves.
        if (event->type() == QEvent::MouseButtonPress)
            SelectSelf();
        else if (event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove)
            CapHint->ForceHideHint();
    }
    return TfrmBase::eventFilter(watched, event);
}

// Takes ownership; the previous parameters are freed, and a null value leaves the window without
// any.
void TfrmCanvas::SetExporterParam(std::unique_ptr<TExportParam> Value)
{
    FExporterParam = std::move(Value);
}

} // namespace velto
