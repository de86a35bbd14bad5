/*
 * Builds the main window's frame of workspace, tool bars, menus, docks and status bar, and finds
 * its actions, docks and panel forms by name. The constructor makes the widgets in BuildWindow and
 * then hands over to FormCreate. A panel's row in PanelTable is also its index in FDocks and
 * FPanels, and PanelIndex turns a name into that index. The docks come with BuildWindow but the
 * forms in them only with CreatePanels, so a lookup has to be checked for null.
 */
#include "MainWindow/FormMain.h"

#include "Formats/IOManager.h"
#include "MainWindow/ApplicationEvents.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/DocumentDialogs.h"
#include "MainWindow/DynamicMenu.h"
#include "MainWindow/EffectCommands.h"
#include "MainWindow/FileCommands.h"
#include "MainWindow/MainMenus.h"
#include "MainWindow/StatusBarManager.h"
#include "Processing/Widgets/EffectManager.h"
#include "Processing/Widgets/FormBrushes.h"
#include "Processing/Widgets/FormGradients.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/DockManager.h"
#include "Services/Widgets/FormSetting.h"
#include "Services/Widgets/FormSplash.h"
#include "Services/Widgets/InstanceHandler.h"
#include "Services/Widgets/ThemeManager.h"
#include "Tools/CursorManager.h"
#include "Tools/FormTools.h"
#include "Tools/ToolManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormColors.h"
#include "Workspace/FormHistogram.h"
#include "Workspace/FormHistory.h"
#include "Workspace/FormInfo.h"
#include "Workspace/FormLayers.h"
#include "Workspace/FormPalette.h"
#include "Workspace/FormPreview.h"
#include "Workspace/FormSwatches.h"
#include "Workspace/WindowManager.h"
#include "Workspace/WorkspaceManager.h"

#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace velto {

// Set at the start of the constructor, so code called while the window is being built can already
// use it, and cleared at the end of the destructor's body.
TfrmMain* frmMain = nullptr;

void TfrmMain::OnLanguageChanged()
{
    // The managers are tested one by one, so a language change is also accepted while either of
    // them does not exist.
    if (WinMngr)
        WinMngr->RefreshCaption();
    if (EffectMngr)
        EffectMngr->SetLastActionCaption();
    // The file dialogs build their type lists from the language at each use. The dock
    // panels take "<form>.Caption" of their form's section, keeping theirs without one.
    for (const char* panel : {"pnlBrushes", "pnlColors", "pnlExplorer", "pnlGradients", "pnlHistory", "pnlInfo",
                              "pnlLayers", "pnlPalette", "pnlPreview", "pnlSwatches", "pnlTools", "pnlHistogram"}) {
        QDockWidget* dock = DockPanel(QString::fromLatin1(panel));
        const TfrmBaseDockable* form = PanelForm(QString::fromLatin1(panel));
        // A form named frmExplorer is looked up in the section frmExplorer under the key
        // frmExplorer.Caption, with the dock's present title as the default.
        if (dock && form)
            dock->setWindowTitle(
                Lang.Read(form->objectName(), form->objectName() + QStringLiteral(".Caption"), dock->windowTitle()));
    }
}

