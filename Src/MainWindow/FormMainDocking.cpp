/*
 * Ties the main window's dock panels to the dock manager and decides what may be dropped on the
 * work space. CreateDocking must run first, because it makes the manager that the docking, menu
 * and colour code uses; FormsToDockPanels then puts the panel forms into their docks. From then on
 * the manager's start and end callbacks bracket each move of a panel, while the drag callbacks ask
 * pnlWorkSpaceDragOver and pass a drop on to the application's drag manager. DockSites describes
 * the same docks as site objects that the window owns.
 */
#include "MainWindow/FormMain.h"

#include "Services/Core/Settings.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/DockManager.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/DragSeam.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"
#include "Workspace/InProcessDrag.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>

namespace velto {

namespace {

// The header image of each panel in the panel image list.
int HeaderImage(const QString& panel)
{
    // The index in this array is the image number: "pnlColors" gives 0 and "pnlHistogram" 11. It
    // follows the order of the image list and is independent of PanelNames and DockOrder.
    static const char* const order[] = {"pnlColors", "pnlSwatches", "pnlPalette",   "pnlHistory",
                                        "pnlLayers", "pnlBrushes",  "pnlGradients", "pnlPreview",
                                        "pnlInfo",   "pnlExplorer", "pnlTools",     "pnlHistogram"};
    for (int i = 0; i < int(std::size(order)); ++i)
        if (panel == QLatin1String(order[i]))
            return i;
    // A name outside the table gives -1, which is no index into the list.
    return -1;
}

const TPngImageList& BuiltInPanelImages()
{
    // Static because the dock manager is given the list's address, so the list has to outlive the
    // call.
    static const TPngImageList list = TThemeManager::BuiltInList(TThemeList::tlPanels);
    return list;
}

// A panel as hiding and showing the program walks it; the tag lives on the widget.
class TDockPanelItem : public IDockPanel {
public:
    explicit TDockPanelItem(QDockWidget* Panel) : FPanel(Panel) {}
    bool IsVisible() const override { return TDockManager::PanelVisible(FPanel); }
    void SetVisible(bool Visible) override { FPanel->setVisible(Visible); }
    int Tag() const override { return FPanel->property("Tag").toInt(); }
    // DockSites builds new items on each call, so a tag kept in the item would be lost by the next
    // call; the dock's property survives.
    void SetTag(int Tag) override { FPanel->setProperty("Tag", Tag); }

private:
    QDockWidget* FPanel;
};

// The docked site with its panels, or one floating panel.
class TDockSiteItem : public IDockSite {
public:
    TDockSiteItem(std::vector<QDockWidget*> Panels, bool Floating) : FFloating(Floating)
    {
        for (QDockWidget* panel : Panels)
            FItems.push_back(std::make_unique<TDockPanelItem>(panel));
        // The list is empty when every panel floats. FFirst is then null, and the bounds and move
        // methods test for that.
        FFirst = Panels.empty() ? nullptr : Panels.front();
    }
    bool IsFloating() const override { return FFloating; }
    QRect FloatingBounds() const override { return FFloating && FFirst ? FFirst->geometry() : QRect(); }
    void MoveFloating(int Left, int Top) override
    {
        if (FFloating && FFirst)
            FFirst->move(Left, Top);
    }
    std::vector<IDockPanel*> Panels() const override
    {
        std::vector<IDockPanel*> panels;
        for (const auto& item : FItems)
            panels.push_back(item.get());
        return panels;
    }

private:
    bool FFloating;
    QDockWidget* FFirst = nullptr;
    std::vector<std::unique_ptr<TDockPanelItem>> FItems;
};

} // namespace

void TfrmMain::CreateDocking()
{
    LMDDockManager1 = new TDockManager(this);
    for (QDockWidget* dock : FDocks)
        LMDDockManager1->AddPanel(dock, HeaderImage(dock->objectName()));
    LMDDockManager1->SetImages(&BuiltInPanelImages());
    // Both callbacks are needed as a pair: what PanelStartDock switches off in the Explorer,
    // PanelEndDock switches on again.
    LMDDockManager1->OnStartDock = [this](QDockWidget* panel) { PanelStartDock(panel); };
    LMDDockManager1->OnEndDock = [this](QDockWidget* panel) { PanelEndDock(panel); };
    TInProcessDrag::RegisterTarget(
        pnlWorkSpace, [this](QObject*, QObject* source, int, int, TDragState) { return pnlWorkSpaceDragOver(source); },
        [this](QObject*, QObject* source, int, int) { pnlWorkSpaceDragDrop(source); });
}

void TfrmMain::FormsToDockPanels()
{
    for (const char* name : DockOrder())
        DockFormToPanel(PanelForm(QString::fromLatin1(name)), DockPanel(QString::fromLatin1(name)));
}

void TfrmMain::DockFormToPanel(TfrmBaseDockable* Form, QDockWidget* Panel)
{
    // A panel whose form or dock does not exist is passed over, so the other panels still get
    // docked.
    if (!Form || !Panel)
        return;
    // setWidget makes the dock the parent of the form. Deinitialize therefore deletes the forms
    // itself while their docks still exist.
    Panel->setWidget(Form);
    Panel->setWindowTitle(Form->windowTitle());
    LMDDockManager1->SetHeaderMenu(Panel, Form->PopupMenu());
    // With Panel as the context object, the connection ends when either the form or the dock is
    // destroyed.
    connect(Form, &TfrmBaseDockable::PopupMenuChanged, Panel,
            [this, Panel](QMenu* menu) { LMDDockManager1->SetHeaderMenu(Panel, menu); });
    // A widget put into a dock that is already visible stays hidden until it is shown explicitly.
    Form->show();
}

// A dock panel keeps its form while it moves; the Explorer stops filling thumbnails
// for the move and the Histogram counts afresh.
void TfrmMain::PanelStartDock(QDockWidget* Panel)
{
    IExplorerPanel* explorer = AppContext ? AppContext->Explorer : nullptr;
    if (Panel == DockPanel("pnlExplorer") && explorer) {
        // Changes are ignored before the filling is stopped, and stay ignored until PanelEndDock.
        explorer->SetIgnoreChange(true);
        explorer->StopShowContent();
    }
    if (Panel == DockPanel("pnlHistogram") && AppContext && AppContext->Histogram)
        AppContext->Histogram->RefreshHistogram();
}

void TfrmMain::PanelEndDock(QDockWidget* Panel)
{
    if (QWidget* form = Panel->widget())
        form->show();
    Panel->show();
    IExplorerPanel* explorer = AppContext ? AppContext->Explorer : nullptr;
    if (Panel == DockPanel("pnlExplorer") && explorer)
        explorer->SetIgnoreChange(false);
}

void TfrmMain::ApplyDockStyle()
{
    if (!Setting)
        return;
    if (Setting->DockStyle == TDockStyle::dsVS2005) {
        LMDDockManager1->SetDockStyle(TDockStyle::dsVS2005);
        FixVS2005StyleColors();
    } else if (Setting->DockStyle == TDockStyle::dsVS2010) {
        LMDDockManager1->SetDockStyle(TDockStyle::dsVS2010);
        FixVS2010StyleColors();
    } else {
        // Any other style value leaves the present style and colours alone, so ApplyColors is not
        // reached.
        return;
    }
    // Comes last, after the header colours have been worked out from the palette's button colour.
    LMDDockManager1->ApplyColors();
}

void TfrmMain::FixVS2005StyleColors()
{
    TDockStylePainter::FixVS2005StyleColors(LMDDockManager1->Colors(), QApplication::palette().color(QPalette::Button));
}

void TfrmMain::FixVS2010StyleColors()
{
    TDockStylePainter::FixVS2010StyleColors(LMDDockManager1->Colors(), QApplication::palette().color(QPalette::Button));
}

namespace {

bool IsExplorerList(const QObject* source)
{
    // Compares addresses, so only the Explorer's own list matches. The test of source keeps a null
    // source from matching a null file list.
    return source && AppContext && AppContext->Explorer && AppContext->Explorer->FileList() == source;
}

bool IsSelectedSidebar(const QObject* source)
{
    const auto* list = qobject_cast<const TGDIList*>(source);
    // A list inside a window that is not selected is refused, since only the selected window is
    // asked whether it contains the list.
    return list && WinMngr && WinMngr->Selected() && WinMngr->Selected()->isAncestorOf(list);
}

bool IsCanvas(const QObject* source)
{
    return dynamic_cast<const TGDIAdvancedImage*>(source) != nullptr;
}

} // namespace

bool TfrmMain::pnlWorkSpaceDragOver(QObject* Source) const
{
    return IsExplorerList(Source) || IsSelectedSidebar(Source) || IsCanvas(Source);
}

void TfrmMain::pnlWorkSpaceDragDrop(QObject* Source)
{
    IDragManager* drag = AppContext ? AppContext->DragMngr : nullptr;
    if (!drag)
        return;
    // The drop brings only its source, so the same three tests as in pnlWorkSpaceDragOver are made
    // again to choose the action.
    if (IsExplorerList(Source))
        drag->ExplorerToWorkspace();
    if (IsSelectedSidebar(Source))
        drag->SidebarToWorkspace(Source);
    if (IsCanvas(Source) && WinMngr && WinMngr->Selected())
        drag->SelectionToWorkspace(WinMngr->Selected());
}

std::vector<IDockSite*> TfrmMain::DockSites() const
{
    // This destroys the site objects of the previous call. A caller has to finish with one
    // returned list before DockSites is called again, and must not delete the pointers.
    FDockSites.clear();
    std::vector<QDockWidget*> docked;
    for (QDockWidget* dock : FDocks) {
        if (dock->isFloating())
            FDockSites.push_back(std::make_unique<TDockSiteItem>(std::vector<QDockWidget*>{dock}, true));
        else
            docked.push_back(dock);
    }
    // The docked panels form one site at the front, present even when it has no panels. With two
    // of the twelve panels floating, the result is three sites: one with ten panels, then two with
    // one each.
    FDockSites.insert(FDockSites.begin(), std::make_unique<TDockSiteItem>(std::move(docked), false));
    std::vector<IDockSite*> sites;
    for (const auto& site : FDockSites)
        sites.push_back(site.get());
    return sites;
}

} // namespace velto
