/*
 * Checks the contrast, hue, colour balance, opacity and transparent colour dialogs against the
 * TAdjustment operations they stand for. A table of DialogCase entries pairs a dialog's widget
 * settings with the same operation on a bitmap, and the first two tests take their cases from it.
 * A timer drives the modal dialogs, because the command that opens one doesn't return until it
 * closes. The last two tests go deeper into one dialog each: the hue bars with their range
 * markers, and the picker that closes the transparency dialog and opens it again.
 */
#include "MainWindow/MainWindowFixture.h"

#include "Model/Convert.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Processing/Adjustment.h"
#include "Processing/PixelOPUnary.h"
#include "Processing/Widgets/FormColBalance.h"
#include "Processing/Widgets/FormContrast.h"
#include "Processing/Widgets/FormHue.h"
#include "Processing/Widgets/FormOpacity.h"
#include "Processing/Widgets/FormTranspCol.h"
#include "Services/Core/Settings.h"
#include "Tools/FormTools.h"
#include "Tools/ToolPick.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <typeinfo>

namespace velto {

namespace {

// Each part must lie in 0 to 255; a larger or negative one would spill into the bytes above it.
uint32_t Argb(int a, int r, int g, int b)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Compares the four bytes one by one, alpha included, and a difference equal to the tolerance
// still passes: with 8, 0xFF and 0xF7 are near, 0xFF and 0xF6 are not.
bool Near(uint32_t p, uint32_t q, int Tolerance)
{
    for (const int shift : {0, 8, 16, 24})
        if (std::abs(int(p >> shift & 255) - int(q >> shift & 255)) > Tolerance)
            return false;
    return true;
}

// Every hue, saturation and brightness step over the frame, some pixels half or fully
// transparent.
void PaintColours(TGPBitmap& bitmap, int seed)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            // The test for 7 comes first, so x + y = 35 is fully transparent although 5 divides it
            // too; 10 gives 128 and 22 gives 255.
            const int alpha = (x + y) % 7 == 0 ? 0 : (x + y) % 5 == 0 ? 128 : 255;
            // The seed shifts all three colours, so frames or layers painted with different seeds
            // differ.
            bitmap.SetPixel(x, y, Argb(alpha, (x * 37 + seed) & 255, (y * 23 + seed) & 255, (x * y + 3 * seed) & 255));
        }
}

