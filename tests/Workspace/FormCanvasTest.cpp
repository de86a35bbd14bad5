/*
 * Drives canvas windows with simulated mouse and key input and with direct calls, then checks what
 * reached the active tool, the main window, the settings and the canvas itself. A test builds a
 * document with Document, gives it to a new window through Open, and reads the calls that the
 * fakes wrote into one shared log. Log comparisons are exact in content and order, so tests clear
 * the log right before the step they examine. Tooltip delays run on a virtual clock that moves
 * when a test advances it. The window manager, settings and language are reached as globals, so
 * the workspace must be built in SetUp before a window is opened.
 */
#include "Workspace/FormCanvas.h"

#include "Model/Selection.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Workspace/GDIImage.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace velto {

using test::TCallLog;
using test::WorkspaceFixture;

namespace {

// Builds a document of the given kind with one 32-bit frame per size, in list order, and passes
// ownership to the caller. Without sizes it has a single 16 x 16 frame, which matters to tests
// that depend on the frame count.
template <class TDoc> std::unique_ptr<TVTMultiImage> Document(std::vector<std::pair<int, int>> sizes = {{16, 16}})
{
    auto doc = std::make_unique<TDoc>();
    for (const auto& [w, h] : sizes)
        doc->AddNewImage(w, h, bc32Bits);
    return doc;
}

// Opens a window and returns it without ownership. It relies on New leaving the new window
// selected, because the pointer is taken from Selected. An empty name gives an untitled window. A
// failed New is reported but does not stop the helper.
TfrmCanvas* Open(const QString& name, std::unique_ptr<TVTMultiImage> doc = Document<TVTIcon>())
{
    EXPECT_TRUE(WinMngr->New(name));
    TfrmCanvas* wnd = WinMngr->Selected();
    // The document moves into the window here, so tests reach it afterwards through GetImage.
    wnd->SetImage(std::move(doc));
    wnd->Render(true);
    return wnd;
}

// Reads the visible flag of the toolbar items in toolbar order, so a row can be compared as a
// whole and a missing or extra item fails by length.
std::vector<bool> Shown(const TfrmCanvas& wnd)
{
    std::vector<bool> shown;
    for (QAction* item : wnd.ToolbarItems)
        shown.push_back(item->isVisible());
    return shown;
}

// Gives each test a fresh workspace with a shown main window. The workspace lives from SetUp to
// TearDown, entirely inside the period in which the virtual clock is on.
class FormCanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock must be switched before the workspace exists, so that no timer starts on real
        // time and tests can pass a delay with AdvanceClock instead of waiting.
        TTimer::UseVirtualClock(true);
        Fixture = std::make_unique<WorkspaceFixture>();
        Fixture->Main.Form()->show();
        // A fatal failure here skips the test body, so no test sends input to a window that never
        // came up. TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
    }
    void TearDown() override
    {
        // The workspace goes first, while the virtual clock is still on. Switching back afterwards
        // keeps the clock change from leaking into other test suites.
        Fixture.reset();
        TTimer::UseVirtualClock(false);
    }

    TCallLog& Log() { return Fixture->Log; }

    std::unique_ptr<WorkspaceFixture> Fixture;
    // As a plain member it is constructed before SetUp and destroyed after TearDown, so scripted
    // answers are available for the whole life of the workspace.
    TScriptedDialogService Dialogs;
};

} // namespace

// The second window is selected because it was opened last, which makes the first one the
// background window that gets the press.
TEST_F(FormCanvasTest, APressOnABackgroundWindowSelectsItBeforeTheTool)
{
    TfrmCanvas* first = Open({});
    TfrmCanvas* second = Open({});
    EXPECT_TRUE(second->AntsRunning());
    Log().clear();
    QTest::mousePress(first->imgCanvas->Image(), Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 4));
    EXPECT_EQ(WinMngr->Selected(), first);
    EXPECT_FALSE(second->AntsRunning());
    EXPECT_FALSE(first->AntsRunning()) << "the ants stop while a button is held";
    // The logged fields are the button, the shift flags and the position. The flags must combine
    // the held Shift key with the button being pressed.
    const QString down =
        QStringLiteral("tool MouseDown 1 %1 3 4").arg((TShiftFlag::ssShift | TShiftFlag::ssLeft).toInt());
    // The switch has to finish before the press is passed on: the tool is cancelled, then given
    // the new window, then pressed. In another order the gesture would begin on the window that
    // was just left.
    EXPECT_EQ(Log(), TCallLog({"tool Cancel", "tool SetWindow", down}));
}

