/*
 * Checks that rendering through the cache of the layers above the selected one gives exactly the
 * pixels that merging layer by layer gives. Document builds a stack of patterned layers, Reference
 * computes the expected picture without the cache, and ExpectRendersAsMerged compares it with
 * RenderTo. Index 0 is the topmost layer, so the layers above a selection are those with smaller
 * indexes. The tests render more than once on one document, because an outdated cache can show
 * only after an earlier render.
 */
#include "Model/LayersAboveCache.h"
#include "Model/BlendModes.h"
#include "Model/GDIUtils.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Platform/GPGraphics.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace velto {

namespace {

constexpr int Side = 40;

// Stands in for the canvas with a bitmap in memory. It keeps ownership of the back buffer it hands
// out, and resizing replaces that bitmap, so the old content is lost.
class TBitmapTarget : public IRenderTarget {
public:
    TGPBitmap* BackBuffer() override { return &Back; }
    void ResizeCanvas(int Width, int Height) override { Back = TGPBitmap(Width, Height); }
    TGPBitmap Back{Side, Side};
};

// Pixels of every kind the stack tells apart: no weight, opaque, partly transparent, in
// bands that change along both axes.
void PaintLayer(TGPBitmap& Bitmap, uint32_t Seed)
{
    TBitmapWriteView view = Bitmap.WriteView();
    uint32_t state = Seed * 2654435761u + 7;
    for (int y = 0; y < view.Height(); ++y)
        for (int x = 0; x < view.Width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // The band changes every 5 columns and every 7 rows. With seed 3 the first columns
            // fall into band 3 and get varying alpha, while x = 5 gives (1 + 0 + 3) % 4 = 0 and no
            // weight.
            const int band = int((x / 5 + y / 7 + Seed) % 4);
            // Band 0 gets alpha 0 but keeps its random colour bits, so transparent pixels that
            // still carry a colour are covered as well.
            const uint32_t alpha = band == 0 ? 0u : band == 1 ? 255u : (state >> 24);
            view.Row(y)[x] = alpha << 24 | (state & 0x00FFFFFFu);
        }
}

std::unique_ptr<TVTLayeredImage> Document(int Layers)
{
    auto doc = std::make_unique<TVTLayeredImage>();
    for (int i = 0; i < Layers; ++i) {
        doc->AddNewImage(Side, Side, bc32Bits);
        // The seeds 3, 34, 65 and 96 leave remainders 3, 2, 1 and 0 modulo 4, which shifts the
        // bands of the first four layers against each other.
        PaintLayer(doc->Selected()->FBitmap, uint32_t(i * 31 + 3));
    }
    return doc;
}

// Merges one layer the plain way; a layer without a blend object is merged as normal.
void MergeLayer(TVTImageLayer& Layer, TGPBitmap& Dst, const TRect& Rect)
{
    const TBlend* blend = Layer.GetBlendObject();
    TGDIBitmap::Merge(Layer.FBitmap, Dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
                      blend ? *blend : NormalBlend, Layer.GetOpacity());
}

// The picture as merging every layer one by one gives it: cleared, the backdrop, the
// selected layer, then each visible layer above it.
TGPBitmap Reference(TVTLayeredImage& Doc, TGPBitmap Back, const TRect& Rect)
{
    {
        // The inner scope ends the painting on the bitmap before the merges below write to its
        // pixels.
        TGPGraphics graphics(Back);
        // The clip limits the clearing to the rectangle, so the pixels outside keep what the back
        // buffer had.
        graphics.SetClip(TGPRect{Rect.Left, Rect.Top, Rect.Width(), Rect.Height()});
        graphics.Clear(0x00FFFFFFu);
    }
    if (Doc.BGPreRender)
        TGDIBitmap::Merge(*Doc.BGPreRender, Back, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), NormalBlend, 100);
    // Layers below the selection are not merged one by one here; the backdrop merged above stands
    // for them.
    const int selected = Doc.SelectedIndex();
    if (Doc.Layer(selected)->FVisible)
        MergeLayer(*Doc.Layer(selected), Back, Rect);
    for (int i = selected - 1; i >= 0; --i)
        if (Doc.Layer(i)->FVisible)
            MergeLayer(*Doc.Layer(i), Back, Rect);
    return Back;
}

