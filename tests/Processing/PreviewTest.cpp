/*
 * Checks that both preview classes put pixels back bit for bit after an adjustment has been tried
 * on them. Each test fills images with seeded random pixels, clones them, builds the preview while
 * they are still unaltered, then changes them and compares after Restore.
 */
#include "Processing/Preview.h"

#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Processing/Adjustment.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace velto {

using test::RandomBitmap;
using test::SameArgb;

TEST(Preview, SingleImageRestoresOnlyTheSelectedFrameExactly)
{
    TVTIcon icon;
    icon.AddNewImage(16, 16, bc32Bits);
    icon.InsertNewImage(32, 32, bc32Bits);
    // The size is read back from each frame, so the test does not depend on which position
    // InsertNewImage gives the 32-pixel one.
    icon.GetImage(0)->FBitmap = RandomBitmap(icon.GetImage(0)->GetWidth(), icon.GetImage(0)->GetHeight(), 1);
    icon.GetImage(1)->FBitmap = RandomBitmap(icon.GetImage(1)->GetWidth(), icon.GetImage(1)->GetHeight(), 2);
    icon.Select(1);
    const TGPBitmap before = icon.Selected()->FBitmap.Clone();
    TPreviewSingleImage preview(icon);
    // Three rounds show that Restore does not use up the stored pixels: each later round needs the
    // same original again.
    for (int i = 0; i < 3; ++i) {
        TAdjustment::Opacity(icon.Selected()->FBitmap, nullptr, -40);
        preview.Restore();
        EXPECT_TRUE(SameArgb(icon.Selected()->FBitmap, before));
    }
}

TEST(Preview, AllImagesRestoresEveryLayerAndTheBackdrop)
{
    TVTLayeredImage layers;
    layers.AddNewImage(24, 20, bc32Bits);
    layers.InsertNewImage(24, 20, bc32Bits, 1);
    layers.InsertNewImage(24, 20, bc32Bits, 2);
    std::vector<TGPBitmap> before;
    for (int i = 0; i < layers.GetImageCount(); ++i) {
        layers.GetImage(i)->FBitmap = RandomBitmap(24, 20, uint32_t(10 + i));
        before.push_back(layers.GetImage(i)->FBitmap.Clone());
    }
    layers.Select(0);
    layers.ResetRender();
    ASSERT_TRUE(layers.BGPreRender);
    const TGPBitmap backdrop = layers.BGPreRender->Clone();
    TPreviewAllImages preview(layers);
    for (int i = 0; i < layers.GetImageCount(); ++i)
        TAdjustment::FlipHoriz(layers.GetImage(i)->FBitmap);
    // Renders the flipped layers so that the backdrop really changes; without this the last
    // comparison would pass even if Restore left the backdrop alone.
    layers.ResetRender();
    ASSERT_FALSE(SameArgb(*layers.BGPreRender, backdrop));
    preview.Restore();
    for (int i = 0; i < layers.GetImageCount(); ++i)
        EXPECT_TRUE(SameArgb(layers.GetImage(i)->FBitmap, before[size_t(i)])) << i;
    ASSERT_TRUE(layers.BGPreRender);
    EXPECT_TRUE(SameArgb(*layers.BGPreRender, backdrop));
}

} // namespace velto