// The tool replaces itself while it handles the release, which separates the tool that ends the
// gesture from the one that is active afterwards.
TEST_F(FormCanvasTest, AReleaseEndsTheGestureThenAfterPaintGoesToTheToolOfThatMoment)
{
    TfrmCanvas* wnd = Open({});
    test::FakeTool replacement(Log(), "move");
    Fixture->Tool.OnMouseUp = [&] { Fixture->ToolManager.Active = &replacement; };
    QTest::mousePress(wnd->imgCanvas->Image(), Qt::LeftButton, {}, QPoint(1, 1));
    Log().clear();
    QTest::mouseRelease(wnd->imgCanvas->Image(), Qt::LeftButton, {}, QPoint(5, 6));
    // The old tool gets the release with flags 0, as the button is no longer held. AfterPaint goes
    // to the replacement, so the active tool has to be read again after MouseUp returns rather
    // than kept from before.
    EXPECT_EQ(Log(), TCallLog({"tool MouseUp 1 0 5 6", "move AfterPaint"}));
    EXPECT_TRUE(wnd->AntsRunning());
    EXPECT_FALSE(wnd->IsDown());

    Log().clear();
    QTest::mouseRelease(wnd->imgCanvas->Image(), Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_TRUE(Log().empty()) << "a release without a press reaches nothing";
}

// Leaving with no button held detaches the tool from the window. With a button held, moves keep
// arriving from outside the area, and enter and leave are derived from the position.
TEST_F(FormCanvasTest, EnterAndLeaveBracketTheWindowAndAHeldPointerCrossesTheEdge)
{
    TfrmCanvas* wnd = Open({});
    // A fixed area of 100 x 100 makes the crossings predictable: x = 150 and 160 lie outside, x =
    // 50 and 60 inside.
    wnd->SetCanvasArea(QRect(0, 0, 100, 100));
    Log().clear();
    wnd->CanvasMouseEnter();
    wnd->CanvasMouseLeave();
    EXPECT_EQ(Log(), TCallLog({"tool SetWindow", "tool MouseEnter", "tool MouseLeave", "tool SetWindow none"}));

    wnd->CanvasMouseEnter();
    wnd->CanvasMouseDown(Qt::LeftButton, {}, 50, 50);
    Log().clear();
    wnd->CanvasMouseMove(Qt::LeftButton, {}, 150, 50);
    wnd->CanvasMouseMove(Qt::LeftButton, {}, 160, 50);
    wnd->CanvasMouseMove(Qt::LeftButton, {}, 60, 50);
    wnd->CanvasMouseUp(Qt::LeftButton, {}, 60, 50);
    const int held = ShiftStateOf({}, Qt::LeftButton).toInt();
    // Crossing out at 150 sends the leave and the detach before the move. The move to 160 is
    // already outside, so no second leave follows. Coming back to 60 attaches the window and
    // enters first, so the tool has its window again when the move and the release arrive.
    EXPECT_EQ(Log(),
              TCallLog({"tool MouseLeave", "tool SetWindow none", QString("tool MouseMove %1 150 50").arg(held),
                        QString("tool MouseMove %1 160 50").arg(held), "tool SetWindow", "tool MouseEnter",
                        QString("tool MouseMove %1 60 50").arg(held), "tool MouseUp 1 0 60 50", "tool AfterPaint"}));
}

// The double click is passed on twice, first as DblClicked and then as a press whose flags hold
// ssDouble. That press opens a normal gesture, which is why the later release still yields MouseUp
// and AfterPaint.
TEST_F(FormCanvasTest, ADoubleClickReachesTheToolThenPressesWithTheDoubleFlag)
{
    TfrmCanvas* wnd = Open({});
    Log().clear();
    QTest::mouseDClick(wnd->imgCanvas->Image(), Qt::LeftButton, {}, QPoint(7, 8));
    const int flags = (TShiftFlag::ssLeft | TShiftFlag::ssDouble).toInt();
    QTest::mouseRelease(wnd->imgCanvas->Image(), Qt::LeftButton, {}, QPoint(7, 8));
    EXPECT_EQ(Log(), TCallLog({"tool DblClicked", QString("tool MouseDown 1 %1 7 8").arg(flags), "tool MouseUp 1 0 7 8",
                               "tool AfterPaint"}));
}

// Two conditions must hold together: the drag ended without a target, and the tool has FMovePix
// set. The first two calls each lack one of them and must leave the log empty.
TEST_F(FormCanvasTest, ACanvasDragOnNoTargetCancelsTheMoveToolWithItsMarkSet)
{
    TfrmCanvas* wnd = Open({});
    Log().clear();
    wnd->CanvasEndDrag(true);
    EXPECT_TRUE(Log().empty()) << "only the move tool hears of it";
    Fixture->Tool.FMovePix = true;
    wnd->CanvasEndDrag(false);
    EXPECT_TRUE(Log().empty());
    wnd->CanvasEndDrag(true);
    // The mark is on only around Cancel, so the tool can tell this cancel from an ordinary one
    // while it runs, and later cancels are not affected.
    EXPECT_EQ(Log(), TCallLog({"tool DragCanceled on", "tool Cancel", "tool DragCanceled off"}));
}

TEST_F(FormCanvasTest, MovesHideTheCaptionTooltip)
{
    TfrmCanvas* wnd = Open("/tmp/a.ico");
    wnd->CaptionHint().HitTest(true, QPoint(10, 10));
    TTimer::AdvanceClock(500);
    // The tooltip has to exist first, otherwise the null check after the move would pass without
    // proving anything.
    ASSERT_NE(wnd->CaptionHint().HintWindow(), nullptr);
    wnd->CanvasMouseMove({}, {}, 1, 1);
    TTimer::AdvanceClock(200);
    EXPECT_EQ(wnd->CaptionHint().HintWindow(), nullptr);
}

// Uses real pointer moves over the subwindow's title label, so the path from the title bar to the
// tooltip is covered as well as the tooltip itself.
TEST_F(FormCanvasTest, TheTitleBarShowsTheFullPathBelowThePointer)
{
    TfrmCanvas* wnd = Open("/home/user/icons/flag.ico");
    QMdiSubWindow* sub = wnd->SubWindow();
    const QRect label = wnd->TitleLabelRect();
    ASSERT_FALSE(label.isEmpty());
    QTest::mouseMove(sub, label.center());
    TTimer::AdvanceClock(500);
    QLabel* hint = wnd->CaptionHint().HintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "/home/user/icons/flag.ico");
    // The label centre is in subwindow coordinates and the tooltip is a top-level window, hence
    // the mapping to global. It sits 20 pixels below the pointer.
    EXPECT_EQ(hint->pos(), sub->mapToGlobal(label.center()) + QPoint(0, 20));
    QTest::mouseMove(wnd->imgCanvas->Image(), QPoint(5, 5));
    TTimer::AdvanceClock(200);
    EXPECT_EQ(wnd->CaptionHint().HintWindow(), nullptr);
}

