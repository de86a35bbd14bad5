/*
 * Checks drags inside the program from end to end: files, side bar frames and floating selections
 * are picked up from one widget and dropped on another. The fixture writes the sample files,
 * starts the main window with the explorer on their folder, and offers one helper that begins,
 * moves and drops a drag. The first test swaps the shared drag manager for a recorder and looks
 * only at the chosen route; the others let the real one run and check frames, floating pixels,
 * history steps and dialog questions. The result can depend on which window is current when the
 * drag begins, so tests with several windows select it first.
 */
#include "Batch/Widgets/DragManager.h"
#include "Batch/Widgets/ExplorerFixture.h"
#include "Batch/Widgets/SelectionProbe.h"

#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Services/Core/Settings.h"
#include "Tools/ToolManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormLayers.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/InProcessDrag.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QBuffer>
#include <QDockWidget>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

using namespace velto;
using namespace velto::test;

namespace {

// Every route the drop handlers choose, by name.
class RecordingDrags : public IDragManager {
public:
    void ExplorerToSelection() override { Calls << "ExplorerToSelection"; }
    void ExplorerToMask() override { Calls << "ExplorerToMask"; }
    void ExplorerToSidebar() override { Calls << "ExplorerToSidebar"; }
    void SelectionToSelection(QObject*, TfrmCanvas*, int X, int Y) override
    {
        // The drop position is part of the recorded text, so a row of the route table can check it
        // as well, as in "SelectionToSelection 0 0".
        Calls << QString("SelectionToSelection %1 %2").arg(X).arg(Y);
    }
    void SidebarToSelection(QObject*, TfrmCanvas*) override { Calls << "SidebarToSelection"; }
    void SidebarToSidebar(QObject*, QObject*) override { Calls << "SidebarToSidebar"; }
    void ExplorerToWorkspace() override { Calls << "ExplorerToWorkspace"; }
    void SidebarToWorkspace(QObject*) override { Calls << "SidebarToWorkspace"; }
    void SelectionToWorkspace(TfrmCanvas*) override { Calls << "SelectionToWorkspace"; }
    // Kept in call order, so a route taken twice or a second route after the first also fails the
    // comparison. An empty list means that the drop chose no route.
    QStringList Calls;
};

// A failed assertion here ends only this helper; the calling SetUp goes on.
void SavePng(const QString& File, int Width, int Height, uint32_t Color)
{
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(Color);
    ASSERT_TRUE(image.save(File, "PNG"));
}

bool AllPixels(const TGPBitmap& Bitmap, uint32_t Color)
{
    for (int y = 0; y < Bitmap.GetHeight(); ++y)
        for (int x = 0; x < Bitmap.GetWidth(); ++x)
            if (Bitmap.GetPixel(x, y) != Color)
                return false;
    // A null bitmap has no pixels for the loops to reject, so without this check it would pass as
    // filled with any colour.
    return !Bitmap.IsNull();
}

// Builds a document of square frames, all filled with one colour. Each pair is a side length and a
// depth: {{48, bc32Bits}, {16, bc32Bits}} gives a 48 x 48 and a 16 x 16 frame. The first frame is
// the selected one at the end, whichever one adding left selected.
template <class TDoc> std::unique_ptr<TVTMultiImage> Doc(std::vector<std::pair<int, TBitCount>> Frames, uint32_t Color)
{
    auto doc = std::make_unique<TDoc>();
    for (const auto& [side, bits] : Frames) {
        const int index = doc->AddNewImage(side, side, bits);
        doc->GetImage(index)->FBitmap.Fill(Color);
    }
    doc->Select(0);
    return doc;
}

class DragRoutes : public ExplorerFixture {
public:
    void SetUp() override
    {
        ExplorerFixture::SetUp();
        FFolder = NewTempFolder();
        SavePng(FFolder + "/big.png", 512, 512, 0xFF3366CCu);
        SavePng(FFolder + "/small.png", 16, 16, 0xFFCC3300u);
        // White on the left half, black on the right: a mask of half the frame.
        QImage half(32, 32, QImage::Format_ARGB32);
        half.fill(0x00000000u);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x)
                half.setPixel(x, y, 0xFFFFFFFFu);
        ASSERT_TRUE(half.save(FFolder + "/mask.png"));
        // The eight bytes of the PNG signature followed by filler: the file looks like a PNG by
        // its name and its start, but holds no chunk that could be decoded. The length is given so
        // that exactly the signature is taken.
        WriteAll(FFolder + "/broken.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
        // Stored before Start so that the explorer opens on the sample folder.
        Preset("FormExplorer", "Path", FFolder);
        Start();
        FExplorer = ShowExplorer();
        // The list may fill after ShowExplorer has returned, so wait for it. Five items are the
        // four files written above and one more entry.
        ASSERT_TRUE(QTest::qWaitFor([&] { return FExplorer->Files()->GetCount() == 5; }, 10000));
        FWindow->resize(1200, 900);
        FWindow->show();
        // Drops are aimed at screen positions, so the window has to be on screen, at its final
        // size, before any drag.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
        // The default for these tests: a picture that is too large is fitted without a question.
        // Tests of the other answers set their own.
        Setting->PasteAction = TResizeAction::raResize;
    }
    // Opens a window and puts the given document in place of the one New made. The window is then
    // the current one, so after several calls the last one opened is selected. Returns null when
    // no window could be made.
    TfrmCanvas* Open(std::unique_ptr<TVTMultiImage> Document)
    {
        if (!WinMngr->New(QString()))
            return nullptr;
        TfrmCanvas* window = WinMngr->Selected();
        window->SetImage(std::move(Document));
        window->Render(true);
        // The window was selected while it still held the document from New, so the history is
        // told about it again now that the document has changed.
        if (HistoryMngr)
            HistoryMngr->WindowSelected(true);
        return window;
    }
    // The windows side by side at the top, the rest of the work area empty.
    void Arrange()
    {
        int x = 0;
        for (QMdiSubWindow* sub : FWindow->WorkSpace()->subWindowList()) {
            sub->showNormal();
            // Steps of 270 for windows 260 wide leave a gap of 10: the third one starts at 540. No
            // window covers another, and the low height keeps the middle of the work area free,
            // which is where a drop on the work area lands.
            sub->setGeometry(x, 0, 260, 260);
            x += 270;
        }
        QCoreApplication::processEvents();
    }
    void SelectFile(const QString& Name)
    {
        FExplorer->Files()->UnSelectAll();
        for (int i = 0; i < FExplorer->Files()->GetCount(); ++i)
            if (FExplorer->Files()->GetItem(i)->GetText() == Name)
                FExplorer->Files()->Select(FExplorer->Files()->GetItem(i));
        // Catches both a name that is not in the list and a selection that holds more than this
        // file.
        ASSERT_EQ(FExplorer->SelectedFiles(), QStringList{FFolder + "/" + Name});
    }
    // A drag of our own from Source to the middle of Target, dropped with Ctrl or not.
    static void Drag(QObject* Source, QWidget* Target, bool Ctrl = false)
    {
        ASSERT_TRUE(TInProcessDrag::Begin(Source));
        const QPoint at = Target->mapToGlobal(Target->rect().center());
        // The drag is already over the target when Ctrl goes down, so the key counts for the drop.
        // It is released after the drop, so that it does not reach into the next drag.
        TInProcessDrag::Move(at);
        if (Ctrl)
            QTest::keyPress(Target->window(), Qt::Key_Control, Qt::ControlModifier);
        TInProcessDrag::Drop(at);
        if (Ctrl)
            QTest::keyRelease(Target->window(), Qt::Key_Control, Qt::NoModifier);
        ASSERT_FALSE(TInProcessDrag::Active());
    }
    // Targets are the inner widgets that receive the drop, while the sources passed to Drag are
    // the outer controls, imgCanvas and SideBar.
    static QWidget* Canvas(TfrmCanvas* Window) { return Window->imgCanvas->Image(); }
    static QWidget* Sidebar(TfrmCanvas* Window) { return Window->SideBar->InnerImage(); }
    QWidget* WorkArea() const { return FWindow->WorkSpace()->viewport(); }
    // Counts the steps of the current window's history. Without a history manager the result is
    // -1, which cannot be mistaken for an empty history.
    static int Steps() { return HistoryMngr ? HistoryMngr->GetCount() : -1; }

