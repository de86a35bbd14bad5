/*
 * Checks how pictures become icon frames: scaling, sharpening, centring, palette choice and
 * placement on an existing frame. Sources are plain or random bitmaps, and most results are judged
 * by the rectangle of visible pixels that the helper Covered finds, since that shows both the size
 * and the position of the placed picture. Sharpening is observed by swapping in a filter that only
 * logs the requested level into a list shared by the whole file. The filter and the global
 * settings are process-wide state, so the tests that set them also reset them at their end.
 */
#include "Formats/IOManager.h"
#include "Model/Sharpening.h"
#include "Model/VTIcon.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace velto {

namespace {

// The sharpening calls a test saw.
std::vector<TSharpenLevel>& SharpenCalls()
{
    // One list lives for the whole run because RecordSharpen, a plain function, has no other place
    // to leave its results. Entries pile up until a test clears them.
    static std::vector<TSharpenLevel> calls;
    return calls;
}

// Leaves the bitmap untouched, so with this filter installed the pixels a test sees come from
// scaling alone.
void RecordSharpen(TGPBitmap&, TSharpenLevel level)
{
    SharpenCalls().push_back(level);
}

std::unique_ptr<TVTImage> Solid(int width, int height, uint32_t argb)
{
    auto frame = TVTImage::Create(width, height, bc32Bits);
    frame->FBitmap.Fill(argb);
    return frame;
}

// The rectangle of pixels that are not fully transparent: left, top, right, bottom
// (exclusive); all zero when there are none.
TRect Covered(const TGPBitmap& bitmap)
{
    // Starts inside out, so the first visible pixel sets all four edges. A single pixel at (2, 3)
    // gives {2, 3, 3, 4}. Any hit makes Right at least 1, which is why Right == 0 can stand for
    // "nothing found" at the end.
    TRect r{bitmap.GetWidth(), bitmap.GetHeight(), 0, 0};
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.GetPixel(x, y) >> 24) {
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    return r.Right == 0 ? TRect{0, 0, 0, 0} : r;
}

} // namespace

TEST(IOManager, CreateImageFromImageScalesSharpensOnlyWhenTheSizeChanges)
{
    SetSharpenFilter(RecordSharpen);
    // Calls lists what the filter must have logged. Going from 48 to 256 with slMore logs one
    // call, the same scaling with slNone logs none, and 256 to 256 logs none even though a level
    // is given.
    const struct {
        int Source;
        int Target;
        TSharpenLevel Level;
        std::vector<TSharpenLevel> Calls;
    } cases[] = {{48, 256, slMore, {slMore}},
                 {48, 256, slNone, {}},
                 {256, 256, slMore, {}},
                 {256, 256, slLess, {}},
                 {300, 32, slNormal, {slNormal}}};
    for (const auto& c : cases) {
        // The log still holds the previous case's calls; without this the comparison below would
        // see both.
        SharpenCalls().clear();
        TVTIcon icon;
        const auto source = Solid(c.Source, c.Source, 0xFF3366CCu);
        ASSERT_TRUE(TIOManager::CreateImageFromImage(icon, *source, c.Target, c.Target, bc32Bits, c.Level, true));
        ASSERT_EQ(icon.GetImageCount(), 1);
        const TVTImage& frame = *icon.Selected();
        EXPECT_EQ(frame.GetWidth(), c.Target);
        // Scaled up or down, the picture fills the square; its colour stays within 1.
        EXPECT_EQ(Covered(frame.FBitmap), (TRect{0, 0, c.Target, c.Target}));
        // The blue byte of the source is 0xCC, 204, so 203 to 205 passes and leaves room for
        // rounding in the scaler.
        const uint32_t middle = frame.FBitmap.GetPixel(c.Target / 2, c.Target / 2);
        EXPECT_LE(std::abs(int(middle & 0xFF) - 0xCC), 1);
        EXPECT_EQ(SharpenCalls(), c.Calls) << c.Source << " -> " << c.Target;
    }
    SetSharpenFilter(nullptr);
}

TEST(IOManager, CreateImageFromImageKeepsTheAspectCentred)
{
    TVTIcon icon;
    const auto square = Solid(100, 100, 0xFF00FF00u);
    ASSERT_TRUE(TIOManager::CreateImageFromImage(icon, *square, 16, 12, bc32Bits, slNone, false));
    // A 100 x 100 source in 16 x 12 is limited by the height and becomes 12 x 12. The 4 spare
    // columns are split evenly, so it runs from column 2 to 14.
    EXPECT_EQ(Covered(icon.Selected()->FBitmap), (TRect{2, 0, 14, 12}));
    const auto wide = Solid(200, 100, 0xFF00FF00u);
    ASSERT_TRUE(TIOManager::CreateImageFromImage(icon, *wide, 32, 32, bc32Bits, slNone, true));
    // 200 x 100 shrinks to 32 x 16, and the 16 spare rows leave 8 above and 8 below. The icon
    // already holds the 16 x 12 frame, so this also relies on the newest frame being the selected
    // one.
    EXPECT_EQ(Covered(icon.Selected()->FBitmap), (TRect{0, 8, 32, 24}));
    // The same size and depth again is refused and adds nothing.
    EXPECT_FALSE(TIOManager::CreateImageFromImage(icon, *wide, 32, 32, bc32Bits, slNone, true));
    EXPECT_EQ(icon.GetImageCount(), 2);
}

