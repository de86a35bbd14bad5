/*
 * Checks single frames: creation, copying between kinds, value limits and changes of size or
 * direction. Creation fixes the palette from the depth, and the plain frame, icon, cursor,
 * animation, layer and toolbar kinds build on that. The geometry tests fill a frame with random
 * pixels from a fixed seed, keep a clone, apply one operation and compare pixel by pixel, because
 * bitmaps are changed in place and the clone is the only record of the old picture.
 */
#include "Model/VTImage.h"
#include "Model/History.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velto {

TEST(VTImage, CreationFillsTheWindowsPaletteOfTheDepth)
{
    const struct {
        TBitCount Bits;
        int Count;
    } cases[] = {{bc1Bit, 2}, {bc4Bits, 16}, {bc8Bits, 256}, {bc24Bits, 0}, {bc32Bits, 0}};
    // Depths up to 8 bits get 2 to the power of the depth entries, and 24 and 32 bits get none.
    // Pixel (4,2) is the last of the 5 x 3 picture, and a new frame is fully transparent.
    for (const auto& entry : cases) {
        TVTImage frame(5, 3, entry.Bits);
        EXPECT_EQ(frame.GetWidth(), 5);
        EXPECT_EQ(frame.GetHeight(), 3);
        EXPECT_EQ(frame.FDataType, entry.Bits);
        EXPECT_EQ(frame.FPalette->Count(), entry.Count);
        EXPECT_EQ(frame.HasPalette(), entry.Count > 0);
        EXPECT_EQ(frame.FZoom, 100);
        EXPECT_EQ(frame.FHistory->GetCount(), 0);
        EXPECT_EQ(frame.FBitmap.GetPixel(4, 2), 0u);
    }
    TVTImage frame(2, 2, bc8Bits);
    TVTPalette windows;
    windows.Resize(bc8Bits);
    windows.FillWin256();
    EXPECT_TRUE(frame.FPalette->IsEqual(windows));
    EXPECT_EQ(frame.FPalette->GetPalette(1), 0xFF2F0800u);

    frame.FBitmap = test::RandomBitmap(2, 2, 3);
    const TGPBitmap before = frame.FBitmap.Clone();
    // Changing the depth this way replaces the palette but leaves the pixels alone.
    frame.SetDataType(bc32Bits);
    EXPECT_EQ(frame.FPalette->Count(), 0);
    EXPECT_TRUE(test::SameArgb(frame.FBitmap, before));
}

TEST(VTImage, FrameClassesCreateTheirKind)
{
    const TVTImageClass classes[] = {TVTImage::Create,    TVTImageIcon::Create,  TVTImageCursor::Create,
                                     TVTImageAni::Create, TVTImageLayer::Create, TVTImageToolbar::Create};
    for (const TVTImageClass make : classes) {
        const auto frame = make(4, 4, bc4Bits);
        EXPECT_EQ(frame->FPalette->Count(), 16);
    }
    EXPECT_NE(dynamic_cast<TVTImageCursor*>(TVTImageCursor::Create(1, 1, bc32Bits).get()), nullptr);
    // A cursor frame is also an icon frame, so code that accepts icons accepts it. The temporary
    // lives until the end of the statement, long enough for the cast to be compared.
    EXPECT_NE(dynamic_cast<TVTImageIcon*>(TVTImageCursor::Create(1, 1, bc32Bits).get()), nullptr);
    EXPECT_NE(dynamic_cast<TVTImageToolbar*>(TVTImageToolbar::Create(1, 1, bc32Bits).get()), nullptr);

    TVTImageLayer layer(2, 2, bc32Bits);
    EXPECT_TRUE(layer.FVisible);
    EXPECT_EQ(layer.GetOpacity(), 100);
    EXPECT_EQ(layer.GetBlendMode(), bmNormal);
    EXPECT_NE(dynamic_cast<const TBlendNormal*>(layer.GetBlendObject()), nullptr);
    TVTImageAni ani(2, 2, bc32Bits);
    EXPECT_EQ(ani.GetFrameRate(), 0.3);
}