    QString FFolder;
    TfrmExplorer* FExplorer = nullptr;
};

} // namespace

TEST_F(DragRoutes, TheDropHandlersChooseTheRouteBySourceTargetAndCtrl)
{
    TfrmCanvas* first = Open(Doc<TVTIcon>({{32, bc32Bits}}, 0xFF00FF00u));
    TfrmCanvas* layered = Open(Doc<TVTLayeredImage>({{32, bc32Bits}}, 0xFF0000FFu));
    Arrange();
    ASSERT_NE(frmLayers, nullptr);
    FWindow->DockPanel("pnlLayers")->show();
    RecordingDrags drags;
    // The recorder lives on this test's stack, so the real manager must be put back before the
    // test ends. Use only EXPECT checks until then: an ASSERT written directly in this body would
    // return early and leave a dangling pointer, while those inside SelectFile and Drag end only
    // those helpers.
    IDragManager* real = std::exchange(AppContext->DragMngr, &drags);
    SelectFile("small.png");
    QObject* files = FExplorer->Files();
    struct Row {
        const char* Name;
        QObject* Source;
        QWidget* Target;
        bool Ctrl;
        QStringList Route;
    };
    // The layered window is the current one when each drag starts: its side bar is the
    // own one, the icon's the other.
    const std::vector<Row> rows = {
        {"files onto canvas", files, Canvas(first), false, {"ExplorerToSelection"}},
        {"files onto canvas, Ctrl", files, Canvas(first), true, {"ExplorerToMask"}},
        {"files onto side bar", files, Sidebar(first), false, {"ExplorerToSidebar"}},
        {"files onto side bar, Ctrl", files, Sidebar(first), true, {"ExplorerToMask"}},
        {"files onto Layers", files, frmLayers->lstLayers->InnerImage(), false, {"ExplorerToSidebar"}},
        {"files onto Layers, Ctrl", files, frmLayers->lstLayers->InnerImage(), true, {"ExplorerToMask"}},
        {"files onto work area", files, WorkArea(), false, {"ExplorerToWorkspace"}},
        {"own side bar onto canvas", layered->SideBar, Canvas(first), false, {"SidebarToSelection"}},
        {"own side bar onto other side bar", layered->SideBar, Sidebar(first), false, {"SidebarToSidebar"}},
        {"own side bar onto itself", layered->SideBar, Sidebar(layered), false, {}},
        {"own side bar onto Layers", layered->SideBar, frmLayers->lstLayers->InnerImage(), false, {}},
        {"own side bar onto work area", layered->SideBar, WorkArea(), false, {"SidebarToWorkspace"}},
        {"other side bar onto work area", first->SideBar, WorkArea(), false, {}},
        {"canvas onto canvas", layered->imgCanvas, Canvas(first), false, {"SelectionToSelection 0 0"}},
        {"canvas onto side bar", layered->imgCanvas, Sidebar(first), false, {}},
        {"canvas onto Layers", layered->imgCanvas, frmLayers->lstLayers->InnerImage(), false, {}},
        {"canvas onto work area", layered->imgCanvas, WorkArea(), false, {"SelectionToWorkspace"}},
    };
    for (const Row& row : rows) {
        // Selected again for each row, because the routes of a side bar depend on whether its
        // window is the current one and an earlier drag may have changed that.
        WinMngr->Select(layered);
        drags.Calls.clear();
        Drag(row.Source, row.Target, row.Ctrl);
        EXPECT_EQ(drags.Calls, row.Route) << row.Name;
    }
    AppContext->DragMngr = real;
    // A drag from a file manager is no route: only the main window takes outside drops,
    // and opens the files.
    for (QWidget* target : std::vector<QWidget*>{Canvas(first), Sidebar(first), frmLayers->lstLayers->InnerImage()})
        EXPECT_FALSE(target->acceptDrops());
    EXPECT_TRUE(FWindow->acceptDrops());
}