class ColorAdjustments : public test::MainWindowFixture {
protected:
    TfrmCanvas& Window() { return *WinMngr->Selected(); }
    TVTMultiImage& Document() { return *Window().GetImage(); }
    TVTImage& Frame() { return *Document().Selected(); }
    TVTMultiImage& Show(std::unique_ptr<TVTMultiImage> Document)
    {
        EXPECT_TRUE(WinMngr->New("colours"));
        Window().SetImage(std::move(Document));
        HistoryMngr->WindowSelected(true);
        HistoryMngr->AddToHistory("frmMain", "actOpen", htAllImages);
        // Cleared after the opening step is recorded, since later checks of the mark must see just
        // what the dialog did.
        Window().SetModified(false);
        QCoreApplication::processEvents();
        return *Window().GetImage();
    }
    std::unique_ptr<TVTIcon> Icon(const std::vector<int>& Sides)
    {
        auto icon = std::make_unique<TVTIcon>();
        // Tests address frames by their place in Sides, so automatic ordering is off before the
        // first frame goes in.
        icon->FAutoOrderIconImages = false;
        for (const int side : Sides) {
            // The first frame is added and later ones are inserted. Painting goes by the returned
            // index, so it doesn't depend on where the frame lands.
            const int index = icon->GetImageCount() ? icon->InsertNewImage(side, side, bc32Bits)
                                                    : icon->AddNewImage(side, side, bc32Bits);
            PaintColours(icon->GetImage(index)->FBitmap, side);
        }
        icon->Select(0);
        return icon;
    }
    // Drives every dialog the command shows, in order; a further one is cancelled.
    template <class TDialog> int RunWithDialogs(const QString& Command, std::vector<std::function<void(TDialog&)>> Uses)
    {
        int shown = 0;
        QTimer poll;
        poll.setInterval(5);
        // Remembers the dialog already driven. The waits below run the event loop, so the timer
        // can fire again while a dialog is in use. QPointer turns null when the dialog is
        // destroyed, so a new one at the same address isn't mistaken for it.
        QPointer<QWidget> last;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == last || !dialog->isVisible())
                return;
            last = dialog;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(10);
            if (size_t(shown) < Uses.size())
                Uses[size_t(shown)](*dialog);
            ++shown;
            // A use that leaves its dialog open is finished here; otherwise the command would stay
            // blocked.
            if (dialog->isVisible())
                dialog->reject();
        });
        // Started before the trigger, which blocks in the dialog's own event loop; the timer fires
        // from inside that loop.
        poll.start();
        // The enabled state is renewed first, because triggering a disabled action does nothing.
        FWindow->Catalogue().UpdateAll();
        EXPECT_TRUE(FWindow->Action(Command)->isEnabled()) << qPrintable(Command);
        FWindow->Action(Command)->trigger();
        QCoreApplication::processEvents();
        return shown;
    }
    static void Type(TGDITrackBarEdit* Bar, int Value)
    {
        Bar->Edit()->setFocus();
        Bar->Edit()->selectAll();
        QTest::keyClicks(Bar->Edit(), QString::number(Value));
        Bar->Edit()->editingFinished();
    }
    // Empty when there are no steps, as back() needs at least one.
    static QString LastKey() { return HistoryMngr->GetCount() ? HistoryMngr->Steps().back().Key : QString(); }
    // The Adjustments menu's entry of the command.
    QAction* MenuEntry(const QString& Command)
    {
        // The entry has to be the very action the window keeps for the command, not one with the
        // same text. The ampersand marks the shortcut letter and is removed before the title is
        // compared. Null means that the menu lacks the command.
        for (QAction* menu : FWindow->menuBar()->actions())
            if (menu->menu() && menu->text().remove('&') == "Adjustments")
                for (QAction* entry : menu->menu()->actions())
                    if (entry == FWindow->Action(Command))
                        return entry;
        return nullptr;
    }
};

// One colour dialog: its command, caption, the values set through its widgets and
// the same operation run on a copy.
struct DialogCase {
    const char* Command;
    const char* Caption;
    // Set gets the dialog by its base class and casts the reference to the real type, so a command
    // that opened a different dialog would throw std::bad_cast.
    std::function<void(TfrmPreviewBase&)> Set;
    // The second argument is the mask; the tests here pass null, which leaves the operation
    // unrestricted.
    std::function<void(TGPBitmap&, const TGPBitmap*)> Model;
};

// The order counts: a later test takes entry 2, the colour balance, by its index.
std::vector<DialogCase> DialogCases()
{
    return {
        {"actContrast", "Brightness and Contrast",
         [](TfrmPreviewBase& d) {
             // The model call takes contrast before brightness, so the bars' 20 and -35 appear
             // there as -35, 20.
             auto& dialog = dynamic_cast<TfrmContrast&>(d);
             dialog.barBri->SetPosition(20);
             dialog.barCon->SetPosition(-35);
             dialog.cbLegacy->setChecked(true);
         },
         [](TGPBitmap& b, const TGPBitmap* m) { TAdjustment::Contrast(b, m, -35, 20, true); }},
        {"actHue", "Hue and Saturation",
         [](TfrmPreviewBase& d) {
             // The model's range of 0 to 359 is the whole circle, so no hue is left out.
             auto& dialog = dynamic_cast<TfrmHue&>(d);
             dialog.barHue->SetPosition(75);
             dialog.barSat->SetPosition(30);
             dialog.barBright->SetPosition(-10);
         },
         [](TGPBitmap& b, const TGPBitmap* m) { TAdjustment::Hue(b, m, 75, 30, -10, 0, 359); }},
        {"actColBalance", "Color Balance",
         [](TfrmPreviewBase& d) {
             // The three shifts differ in size and sign, so a bar wired to the wrong channel would
             // show.
             auto& dialog = dynamic_cast<TfrmColBalance&>(d);
             dialog.barRed->SetPosition(40);
             dialog.barGreen->SetPosition(-20);
             dialog.barBlue->SetPosition(100);
         },
         [](TGPBitmap& b, const TGPBitmap* m) { TAdjustment::ColorBalance(b, m, 40, -20, 100); }},
        {"actOpacity", "Opacity",
         [](TfrmPreviewBase& d) { dynamic_cast<TfrmOpacity&>(d).barOpacity->SetPosition(-60); },
         [](TGPBitmap& b, const TGPBitmap* m) { TAdjustment::Opacity(b, m, -60); }},
        {"actTransp", "Make Color Transparent",
         [](TfrmPreviewBase& d) {
             // The grey is given to the dialog directly, without the colour dialog or the picker.
             // Tolerance 60 and softness 50 follow in the same order as in the model.
             auto& dialog = dynamic_cast<TfrmTranspCol&>(d);
             dialog.SetColor(Argb(255, 200, 200, 200));
             dialog.barTolerancy->SetPosition(60);
             dialog.barSoft->SetPosition(50);
         },
         [](TGPBitmap& b, const TGPBitmap* m) {
             TAdjustment::MakeColorTransparent(b, m, Argb(255, 200, 200, 200), 60, 50);
         }},
    };
}

} // namespace

