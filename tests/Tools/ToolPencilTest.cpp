/*
 * Compares pencil strokes and stamps with pixels computed independently in the tests. The stamp
 * shapes are checked directly on the panel class, and the strokes go through real mouse events on
 * an open bitmap, after the tool, its size and the foreground colour have been set. Between them
 * the strokes cover gaps in fast moves, repeated passes within one stroke, a partial mask and
 * erasing.
 */
#include "Tools/ToolPencil.h"

#include "Model/Selection.h"
#include "PaintTestSupport.h"
#include "Tools/FormToolPencil.h"
#include "Tools/Line.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QComboBox>
#include <QToolButton>

namespace velto {

using test::Mouse;

namespace {

class ToolPencilTest : public test::PaintToolTest {
protected:
    TToolPencil* SelectPencil(int Size, bool Square = false)
    {
        Fixture.Palette->actPencil->trigger();
        auto* pencil = dynamic_cast<TToolPencil*>(Fixture.Tools->Tool());
        if (pencil) {
            (Square ? pencil->Panel()->btnSquare : pencil->Panel()->btnCircle)->click();
            pencil->Panel()->barSize->SetPosition(Size);
            // Called directly so that the new size takes effect without relying on a signal from
            // the bar.
            pencil->Panel()->SizeChanged();
        }
        return pencil;
    }
};

} // namespace

TEST_F(ToolPencilTest, TheCircleStampTakesThePixelsWhoseCentresLieInTheCircle)
{
    for (int s = 1; s <= 8; ++s) {
        const TGPBitmap stamp = TfrmToolPencil::MakeStamp(s, false, 0xFF102030u);
        ASSERT_EQ(stamp.GetWidth(), s);
        std::string rows;
        for (int j = 0; j < s; ++j) {
            for (int i = 0; i < s; ++i) {
                // Offsets run from the stamp's centre to the pixel's centre. For size 4 the corner
                // gives 1.5² + 1.5² = 4.5, above the limit of 4, so it stays empty; its neighbour
                // gives 0.5² + 1.5² = 2.5 and is filled.
                const double dx = i + 0.5 - s / 2.0, dy = j + 0.5 - s / 2.0;
                const bool inside = dx * dx + dy * dy <= s * s / 4.0;
                EXPECT_EQ(stamp.GetPixel(i, j), inside ? 0xFF102030u : 0x00FFFFFFu) << s << ": " << i << "," << j;
                rows += inside ? '#' : '.';
            }
            rows += '/';
        }
        // The shapes the rule gives, spelled out for the small sizes.
        if (s == 4) {
            EXPECT_EQ(rows, ".##./####/####/.##./");
        } else if (s == 5) {
            EXPECT_EQ(rows, ".###./#####/#####/#####/.###./");
        }
    }
    const TGPBitmap square = TfrmToolPencil::MakeStamp(6, true, 0x80FF0000u);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(square.GetPixel(i, j), 0x80FF0000u);
}

TEST_F(ToolPencilTest, ALongMoveAtSizeOneGivesExactlyTheLinePoints)
{
    TfrmCanvas* window = OpenBitmap(Filled(120, 60, 0xFFFFFFFFu));
    SelectPencil(1);
    ColorMngr->SetFGColor(0xFF000000u);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Press({3, 2});
    mouse.Move({113, 47});
    mouse.Release({113, 47});
    TGPBitmap expected = Filled(120, 60, 0xFFFFFFFFu);
    // The press stamps its own point, so it is set here whether or not the line's points include
    // it.
    expected.SetPixel(3, 2, 0xFF000000u);
    Tline line({3, 2}, {113, 47});
    // The points are read only after Draw, and they are numbered from 1.
    line.Draw();
    for (int n = 1; n <= line.PixelNumber(); ++n)
        expected.SetPixel(line.getpixel(n).X, line.getpixel(n).Y, 0xFF000000u);
    EXPECT_EQ(Differences(Frame(window), expected), "");
}

TEST_F(ToolPencilTest, AHalfTransparentColourIsAppliedOncePerStroke)
{
    const TGPBitmap start = Filled(30, 10, 0xFF0000FFu);
    TfrmCanvas* window = OpenBitmap(start);
    SelectPencil(3, true);
    ColorMngr->SetFGColor(0x80FF0000u);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Press({5, 5});
    for (const int x : {25, 5, 25, 15})
        mouse.Move({x, 5});
    mouse.Release({15, 5});
    uint32_t once = 0xFF0000FFu, paint = 0x80FF0000u;
    // Blend writes its result into the first argument, so from here on this variable holds the
    // colour after one application.
    NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&once), reinterpret_cast<TRGBQuad*>(&paint), 100);
    // The stamp is 3 wide and its centre travels from 5 to 25, so it covers x 4 to 26. Some of
    // these pixels are passed four times.
    for (int x = 4; x <= 26; ++x)
        ASSERT_EQ(Frame(window).GetPixel(x, 5), once) << x;
    EXPECT_EQ(Frame(window).GetPixel(15, 8), 0xFF0000FFu);
    mouse.Drag({15, 5}, {15, 5});
    EXPECT_NE(Frame(window).GetPixel(15, 5), once) << "a second stroke applies it again";
}

TEST_F(ToolPencilTest, AGreyMaskHalvesTheColourAndATransparentColourErases)
{
    TfrmCanvas* window = OpenBitmap(TGPBitmap(16, 16));
    TSelection& selection = *window->GetImage()->FSelection;
    selection.CreateEmptyMask(16, 16);
    selection.FMask.Fill(0xFF808080u);
    // The mask was filled directly, so the region derived from it is built afterwards. A grey of
    // 0x80 then brings the opaque red down to alpha 0x80.
    selection.CreateMaskRegion(100);
    SelectPencil(1);
    ColorMngr->SetFGColor(0xFFFF0000u);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({4, 4}, {4, 4});
    EXPECT_EQ(Frame(window).GetPixel(4, 4), 0x80FF0000u);

    TfrmCanvas* opaque = OpenBitmap(Filled(16, 16, 0xFF336699u));
    ColorMngr->SetFGColor(0x00000000u);
    Mouse second(opaque->imgCanvas->Image());
    second.Enter();
    second.Drag({2, 2}, {12, 2});
    for (int x = 2; x <= 12; ++x)
        ASSERT_EQ(Frame(opaque).GetPixel(x, 2), 0u) << x;
    EXPECT_EQ(Frame(opaque).GetPixel(2, 3), 0xFF336699u);
}

} // namespace velto