TEST_F(DragRoutes, AnExplorerPictureFloatsFittedWithThePasteOption)
{
    TfrmCanvas* window = Open(Doc<TVTIcon>({{32, bc32Bits}}, 0xFF00FF00u));
    Arrange();
    SelectFile("big.png");
    Drag(FExplorer->Files(), Canvas(window));
    ASSERT_TRUE(HasFloating(*window));
    EXPECT_EQ(Floating(*window).GetWidth(), 32);
    EXPECT_EQ(Floating(*window).GetHeight(), 32);
    EXPECT_TRUE(AllPixels(Floating(*window), 0xFF3366CCu));
    EXPECT_EQ(FloatingRect(*window), (TGPRect{0, 0, 32, 32}));
    // Floating pixels lie above the frame and are not part of it yet, so the frame keeps its fill.
    EXPECT_TRUE(AllPixels(window->GetImage()->Selected()->FBitmap, 0xFF00FF00u));

    // A smaller picture keeps its size; the floating pixels before it are merged first.
    SelectFile("small.png");
    Drag(FExplorer->Files(), Canvas(window));
    ASSERT_TRUE(HasFloating(*window));
    EXPECT_EQ(FloatingRect(*window), (TGPRect{0, 0, 16, 16}));
    EXPECT_TRUE(AllPixels(Floating(*window), 0xFFCC3300u));
    // The new picture covers only 0 to 15 on both axes, so the colour at (31, 31) can come only
    // from the first picture, merged into the frame.
    EXPECT_EQ(window->GetImage()->Selected()->FBitmap.GetPixel(31, 31), 0xFF3366CCu);

    // Asked: the Import dialog is chosen and cancelled, and nothing floats.
    auto cancelImport = [] {
        // Has to be armed right before the drag: the dialog runs inside the drop, and its event
        // loop fires the timer. When no dialog is open the timer does nothing.
        QTimer::singleShot(0, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                QTest::keyClick(modal, Qt::Key_Escape);
        });
    };
    Setting->PasteAction = TResizeAction::raPrompt;
    SelectFile("big.png");
    FDialogs.Answer({2, true, false});
    cancelImport();
    Drag(FExplorer->Files(), Canvas(window));
    ASSERT_EQ(FDialogs.Questions.size(), 1u);
    EXPECT_EQ(FDialogs.Questions[0].Message, "The pasted image is larger than the canvas!");
    // The small picture was still floating before this drop. It was merged first, so a cancelled
    // import leaves nothing floating and does not bring it back.
    EXPECT_FALSE(HasFloating(*window));
    // The Import dialog as the stored answer, cancelled: none either, and no question.
    Setting->PasteAction = TResizeAction::raAdvanced;
    cancelImport();
    Drag(FExplorer->Files(), Canvas(window));
    EXPECT_FALSE(HasFloating(*window));
    // Still the one question from the prompt case above.
    EXPECT_EQ(FDialogs.Questions.size(), 1u);
}

