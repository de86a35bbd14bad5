/*
 * Drives the ruler and the hot-spot picker through simulated mouse input on an open canvas and
 * judges them by panel labels, history steps and the composed frame buffer. Buffer snapshots taken
 * before and after an action show what a tool painted over the image. The blinking marker depends
 * on a clock the tests advance by hand, so a tick happens when a test asks for it. A picked point
 * travels from the tool to a recording image manager, which also brings the previous tool back.
 */
#include "Tools/ToolHotSpot.h"
#include "Tools/ToolRuler.h"

#include "Model/GDIUtils.h"
#include "Platform/GPGraphics.h"
#include "SelectionToolsSupport.h"
#include "Tools/FormToolRuler.h"
#include "Workspace/AppContext.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowManager.h"

#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

namespace velto {

using test::Mouse;
using test::Steps;
using test::ToolsFixture;

namespace {

// Records the points handed over and, as the image manager does, brings the previous
// tool back first.
class RecordingImageManager : public IImageManager {
public:
    void SetHotSpotFromTool(int HotX, int HotY) override
    {
        // The tool is switched while the hot-spot tool is still inside its own call, so these
        // tests also cover a tool that is replaced during its own mouse handling.
        if (ToolMngr)
            ToolMngr->SelectPreviousTool();
        Points.push_back({HotX, HotY});
    }
    std::vector<TPoint> Points;
};

class HotSpotRulerTest : public ::testing::Test {
protected:
    // The context holds a plain pointer to Images. Images is declared before Fixture, so it is
    // built first and destroyed last, and the destructor body clears the pointer while the
    // workspace still exists.
    HotSpotRulerTest() { Fixture.Workspace.Context->ImageMngr = &Images; }
    ~HotSpotRulerTest() override { Fixture.Workspace.Context->ImageMngr = nullptr; }

    // Zoom is a percentage: at 800 one image pixel covers 8 by 8 canvas pixels, and the tests
    // compute their mouse positions from that. Automatic zoom is switched off first so that the
    // scale stays the one asked for.
    TfrmCanvas* OpenCursor(int HotX, int HotY, int Zoom)
    {
        auto document = std::make_unique<TVTCursor>();
        document->AddNewImage(16, 16, bc32Bits);
        auto* frame = dynamic_cast<TVTImageCursor*>(document->Selected());
        frame->FHotSpotX = HotX;
        frame->FHotSpotY = HotY;
        frame->FBitmap.Fill(0xFF336699u);
        TfrmCanvas* window = Fixture.Open(std::move(document));
        window->SetAutoZoom(false);
        window->Zoom().SetZoom(Zoom);
        return window;
    }
    TToolHotSpot* StartHotSpot()
    {
        Fixture.Tools->SelectHotSpotTool();
        return dynamic_cast<TToolHotSpot*>(Fixture.Tools->Tool());
    }
    // The clone detaches the snapshot from the live buffer; without it a later repaint could
    // change both sides of a comparison.
    static TGPBitmap Buffer(TfrmCanvas* Window) { return Window->imgCanvas->Image()->ComposedFrame().Clone(); }

    RecordingImageManager Images;
    ToolsFixture Fixture;
};

} // namespace

TEST(RulerRules, ValuesAreRoundedAndWrittenAsTheBoxesWriteThem)
{
    // Both end pixels count, so 1 is added to each signed extent and to the distance: (3, 4) gives
    // 4, 5 and 5 + 1 = 6, while -3 gives -2. The angle is counterclockwise with y pointing down,
    // hence -53.13 for a drag to the lower right. (1, 1) gives 1.414 + 1, written as 2.41.
    const struct {
        int DX, DY;
        const char *W, *H, *Angle, *Length;
    } rows[] = {
        {3, 4, "4", "5", "-53.13\u00b0", "6"}, {-3, 0, "-2", "1", "-180\u00b0", "4"},
        {7, 0, "8", "1", "0\u00b0", "8"},      {0, 0, "1", "1", "0\u00b0", "1"},
        {0, -5, "1", "-4", "90\u00b0", "6"},   {1, 1, "2", "2", "-45\u00b0", "2.41"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.DX) + "," + std::to_string(row.DY));
        const TRulerValues values = RulerValues(row.DX, row.DY);
        EXPECT_EQ(values.Width, QString::fromUtf8(row.W));
        EXPECT_EQ(values.Height, QString::fromUtf8(row.H));
        EXPECT_EQ(values.Angle, QString::fromUtf8(row.Angle));
        EXPECT_EQ(values.Length, QString::fromUtf8(row.Length));
    }
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow. The check between is an EXPECT, which does not leave the function before the
    // restore.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(RulerValues(3, 4).Angle, QString::fromUtf8("-53,13\u00b0"));
    QLocale::setDefault(saved);
}