TEST_F(FormCanvasTest, ToolbarItemsFollowTheDocumentKind)
{
    using Row = std::vector<bool>;
    // These leading items are visible for all the document kinds tested here. The items that
    // depend on the kind follow them in the toolbar.
    const Row always{true, true, true, true, true, true, true, true, true, true, true};
    // Expands five switches into the eight trailing items, since some switches cover two. For the
    // .ani row the tail is false, false, true, true, true, true, true, false.
    auto row = [&](bool compress, bool cursorSep, bool cursor, bool ani, bool strip) {
        Row r = always;
        r.insert(r.end(), {compress, compress, cursorSep, cursor, cursor, ani, ani, strip});
        return r;
    };
    auto ico = Document<TVTIcon>();
    ico->FPreferedExtension = ftIco;
    EXPECT_EQ(Shown(*Open("/tmp/a.ico", std::move(ico))), row(true, false, false, false, false));
    auto icns = Document<TVTIcon>();
    icns->FPreferedExtension = ftMacIcon;
    EXPECT_EQ(Shown(*Open("/tmp/a.icns", std::move(icns))), row(false, false, false, false, false));
    EXPECT_EQ(Shown(*Open("/tmp/a.cur", Document<TVTCursor>())), row(false, true, true, false, false));
    EXPECT_EQ(Shown(*Open("/tmp/a.ani", Document<TVTAni>())), row(false, true, true, true, false));
    // The separator is visible here although the cursor items are not, because it also sets off
    // the strip item. That is why it has a switch of its own.
    EXPECT_EQ(Shown(*Open("/tmp/a.bmp", Document<TVTToolbar>())), row(false, true, false, false, true));
    EXPECT_EQ(Shown(*Open("/tmp/a.vel", Document<TVTLayeredImage>())), row(false, false, false, false, false));
}