TEST_F(DragRoutes, CtrlLoadsTheMaskAndAnUnloadableFileSaysSoAndClears)
{
    TfrmCanvas* reference = Open(Doc<TVTIcon>({{32, bc32Bits}}, 0xFF00FF00u));
    // Loaded while the reference window is the current one, so this has to stay before the second
    // window is opened. Both frames are 32 x 32, which makes the two masks comparable.
    SelMngr->LoadSelection(FFolder + "/mask.png");
    ASSERT_TRUE(HasMask(*reference));
    TfrmCanvas* window = Open(Doc<TVTIcon>({{32, bc32Bits}}, 0xFF00FF00u));
    Arrange();
    SelectFile("mask.png");
    Drag(FExplorer->Files(), Canvas(window), true);
    ASSERT_TRUE(HasMask(*window));
    EXPECT_FALSE(HasFloating(*window));
    EXPECT_TRUE(SameArgb(Mask(*window), Mask(*reference)));

    TGPBitmap pixels(8, 8);
    pixels.Fill(0xFFFFFF00u);
    // Covers 4 to 11 on both axes, so the pixel checked at (5, 5) lies inside it.
    MakeFloating(*window, pixels, 4, 4);
    SelectFile("broken.png");
    Drag(FExplorer->Files(), Canvas(window));
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message, "Cannot open file broken.png!");
    EXPECT_FALSE(HasFloating(*window));
    // The floating pixels went into the frame, as every drop of a file does.
    EXPECT_EQ(window->GetImage()->Selected()->FBitmap.GetPixel(5, 5), 0xFFFFFF00u);
}