TEST_F(HotSpotRulerTest, TheRulerShowsTheDragWhileTheButtonIsHeld)
{
    TfrmCanvas* window = OpenCursor(0, 0, 800);
    Fixture.Palette->actRuler->trigger();
    auto* ruler = dynamic_cast<TToolRuler*>(Fixture.Tools->Tool());
    ASSERT_NE(ruler, nullptr);
    TfrmToolRuler& form = *ruler->RulerForm();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter({4, 4});
    const int steps = Steps();
    // The buffer is brought up to date first, so that the snapshot differs from later ones by the
    // ruler's line alone.
    window->imgCanvas->Image()->Repaint();
    const TGPBitmap before = Buffer(window);
    mouse.Press({4, 4});
    EXPECT_EQ(form.lblX->text(), "0");
    EXPECT_EQ(form.lblY->text(), "0");
    EXPECT_EQ(form.lblW->text(), "-") << "a click shows only the start";
    // At 8 canvas pixels per image pixel, (28, 36) is the centre of pixel (3, 4), and the press at
    // (4, 4) was the centre of pixel (0, 0). The extents are therefore 3 and 4, the first row of
    // the table above.
    mouse.Move({3 * 8 + 4, 4 * 8 + 4});
    EXPECT_EQ(form.lblW->text(), "4");
    EXPECT_EQ(form.lblH->text(), "5");
    EXPECT_EQ(form.lblL->text(), "6");
    EXPECT_EQ(form.lblA->text(), QString::fromUtf8("-53.13\u00b0"));
    // The line joins the centres of the two zoomed pixels.
    TGPBitmap line = before.Clone();
    // The expected picture is the untouched snapshot with one XOR line drawn on it, so a second
    // line left over from an earlier move would fail the comparison.
    GDI::XorLine(line, 4, 4, 3 * 8 + 4, 4 * 8 + 4);
    EXPECT_TRUE(TGDIBitmap::IsEqual(Buffer(window), line));
    mouse.Release({3 * 8 + 4, 4 * 8 + 4});
    for (QLabel* label : {form.lblX, form.lblY, form.lblW, form.lblH, form.lblA, form.lblL})
        EXPECT_EQ(label->text(), "-");
    EXPECT_TRUE(TGDIBitmap::IsEqual(Buffer(window), before)) << "the line is gone";
    EXPECT_EQ(Steps(), steps);
}

TEST_F(HotSpotRulerTest, TheMarkerBlinksOnTheHotSpotAndAClickHandsItOver)
{
    TfrmCanvas* window = OpenCursor(5, 3, 400);
    // A palette tool is chosen first so that the hot-spot tool has a previous tool to return to.
    Fixture.Palette->actBrush->trigger();
    TToolHotSpot* hot = StartHotSpot();
    ASSERT_NE(hot, nullptr);
    window->imgCanvas->Image()->Repaint();
    const TGPBitmap plain = Buffer(window);
    TTimer::AdvanceClock(TToolHotSpot::BlinkInterval);
    const TGPBitmap marked = Buffer(window);
    // The zoomed pixel (20..23, 12..15) and a one-pixel border.
    for (int y = 10; y <= 18; ++y)
        for (int x = 18; x <= 26; ++x) {
            const bool inside = x >= 19 && x <= 24 && y >= 11 && y <= 16;
            EXPECT_EQ(marked.GetPixel(x, y) != plain.GetPixel(x, y), inside) << x << "," << y;
        }
    TTimer::AdvanceClock(TToolHotSpot::BlinkInterval);
    EXPECT_TRUE(TGDIBitmap::IsEqual(Buffer(window), plain)) << "every other tick shows nothing";

    Mouse mouse(window->imgCanvas->Image());
    // At 400 percent (37, 29) divides by 4 to image pixel (9, 7), which is the point expected in
    // the list.
    mouse.Enter({9 * 4 + 1, 7 * 4 + 1});
    mouse.Press({9 * 4 + 1, 7 * 4 + 1});
    mouse.Release({9 * 4 + 1, 7 * 4 + 1});
    ToolsFixture::FlushDeferred();
    ASSERT_EQ(Images.Points.size(), 1u);
    EXPECT_EQ(Images.Points[0], (TPoint{9, 7}));
    EXPECT_EQ(Fixture.Tools->Creator(), Fixture.Palette->actBrush);
    EXPECT_EQ(dynamic_cast<TToolHotSpot*>(Fixture.Tools->Tool()), nullptr);
}

TEST_F(HotSpotRulerTest, AnotherWindowBringsThePreviousToolBackWithinATick)
{
    TfrmCanvas* first = OpenCursor(2, 2, 100);
    Fixture.Palette->actFill->trigger();
    ASSERT_NE(StartHotSpot(), nullptr);
    // Opening a second cursor selects its window while the hot-spot tool is still bound to the
    // first. The next tick must notice this and give up without handing over a point or touching
    // the first cursor's hot spot.
    TfrmCanvas* second = OpenCursor(1, 1, 100);
    ASSERT_EQ(WinMngr->Selected(), second);
    TTimer::AdvanceClock(TToolHotSpot::BlinkInterval);
    ToolsFixture::FlushDeferred();
    EXPECT_EQ(Fixture.Tools->Creator(), Fixture.Palette->actFill);
    EXPECT_TRUE(Images.Points.empty());
    EXPECT_EQ(dynamic_cast<TVTImageCursor*>(first->GetImage()->Selected())->FHotSpotX, 2);

    // The next stroke of the restored tool keeps its step.
    const int steps = Steps();
    Mouse mouse(second->imgCanvas->Image());
    mouse.Enter({3, 3});
    mouse.Press({3, 3});
    mouse.Release({3, 3});
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(HotSpotRulerTest, NoMarkerForADocumentThatIsNoCursor)
{
    test::CanvasAt canvas(Fixture, TGPBitmap(16, 16), 400);
    TToolHotSpot* hot = StartHotSpot();
    ASSERT_NE(hot, nullptr);
    // A point outside the image stands for "no hot spot"; with it a tick must leave the buffer
    // unchanged.
    EXPECT_EQ(hot->GetHotSpot(), (TPoint{-1, -1}));
    canvas.Window->imgCanvas->Image()->Repaint();
    const TGPBitmap plain = Buffer(canvas.Window);
    TTimer::AdvanceClock(TToolHotSpot::BlinkInterval);
    EXPECT_TRUE(TGDIBitmap::IsEqual(Buffer(canvas.Window), plain));
}

} // namespace velto