TEST_F(ColorAdjustments, EachDialogOpensFromTheMenuPreviewsAndAppliesItsOperationAsOneStep)
{
    Start();
    Setting->PreviewAdjustments = true;
    Show(Icon({40}));
    // The commands build on each other: a round ends with its result redone, and the next one
    // takes that frame as its start.
    for (const DialogCase& c : DialogCases()) {
        SCOPED_TRACE(c.Command);
        ASSERT_NE(MenuEntry(c.Command), nullptr);
        const TGPBitmap before = Frame().FBitmap.Clone();
        TGPBitmap expected = before.Clone();
        c.Model(expected, nullptr);
        // An operation without effect would let the preview and undo checks pass for nothing, so
        // the test stops here.
        ASSERT_FALSE(test::SameArgb(expected, before));
        const int steps = HistoryMngr->GetCount();
        // The round before left the mark set, and the cancel check below needs it clear.
        Window().SetModified(false);

        // Cancel puts everything back.
        EXPECT_EQ(RunWithDialogs<TfrmPreviewBase>(c.Command, {[&](TfrmPreviewBase& dialog) {
                                                      EXPECT_EQ(dialog.windowTitle(), c.Caption);
                                                      c.Set(dialog);
                                                      // OK has not been pressed yet, so an equal frame
                                                      // here is the work of the live preview.
                                                      EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
                                                      dialog.btnCancel->click();
                                                  }}),
                  1);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
        EXPECT_EQ(HistoryMngr->GetCount(), steps);
        EXPECT_FALSE(Window().GetModified());

        // OK: the operation once, one step named after the command, undone and redone.
        RunWithDialogs<TfrmPreviewBase>(c.Command, {[&](TfrmPreviewBase& dialog) {
                                            // The values are set anew, so this pass doesn't depend
                                            // on what the cancelled dialog stored.
                                            c.Set(dialog);
                                            QTest::keyClick(&dialog, Qt::Key_Return);
                                        }});
        // The result equals one run on the original. Had OK worked on the previewed pixels, the
        // operation would show twice.
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
        EXPECT_EQ(HistoryMngr->GetCount(), steps + 1);
        EXPECT_EQ(LastKey(), c.Command);
        EXPECT_TRUE(Window().GetModified());
        // Undo and redo are actions too, so their enabled state is renewed before each trigger.
        FWindow->Catalogue().UpdateAll();
        FWindow->Action("actUndo")->trigger();
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
        FWindow->Catalogue().UpdateAll();
        FWindow->Action("actRedo")->trigger();
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
    }

    // None of them in quick-mask mode.
    Window().SetQuickMaskMode(true);
    FWindow->Catalogue().UpdateAll();
    for (const DialogCase& c : DialogCases())
        EXPECT_FALSE(FWindow->Action(c.Command)->isEnabled()) << c.Command;
}