TEST_F(DragRoutes, ASideBarFrameJoinsAnotherDocumentByItsKind)
{
    TfrmCanvas* source = Open(Doc<TVTIcon>({{48, bc32Bits}}, 0xFFAA5500u));
    TfrmCanvas* same = Open(Doc<TVTIcon>({{48, bc32Bits}, {16, bc32Bits}}, 0xFF112233u));
    TfrmCanvas* icon = Open(Doc<TVTIcon>({{32, bc32Bits}}, 0xFF112233u));
    TfrmCanvas* layered = Open(Doc<TVTLayeredImage>({{96, bc32Bits}}, 0x00000000u));
    TfrmCanvas* ani = Open(Doc<TVTAni>({{32, bc8Bits}}, 0xFF000000u));
    Arrange();

    // An icon that holds the format already refuses, and nothing changes.
    WinMngr->Select(same);
    // The history follows the current window, so this one is selected just to read its count, and
    // the source is selected again for the drag.
    const int sameSteps = Steps();
    WinMngr->Select(source);
    Drag(source->SideBar, Sidebar(same));
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message, "There is already an image with this format in the icon/cursor!");
    EXPECT_EQ(same->GetImage()->GetImageCount(), 2);
    EXPECT_EQ(Steps(), sameSteps);

    // One that does not gets an exact copy as one step, which Undo takes back.
    WinMngr->Select(source);
    Drag(source->SideBar, Sidebar(icon));
    ASSERT_EQ(icon->GetImage()->GetImageCount(), 2);
    // The drop makes the target the current window, which is why the history read below is the
    // target's.
    EXPECT_EQ(WinMngr->Selected(), icon);
    TVTImage* added = icon->GetImage()->Selected();
    EXPECT_EQ(added->GetWidth(), 48);
    EXPECT_EQ(added->FDataType, bc32Bits);
    EXPECT_TRUE(added->IsEqual(*source->GetImage()->Selected()));
    ASSERT_FALSE(HistoryMngr->Steps().empty());
    EXPECT_EQ(HistoryMngr->Steps().back().Key, "actNew");

    // A layered image gets a layer of its own size with the frame fitted in.
    WinMngr->Select(source);
    Drag(source->SideBar, Sidebar(layered));
    ASSERT_EQ(layered->GetImage()->GetImageCount(), 2);
    TVTImage* layer = layered->GetImage()->Selected();
    EXPECT_EQ(layer->GetWidth(), 96);
    // Fitted, never enlarged: the 48 x 48 frame in the middle.
    EXPECT_EQ(layer->FBitmap.GetPixel(24, 24), 0xFFAA5500u);
    // The margin is (96 - 48) / 2 = 24, so the frame covers 24 to 71 on both axes, and 23 is the
    // last untouched pixel before it.
    EXPECT_EQ(layer->FBitmap.GetPixel(71, 71), 0xFFAA5500u);
    EXPECT_EQ(layer->FBitmap.GetPixel(23, 23), 0u);

    // An animated cursor gets a frame of its depth, in one step.
    WinMngr->Select(ani);
    WinMngr->Select(source);
    Drag(source->SideBar, Sidebar(ani));
    ASSERT_EQ(ani->GetImage()->GetImageCount(), 2);
    // The cursor's own format wins: the 48 x 48 frame of 32 bits arrives as 32 x 32 with 8 bits.
    EXPECT_EQ(ani->GetImage()->Selected()->FDataType, bc8Bits);
    EXPECT_EQ(ani->GetImage()->Selected()->GetWidth(), 32);
    // Asks only for a change from the black fill, since a reduction to 8 bits need not keep the
    // exact colour.
    EXPECT_NE(ani->GetImage()->Selected()->FBitmap.GetPixel(16, 16), 0xFF000000u);
    // The new frame's own history: the one step that made it.
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(HistoryMngr->Steps().back().Key, "actNew");
}