// Both bitmaps must have the same size, since the loops run over that of the first.
int DifferingPixels(const TGPBitmap& A, const TGPBitmap& B)
{
    int count = 0;
    for (int y = 0; y < A.GetHeight(); ++y)
        for (int x = 0; x < A.GetWidth(); ++x)
            count += A.GetPixel(x, y) != B.GetPixel(x, y);
    return count;
}

// The expected picture is made from a clone before RenderTo changes the back buffer. The
// comparison covers the whole buffer, so a render that writes outside the rectangle fails too.
void ExpectRendersAsMerged(TVTLayeredImage& Doc, TBitmapTarget& Target, const TRect& Rect, const char* What)
{
    const TGPBitmap expected = Reference(Doc, Target.Back.Clone(), Rect);
    Doc.RenderTo(Target, Rect);
    EXPECT_EQ(DifferingPixels(Target.Back, expected), 0) << What;
}

} // namespace

// The bottom layer of five is selected, so four lie above it. Layers 1 and 3 take the mode and
// opacity of the row while 0 and 2 stay as created, which mixes runs of plain layers with special
// ones.
TEST(LayersAboveCache, RendersEveryModeAndOpacityAsMergingLayerByLayer)
{
    struct Row {
        TBlendMode Mode;
        int Opacity;
    };
    const Row rows[] = {{bmNormal, 100}, {bmNormal, 60},  {bmNormal, 0},   {bmMultiply, 100},
                        {bmHue, 80},     {bmScreen, 100}, {bmOverlay, 35}, {bmSubtractive, 100}};
    for (const Row& row : rows) {
        auto doc = Document(5);
        doc->Select(4);
        for (int i = 0; i < 4; ++i)
            if (i % 2 == 1) {
                doc->Layer(i)->SetBlendMode(row.Mode);
                doc->Layer(i)->SetOpacity(row.Opacity);
            }
        TBitmapTarget target;
        // A known colour shows whether pixels outside the rendered rectangle stay untouched.
        target.Back.Fill(0x00336699u);
        const std::string what = "mode " + std::to_string(row.Mode) + " opacity " + std::to_string(row.Opacity);
        ExpectRendersAsMerged(*doc, target, TRect{0, 0, Side, Side}, what.c_str());
        ExpectRendersAsMerged(*doc, target, TRect{3, 5, 17, 30}, what.c_str());
        // This rectangle starts left of the canvas and reaches past its right and bottom edges, so
        // it has to be clipped.
        ExpectRendersAsMerged(*doc, target, TRect{-4, 30, Side + 9, Side + 2}, what.c_str());
    }
}

TEST(LayersAboveCache, APictureWithColouredTransparentPixelsMergesAsLayerByLayer)
{
    auto doc = Document(3);
    doc->Layer(1)->SetBlendMode(bmMultiply);
    // No layer has weight in the first columns.
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < 8; ++x)
                doc->Layer(i)->FBitmap.SetPixel(x, y, 0x00FFFFFFu);
    // The order is from the lowest layer to the topmost, as in the merging loop below; blending
    // depends on it.
    std::vector<TVTImageLayer*> above = {doc->Layer(2), doc->Layer(1), doc->Layer(0)};
    TGPBitmap picture(Side, Side);
    PaintLayer(picture, 77);
    // These pixels have a colour but no alpha and lie in the first eight columns, where no layer
    // has weight: y = 9 gives x = 1. There the cache must leave the same bits as the separate
    // merges do.
    for (int y = 0; y < Side; y += 3)
        picture.SetPixel(y % 8, y, 0x00336699u);
    TGPBitmap expected = picture.Clone();
    for (TVTImageLayer* layer : above)
        MergeLayer(*layer, expected, TRect{0, 0, Side, Side});
    TLayersAboveCache cache;
    // The second pass uses the same cache with unchanged layers, so a stored result has to give
    // the same picture as a newly built one.
    for (int pass = 0; pass < 2; ++pass) {
        TGPBitmap merged = picture.Clone();
        cache.Merge(above, merged, TRect{0, 0, Side, Side});
        EXPECT_EQ(DifferingPixels(merged, expected), 0) << pass;
    }
}