TEST_F(ColorAdjustments, AllFramesPreviewTheSelectedFrameAndChangeEveryOneAndLayersPreviewTogether)
{
    Start();
    Setting->PreviewAdjustments = true;
    Setting->AdjustAll = true;
    Show(Icon({16, 32, 48}));
    Document().Select(1);
    std::vector<TGPBitmap> before, expected;
    // Held as a copy, since the vector it comes from is gone at the end of this line.
    const DialogCase c = DialogCases()[2];
    for (int i = 0; i < 3; ++i) {
        before.push_back(Document().GetImage(i)->FBitmap.Clone());
        // The model runs on copies of all three frames: the preview check needs one of the
        // results, the check after OK needs them all.
        expected.push_back(before.back().Clone());
        c.Model(expected.back(), nullptr);
    }
    RunWithDialogs<TfrmPreviewBase>(
        c.Command, {[&](TfrmPreviewBase& dialog) {
            c.Set(dialog);
            // The preview touches the selected frame 1 alone, even with the setting for all frames
            // on; the other two change on OK.
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(test::SameArgb(Document().GetImage(i)->FBitmap, i == 1 ? expected[1] : before[size_t(i)]))
                    << i;
            dialog.btnOK->click();
        }});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(test::SameArgb(Document().GetImage(i)->FBitmap, expected[size_t(i)])) << i;
    EXPECT_EQ(HistoryMngr->Steps().back().Memento->FHistType, htAllImages);

    // Layers: every layer previews changed; Cancel restores them and the composite.
    auto layers = std::make_unique<TVTLayeredImage>();
    layers->AddNewImage(30, 20, bc32Bits);
    layers->InsertNewImage(30, 20, bc32Bits, 1);
    for (int i = 0; i < 2; ++i)
        PaintColours(layers->GetImage(i)->FBitmap, 9 * i);
    layers->Select(0);
    // The reference comes from the window, because Show takes over the pointer.
    auto& document = static_cast<TVTLayeredImage&>(Show(std::move(layers)));
    // The composite is drawn anew before it is cloned; the clone is what the buffer has to match
    // after the cancel.
    document.ResetRender();
    Window().Render(true);
    const TGPBitmap canvas = Window().BackBuffer()->Clone();
    before.clear();
    for (int i = 0; i < 2; ++i)
        before.push_back(document.GetImage(i)->FBitmap.Clone());
    RunWithDialogs<TfrmPreviewBase>("actOpacity", {[&](TfrmPreviewBase& dialog) {
                                        dynamic_cast<TfrmOpacity&>(dialog).barOpacity->SetPosition(-50);
                                        for (int i = 0; i < 2; ++i) {
                                            // Unlike the icon frames above, both layers must show
                                            // the change although layer 0 is the selected one,
                                            // since together they make up one picture.
                                            TGPBitmap layer = before[size_t(i)].Clone();
                                            TAdjustment::Opacity(layer, nullptr, -50);
                                            EXPECT_TRUE(test::SameArgb(document.GetImage(i)->FBitmap, layer)) << i;
                                        }
                                        EXPECT_FALSE(test::SameArgb(*Window().BackBuffer(), canvas));
                                        dialog.btnCancel->click();
                                    }});
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(test::SameArgb(document.GetImage(i)->FBitmap, before[size_t(i)])) << i;
    EXPECT_TRUE(test::SameArgb(*Window().BackBuffer(), canvas));
}