namespace {

// A panel form whose own content comes with its panel's feature.
class TfrmEmptyPanel : public TfrmBaseDockable {
public:
    TfrmEmptyPanel(const QString& Name, const QString& Caption, QWidget* Parent) : TfrmBaseDockable(Name, Parent)
    {
        setWindowTitle(Caption);
    }
};

// One panel: the object name its dock is found by, and the English title the dock starts with.
struct TPanelRow {
    const char* Panel;
    const char* Caption;
};

// The row order is the index order of FDocks and FPanels. A new panel needs PanelCount raised, a
// row here, a place in DockOrder and its name in OnLanguageChanged. With fewer rows than
// PanelCount the rest would hold null names.
constexpr TPanelRow PanelTable[TfrmMain::PanelCount] = {
    {"pnlColors", "Colors"},     {"pnlPalette", "Palette"}, {"pnlSwatches", "Swatches"}, {"pnlPreview", "Preview"},
    {"pnlInfo", "Info"},         {"pnlLayers", "Layers"},   {"pnlBrushes", "Brushes"},   {"pnlGradients", "Gradients"},
    {"pnlExplorer", "Explorer"}, {"pnlTools", "Tools"},     {"pnlHistory", "History"},   {"pnlHistogram", "Histogram"},
};

// The panels whose form is built; the others stay empty.
TfrmBaseDockable* CreatePanelForm(const QString& Panel, const QString& Caption, QWidget* Parent)
{
    if (Panel == QLatin1String("pnlColors"))
        return CreateForm<TfrmColors>(Parent);
    if (Panel == QLatin1String("pnlLayers"))
        return CreateForm<TfrmLayers>(Parent);
    if (Panel == QLatin1String("pnlHistory"))
        return CreateForm<TfrmHistory>(Parent);
    if (Panel == QLatin1String("pnlSwatches"))
        return CreateForm<TfrmSwatches>(Parent);
    if (Panel == QLatin1String("pnlPalette"))
        return CreateForm<TfrmPalette>(Parent);
    if (Panel == QLatin1String("pnlBrushes"))
        return CreateForm<TfrmBrushes>(Parent);
    if (Panel == QLatin1String("pnlTools"))
        return CreateForm<TfrmTools>(Parent);
    if (Panel == QLatin1String("pnlPreview"))
        return CreateForm<TfrmPreview>(Parent);
    if (Panel == QLatin1String("pnlGradients"))
        return CreateForm<TfrmGradients>(Parent);
    if (Panel == QLatin1String("pnlInfo"))
        return CreateForm<TfrmInfo>(Parent);
    if (Panel == QLatin1String("pnlHistogram"))
        return CreateForm<TfrmHistogram>(Parent);
    // Of the panels in PanelTable only pnlExplorer gets this far. Dropping the three letters of
    // "pnl" turns it into the form name frmExplorer.
    return CreateForm<TfrmEmptyPanel>(QStringLiteral("frm") + Panel.mid(3), Caption, Parent);
}

// The row of a panel in PanelTable, by exact and case-sensitive comparison, or -1 for an unknown
// name. Callers must test for -1 before using it as an index.
int PanelIndex(const QString& name)
{
    for (int i = 0; i < TfrmMain::PanelCount; ++i)
        if (name == QLatin1String(PanelTable[i].Panel))
            return i;
    return -1;
}

} // namespace

const std::array<const char*, TfrmMain::PanelCount>& TfrmMain::PanelNames()
{
    // Filled from PanelTable on the first call and kept, so the names and their order cannot drift
    // from the table.
    static const std::array<const char*, PanelCount> names = [] {
        std::array<const char*, PanelCount> result{};
        for (int i = 0; i < PanelCount; ++i)
            result[size_t(i)] = PanelTable[i].Panel;
        return result;
    }();
    return names;
}

const std::array<const char*, TfrmMain::PanelCount>& TfrmMain::DockOrder()
{
    // The same names as in PanelTable but in another order, so a position here is no index into
    // FDocks or FPanels. Go through DockPanel or PanelForm with the name.
    static const std::array<const char*, PanelCount> order = {
        "pnlTools",   "pnlExplorer", "pnlInfo",      "pnlPreview", "pnlColors",  "pnlSwatches",
        "pnlPalette", "pnlBrushes",  "pnlGradients", "pnlLayers",  "pnlHistory", "pnlHistogram"};
    return order;
}

QString TfrmMain::PanelCaption(const QString& PanelName)
{
    const int index = PanelIndex(PanelName);
    return index < 0 ? QString() : QString::fromLatin1(PanelTable[index].Caption);
}

TfrmMain::TfrmMain(const TStartParams& Start) : FStart(Start)
{
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    BuildWindow();
    // Comes after BuildWindow, so the actions, docks and bars are there for it to work with.
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // Runs first, while frmMain still points here and the members and child widgets still exist.
    Deinitialize();
    // If another window has taken over the pointer in the meantime, it is left alone.
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::BuildWindow()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    setFont(font);
    setMinimumSize(600, 400);
    resize(686, 565);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
    pnlWorkSpace = new QMdiArea(this);
    pnlWorkSpace->setObjectName(QStringLiteral("pnlWorkSpace"));
    pnlWorkSpace->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(pnlWorkSpace);
    FToolBar = new QToolBar(QStringLiteral("ToolBar"), this);
    // QMainWindow's saveState and restoreState recognise tool bars and docks by their object
    // names, so a renamed one loses its stored place.
    FToolBar->setObjectName(QStringLiteral("ToolBar"));
    FToolBar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, FToolBar);
    // Needs FToolBar, which goes into the menu building and the action registration.
    CreateActions();
    // Starts a second row, so that the tool properties bar lies below the main tool bar.
    addToolBarBreak(Qt::TopToolBarArea);
    FToolProperties = new QToolBar(QStringLiteral("ToolProperties"), this);
    FToolProperties->setObjectName(QStringLiteral("ToolProperties"));
    FToolProperties->setMovable(false);
    FToolProperties->setFixedHeight(38);
    addToolBar(Qt::TopToolBarArea, FToolProperties);
    for (int i = 0; i < PanelCount; ++i) {
        auto* dock = new QDockWidget(QString::fromLatin1(PanelTable[i].Caption), this);
        dock->setObjectName(QString::fromLatin1(PanelTable[i].Panel));
        dock->hide();
        FDocks[size_t(i)] = dock;
    }
    // Follows the loop because the docks have to exist before they can be arranged.
    CreateDocking();
    FStatusBar = new QStatusBar(this);
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    FStatusBar->setSizeGripEnabled(true);
    setStatusBar(FStatusBar);
}

