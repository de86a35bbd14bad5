/*
 * Paints with the brush tool through simulated mouse events and compares the frame, pixel by
 * pixel, with a stroke recomputed by ModelStroke. A recording tool notes where the dabs landed, so
 * the model needs no knowledge of spacing or scatter: it takes those corners, a clone of the dab
 * and the picture before the stroke. The usual order is to open a window, select the brush, set
 * mode and colour, clone the dab, clear the corners and then draw; a dab cloned before the last
 * setting would not match the one painted. Further tests check spacing, masks, cancelling, the
 * airbrush, the pointer overlay and undo.
 */
#include "Tools/ToolBrush.h"

#include "Model/BlendModes.h"
#include "Model/Selection.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTPalette.h"
#include "PaintTestSupport.h"
#include "Processing/PseudoRandom.h"
#include "Services/Core/Timer.h"
#include "Tools/FormToolBrush.h"
#include "Tools/Line.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/WindowManager.h"

#include <QComboBox>
#include <QToolButton>

#include <cstring>

namespace velto {

using test::CountingObserver;
using test::Mouse;

namespace {

// The result points into the caller's variable, so a blend through it changes that variable in
// place. It is valid only as long as the variable lives.
TRGBQuad* Quad(uint32_t& Pixel)
{
    return reinterpret_cast<TRGBQuad*>(&Pixel);
}

// A brush tool that notes the top-left corner of every dab it lays.
class RecordingBrush : public TToolBrush {
public:
    explicit RecordingBrush(std::vector<TPoint>& Corners) : FCorners(Corners) {}
    void DrawBrush(int& X, int& Y, bool Dynamic, bool Show) override
    {
        // The base call may change X and Y, which are references, so the corner is noted
        // afterwards; for scattered dabs the model needs the place where the dab really went.
        TToolBrush::DrawBrush(X, Y, Dynamic, Show);
        FCorners.push_back({X, Y});
    }

private:
    std::vector<TPoint>& FCorners;
};

// The stroke of the model: every dab pixel that is not transparent goes into a stroke
// layer by normal blending, and the result pixel is the start pixel with the stroke
// pixel (alpha scaled by the mask's red) blended on by the mode.
TGPBitmap ModelStroke(const TGPBitmap& Start, const TGPBitmap& Dab, const std::vector<TPoint>& Corners,
                      const TBlend& Blend, const TGPBitmap* Mask = nullptr)
{
    // The layer starts transparent and gathers the paint of the whole stroke. The result starts as
    // a copy, so pixels no dab touches keep their exact value, including a colour hidden under
    // zero alpha.
    TGPBitmap layer(Start.GetWidth(), Start.GetHeight());
    TGPBitmap result = Start.Clone();
    for (const TPoint& corner : Corners)
        for (int j = 0; j < Dab.GetHeight(); ++j)
            for (int i = 0; i < Dab.GetWidth(); ++i) {
                const int x = corner.X + i, y = corner.Y + j;
                uint32_t dab = Dab.GetPixel(i, j);
                // Dabs may hang over the frame's edge, so outside pixels are skipped. Transparent
                // dab pixels are skipped as well, because blending them could still alter the
                // colour of a transparent frame pixel.
                if (x < 0 || y < 0 || x >= Start.GetWidth() || y >= Start.GetHeight() || (dab >> 24) == 0)
                    continue;
                uint32_t stroke = layer.GetPixel(x, y);
                NormalBlend.Blend(Quad(stroke), Quad(dab), 100);
                layer.SetPixel(x, y, stroke);
                // The mask scales a copy, after the unmasked paint has gone back into the layer.
                // Otherwise overlapping dabs would apply the mask repeatedly. For example, alpha
                // 255 under mask red 128 becomes 255 * 128 / 255 = 128.
                if (Mask)
                    stroke =
                        (stroke & 0xFFFFFFu) | (((stroke >> 24) * ((Mask->GetPixel(x, y) >> 16) & 0xFF) / 255) << 24);
                // Each dab blends the gathered layer onto the start pixel again, not onto the
                // earlier result. So a pixel under five dabs gets the mode applied once, with the
                // paint of all five.
                uint32_t pixel = Start.GetPixel(x, y);
                Blend.Blend(Quad(pixel), Quad(stroke), 100);
                result.SetPixel(x, y, pixel);
            }
    return result;
}

// An opaque picture with a gradient in each channel, so every mode changes it.
TGPBitmap Backdrop(int W, int H)
{
    // Green falls from 200 by 4 a row and reaches 0 at y = 50, so H must not exceed 51; a negative
    // value would spill into the other channels. Red reaches 255 at x = 43 and starts again at 4
    // for x = 44, its carry falling on an alpha bit that is already set.
    TGPBitmap bitmap(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            bitmap.SetPixel(x, y, 0xFF000000u | uint32_t(40 + x * 5) << 16 | uint32_t(200 - y * 4) << 8 | 128u);
    return bitmap;
}

// Selects the recording brush and sets it up through its panel. The corner list is shared by all
// strokes of a test, so a test clears it before the stroke it wants to model.
class ToolBrushTest : public test::PaintToolTest {
protected:
    ToolBrushTest()
    {
        Fixture.Tools->RegisterTool(TToolClass::tcBrush, [this] { return std::make_unique<RecordingBrush>(Corners); });
    }
    TToolBrush* SelectBrush(int Size)
    {
        // The tool is taken from the manager after the action has switched to it. If it is no
        // brush, the result is null and the size is not set.
        Fixture.Palette->actBrush->trigger();
        auto* brush = dynamic_cast<TToolBrush*>(Fixture.Tools->Tool());
        if (brush) {
            brush->Panel()->barSize->SetPosition(Size);
            brush->Panel()->SizeChanged();
        }
        return brush;
    }
    // The enum value serves as the list index, so the entries of the combo box must stand in the
    // order of TBlendMode.
    void SetMode(TToolBrush* Brush, TBlendMode Mode) { Brush->Panel()->cmbBlendModes->setCurrentIndex(int(Mode)); }
    // The plain dab in the foreground colour, as the tool lays it.
    static TGPBitmap Dab(TToolBrush* Brush)
    {
        // The dab is rebuilt before it is cloned, with the size and colour set at this moment. The
        // clone does not follow later changes, so call this after them.
        Brush->Panel()->Brush().MakeBrushNormal();
        return Brush->Panel()->Brush().Brush().Clone();
    }

    std::vector<TPoint> Corners;
};

} // namespace

TEST_F(ToolBrushTest, AClickLaysOneDabComposedByTheMode)
{
    // The cases pair each of three modes with opaque and half-transparent colours, and some run at
    // 400 % to check that zoom does not change what is painted.
    struct Case {
        TBlendMode Mode;
        uint32_t Color;
        int Zoom;
    } const cases[] = {{bmNormal, 0xFFC03010u, 100}, {bmMultiply, 0xFFC03010u, 100}, {bmScreen, 0xFF2050A0u, 100},
                       {bmNormal, 0x80C03010u, 100}, {bmMultiply, 0x80C03010u, 400}, {bmScreen, 0x802050A0u, 400},
                       {bmNormal, 0xFF10A040u, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("mode %1 colour %2 zoom %3").arg(c.Mode).arg(c.Color, 0, 16).arg(c.Zoom).toStdString());
        const TGPBitmap start = Backdrop(32, 32);
        TfrmCanvas* window = OpenBitmap(start, c.Zoom);
        TToolBrush* brush = SelectBrush(9);
        ASSERT_NE(brush, nullptr);
        SetMode(brush, c.Mode);
        ColorMngr->SetFGColor(c.Color);
        const TGPBitmap dab = Dab(brush);
        Corners.clear();
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        const int z = c.Zoom / 100;
        // Aims at the middle of the zoomed pixel (15, 12): at 400 % that is (15 * 4 + 2, 12 * 4 +
        // 2) = (62, 50), at 100 % simply (15, 12).
        mouse.Drag({15 * z + z / 2, 12 * z + z / 2}, {15 * z + z / 2, 12 * z + z / 2});
        // A dab of 9 reaches 4 pixels to each side of its centre, so the corner is (15 - 4, 12 -
        // 4). The single entry also proves that pressing and releasing on one spot lays one dab.
        ASSERT_EQ(Corners, (std::vector<TPoint>{{11, 8}}));
        const std::unique_ptr<TBlend> mode = TBlendUtility::BlendFactory(c.Mode);
        EXPECT_EQ(Differences(Frame(window), ModelStroke(start, dab, Corners, *mode)), "");
        window->SetModified(false);
        window->close();
    }
}

TEST_F(ToolBrushTest, BackAndForthInOneStrokeActsOnceAndASecondStrokeAgain)
{
    const TGPBitmap start = Filled(40, 24, 0xFFE0E0E0u);
    TfrmCanvas* window = OpenBitmap(start);
    TToolBrush* brush = SelectBrush(9);
    SetMode(brush, bmMultiply);
    ColorMngr->SetFGColor(0x80804020u);
    const TGPBitmap dab = Dab(brush);
    Corners.clear();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    // The path runs from 8 to 32, back to 8 and on to 20, so the middle is crossed three times
    // within one stroke.
    mouse.Press({8, 12});
    for (const int x : {14, 20, 26, 32, 26, 20, 14, 8, 14, 20})
        mouse.Move({x, 12});
    mouse.Release({20, 12});
    ASSERT_GT(Corners.size(), 10u);
    const std::unique_ptr<TBlend> multiply = TBlendUtility::BlendFactory(bmMultiply);
    const TGPBitmap once = ModelStroke(start, dab, Corners, *multiply);
    EXPECT_EQ(Differences(Frame(window), once), "");
    // The stroke layer's alpha saturates, so the middle is at most as dark as one dab of
    // full alpha in that colour multiplied on.
    uint32_t full = 0xFFE0E0E0u, paint = 0xFF804020u;
    // Gives the darkest value one stroke can reach. In blue, 224 multiplied by 32 / 255 is about
    // 28, and the painted pixel must not fall below that.
    multiply->Blend(Quad(full), Quad(paint), 100);
    EXPECT_GE(Frame(window).GetPixel(20, 12) & 0xFF, full & 0xFF);
    const uint32_t afterFirst = Frame(window).GetPixel(20, 12);
    // A new press starts a new layer on the frame as already darkened, so the mode acts a second
    // time.
    mouse.Drag({20, 12}, {20, 12});
    EXPECT_LT(Frame(window).GetPixel(20, 12) & 0xFF, afterFirst & 0xFF) << "a second stroke darkens again";
}

TEST_F(ToolBrushTest, EachStrokeStartsFromTheFrameAsTheOneBeforeLeftItAlsoAfterACancelledOne)
{
    const TGPBitmap start = Backdrop(48, 24);
    TfrmCanvas* window = OpenBitmap(start);
    TToolBrush* brush = SelectBrush(9);
    SetMode(brush, bmMultiply);
    ColorMngr->SetFGColor(0xA0306090u);
    const TGPBitmap dab = Dab(brush);
    const std::unique_ptr<TBlend> multiply = TBlendUtility::BlendFactory(bmMultiply);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    // Clears the corners first, so that after each call the list describes just that stroke and
    // the model can be applied stroke by stroke.
    auto stroke = [&](const std::vector<QPoint>& Points) {
        Corners.clear();
        mouse.Press(Points.front());
        for (const QPoint& point : Points)
            mouse.Move(point);
        mouse.Release(Points.back());
    };
    stroke({{6, 8}, {30, 8}, {40, 16}});
    TGPBitmap expected = ModelStroke(start, dab, Corners, *multiply);
    ASSERT_EQ(Differences(Frame(window), expected), "");
    stroke({{40, 8}, {10, 16}});
    // The earlier expected picture is the start of this stroke. If the tool still held its old
    // start copy or layer, the comparison would fail.
    expected = ModelStroke(expected, dab, Corners, *multiply);
    ASSERT_EQ(Differences(Frame(window), expected), "");

    // A frame switch cancels a running stroke: the frame is put back as it found it.
    mouse.Press({20, 12});
    mouse.Move({36, 12});
    // Makes sure the stroke had already painted something, since otherwise the cancel below would
    // have nothing to undo.
    ASSERT_NE(Differences(Frame(window), expected), "");
    // The notification is sent by hand, while the same frame stays selected, so the comparison
    // still looks at the picture the stroke was changing.
    SubjectMngr->FImageSelected->Notify();
    EXPECT_EQ(Differences(Frame(window), expected), "");
    // The button comes up after the stroke has ended by cancelling; this release must not bring
    // the paint back.
    mouse.Release({36, 12});
    EXPECT_EQ(Differences(Frame(window), expected), "");

    // Shows that the cancelled stroke leaves nothing behind: neither its paint layer nor its start
    // copy may reach the next one.
    stroke({{24, 4}, {24, 20}, {4, 20}});
    expected = ModelStroke(expected, dab, Corners, *multiply);
    EXPECT_EQ(Differences(Frame(window), expected), "");
}

TEST_F(ToolBrushTest, ATransparentColourErasesAndTheRightButtonPaintsTheBackground)
{
    const TGPBitmap start = Filled(24, 24, 0xFF3060C0u);
    TfrmCanvas* window = OpenBitmap(start);
    TToolBrush* brush = SelectBrush(7);
    ColorMngr->SetFGColor(0x00000000u);
    ColorMngr->SetBGColor(0xFF00FF00u);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({6, 6}, {6, 6});
    // Compares the whole pixel, so erasing must clear the colour as well as the alpha. The dab of
    // 7 reaches from 3 to 9 and leaves (20, 20) alone.
    EXPECT_EQ(Frame(window).GetPixel(6, 6), 0u) << "the centre is erased to transparent black";
    EXPECT_EQ(Frame(window).GetPixel(20, 20), 0xFF3060C0u);
    EXPECT_EQ(brush->Panel()->Brush().Color(), 0xFF000000u) << "the preview shows opaque black";
    // The background is opaque, so this stroke must paint normally and eraser mode must not carry
    // over from the stroke before.
    mouse.Drag({17, 17}, {17, 17}, Qt::RightButton);
    EXPECT_EQ(Frame(window).GetPixel(17, 17), 0xFF00FF00u);
    EXPECT_FALSE(brush->Panel()->EraserMode());
}

TEST_F(ToolBrushTest, DabsFallEverySpacingPointsAndTheCountCarriesOn)
{
    const TGPBitmap start = Filled(200, 60, 0xFFFFFFFFu);
    TfrmCanvas* window = OpenBitmap(start);
    TToolBrush* brush = SelectBrush(40);
    ASSERT_EQ(brush->Panel()->Brush().SpacingPx(), 10);
    Corners.clear();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    // A dab of 40 has its corner 20 left of and above its centre, so the press at (50, 30) gives
    // the corner (30, 10).
    mouse.Press({50, 30});
    mouse.Move({85, 30});
    // The press, then path points 10, 20 and 30 of the 35.
    EXPECT_EQ(Corners, (std::vector<TPoint>{{30, 10}, {40, 10}, {50, 10}, {60, 10}}));
    // One-pixel moves: points 36 to 39 lay nothing, 40 lays the next dab.
    for (int x = 86; x <= 89; ++x)
        mouse.Move({x, 30});
    EXPECT_EQ(Corners.size(), 4u);
    mouse.Move({90, 30});
    // Point 40 of the path is x = 90, and 90 - 20 = 70. Had each move counted from zero again,
    // five single-pixel steps would have laid no dab.
    EXPECT_EQ(Corners.back(), (TPoint{70, 10}));
    mouse.Release({90, 30});
    // The canvas shows every pixel the stroke changed.
    const TGPBitmap* shown = window->imgCanvas->Image()->GetBitmap();
    // At 100 % the canvas bitmap holds the opaque frame pixel for pixel, so a clone cut to the
    // frame's bounds can be compared directly.
    EXPECT_EQ(Differences(shown->Clone(Frame(window).Bounds()), Frame(window)), "");
}

TEST_F(ToolBrushTest, ALongDiagonalMoveShowsEveryPixelItChangedAtEveryZoom)
{
    TGPBitmap start(160, 100);
    // Squares of 8 pixels alternate between opaque and half-transparent, so the canvas must also
    // compose the changed pixels correctly.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            start.SetPixel(x, y, (x / 8 + y / 8) % 2 ? 0xFFE0E0E0u : 0x80306090u);
    for (const int zoom : {50, 100, 200}) {
        SCOPED_TRACE(zoom);
        TfrmCanvas* window = OpenBitmap(start, zoom);
        SelectBrush(12);
        ColorMngr->SetFGColor(0xC0802040u);
        auto at = [zoom](int X, int Y) { return QPoint(X * zoom / 100, Y * zoom / 100); };
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        mouse.Press(at(6, 4));
        mouse.Move(at(150, 94));
        mouse.Move(at(140, 10));
        TGDIZoomImage* canvas = window->imgCanvas->Image();
        // Both pictures are cloned before the full redraw, because it writes to the same bitmaps.
        // If the updates during the stroke missed a changed pixel, the redraw brings it out as a
        // difference.
        const TGPBitmap back = canvas->GetBitmap()->Clone();
        const TGPBitmap shown = canvas->ComposedFrame().Clone();
        ASSERT_NE(Differences(Frame(window), start), "");
        window->Render(true);
        EXPECT_EQ(Differences(*canvas->GetBitmap(), back), "") << "the canvas holds every changed pixel";
        EXPECT_EQ(Differences(canvas->ComposedFrame(), shown), "") << "the screen shows every changed pixel";
        // The release comes after the comparisons, so they judge the display in the middle of a
        // stroke.
        mouse.Release(at(140, 10));
        window->SetModified(false);
        window->close();
    }
}

TEST_F(ToolBrushTest, ScatteredDabsStayInTheirRangesAndAreShown)
{
    // A fixed seed gives the same scatter on every run.
    SetRandomSeed(5);
    const TGPBitmap start = Filled(160, 100, 0xFFFFFFFFu);
    TfrmCanvas* window = OpenBitmap(start);
    TToolBrush* brush = SelectBrush(10);
    brush->Panel()->Brush().SetXJitter(40);
    brush->Panel()->Brush().SetYJitter(20);
    brush->Panel()->Brush().SetSpacing(100);
    ColorMngr->SetFGColor(0xFF000080u);
    Corners.clear();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Press({30, 50});
    for (int x = 40; x <= 130; x += 15) {
        mouse.Move({x, 50});
        // Checked after every move, because scattered dabs can land outside the straight band
        // between two pointer positions, and that area must be refreshed too.
        const TGPBitmap* shown = window->imgCanvas->Image()->GetBitmap();
        ASSERT_EQ(Differences(shown->Clone(Frame(window).Bounds()), Frame(window)), "") << "at " << x;
    }
    mouse.Release({130, 50});
    // The path is 100 points long with a dab every 10, which makes ten dabs and the one of the
    // press. The moves of 15 points do not match the spacing, so the count must carry over between
    // them.
    ASSERT_EQ(Corners.size(), 11u);
    EXPECT_EQ(Corners[0], (TPoint{25, 45})) << "the first dab is not scattered";
    bool moved = false;
    for (size_t i = 1; i < Corners.size(); ++i) {
        // The corner the dab would have without scatter: for i = 3 it is 30 + 30 - 5 = 55. Each
        // dab may stray by half its jitter setting, 20 across and 10 down.
        const int plainX = 30 + int(i) * 10 - 5;
        EXPECT_LE(std::abs(Corners[i].X - plainX), 20);
        EXPECT_LE(std::abs(Corners[i].Y - 45), 10);
        moved |= Corners[i].Y != 45;
    }
    // Without this, a brush that ignored its vertical jitter would pass the range checks.
    EXPECT_TRUE(moved);
}

TEST_F(ToolBrushTest, ASelectionMaskOfTheFramesSizeShapesTheStroke)
{
    const TGPBitmap start(24, 24);
    TfrmCanvas* window = OpenBitmap(start);
    TSelection& selection = *window->GetImage()->FSelection;
    selection.CreateEmptyMask(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 12; x < 24; ++x)
            selection.FMask.SetPixel(x, y, 0xFF808080u);
    // Called once the mask's pixels are written, so that the region is made from the finished
    // mask.
    selection.CreateMaskRegion(100);
    const TGPBitmap mask = selection.FMask.Clone();
    TToolBrush* brush = SelectBrush(15);
    ColorMngr->SetFGColor(0xFFFF0000u);
    const TGPBitmap dab = Dab(brush);
    Corners.clear();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({12, 12}, {12, 12});
    EXPECT_EQ(Frame(window).GetPixel(5, 12), 0u) << "black mask pixels stay";
    // Mask red 128 turns the dab's alpha 255 into 255 * 128 / 255 = 128, which is 0x80. The frame
    // was transparent, so the colour stays pure red.
    EXPECT_EQ(Frame(window).GetPixel(12, 12), 0x80FF0000u) << "grey 128 takes half";
    EXPECT_EQ(Differences(Frame(window), ModelStroke(start, dab, Corners, NormalBlend, &mask)), "");

    // A mask of another size plays no part.
    TfrmCanvas* other = OpenBitmap(start);
    other->GetImage()->FSelection->CreateEmptyMask(8, 8);
    Corners.clear();
    Mouse second(other->imgCanvas->Image());
    second.Enter();
    second.Drag({12, 12}, {12, 12});
    // The dab cloned earlier still fits, since neither size nor colour changed. The model gets no
    // mask, so any influence of the 8 x 8 one would show.
    EXPECT_EQ(Differences(Frame(other), ModelStroke(start, dab, Corners, NormalBlend)), "");
}

TEST_F(ToolBrushTest, MovesOfManyScatteredDabsChangeExactlyThePixelsTheirDabsTouch)
{
    // Transparent pixels keep a colour that blending would clear, and the scattered dabs
    // of each diagonal move leave untouched pixels between those they touch on a row;
    // the stroke also crosses itself, so a move covers pixels an earlier move painted.
    TGPBitmap start(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            start.SetPixel(x, y,
                           (x + y) % 3 == 0 ? 0x00A0B0C0u : 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5));
    TGPBitmap mask(64, 48);
    // The factor 0x010101 copies one grey value into all three colour channels, so neighbouring
    // pixels have different strengths and a mask read at the wrong place shows up.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            mask.SetPixel(x, y, 0xFF000000u | 0x010101u * uint32_t((x * 7 + y * 3) % 256));
    struct Case {
        TBlendMode Mode;
        uint32_t Color;
        bool Masked;
    } const cases[] = {{bmNormal, 0x90206080u, false},
                       {bmScreen, 0xFF2050A0u, false},
                       {bmMultiply, 0xC0C03010u, true},
                       {bmNormal, 0x00000000u, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("mode %1 colour %2 masked %3").arg(c.Mode).arg(c.Color, 0, 16).arg(c.Masked).toStdString());
        // Seeding again for each case makes its scatter independent of the cases before it.
        SetRandomSeed(11);
        TfrmCanvas* window = OpenBitmap(start);
        if (c.Masked) {
            TSelection& selection = *window->GetImage()->FSelection;
            selection.CreateEmptyMask(64, 48);
            selection.FMask = mask.Clone();
            selection.CreateMaskRegion(100);
        }
        TToolBrush* brush = SelectBrush(7);
        SetMode(brush, c.Mode);
        brush->Panel()->Brush().SetXJitter(60);
        brush->Panel()->Brush().SetYJitter(60);
        brush->Panel()->Brush().SetSpacing(30);
        ColorMngr->SetFGColor(c.Color);
        // A transparent colour erases with an opaque black dab.
        if ((c.Color >> 24) == 0)
            brush->Panel()->Brush().SetColor(0xFF000000u);
        // In the erasing case the brush colour has just been set to black. A dab cloned in the
        // transparent colour would have no alpha, and the model would skip all of its pixels.
        const TGPBitmap dab = Dab(brush);
        Corners.clear();
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        mouse.Press({6, 6});
        for (const QPoint point : {QPoint{30, 30}, QPoint{58, 10}, QPoint{8, 40}, QPoint{56, 42}})
            mouse.Move(point);
        mouse.Release({56, 42});
        ASSERT_GT(Corners.size(), 40u);
        const std::unique_ptr<TBlend> mode = TBlendUtility::BlendFactory(c.Mode);
        const TErasePixel erase;
        // Erasing replaces the chosen blend mode. The cast gives both branches the same type, so
        // the reference binds to erase or to *mode without a copy, and both outlive it.
        const TBlend& blend = (c.Color >> 24) == 0 ? static_cast<const TBlend&>(erase) : *mode;
        EXPECT_EQ(Differences(Frame(window), ModelStroke(start, dab, Corners, blend, c.Masked ? &mask : nullptr)), "");
        window->SetModified(false);
        window->close();
    }
}

TEST_F(ToolBrushTest, InQuickMaskModeAMasklessDocumentGetsAnEmptyMaskAndOneStep)
{
    const TGPBitmap start = Filled(20, 20, 0xFF102030u);
    TfrmCanvas* window = OpenBitmap(start);
    window->SetQuickMaskMode(true);
    // Deselecting after the mode is switched on leaves a document in quick mask mode without a
    // mask, the state this test needs.
    window->GetImage()->FSelection->Deselect();
    ASSERT_FALSE(window->GetImage()->FSelection->HasMask());
    SelectBrush(5);
    ColorMngr->SetFGColor(0xFFFFFFFFu);
    // Attached after the setup, so only notifications from the stroke are counted.
    CountingObserver changes(SubjectMngr->FImageChanged.get());
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    const int steps = Steps();
    mouse.Drag({4, 4}, {14, 4});
    const TSelection& selection = *window->GetImage()->FSelection;
    ASSERT_TRUE(selection.HasMask());
    EXPECT_EQ(selection.FMask.GetWidth(), 20);
    // Pixel (9, 4) lies on the stroke and must be white, while (9, 15) lies far below it and must
    // be black, as in an empty mask.
    EXPECT_EQ(selection.FMask.GetPixel(9, 4) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(selection.FMask.GetPixel(9, 15) & 0xFFFFFFu, 0u);
    EXPECT_EQ(Differences(Frame(window), start), "") << "the frame is not painted";
    EXPECT_EQ(changes.Count, 0);
    EXPECT_EQ(Steps(), steps + 1);
    window->SetQuickMaskMode(false);
}

TEST_F(ToolBrushTest, AStrokePartlyOutsidePaintsTheInsideAndWhollyOutsideNothing)
{
    const TGPBitmap start = Filled(16, 16, 0xFFFFFFFFu);
    TfrmCanvas* window = OpenBitmap(start);
    TToolBrush* brush = SelectBrush(9);
    ColorMngr->SetFGColor(0xFF0000FFu);
    const TGPBitmap dab = Dab(brush);
    Corners.clear();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    // The list also holds corners left of the frame; the model clips those dabs just as the tool
    // must.
    mouse.Drag({1, 8}, {-30, 8});
    EXPECT_EQ(Differences(Frame(window), ModelStroke(start, dab, Corners, NormalBlend)), "");
    EXPECT_EQ(Frame(window).GetPixel(0, 8), 0xFF0000FFu);
    const TGPBitmap before = Frame(window).Clone();
    const int steps = Steps();
    // Both ends and the path between them lie beyond the 16 x 16 frame, too far for a dab of 9 to
    // reach it.
    mouse.Drag({40, 40}, {60, 40});
    EXPECT_EQ(Differences(Frame(window), before), "");
    EXPECT_EQ(Steps(), steps + 1) << "a stroke beside the frame still records its step";
}

TEST_F(ToolBrushTest, TheAirbrushBuildsUpWhileThePointerRests)
{
    const TGPBitmap start(20, 20);
    TfrmCanvas* window = OpenBitmap(start);
    TToolBrush* brush = SelectBrush(9);
    // The click switches the airbrush on. The panel's timer then has to run, since it lays the
    // dabs while the pointer rests.
    brush->Panel()->btnAirBrush->click();
    ASSERT_TRUE(brush->Panel()->Timer1.GetEnabled());
    ColorMngr->SetFGColor(0x60FF0000u);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Press({10, 10});
    int alpha = int(Frame(window).GetPixel(10, 10) >> 24);
    // Keeps the alpha of the single dab laid by the press, to measure the build-up against.
    const int single = alpha;
    for (int tick = 0; tick < 12; ++tick) {
        // Moves the timers' clock on by hand, so the test does not wait. Each further dab of alpha
        // 96 covers 96 / 255 of what is still open: 96 is followed by 96 + 159 * 96 / 255, about
        // 156. The alpha therefore rises toward 255 and never falls.
        TTimer::AdvanceClock(100);
        const int next = int(Frame(window).GetPixel(10, 10) >> 24);
        EXPECT_GE(next, alpha);
        alpha = next;
    }
    mouse.Release({10, 10});
    EXPECT_GT(alpha, 2 * single);
    EXPECT_GE(alpha, 240) << "toward the full alpha of the dab";
    TTimer::AdvanceClock(500);
    EXPECT_EQ(int(Frame(window).GetPixel(10, 10) >> 24), alpha) << "no dabs once released";
    // Clicks the button a second time to switch the airbrush off again.
    brush->Panel()->btnAirBrush->click();
}

TEST_F(ToolBrushTest, ThePointerOverlayShowsTheDabAtTheZoomedSizeAndFlushesItsRectangles)
{
    const TGPBitmap start = Filled(40, 40, 0xFFFFFFFFu);
    TfrmCanvas* window = OpenBitmap(start, 400);
    TToolBrush* brush = SelectBrush(5);
    ColorMngr->SetFGColor(0xFF0000FFu);
    TGDIZoomImage* canvas = window->imgCanvas->Image();
    Mouse mouse(canvas);
    mouse.Enter();
    // At 400 % the point (40, 40) is frame pixel (10, 10). The dab of 5 starts 2 pixels before it,
    // at 8 * 4 = 32, and is 5 * 4 = 20 wide.
    mouse.Move({40, 40});
    const TGPRect first = brush->GetRefreshRect();
    EXPECT_EQ(first, (TGPRect{32, 32, 20, 20})) << "(10, 10) - 2 at 400 %, 5 pixels wide";
    EXPECT_EQ(canvas->ComposedFrame().GetPixel(42, 42), 0xFF0000FFu) << "the dab's centre";
    // Must be a clone, because the composed frame is updated in place; a reference would later be
    // compared with itself.
    const TGPBitmap before = canvas->ComposedFrame().Clone();
    mouse.Move({100, 60});
    const TGPRect second = brush->GetRefreshRect();
    EXPECT_EQ(second, (TGPRect{92, 52, 20, 20}));
    const TGPBitmap& after = canvas->ComposedFrame();
    int changedOutside = 0;
    for (int y = 0; y < after.GetHeight(); ++y)
        for (int x = 0; x < after.GetWidth(); ++x) {
            // Only the old and the new overlay rectangle may change: the first to wipe the old
            // dab, the second to draw the new one.
            const bool inside =
                (x >= first.X && x < first.X + first.Width && y >= first.Y && y < first.Y + first.Height) ||
                (x >= second.X && x < second.X + second.Width && y >= second.Y && y < second.Y + second.Height);
            changedOutside += !inside && after.GetPixel(x, y) != before.GetPixel(x, y);
        }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_NE(after.GetPixel(42, 42), 0xFF0000FFu) << "the old dab is gone";
    EXPECT_EQ(after.GetPixel(102, 62), 0xFF0000FFu);
    mouse.Leave();
    // The overlay hangs on this callback, so it must be empty once the pointer has left, or the
    // dab would stay on screen.
    EXPECT_FALSE(bool(canvas->OnPaintFinished));
}

TEST_F(ToolBrushTest, UndoRestoresEveryKindOfFrameAndRedoTheStroke)
{
    enum class Kind { Bits32, Bits8, Layered };
    for (const Kind kind : {Kind::Bits32, Kind::Bits8, Kind::Layered}) {
        SCOPED_TRACE(int(kind));
        std::unique_ptr<TVTMultiImage> document;
        if (kind == Kind::Layered) {
            document = std::make_unique<TVTLayeredImage>();
            document->AddNewImage(16, 16, bc32Bits);
            document->AddNewImage(16, 16, bc32Bits);
        } else {
            document = std::make_unique<TVTIcon>();
            document->AddNewImage(16, 16, kind == Kind::Bits8 ? bc8Bits : bc32Bits);
        }
        for (int i = 0; i < document->GetImageCount(); ++i)
            document->GetImage(i)->FBitmap.Fill(0xFF000000u);
        TfrmCanvas* window = Fixture.Open(std::move(document));
        window->Zoom().SetZoom(100);
        // Records the opened state as a step, so that undoing the stroke has a state to go back
        // to.
        HistoryMngr->AddToHistory("frmMain", "actOpen", htImage);
        TVTMultiImage* doc = window->GetImage();
        // With two layers, the one not selected is kept aside to show that the stroke touches the
        // selected layer alone.
        const TGPBitmap other =
            kind == Kind::Layered ? doc->GetImage(doc->SelectedIndex() == 0 ? 1 : 0)->FBitmap.Clone() : TGPBitmap();
        const TGPBitmap before = Frame(window).Clone();
        SelectBrush(7);
        ColorMngr->SetFGColor(0xC03377CCu);
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        const int steps = Steps();
        mouse.Drag({4, 4}, {12, 9});
        ASSERT_EQ(Steps(), steps + 1);
        EXPECT_EQ(HistoryMngr->Steps().back().Section, "frmTools");
        EXPECT_EQ(HistoryMngr->Steps().back().Key, "actBrush");
        EXPECT_EQ(THistoryManager::GetImageIndex("actBrush"),
                  Fixture.Palette->actBrush->property("imageIndex").toInt());
        // Taken after the release, so it holds the finished frame, which for 8 bits has already
        // been matched to the palette.
        const TGPBitmap after = Frame(window).Clone();
        ASSERT_NE(Differences(after, before), "");
        if (kind == Kind::Bits8) {
            const TVTImage* frame = window->GetImage()->Selected();
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    bool found = false;
                    // Alpha is masked off on both sides, as only the colour has to occur in the
                    // palette.
                    for (int i = 0; i < frame->FPalette->Count(); ++i)
                        found |= (frame->FPalette->GetPalette(i) & 0xFFFFFFu) == (after.GetPixel(x, y) & 0xFFFFFFu);
                    ASSERT_TRUE(found) << x << "," << y;
                }
        }
        if (kind == Kind::Layered) {
            EXPECT_EQ(Differences(doc->GetImage(doc->SelectedIndex() == 0 ? 1 : 0)->FBitmap, other), "");
        }
        // Frame is asked for anew after each history step instead of keeping a reference, so the
        // check holds even if the step replaces the picture.
        HistoryMngr->Undo();
        EXPECT_EQ(Differences(Frame(window), before), "");
        HistoryMngr->Redo();
        EXPECT_EQ(Differences(Frame(window), after), "");
        window->SetModified(false);
        window->close();
    }
}

} // namespace velto