TEST_F(ColorAdjustments, HueBarsAndRangeMarkers)
{
    Start();
    Setting->PreviewAdjustments = true;
    // A row of pure hues: column x has hue x x 10.
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(36, 1, bc32Bits);
    for (int x = 0; x < 36; ++x) {
        int r = 0, g = 0, b = 0;
        // Full saturation and brightness in steps of 10, from 0 to 350, so a changed column names
        // its hue directly.
        TConvertColor::HSBToRGB(x * 10, 100, 100, r, g, b);
        icon->Selected()->FBitmap.SetPixel(x, 0, Argb(255, r, g, b));
    }
    Show(std::move(icon));
    const TGPBitmap before = Frame().FBitmap.Clone();
    // Lists the hues whose pixels differ from the starting frame, in rising order, so the result
    // can be compared with a plain list.
    const auto changedColumns = [&] {
        std::vector<int> hues;
        for (int x = 0; x < 36; ++x)
            if (Frame().FBitmap.GetPixel(x, 0) != before.GetPixel(x, 0))
                hues.push_back(x * 10);
        return hues;
    };
    RunWithDialogs<TfrmHue>(
        "actHue", {[&](TfrmHue& dialog) {
            // Both names refer to the dialog's own bitmaps and follow each redraw; a state that is
            // needed later has to be cloned.
            const TGPBitmap& old = *dialog.imgOld->GetBitmap();
            const TGPBitmap& shown = *dialog.imgNew->GetBitmap();
            ASSERT_EQ(old.GetWidth(), TfrmHue::BarWidth);
            // Hue 0 sits in the middle of the bar and the circle is cut at 180, which is why both
            // ends are cyan.
            EXPECT_EQ(old.GetPixel(TfrmHue::BarWidth / 2, 7), 0xFFFF0000u);
            // The first and last columns inside the frame are cyan to within
            // the gradient's step per column.
            EXPECT_TRUE(Near(old.GetPixel(1, 7), 0xFF00FFFFu, 8));
            EXPECT_TRUE(Near(old.GetPixel(TfrmHue::BarWidth - 2, 7), 0xFF00FFFFu, 8));
            for (int x = 1; x < TfrmHue::BarWidth - 1; ++x)
                EXPECT_TRUE(Near(shown.GetPixel(x, 7), old.GetPixel(x, 7), 8)) << "no change: the bars agree at " << x;

            // +180 and -180 draw the same bar.
            dialog.barHue->SetPosition(180);
            const TGPBitmap plus = shown.Clone();
            dialog.barHue->SetPosition(-180);
            EXPECT_TRUE(test::SameArgb(shown, plus));
            // Half a turn takes the red in the middle to cyan.
            EXPECT_EQ(shown.GetPixel(TfrmHue::BarWidth / 2, 7), 0xFF00FFFFu);

            // Colorize: cyan through the hue operator, everywhere.
            dialog.barHue->SetPosition(40);
            dialog.barSat->SetPosition(-30);
            QTest::mouseClick(dialog.rbColorize, Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(dialog.rbColorize->isChecked());
            // The expected bar colour comes from the operator itself, fed with cyan. Apply changes
            // its arguments in place, so r, g and b hold the result.
            THuePixelOp op;
            op.SetAddHue(40);
            op.SetAddSat(-30);
            int a = 255, r = 0, g = 255, b = 255;
            op.Apply(a, r, g, b);
            // One colour at samples from 1 to 410 shows that the bar's own hue no longer counts.
            for (const int x : {1, 100, 300, 410})
                EXPECT_EQ(shown.GetPixel(x, 7), Argb(255, r, g, b)) << x;
            TGPBitmap colorized = before.Clone();
            TAdjustment::Colorize(colorized, nullptr, 40, -30, 0);
            EXPECT_TRUE(test::SameArgb(Frame().FBitmap, colorized));

            // Range: the reds by default, the outside shaded on both bars.
            dialog.barHue->SetPosition(0);
            dialog.barSat->SetPosition(0);
            QTest::mouseClick(dialog.rbMaster, Qt::LeftButton, {}, QPoint(5, 5));
            // Cloned in Master mode with hue and saturation back at 0. The two bars then look
            // alike, so this one copy is the unshaded reference for both.
            const TGPBitmap plain = old.Clone();
            EXPECT_FALSE(dialog.pnlStart->isVisible());
            QTest::mouseClick(dialog.rbRange, Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_TRUE(dialog.pnlStart->isVisible());
            // The range runs from 300 through 0 to 61, so it crosses the point where the circle
            // starts over.
            EXPECT_EQ(dialog.RangeStart(), 300);
            EXPECT_EQ(dialog.RangeStop(), 61);
            // True when red, green and blue are about half the plain value (255 becomes 127, give
            // or take 1) and the pixel stays opaque.
            const auto shaded = [&](const TGPBitmap& bar, int x) {
                const uint32_t p = plain.GetPixel(x, 7), q = bar.GetPixel(x, 7);
                for (const int shift : {0, 8, 16})
                    if (std::abs(int(q >> shift & 255) - int(p >> shift & 255) * 127 / 255) > 1)
                        return false;
                return q >> 24 == 255;
            };
            for (const TGPBitmap* bar : {&old, &shown}) {
                EXPECT_TRUE(shaded(*bar, 50));
                EXPECT_TRUE(shaded(*bar, 300));
                EXPECT_EQ(bar->GetPixel(TfrmHue::BarWidth / 2, 7), 0xFFFF0000u);
            }
            dialog.barHue->SetPosition(120);
            // The shift of 120 makes the range visible in the picture: from 300 it wraps round to
            // 60, while 70 and 290 stay as they were.
            const std::vector<int> reds = {0, 10, 20, 30, 40, 50, 60, 300, 310, 320, 330, 340, 350};
            EXPECT_EQ(changedColumns(), reds);

            // The pointer's way in screen terms; the marker moves under it.
            const auto drag = [](QWidget* marker, int dx) {
                const QPoint from = marker->mapToGlobal(QPoint(2, 10));
                QTest::mousePress(marker, Qt::LeftButton, {}, QPoint(2, 10));
                // A stop halfway splits the drag into two moves, so the second one starts with the
                // marker already displaced.
                for (const int step : {dx / 2, dx})
                    QTest::mouseMove(marker, marker->mapFromGlobal(from + QPoint(step, 0)));
                QTest::mouseRelease(marker, Qt::LeftButton, {}, marker->mapFromGlobal(from + QPoint(dx, 0)));
            };
            // Past the container's end the marker stops at 412.
            drag(dialog.pnlEnd, 300);
            EXPECT_EQ(dialog.pnlEnd->x(), 412);
            // At its last position the marker reads 179, just short of the cut at 180.
            EXPECT_EQ(dialog.RangeStop(), 179);
            // Start right of stop: the hues at both ends of the bar.
            drag(dialog.pnlStart, 162);
            // From 412 the way back of 312 leads to 100.
            drag(dialog.pnlEnd, -312);
            EXPECT_EQ(dialog.pnlStart->x(), 300);
            EXPECT_EQ(dialog.pnlEnd->x(), 100);
            // The left half of the bar holds the hues from 180 to 360 and the right half those
            // from 0 to 180, so x = 300 reads 81 and x = 100 reads 267.
            EXPECT_EQ(dialog.RangeStart(), 81);
            EXPECT_EQ(dialog.RangeStop(), 267);
            std::vector<int> ends;
            for (int h = 90; h <= 260; h += 10)
                ends.push_back(h);
            // The range now climbs from 81 to 267 without crossing 0, so 90 to 260 change and the
            // reds in the middle keep their colour.
            EXPECT_EQ(changedColumns(), ends);
            // 50 and 350 lie beyond the markers and so within the range; 200 lies between them and
            // is shaded.
            EXPECT_FALSE(shaded(old, 50));
            EXPECT_FALSE(shaded(old, 350));
            // The steps end with the dialog still open, and the driver cancels it.
            EXPECT_TRUE(shaded(old, 200));
        }});
}

TEST_F(ColorAdjustments, TransparentColourRoundTripsThroughThePickerAndItsSettings)
{
    Start();
    Setting->PreviewAdjustments = true;
    Show(Icon({40}));
    // At 100 per cent a canvas point has the same numbers as its frame pixel, so (10, 12) serves
    // for both.
    Window().Zoom().SetZoom(100);
    const TGPBitmap before = Frame().FBitmap.Clone();
    // With seed 40 this pixel is 0xFF9A3CF0: 10 x 37 + 40 = 410 wraps to 154, 12 x 23 + 40 = 316
    // wraps to 60, and 120 + 120 gives 240. As 22 is divisible by neither 7 nor 5, it is opaque.
    const uint32_t picked = before.GetPixel(10, 12);
    ASSERT_EQ(picked >> 24, 0xFFu);
    ASSERT_NE(frmTools, nullptr);
    // A known tool is active before the picker takes over, so that its return can be checked at
    // the end.
    frmTools->actPencil->trigger();
    ITool* tool = AppContext->ToolMngr->Tool();
    ASSERT_NE(tool, nullptr);
    // A type_info lives as long as the program, so the reference stays valid even when the tool
    // object itself is gone.
    const std::type_info& previous = typeid(*tool);
    const int steps = HistoryMngr->GetCount();

    // First use: stored values, then the picker button.
    SettingsStore()->WriteString("frmTranspCol", "Toler", "250");
    SettingsStore()->WriteString("frmTranspCol", "Soft", "-4");
    RunWithDialogs<TfrmTranspCol>("actTransp", {[&](TfrmTranspCol& dialog) {
                                      EXPECT_EQ(dialog.barTolerancy->GetPosition(), 100);
                                      EXPECT_EQ(dialog.barSoft->GetPosition(), 0);
                                      EXPECT_EQ(dialog.Color(), 0xFFFFFFFFu);
                                      dialog.barTolerancy->SetPosition(12);
                                      dialog.barSoft->SetPosition(40);
                                      // The swatch asks the colour dialog and takes the answer opaque.
                                      FDialogs.AnswerColor(QColor::fromRgba(0x40102030u));
                                      QTest::mouseClick(dialog.colCol, Qt::LeftButton, {}, QPoint(5, 5));
                                      EXPECT_EQ(dialog.Color(), 0xFF102030u);
                                      // Picking closes the dialog without applying it: pixels and
                                      // history stay as they were, but colour, tolerance and
                                      // softness are saved for the next opening.
                                      QTest::mouseClick(dialog.btnPick, Qt::LeftButton, {}, QPoint(5, 5));
                                      EXPECT_FALSE(dialog.isVisible());
                                  }});
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
    EXPECT_EQ(HistoryMngr->GetCount(), steps);
    EXPECT_EQ(SettingsStore()->ReadInteger("frmTranspCol", "Toler", -1), 12);
    EXPECT_EQ(SettingsStore()->ReadInteger("frmTranspCol", "Soft", -1), 40);
    // The store holds a signed integer, here -15720400, and the cast brings back the colour's
    // bits.
    EXPECT_EQ(uint32_t(SettingsStore()->ReadInteger("frmTranspCol", "Color", 0)), 0xFF102030u);
    ASSERT_NE(dynamic_cast<TToolPickForForm*>(AppContext->ToolMngr->Tool()), nullptr);

    // A click on the canvas reopens the dialog with the picked colour and the last values.
    int shown = 0;
    QTimer poll;
    poll.setInterval(5);
    // This dialog is opened by a click on the canvas and not by a command, so RunWithDialogs
    // doesn't fit and the test polls by itself.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<TfrmTranspCol*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || shown)
            return;
        // Counted before the waits, which let the timer fire again; the guard above then leaves
        // the dialog alone.
        ++shown;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(10);
        EXPECT_EQ(dialog->Color(), picked);
        EXPECT_EQ(dialog->barTolerancy->GetPosition(), 12);
        EXPECT_EQ(dialog->barSoft->GetPosition(), 40);
        dialog->btnOK->click();
    });
    poll.start();
    QWidget* canvas = Window().imgCanvas->Image();
    // The pointer moves to the pixel before the press, since the picker takes the colour where it
    // last moved.
    QTest::mouseMove(canvas, QPoint(10, 12));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(10, 12));
    // Runs the event loop long enough for the timer to find the dialog and accept it.
    QTest::qWait(200);
    poll.stop();
    EXPECT_EQ(shown, 1);
    TGPBitmap expected = before.Clone();
    // Computed from the untouched frame with the picked colour and the 12 and 40 saved before the
    // pick.
    TAdjustment::MakeColorTransparent(expected, nullptr, picked, 12, 40);
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
    EXPECT_EQ(LastKey(), "actTransp");
    EXPECT_EQ(HistoryMngr->GetCount(), steps + 1);
    ITool* after = AppContext->ToolMngr->Tool();
    ASSERT_NE(after, nullptr);
    // Compared by type and not by address, so a new object of the same class passes too.
    EXPECT_EQ(typeid(*after), previous);
    // OK replaces the earlier 0xFF102030 in the store with the picked colour.
    EXPECT_EQ(uint32_t(SettingsStore()->ReadInteger("frmTranspCol", "Color", 0)), picked);
}

} // namespace velto
