/*
 * Merges a stack of layers over a picture from a cached per-pixel classification. Merge picks the
 * visible layers of the destination's size, clips the rectangle and compares the stack with the
 * stored keys; on a difference it calls Build. Build walks the whole canvas bottom layer first,
 * marking where the result is already fixed and storing that result. Merge then replays the marks
 * as horizontal runs: copied, nearly untouched, or blended layer by layer. Keys, composed bitmap
 * and marks belong together and are only valid as a set.
 */
#include "Model/LayersAboveCache.h"

#include "Model/BlendModes.h"
#include "Model/VTImage.h"
#include "Platform/ParallelRows.h"

#include <algorithm>
#include <cstring>

namespace velto {

namespace {

const TBlend& BlendOf(const TVTImageLayer& Layer)
{
    const TBlend* blend = Layer.GetBlendObject();
    return blend ? *blend : NormalBlend;
}

// A layer without a blend object merges as Normal.
bool MergesAsNormal(const TVTImageLayer& Layer)
{
    return Layer.GetBlendMode() == bmNormal || !Layer.GetBlendObject();
}

TRGBQuad* Quads(uint32_t* Row)
{
    return reinterpret_cast<TRGBQuad*>(Row);
}

// The layers' rows are only read: no blend mode of a layer writes its source.
TRGBQuad* SourceQuads(const uint32_t* Row)
{
    return reinterpret_cast<TRGBQuad*>(const_cast<uint32_t*>(Row));
}

} // namespace

// Empty keys never equal the key list of a non-empty stack, so the next Merge that has something
// to draw builds anew.
void TLayersAboveCache::Clear()
{
    FKeys.clear();
    FComposed = TGPBitmap();
    FKinds.clear();
}

// The keys stand in stack order, so swapping two layers counts as a change although the layers
// themselves are the same. The image's cacheKey stands for its pixels, which avoids comparing
// them.
std::vector<TLayersAboveCache::TLayerKey> TLayersAboveCache::KeysOf(const std::vector<TVTImageLayer*>& Visible)
{
    std::vector<TLayerKey> keys;
    keys.reserve(Visible.size());
    for (const TVTImageLayer* layer : Visible)
        keys.push_back({layer, layer->FBitmap.Image().cacheKey(), int(layer->GetBlendMode()), layer->GetOpacity()});
    return keys;
}

void TLayersAboveCache::Build(const std::vector<TVTImageLayer*>& Visible, int Width, int Height)
{
    FComposed = TGPBitmap(Width, Height);
    // A pixel starts as kdKeep and leaves that state only when some layer has weight there.
    FKinds.assign(size_t(Width) * size_t(Height), kdKeep);
    const TBitmapWriteView composed = FComposed.WriteView();
    std::vector<TBitmapReadView> sources;
    for (const TVTImageLayer* layer : Visible)
        sources.push_back(layer->FBitmap.ReadView());
    // A band writes only its own rows of the marks and of the composed bitmap, so the bands need
    // no lock.
    ParallelRows(Height, Width, [&](int First, int Last) {
        for (int y = First; y < Last; ++y) {
            TKind* kinds = FKinds.data() + size_t(y) * size_t(Width);
            TRGBQuad* result = Quads(composed.Row(y));
            for (size_t i = 0; i < Visible.size(); ++i) {
                const TVTImageLayer& layer = *Visible[i];
                const TBlend& blend = BlendOf(layer);
                const bool normal = MergesAsNormal(layer);
                const int opacity = layer.GetOpacity();
                TRGBQuad* src = SourceQuads(sources[i].Row(y));
                for (int x = 0; x < Width; ++x) {
                    // Integer division drops faint pixels: alpha 1 at opacity 50 gives 0 and is
                    // skipped, while alpha 128 gives 64.
                    const int weight = src[x].Alpha * opacity / 100;
                    // Without weight every mode keeps a visible pixel, and a composed pixel
                    // is opaque: it starts at an opaque layer and merging keeps it so.
                    if (weight == 0)
                        continue;
                    // A weight of 255 takes alpha 255 and opacity 100 together; opacity 99 gives
                    // only 252. Such a pixel hides what lies under it, so it also turns a kdBelow
                    // pixel back into a composed one.
                    if (weight == 255 && normal) {
                        kinds[x] = kdComposed;
                        result[x] = src[x];
                    } else if (kinds[x] == kdComposed) {
                        // The pixel beneath is already fixed, so the blend can be done once here
                        // and stored.
                        blend.Blend(result + x, src + x, opacity);
                    } else {
                        // Nothing opaque lies beneath within the stack, so the result needs the
                        // picture. A later opaque Normal layer can still settle it.
                        kinds[x] = kdBelow;
                    }
                }
            }
        }
    });
    FKeys = KeysOf(Visible);
}

void TLayersAboveCache::Merge(const std::vector<TVTImageLayer*>& Above, TGPBitmap& Dst, const TRect& Rect)
{
    const int width = Dst.GetWidth();
    const int height = Dst.GetHeight();
    // A layer of another size has no pixels at the destination's places; it merges nothing.
    std::vector<TVTImageLayer*> visible;
    for (TVTImageLayer* layer : Above)
        if (layer->FVisible && layer->FBitmap.GetWidth() == width && layer->FBitmap.GetHeight() == height)
            visible.push_back(layer);
    const int left = std::max(Rect.Left, 0);
    const int top = std::max(Rect.Top, 0);
    // Left -5 and Right 20 on a width of 100 become left 0 and width 20; a rectangle wholly
    // outside gives a size of zero or less and ends the merge below.
    const TGPRect rect{left, top, std::min(Rect.Right, width) - left, std::min(Rect.Bottom, height) - top};
    if (visible.empty() || rect.Width <= 0 || rect.Height <= 0)
        return;
    // Build covers the full canvas, not just Rect, so a later call with another rectangle can use
    // the same result.
    if (FComposed.GetWidth() != width || FComposed.GetHeight() != height || KeysOf(visible) != FKeys)
        Build(visible, width, height);
    const TBitmapWriteView dst = Dst.WriteView(rect);
    const TBitmapReadView composed = FComposed.ReadView(rect);
    if (!dst || !composed)
        return;
    std::vector<TBitmapReadView> sources;
    for (const TVTImageLayer* layer : visible)
        sources.push_back(layer->FBitmap.ReadView(rect));
    ParallelRows(dst.Height(), dst.Width(), [&](int First, int Last) {
        for (int y = First; y < Last; ++y) {
            // The marks are indexed by canvas position while the views start at the rectangle's
            // corner: at width 100, left 10, top 5 and y 2 the run starts at entry 710.
            const TKind* kinds = FKinds.data() + size_t(top + y) * size_t(width) + size_t(left);
            uint32_t* line = dst.Row(y);
            TRGBQuad* row = Quads(line);
            const uint32_t* fixed = composed.Row(y);
            for (int x = 0; x < dst.Width();) {
                const TKind kind = kinds[x];
                int end = x + 1;
                // Equal neighbours are gathered so that one memcpy or one BlendRow call serves the
                // whole run.
                while (end < dst.Width() && kinds[end] == kind)
                    ++end;
                if (kind == kdComposed) {
                    std::memcpy(line + x, fixed + x, size_t(end - x) * sizeof(uint32_t));
                } else if (kind == kdKeep) {
                    for (int i = x; i < end; ++i)
                        if (row[i].Alpha == 0)
                            row[i] = TRGBQuad();
                } else {
                    // The whole visible stack is blended in order, since a mark tells only that
                    // the picture matters, not which layers have weight.
                    for (size_t i = 0; i < visible.size(); ++i)
                        BlendOf(*visible[i])
                            .BlendRow(row + x, SourceQuads(sources[i].Row(y)) + x, end - x, visible[i]->GetOpacity());
                }
                x = end;
            }
        }
    });
}

} // namespace velto