TEST(VTImage, CopyTakesPixelsDepthPaletteZoomButNoHistory)
{
    TVTImageCursor cursor(3, 2, bc4Bits);
    cursor.FBitmap = test::RandomBitmap(3, 2, 9);
    cursor.FPalette->SetPalette(5, 0xFF123456u);
    cursor.FZoom = 400;
    cursor.FCompress = false;
    cursor.FHotSpotX = 2;
    cursor.FHotSpotY = 1;
    cursor.FHistory->AddMemento(-1, 20, TMemento::Create());

    TVTImageIcon icon(8, 8, bc32Bits);
    // The source is of another kind, size and depth. The icon takes over all that both kinds
    // share, and its own history stays empty although the cursor has an entry.
    icon.Copy(cursor);
    EXPECT_TRUE(test::SameArgb(icon.FBitmap, cursor.FBitmap));
    EXPECT_EQ(icon.FDataType, bc4Bits);
    EXPECT_TRUE(icon.FPalette->IsEqual(*cursor.FPalette));
    EXPECT_EQ(icon.FZoom, 400);
    EXPECT_FALSE(icon.FCompress);
    EXPECT_EQ(icon.FHistory->GetCount(), 0);
    EXPECT_TRUE(icon.IsEqual(cursor));

    // An icon frame has no hot spot to give: the cursor keeps its own.
    TVTImageCursor target(1, 1, bc32Bits);
    target.FHotSpotX = 7;
    target.FHotSpotY = 8;
    // Fields that the source kind lacks are left as they are, while the pixels are still taken.
    target.Copy(icon);
    EXPECT_EQ(target.FHotSpotX, 7);
    EXPECT_EQ(target.FHotSpotY, 8);
    EXPECT_TRUE(test::SameArgb(target.FBitmap, cursor.FBitmap));

    // The copy is independent of its source.
    target.FBitmap.SetPixel(0, 0, 0x01020304u);
    EXPECT_NE(cursor.FBitmap.GetPixel(0, 0), 0x01020304u);
    EXPECT_FALSE(target.IsEqual(cursor));
}

TEST(VTImage, IsEqualComparesPaletteAndPixelsNotDepth)
{
    TVTImage a(4, 4, bc24Bits);
    TVTImage b(4, 4, bc32Bits);
    // Both frames are blank and have no palette, so they are equal despite their depths. The 8-bit
    // frame below has the same pixels and differs through its 256 palette entries.
    EXPECT_TRUE(a.IsEqual(b));
    TVTImage c(4, 5, bc32Bits);
    EXPECT_FALSE(a.IsEqual(c));
    TVTImage d(4, 4, bc8Bits);
    EXPECT_FALSE(a.IsEqual(d));
}

TEST(VTImage, LayerAndAnimationCopyTheirOwnFields)
{
    TVTImageLayer layer(2, 2, bc32Bits);
    // Each value differs from the one a new layer starts with, so a field that Copy forgot would
    // show.
    layer.FVisible = false;
    layer.SetOpacity(40);
    layer.FLockPosition = layer.FLockPixels = layer.FLockAlpha = true;
    layer.FName = "Shadow";
    layer.FPosX = -3;
    layer.FPosY = 9;
    layer.SetBlendMode(bmScreen);
    TVTImageLayer copy(1, 1, bc32Bits);
    copy.Copy(layer);
    EXPECT_FALSE(copy.FVisible);
    EXPECT_EQ(copy.GetOpacity(), 40);
    EXPECT_TRUE(copy.FLockPosition && copy.FLockPixels && copy.FLockAlpha);
    EXPECT_EQ(copy.FName, "Shadow");
    EXPECT_EQ(copy.FPosX, -3);
    EXPECT_EQ(copy.FPosY, 9);
    EXPECT_EQ(copy.GetBlendMode(), bmScreen);
    EXPECT_NE(dynamic_cast<const TBlendScreen*>(copy.GetBlendObject()), nullptr);
    // Each layer owns a blend object of its own, of the same kind but not shared.
    EXPECT_NE(copy.GetBlendObject(), layer.GetBlendObject());

    TVTImageAni ani(2, 2, bc32Bits);
    ani.SetFrameRate(1.5);
    TVTImageAni aniCopy(2, 2, bc32Bits);
    aniCopy.Copy(ani);
    EXPECT_EQ(aniCopy.GetFrameRate(), 1.5);
    // A layer has no frame rate to give, so the animation frame keeps 1.5.
    aniCopy.Copy(layer);
    EXPECT_EQ(aniCopy.GetFrameRate(), 1.5);
}

TEST(VTImage, ValueLimits)
{
    TVTImageAni ani(1, 1, bc32Bits);
    // Zero, negative and NaN rates become 0.1, yet 0.05 is kept, so 0.1 is a substitute and not a
    // lower limit. NaN compares false with everything, so a plain "less than or equal to zero"
    // test would let it through. The upper limit is the largest 32-bit signed integer.
    const std::pair<double, double> rates[] = {{0, 0.1},     {-1, 0.1},           {1e12, 2147483647.0},
                                               {0.05, 0.05}, {std::nan(""), 0.1}, {2147483647.0, 2147483647.0}};
    for (const auto& [value, expected] : rates) {
        ani.SetFrameRate(value);
        EXPECT_EQ(ani.GetFrameRate(), expected) << value;
    }
    TVTImageLayer layer(1, 1, bc32Bits);
    const std::pair<int, int> opacities[] = {{150, 100}, {-5, 0}, {0, 0}, {100, 100}, {55, 55}};
    for (const auto& [value, expected] : opacities) {
        layer.SetOpacity(value);
        EXPECT_EQ(layer.GetOpacity(), expected) << value;
    }
    EXPECT_TRUE(IsValidBitCount(24));
    EXPECT_FALSE(IsValidBitCount(16));
    EXPECT_FALSE(IsValidBitCount(0));
}