// One document holds a small and a large frame, so the same action can be seen disabled and
// enabled just by changing the selection.
TEST_F(FormCanvasTest, CompressActsOnLargeIconFramesOnlyAndFollowsThePreferredType)
{
    auto doc = Document<TVTIcon>({{64, 64}, {256, 256}});
    doc->FPreferedExtension = ftIco;
    TfrmCanvas* wnd = Open("/tmp/menu.ico", std::move(doc));
    TVTMultiImage* image = wnd->GetImage();
    image->Select(image->GetImage(64, 64, bc32Bits));
    // Selecting a frame through the document is followed by an explicit UpdateActions, so the
    // checks read the action state for the new selection.
    wnd->UpdateActions();
    EXPECT_FALSE(wnd->actCompress->isEnabled());
    EXPECT_FALSE(wnd->actCompress->isChecked());
    image->Select(image->GetImage(256, 256, bc32Bits));
    wnd->UpdateActions();
    EXPECT_TRUE(wnd->actCompress->isEnabled());
    EXPECT_TRUE(wnd->actCompress->isChecked());

    // Clearing the flag first makes sure that a modified document afterwards comes from the
    // compress command.
    wnd->SetModified(false);
    wnd->actCompress->trigger();
    EXPECT_FALSE(static_cast<TVTImageIcon*>(image->Selected())->FCompress);
    EXPECT_TRUE(wnd->GetModified());
    // The check mark follows the frame at once here, with no UpdateActions call in between.
    EXPECT_FALSE(wnd->actCompress->isChecked());

    image->SetPreferedExtension(ftMacIcon);
    wnd->UpdateActions();
    // Visibility follows the preferred type and not the file name, which stays menu.ico while the
    // item disappears and comes back.
    EXPECT_FALSE(wnd->ToolbarItems[TfrmCanvas::posCompress]->isVisible());
    image->SetPreferedExtension(ftIco);
    wnd->UpdateActions();
    EXPECT_TRUE(wnd->ToolbarItems[TfrmCanvas::posCompress]->isVisible());
}

// A command can be triggered on a window that is not selected. It must select its own window
// before the main window's action runs, as that action works on the selected one.
TEST_F(FormCanvasTest, CommandsSelectTheWindowAndRunTheMainWindowsAction)
{
    TfrmCanvas* first = Open({}, Document<TVTAni>({{16, 16}, {16, 16}}));
    Open({});
    const std::pair<QAction*, const char*> commands[] = {{first->actNewImg, "actNew"},
                                                         {first->actDelImg, "actDel"},
                                                         {first->actImportImg, "actImportImage"},
                                                         {first->actHotSpot, "actHotSpot"},
                                                         {first->actTestCursor, "actTestCursor"},
                                                         {first->actFrameRate, "actFrameRate"},
                                                         {first->actAuthor, "actAuthor"},
                                                         {first->actTranspCol, "actToolbarTranspCol"},
                                                         {first->actZoomIn, "actZoomIn"},
                                                         {first->actZoomOut, "actZoomOut"}};
    for (const auto& [action, name] : commands) {
        // The other window is made current again before each command, because the previous command
        // has left the first one selected.
        WinMngr->SelectLastWindow();
        Fixture->Main.Actions.clear();
        // A disabled QAction ignores trigger, so the action is enabled by force. This test is
        // about where a command goes, not about when it is available.
        action->setEnabled(true);
        action->trigger();
        EXPECT_EQ(WinMngr->Selected(), first) << name;
        EXPECT_EQ(Fixture->Main.Actions, QStringList({name}));
    }
    // The local commands act on this window only.
    WinMngr->SelectLastWindow();
    TfrmCanvas* last = WinMngr->Selected();
    // Both windows start with the same automatic zoom state, so one value serves for both checks:
    // the first window must now differ from it and the other must still match.
    const bool autoZoom = last->GetAutoZoom();
    first->actAutoZoom->trigger();
    EXPECT_EQ(WinMngr->Selected(), first);
    EXPECT_NE(first->GetAutoZoom(), autoZoom);
    EXPECT_EQ(last->GetAutoZoom(), autoZoom);
}