TEST(LayersAboveCache, AChangeToALayerAboveIsSeenAtTheNextRender)
{
    using Change = std::function<void(TVTLayeredImage&)>;
    const std::pair<const char*, Change> changes[] = {
        {"pixels through a write view",
         [](TVTLayeredImage& d) { d.Layer(1)->FBitmap.WriteView().Row(4)[9] = 0xFF00FF00u; }},
        {"one pixel", [](TVTLayeredImage& d) { d.Layer(0)->FBitmap.SetPixel(20, 20, 0x80FF0000u); }},
        {"fill", [](TVTLayeredImage& d) { d.Layer(2)->FBitmap.Fill(0x40102030u); }},
        {"painter",
         [](TVTLayeredImage& d) {
             // The painter writes straight into the underlying QImage, past the bitmap's own
             // drawing methods, and the cache has to notice that too.
             QPainter painter(&d.Layer(1)->FBitmap.Image());
             painter.fillRect(2, 2, 12, 12, QColor(10, 200, 30, 255));
         }},
        {"turn", [](TVTLayeredImage& d) { d.Layer(0)->FBitmap.RotateFlip(TRotateFlipType::RotateNoneFlipX); }},
        {"replaced bitmap", [](TVTLayeredImage& d) { d.Layer(2)->FBitmap = d.Layer(3)->FBitmap.Clone(); }},
        {"hidden", [](TVTLayeredImage& d) { d.Layer(0)->FVisible = false; }},
        {"blend mode", [](TVTLayeredImage& d) { d.Layer(1)->SetBlendMode(bmDifference); }},
        {"opacity", [](TVTLayeredImage& d) { d.Layer(0)->SetOpacity(50); }},
        {"exchanged", [](TVTLayeredImage& d) { d.Exchange(0, 2); }},
        {"deleted", [](TVTLayeredImage& d) { d.DeleteImage(1); }},
        {"other layer selected", [](TVTLayeredImage& d) { d.Select(2); }},
    };
    for (const auto& [what, change] : changes) {
        // A new document for each change keeps one change from hiding the effect of another.
        auto doc = Document(5);
        doc->Select(3);
        TBitmapTarget target;
        // This render fills the cache with the state before the change; without it an outdated
        // entry could not show up.
        ExpectRendersAsMerged(*doc, target, TRect{0, 0, Side, Side}, "before");
        change(*doc);
        ExpectRendersAsMerged(*doc, target, TRect{0, 0, Side, Side}, what);
        ExpectRendersAsMerged(*doc, target, TRect{10, 0, 30, 12}, what);
    }
}

// Models painting with a brush: the selected layer changes between renders while the three above
// stay the same, so the cached layers have to be combined with fresh pixels below them.
TEST(LayersAboveCache, PaintingTheSelectedLayerShowsThroughTheLayersAbove)
{
    auto doc = Document(4);
    doc->Select(3);
    TBitmapTarget target;
    ExpectRendersAsMerged(*doc, target, TRect{0, 0, Side, Side}, "first");
    for (int step = 0; step < 3; ++step) {
        TBitmapWriteView view = doc->Layer(3)->FBitmap.WriteView();
        // The painted column moves from 0 to 13 to 26, with colours 0x000000, 0x405060 and
        // 0x80A0C0 at full alpha.
        for (int y = 0; y < Side; ++y)
            view.Row(y)[(step * 13) % Side] = 0xFF000000u | uint32_t(step * 0x405060);
        ExpectRendersAsMerged(*doc, target, TRect{0, 0, Side, Side}, "painted");
    }
}

} // namespace velto