TEST(IOManager, CreateImageFromImagePicksThePalette)
{
    const TGPBitmap noise = test::RandomBitmap(40, 40, 6);
    TVTImage source(40, 40, bc32Bits);
    source.FBitmap = noise.Clone();
    // Each call uses its own icon, because a second 16 x 16 frame of the same depth in one icon
    // would be refused. The return type is deduced without a reference, so the entries are copied
    // out before the icon is destroyed. EXPECT_TRUE is used since gtest's ASSERT macros need a
    // function returning void.
    const auto paletteOf = [&](TBitCount bits, bool windows) {
        TVTIcon icon;
        EXPECT_TRUE(TIOManager::CreateImageFromImage(icon, source, 16, 16, bits, slNone, windows));
        return icon.Selected()->FPalette->Entries();
    };
    TVTPalette win16, mac16, win2;
    win16.Resize(bc4Bits);
    win16.FillWin16();
    mac16.Resize(bc4Bits);
    mac16.FillMac16();
    win2.Resize(bc1Bit);
    win2.FillWin2();
    EXPECT_EQ(paletteOf(bc4Bits, true), win16.Entries());
    EXPECT_EQ(paletteOf(bc4Bits, false), mac16.Entries());
    EXPECT_EQ(paletteOf(bc1Bit, true), win2.Entries());
    // The checks above run before this test creates the settings and expect the fixed palettes.
    // From here the optimised palette is switched on: it must change the 4-bit result and leave
    // the 1-bit one black-and-white as before.
    CreateGlobalSetting();
    Setting->UseOptimizedPaletteFor4Bit = true;
    EXPECT_NE(paletteOf(bc4Bits, true), win16.Entries());
    EXPECT_EQ(paletteOf(bc1Bit, true), win2.Entries());
    FreeGlobalSetting();
}

TEST(IOManager, ImageToLayerPlacesResizedAndCroppedPictures)
{
    // raResize fits the whole picture and centres it, rounding down: 300 x 100 into 256 is 256 x
    // 85, with (256 - 85) / 2 = 85 rows above, so rows 85 to 170. raCrop keeps the scale and the
    // top-left corner, so the covered area is the smaller of picture and frame on each axis, here
    // 256 x 100.
    const struct {
        int Width;
        int Height;
        int Side;
        TResizeAction Action;
        TRect Covered;
    } cases[] = {
        {300, 100, 256, TResizeAction::raResize, {0, 85, 256, 170}},
        {100, 300, 256, TResizeAction::raResize, {85, 0, 170, 256}},
        {300, 100, 64, TResizeAction::raResize, {0, 21, 64, 42}},
        {100, 300, 64, TResizeAction::raResize, {21, 0, 42, 64}},
        {300, 100, 256, TResizeAction::raCrop, {0, 0, 256, 100}},
        {100, 300, 256, TResizeAction::raCrop, {0, 0, 100, 256}},
        {300, 100, 64, TResizeAction::raCrop, {0, 0, 64, 64}},
        {100, 300, 64, TResizeAction::raCrop, {0, 0, 64, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QString("%1x%2 into %3, %4").arg(c.Width).arg(c.Height).arg(c.Side).arg(int(c.Action)).toStdString());
        TGPBitmap picture = test::RandomBitmap(c.Width, c.Height, 2);
        // Makes each pixel opaque, since a random alpha of 0 at an edge would shrink the rectangle
        // Covered reports. Colours keep their high nibbles and get 8 as the low one: 0x12ABCDEF
        // becomes 0xFFA8C8E8.
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x)
                picture.ScanLine(y)[x] = (picture.ScanLine(y)[x] & 0x00F0F0F0u) | 0xFF080808u;
        TVTImage frame(c.Side, c.Side, bc32Bits);
        TIOManager::ImageToLayer(picture, frame, c.Action);
        EXPECT_EQ(Covered(frame.FBitmap), c.Covered);
        if (c.Action == TResizeAction::raCrop) {
            // The top-left corner comes across unscaled and exact.
            for (int y = 0; y < c.Covered.Bottom; ++y)
                for (int x = 0; x < c.Covered.Right; ++x)
                    ASSERT_EQ(frame.FBitmap.GetPixel(x, y), picture.GetPixel(x, y)) << x << "," << y;
        }
    }
    // Scaled pixels of a uniform picture keep its colour within 1 inside the placed area.
    TGPBitmap uniform(300, 100);
    uniform.Fill(0xFF204060u);
    TVTImage frame(64, 64, bc32Bits);
    TIOManager::ImageToLayer(uniform, frame, TResizeAction::raResize);
    // 300 x 100 in a 64-pixel square lands on rows 21 to 41, so row 30 is well inside. All 64
    // columns are read, which also catches colour fading at the left and right edges.
    for (int x = 0; x < 64; ++x) {
        const uint32_t p = frame.FBitmap.GetPixel(x, 30);
        EXPECT_LE(std::abs(int((p >> 16) & 0xFF) - 0x20), 1);
        EXPECT_LE(std::abs(int(p & 0xFF) - 0x60), 1);
    }
}

} // namespace velto