TEST_F(FormCanvasTest, OneFrameDocumentsCannotDeleteTheirImage)
{
    // The two windows differ only in their number of frames, so the opposite results come from
    // that count.
    EXPECT_FALSE(Open({})->actDelImg->isEnabled());
    EXPECT_TRUE(Open({}, Document<TVTIcon>({{16, 16}, {32, 32}}))->actDelImg->isEnabled());
}

// The colour is a shared setting and not a property of one window, so each change is made in one
// window and read in the other.
TEST_F(FormCanvasTest, WindowColourIsStoredAndShownByEveryWindow)
{
    TfrmCanvas* first = Open({});
    TfrmCanvas* second = Open({});
    EXPECT_EQ(first->WindowColor(), QApplication::palette().color(QPalette::Button)) << "the default: button face";
    first->actColorGray->trigger();
    EXPECT_EQ(Setting->WindowColor.Get(), 0xC0C0C0u);
    EXPECT_EQ(second->WindowColor(), QColor(0xC0, 0xC0, 0xC0));
    first->actColorBlack->trigger();
    EXPECT_EQ(Setting->WindowColor.Get(), 0u);
    EXPECT_EQ(second->imgCanvas->GetCenterCont()->palette().color(QPalette::Window), QColor(Qt::black));

    // One answer is queued and used up by the first trigger. The second trigger finds none, which
    // counts as a cancelled dialog.
    Dialogs.AnswerColor(QColor(10, 20, 30));
    second->actColorCustom->trigger();
    ASSERT_EQ(Dialogs.ColorRequests.size(), 1u);
    EXPECT_EQ(Dialogs.ColorRequests[0].Initial, QColor(Qt::black));
    EXPECT_EQ(Dialogs.ColorRequests[0].Mode, TColorDialogMode::cmFull);
    // The setting holds red in the low byte and blue in the high one: 10, 20, 30 is 0A, 14, 1E in
    // hex and is stored as 1E140A. Grey and black read the same either way, so this colour is the
    // one that proves the byte order.
    EXPECT_EQ(Setting->WindowColor.Get(), 0x1E140Au);
    EXPECT_EQ(first->WindowColor(), QColor(10, 20, 30));
    second->actColorCustom->trigger();
    EXPECT_EQ(Setting->WindowColor.Get(), 0x1E140Au) << "a cancelled question keeps the colour";
}