TEST_F(DragRoutes, AFloatingSelectionMovesToAnotherCanvasOrStaysWhenTheQuestionIsCancelled)
{
    TfrmCanvas* source = Open(Doc<TVTIcon>({{32, bc32Bits}}, 0xFF00FF00u));
    TfrmCanvas* target = Open(Doc<TVTIcon>({{32, bc32Bits}}, 0xFF0000FFu));
    Arrange();
    TGPBitmap pixels(12, 10);
    pixels.Fill(0xFFABCDEFu);
    // One half-transparent pixel among opaque ones, so the comparison after the move also shows
    // that alpha is kept.
    pixels.SetPixel(0, 0, 0x80102030u);
    // The target was opened last and is the current window, so the source has to be selected
    // before its pixels float.
    WinMngr->Select(source);
    MakeFloating(*source, pixels, 5, 6);
    Drag(source->imgCanvas, Canvas(target));
    EXPECT_FALSE(HasFloating(*source));
    // The pixels were moved and not merged: the frame they floated over is unchanged.
    EXPECT_TRUE(AllPixels(source->GetImage()->Selected()->FBitmap, 0xFF00FF00u));
    ASSERT_TRUE(HasFloating(*target));
    // The size stays 12 x 10, but the place does not carry over: they floated at (5, 6) and arrive
    // at (0, 0).
    EXPECT_EQ(FloatingRect(*target), (TGPRect{0, 0, 12, 10}));
    EXPECT_TRUE(SameArgb(Floating(*target), pixels));

    // Too large for the target, and the Import dialog the question offers cancelled: the
    // source keeps it.
    TGPBitmap wide(64, 64);
    wide.Fill(0xFF445566u);
    Setting->PasteAction = TResizeAction::raPrompt;
    FDialogs.Answer({2, true, false});
    WinMngr->Select(source);
    MakeFloating(*source, wide, 0, 0);
    // Armed before the drag for the same reason as any dialog answer here: the drop does not
    // return until the dialog is closed.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            QTest::keyClick(modal, Qt::Key_Escape);
    });
    Drag(source->imgCanvas, Canvas(target));
    EXPECT_EQ(FDialogs.Questions.size(), 1u);
    ASSERT_TRUE(HasFloating(*source));
    // Compared pixel by pixel, so a copy scaled to the 32 x 32 target would fail.
    EXPECT_TRUE(SameArgb(Floating(*source), wide));
}

TEST_F(DragRoutes, TheWorkAreaRoutesOpenWindowsAndTheMoveToolTakesUpDroppedPixels)
{
    TfrmCanvas* source = Open(Doc<TVTIcon>({{32, bc32Bits}}, 0xFF00FF00u));
    Arrange();
    SelectFile("small.png");
    Drag(FExplorer->Files(), WorkArea());
    ASSERT_EQ(WinMngr->GetCount(), 2);
    // The drop opened a window wherever the work area put it, so the windows are laid out again to
    // clear the middle for the next drop.
    Arrange();
    // The new window is now the current one, and a side bar dropped on the work area is routed
    // only when its own window is current.
    WinMngr->Select(source);
    Drag(source->SideBar, WorkArea());
    ASSERT_EQ(WinMngr->GetCount(), 3);
    // A frame from an icon's side bar opens as a layered image and keeps its size of 32.
    EXPECT_NE(dynamic_cast<TVTLayeredImage*>(WinMngr->Selected()->GetImage()), nullptr);
    EXPECT_EQ(WinMngr->Selected()->GetImage()->Selected()->GetWidth(), 32);

    TGPBitmap pixels(8, 8);
    pixels.Fill(0xFF808080u);
    Arrange();
    WinMngr->Select(source);
    MakeFloating(*source, pixels, 0, 0);
    Drag(source->imgCanvas, WorkArea());
    ASSERT_EQ(WinMngr->GetCount(), 4);
    EXPECT_FALSE(HasFloating(*source));
    Arrange();

    // With the move tool active, the dropped pixels are its own.
    ToolMngr->SelectMovePixTool();
    ASSERT_TRUE(ToolMngr->Tool()->IsMovePixTool());
    WinMngr->Select(source);
    // The explorer still has small.png selected from the start of the test.
    Drag(FExplorer->Files(), Canvas(source));
    ASSERT_TRUE(HasFloating(*source));
    EXPECT_TRUE(ToolMngr->Tool()->IsMovePixTool());
}