TEST(VTImage, ExpandAndResizeWithTheSameSizeChangeNothing)
{
    TVTImage frame(6, 4, bc32Bits);
    frame.FBitmap = test::RandomBitmap(6, 4, 2);
    const TGPBitmap before = frame.FBitmap.Clone();
    // With an unchanged size the offsets 3, 3 are ignored and the call still succeeds. Resize
    // tells the two cases apart: nullptr when nothing had to be done, otherwise the address of the
    // frame's bitmap.
    EXPECT_TRUE(frame.Expand(3, 3, 6, 4));
    EXPECT_EQ(frame.Resize(6, 4, true), nullptr);
    EXPECT_EQ(frame.Resize(6, 4, false), nullptr);
    EXPECT_TRUE(test::SameArgb(frame.FBitmap, before));
}

TEST(VTImage, ExpandPlacesThePictureUnscaled)
{
    TVTImage frame(4, 3, bc32Bits);
    frame.FBitmap = test::RandomBitmap(4, 3, 4);
    const TGPBitmap before = frame.FBitmap.Clone();
    ASSERT_TRUE(frame.Expand(-1, 2, 6, 4));
    ASSERT_EQ(frame.GetWidth(), 6);
    ASSERT_EQ(frame.GetHeight(), 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The old picture sits at (-1, 2), so its first column is cut off and new pixel (0,2)
            // shows old pixel (1,0). Since x starts at 0, sx is at least 1 and needs no lower
            // check. Uncovered pixels are transparent.
            const int sx = x + 1;
            const int sy = y - 2;
            const uint32_t expected = sx < 4 && sy >= 0 && sy < 3 ? before.GetPixel(sx, sy) : 0u;
            EXPECT_EQ(frame.FBitmap.GetPixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(VTImage, ResizeWithoutScalingCentresOrCuts)
{
    TVTImage frame(32, 32, bc32Bits);
    frame.FBitmap = test::RandomBitmap(32, 32, 6);
    const TGPBitmap picture = frame.FBitmap.Clone();

    ASSERT_NE(frame.Resize(16, 16, false), nullptr);
    // A smaller size keeps the top-left part; centring applies only when the frame grows.
    EXPECT_TRUE(test::SameArgb(frame.FBitmap, picture.Clone({0, 0, 16, 16})));

    frame.FBitmap = picture.Clone();
    ASSERT_EQ(frame.Resize(64, 64, false), &frame.FBitmap);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The margin is (64 - 32) / 2 = 16 on each side, so the picture fills 16 to 47.
            const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
            ASSERT_EQ(frame.FBitmap.GetPixel(x, y), inside ? picture.GetPixel(x - 16, y - 16) : 0u);
        }
    }

    // An odd margin: the offset is rounded down.
    frame.FBitmap = picture.Clone({0, 0, 3, 3});
    // (6 - 3) / 2 is 1.5, which becomes 1, so the wider margin is at the right and bottom.
    ASSERT_NE(frame.Resize(6, 6, false), nullptr);
    EXPECT_EQ(frame.FBitmap.GetPixel(1, 1), picture.GetPixel(0, 0));
}

TEST(VTImage, ResizeWithScalingFitsAndCentres)
{
    TVTImage frame(20, 10, bc32Bits);
    frame.FBitmap.Fill(0xFF3366CCu);
    // The smaller of the factors 40 / 20 = 2 and 40 / 10 = 4 is used, so the proportions are kept.
    // The margin above is (40 - 20) / 2 = 10.
    ASSERT_NE(frame.Resize(40, 40, true), nullptr);
    // 40 x 20 in the middle: rows 10..29 opaque, the rest transparent.
    EXPECT_EQ(frame.FBitmap.GetPixel(20, 20), 0xFF3366CCu);
    // Only the alpha is compared, as the colour of a transparent pixel does not matter.
    EXPECT_EQ(frame.FBitmap.GetPixel(20, 5) >> 24, 0u);
    EXPECT_EQ(frame.FBitmap.GetPixel(20, 34) >> 24, 0u);
    EXPECT_EQ(frame.FBitmap.GetPixel(0, 15), 0xFF3366CCu);
}

TEST(VTImage, QuarterTurns)
{
    TVTImage frame(3, 2, bc32Bits);
    frame.FBitmap = test::RandomBitmap(3, 2, 8);
    const TGPBitmap before = frame.FBitmap.Clone();
    frame.RotateRight();
    ASSERT_EQ(frame.GetWidth(), 2);
    // Clockwise: the top-left pixel goes to the top-right corner.
    EXPECT_EQ(frame.FBitmap.GetPixel(1, 0), before.GetPixel(0, 0));
    // A left turn undoes a right turn exactly, without loss of pixels. The next one starts from
    // the 3 x 2 picture and puts its top-left pixel at the bottom-left corner, (0,2), of a 2 x 3
    // frame.
    frame.RotateLeft();
    EXPECT_TRUE(test::SameArgb(frame.FBitmap, before));
    frame.RotateLeft();
    EXPECT_EQ(frame.FBitmap.GetPixel(0, 2), before.GetPixel(0, 0));
}

} // namespace velto