TEST_F(FormCanvasTest, EscapeAndEnterDoNotCloseTheWindow)
{
    TfrmCanvas* wnd = Open({});
    QTest::keyClick(wnd, Qt::Key_Escape);
    QTest::keyClick(wnd, Qt::Key_Return);
    EXPECT_EQ(WinMngr->GetCount(), 1);
    // No message may appear either, which rules out a close that was started and then held back by
    // a question.
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(FormCanvasTest, ClosingTurnsQuickMaskOffAndFreesTheDocument)
{
    TfrmCanvas* wnd = Open({});
    // The pointer is elsewhere, so the close sends the tool no leave of its own.
    QTest::mouseMove(wnd, QPoint(-100, -100));
    QCoreApplication::processEvents();
    wnd->SetQuickMaskMode(true);
    EXPECT_TRUE(wnd->GetImage()->FSelection->HasMask()) << "quick mask makes an empty mask";
    wnd->SetModified(false);
    // The pointer an earlier test left over the canvas would leave it when it hides.
    QTest::mouseMove(wnd->ActionToolBar1);
    Log().clear();
    WinMngr->Close(wnd);
    // Quick mask ends first, while the window still has its document and tool. The tool is
    // cancelled next, and the closed notification comes last.
    EXPECT_EQ(Log(), TCallLog({"SetQuickMask off", "tool Cancel", "WindowClosed"}));
    EXPECT_EQ(WinMngr->GetCount(), 0);
}

// Walks through one full quick-mask cycle: an empty mask with its overlay on entry, painting into
// the mask, and the outline on exit.
TEST_F(FormCanvasTest, QuickMaskOnMakesAnEmptyMaskWithItsOverlayAndOffRebuildsTheOutline)
{
    // A frame that is not square exposes swapped width and height in the mask.
    TfrmCanvas* wnd = Open({}, Document<TVTIcon>({{16, 12}}));
    TSelection& selection = *wnd->GetImage()->FSelection;
    Log().clear();
    wnd->SetQuickMaskMode(true);
    EXPECT_EQ(Log(), TCallLog({"CheckQuickMask"}));
    ASSERT_TRUE(selection.HasMask());
    EXPECT_EQ(selection.FMask.GetWidth(), 16);
    EXPECT_EQ(selection.FMask.GetHeight(), 12);
    // Selection is read from the red channel of the mask pixel, where 0 means unselected. Painting
    // white below sets it to FF and so selects.
    EXPECT_EQ(selection.FMask.GetPixel(5, 5) & 0xFF0000u, 0u) << "nothing is selected yet";
    ASSERT_FALSE(selection.FOverlay.IsNull());
    EXPECT_EQ(selection.FOverlay.GetWidth(), 16);
    // The top byte is alpha, so any value other than 0 means the overlay is visible at this pixel.
    EXPECT_NE(selection.FOverlay.GetPixel(5, 5) >> 24, 0u) << "the overlay covers the unselected area";

    // Painting in quick-mask mode selects; leaving it outlines what was painted.
    for (int y = 2; y < 6; ++y)
        for (int x = 3; x < 9; ++x)
            selection.FMask.SetPixel(x, y, 0xFFFFFFFFu);
    // Emptied by hand, so that lines found after leaving the mode must come from a rebuild.
    selection.Lines.clear();
    Log().clear();
    wnd->SetQuickMaskMode(false);
    EXPECT_EQ(Log(), TCallLog({"CheckQuickMask"}));
    EXPECT_FALSE(selection.Lines.empty());
    EXPECT_TRUE(selection.HasMask());
}

TEST_F(FormCanvasTest, AFixtureLanguageRenamesTheToolbarAndPopupTexts)
{
    const QString path = QDir::tempPath() + "/fixture.lng";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[frmCanvas]\r\nactNewImg.Caption=Neues Bild...\r\nactColorGray.Caption=Grau\r\n"
               "actAutoZoom.Hint=Automatisch zoomen\r\n[MSG]\r\nmsgUntitled=Unbenannt\r\n");
    file.close();
    // The language is switched before the window is opened, so the new window is built with these
    // texts.
    Lang.SetFileName(path);
    TfrmCanvas* wnd = Open({});
    EXPECT_EQ(wnd->actNewImg->text(), "Neues Bild...");
    EXPECT_EQ(wnd->actColorGray->text(), "Grau");
    EXPECT_EQ(wnd->actAutoZoom->toolTip(), "Automatisch zoomen");
    // An empty name takes the translated untitled text and a running number, here 1 for the first
    // window.
    EXPECT_EQ(wnd->GetCaptionHint(), "Unbenannt-1");
    // The language object is global, so it is reset here to keep these texts out of later tests.
    Lang.SetFileName({});
}