void TfrmMain::CreateActions()
{
    // The order matters: BuildMainMenus takes the catalogue, and the registration below takes the
    // menu bar that BuildMainMenus made.
    FCatalogue = std::make_unique<TCommandCatalogue>(this, FComponents);
    FMenus = std::make_unique<TMainMenus>(BuildMainMenus(*this, *FToolBar, *FCatalogue));
    FComponents.AddActionManager(QStringLiteral("ActionManager1"), {FMenus->MenuBar, FToolBar});
    FFileCommands = std::make_unique<TFileCommands>(*this, FComponents);
    // The built-in pictures come from a static call, so the commands have icons without a theme
    // manager.
    FCatalogue->SetImages(TThemeManager::BuiltInList(TThemeList::tlToolbar));
}

QAction* TfrmMain::Action(const QString& Name) const
{
    return FCatalogue ? FCatalogue->Action(Name) : nullptr;
}

void TfrmMain::CreatePanels()
{
    for (int i = 0; i < PanelCount; ++i) {
        const QString panel = QString::fromLatin1(PanelTable[i].Panel);
        // A panel with no registered factory yields an empty one here, and CreatePanelForm then
        // chooses the form. A registered factory wins even for a panel that has a form of its own.
        const TPanelFormFactory factory = FPanelFactories.value(panel);
        FPanels[size_t(i)] =
            factory ? factory(this) : CreatePanelForm(panel, QString::fromLatin1(PanelTable[i].Caption), this);
        // The pointer is used without a test, so a registered factory must return a form and never
        // null.
        FPanels[size_t(i)]->hide();
    }
}

void TfrmMain::SetPanelFormFactory(const QString& PanelName, TPanelFormFactory Factory)
{
    // A second factory for the same panel replaces the first. CreatePanels reads the factories
    // when it runs, so they have to be registered before it.
    FPanelFactories.insert(PanelName, std::move(Factory));
}

TfrmBaseDockable* TfrmMain::PanelForm(const QString& PanelName) const
{
    const int index = PanelIndex(PanelName);
    return index < 0 ? nullptr : FPanels[size_t(index)];
}

QDockWidget* TfrmMain::DockPanel(const QString& PanelName) const
{
    const int index = PanelIndex(PanelName);
    return index < 0 ? nullptr : FDocks[size_t(index)];
}

void TfrmMain::ExecuteAction(const QString& Name)
{
    // Before CreateActions has made the catalogue, a command is silently dropped.
    if (FCatalogue)
        FCatalogue->Execute(Name);
}

void TfrmMain::SetCaption(const QString& Caption)
{
    setWindowTitle(Caption);
}

QWidget* TfrmMain::ToolProperties() const
{
    return FToolProperties;
}

QRect TfrmMain::DesktopBounds() const
{
    // Starts as a null rectangle, which united() ignores, so the first screen gives its own
    // geometry. Screens of 1920x1080 at 0,0 and 1280x1024 at 1920,0 give 3200x1080. The result can
    // include areas that no screen shows, and its left or top can be negative.
    QRect bounds;
    for (const QScreen* screen : QGuiApplication::screens())
        bounds = bounds.united(screen->geometry());
    return bounds;
}

bool TfrmMain::HistogramVisible() const
{
    // Asks about the dock, not the form inside it, so it does not depend on CreatePanels having
    // run.
    return TDockManager::PanelVisible(DockPanel(QStringLiteral("pnlHistogram")));
}

bool TfrmMain::IsOnlyInstance() const
{
    // Without an instance handler the program counts as the only instance.
    return !FInstanceHandler || FInstanceHandler->IsOnlyInstance();
}

} // namespace velto