// Text that is no positive number, or too large for a 32-bit integer, is refused and the old zoom
// stays. Accepted values are limited to 2 through 10000, and above 100 they drop to whole
// hundreds, so 250 becomes 200 while 66 is kept.
TEST_F(FormCanvasTest, TypedZoomTextsAreAppliedOrRefusedAndTheBoxShowsTheZoom)
{
    TfrmCanvas* wnd = Open({}, Document<TVTIcon>({{32, 32}}));
    struct Case {
        QString text;
        int zoom;
        const char* shown;
    };
    const Case cases[] = {{"abc", 100, "100 %"},
                          {"", 100, "100 %"},
                          {"0", 100, "100 %"},
                          {"-5", 100, "100 %"},
                          {"1", 2, "2 %"},
                          {"66", 66, "66 %"},
                          {"250", 200, "200 %"},
                          {"20000%", 10000, "10000%"},
                          {"123456789012", 100, "100 %"}};
    for (const Case& c : cases) {
        // Starting from 100 gives refused text a known value to fall back to, and the box must
        // then show that zoom again instead of the typed text.
        wnd->Zoom().SetZoom(100);
        wnd->cmbZoom->lineEdit()->clear();
        QTest::keyClicks(wnd->cmbZoom->lineEdit(), c.text);
        QTest::keyClick(wnd->cmbZoom->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(wnd->imgCanvas->Image()->GetZoom(), c.zoom) << c.text.toStdString();
        EXPECT_EQ(wnd->cmbZoom->currentText(), c.shown) << c.text.toStdString();
    }
    wnd->SetActions();
    EXPECT_TRUE(wnd->actZoomOut->isEnabled());
    wnd->Zoom().SetZoom(2);
    wnd->SetActions();
    // 2 percent is the lowest zoom, so there is nothing left to zoom out to.
    EXPECT_FALSE(wnd->actZoomOut->isEnabled());
    EXPECT_EQ(wnd->cmbZoom->currentText(), "2 %");
}

TEST_F(FormCanvasTest, AHandZoomTurnsAutomaticZoomOffAndFitsDoNot)
{
    TfrmCanvas* wnd = Open({}, Document<TVTIcon>({{32, 32}, {64, 64}}));
    // Pending events are handled first so that layout changes do not alter the canvas size between
    // the fit computed here and the one the window uses.
    QCoreApplication::processEvents();
    wnd->SetAutoZoom(true);
    TVTMultiImage* doc = wnd->GetImage();
    TVTImage* selected = doc->Selected();
    TVTImage* other = doc->GetImage(doc->SelectedIndex() == 0 ? 1 : 0);
    const int fit = wnd->imgCanvas->GetZoomFit(selected->GetWidth(), selected->GetHeight());
    // Integer division drops the remainder, so a fit of 1250 would give 1200. The selected frame
    // stores this rounded zoom, while the other frame keeps its unrounded fit.
    EXPECT_EQ(wnd->imgCanvas->Image()->GetZoom(), fit / 100 * 100) << "the canvas keeps whole hundreds";
    EXPECT_EQ(selected->FZoom, fit / 100 * 100);
    EXPECT_EQ(other->FZoom, wnd->imgCanvas->GetZoomFit(other->GetWidth(), other->GetHeight()));
    EXPECT_TRUE(wnd->GetAutoZoom());
    wnd->ZoomFit();
    EXPECT_TRUE(wnd->GetAutoZoom());
    // A zoom step is a choice by hand and ends automatic zoom. ZoomFit just before it did not.
    wnd->Zoom().ZoomIn();
    EXPECT_FALSE(wnd->GetAutoZoom());
    EXPECT_FALSE(wnd->actAutoZoom->isChecked());

    Setting->FixedZoom = true;
    Setting->FixedZoomLevel = 20000;
    wnd->SetAutoZoom(true);
    EXPECT_EQ(wnd->imgCanvas->Image()->GetZoom(), 10000) << "the fixed level is clamped";
    EXPECT_EQ(other->FZoom, 10000);
    // Sets the zoom on the image control directly, past Zoom(), so automatic zoom stays on and the
    // following fit has a visible change to make.
    wnd->imgCanvas->Image()->SetZoom(100);
    wnd->ZoomFit();
    EXPECT_EQ(wnd->imgCanvas->Image()->GetZoom(), 10000) << "a fit under automatic zoom takes the fixed level";
    EXPECT_TRUE(wnd->GetAutoZoom());
    Setting->FixedZoom = false;
}

TEST_F(FormCanvasTest, ARectangleRepaintsItsScreenRectangleAtTheFramesZoom)
{
    TfrmCanvas* wnd = Open({}, Document<TVTIcon>({{256, 256}}));
    struct Case {
        int zoom;
        int sx;
        int sy;
        TGPRect screen;
    };
    // Frame rectangle (10, 20, 5, 7): left trunc(10 f) - sx, top trunc(20 f) - sy,
    // width ceil(5 f), height ceil(7 f).
    const Case cases[] = {{33, 0, 0, {3, 6, 2, 3}}, {66, 0, 0, {6, 13, 4, 5}}, {800, 30, 50, {50, 110, 40, 56}}};
    for (const Case& c : cases) {
        wnd->GetImage()->SetZoom(c.zoom);
        wnd->Zoom().SetZoom(c.zoom);
        // Scroll values are set after the zoom because a scroll bar clamps to its range. At 800
        // percent the 256-pixel frame is 2048 pixels wide, which leaves room for the offset of 30.
        wnd->imgCanvas->HorizScroll()->setValue(c.sx);
        wnd->imgCanvas->VertScroll()->setValue(c.sy);
        // At 33 percent the left edge 3.3 becomes 3 and the width 1.65 becomes 2: edges round down
        // and sizes round up. At 800 percent with scrolling, left is 80 - 30 = 50 and top is 160 -
        // 50 = 110.
        EXPECT_EQ(wnd->ScreenRect({10, 20, 5, 7}), c.screen) << c.zoom;
        wnd->Render({10, 20, 5, 7}, true);
    }
}

// Position and zoom belong to the frame and travel both ways: ZoomFromImage applies them to the
// canvas, and scrolling writes the position back.
TEST_F(FormCanvasTest, StoredScrollPositionsComeBackWithTheFrame)
{
    TfrmCanvas* wnd = Open({}, Document<TVTIcon>({{256, 256}}));
    auto* frame = static_cast<TVTImageIcon*>(wnd->GetImage()->Selected());
    frame->SetZoom(800);
    frame->FPos = {120, 340};
    wnd->ZoomFromImage();
    EXPECT_EQ(wnd->imgCanvas->Image()->GetZoom(), 800);
    EXPECT_EQ(wnd->imgCanvas->HorizScroll()->value(), 120);
    EXPECT_EQ(wnd->imgCanvas->VertScroll()->value(), 340);
    wnd->imgCanvas->HorizScroll()->setValue(200);
    // Moving the horizontal bar changes x alone, so the restored 340 must survive in y.
    EXPECT_EQ(frame->FPos, TPoint({200, 340})) << "scrolling records the position";
}

// Checks the window through its two roles for the document. The back buffer has the width of the
// selected frame, and the image list holds both frames.
TEST_F(FormCanvasTest, TheWindowIsTheRenderTargetAndImageWindowOfItsDocument)
{
    TfrmCanvas* wnd = Open({}, Document<TVTIcon>({{16, 16}, {32, 32}}));
    ASSERT_NE(wnd->BackBuffer(), nullptr);
    EXPECT_EQ(wnd->BackBuffer()->GetWidth(), wnd->GetImage()->Selected()->GetWidth());
    EXPECT_EQ(wnd->Images().size(), 2u);
    EXPECT_EQ(wnd->SelectedImage(), wnd->GetImage()->Selected());
}

TEST_F(FormCanvasTest, TheProgramsZoomActsOnTheCurrentWindow)
{
    TZoom zoom;
    // With no window open the text is still accepted, but there is no zoom to report and the zoom
    // string is empty. The result true therefore does not show that a canvas changed.
    EXPECT_TRUE(zoom.SetZoom(QString("300")));
    EXPECT_EQ(zoom.GetZoomStr(), "");
    TfrmCanvas* first = Open({});
    TfrmCanvas* second = Open({});
    // The object is bound to no window, so it acts on the selected one, which is the window opened
    // last. The first window must keep its own zoom.
    zoom.SetZoom(300);
    EXPECT_EQ(second->imgCanvas->Image()->GetZoom(), 300);
    EXPECT_EQ(second->cmbZoom->currentText(), "300 %") << "the zoom-changed notification reaches the window";
    EXPECT_NE(first->imgCanvas->Image()->GetZoom(), 300);
}

} // namespace velto
