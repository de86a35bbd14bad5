/*
 * Flood-fills by whole horizontal runs instead of single pixels. Both public methods check sizes,
 * the start point and the views, then give Fill a callback that writes each run: one composites a
 * colour into the image, the other stores a value in a separate mask. Fill does no checks of its
 * own and relies on a start point inside the image. The marks in FPixelsChecked end the search and
 * also let FloodFill paint into the image it is still comparing.
 */
#include "Processing/FloodFill.h"

#include "Model/BlendModes.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Halves round to even in the default rounding mode: 10 percent is 25.5 and gives 26, 30 percent
// is 76.5 and gives 76.
int ToleranceToByte(int percent)
{
    return int(std::nearbyint(std::clamp(percent, 0, 100) * 255.0 / 100.0));
}

// Compares with the start pixel, not with the neighbour, so a slow gradient cannot drift beyond
// the tolerance. With Toler 26 and a seed channel of 100, values 74 to 126 pass.
struct TMatch {
    uint32_t Seed;
    int Toler;

    bool operator()(uint32_t p) const
    {
        if (Toler == 0)
            return p == Seed;
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = int((p >> shift) & 0xFF) - int((Seed >> shift) & 0xFF);
            if (d > Toler || d < -Toler)
                return false;
        }
        return true;
    }
};

} // namespace

// The region is the same as a pixel-by-pixel breadth-first fill's: a pixel joins when
// it qualifies and touches the region, and every comparison sees the unchanged image.
// Walking whole runs keeps the work list short and the memory reads sequential.
template <typename View, typename Paint>
void TFloodFill::Fill(const View& image, int x, int y, int tolerance, Paint&& paint)
{
    const int width = image.Width(), height = image.Height();
    FToler = ToleranceToByte(tolerance);
    FPixelsChecked.assign(size_t(width) * size_t(height), 0);
    FPending.clear();
    // The seed is copied by value, because paint may overwrite the start pixel.
    const TMatch match{image.Row(y)[x], FToler};

    FPending.push_back({x, y});
    while (!FPending.empty()) {
        const TSpan seed = FPending.back();
        FPending.pop_back();
        const uint32_t* row = image.Row(seed.Y);
        uint8_t* checked = FPixelsChecked.data() + size_t(seed.Y) * size_t(width);
        // Several entries can lie in one run; the first one popped takes it all and the rest are
        // dropped here. The mark is tested before the colour, as a marked pixel may already be
        // painted.
        if (checked[seed.X] || !match(row[seed.X]))
            continue;
        int left = seed.X, right = seed.X;
        while (left > 0 && !checked[left - 1] && match(row[left - 1]))
            --left;
        while (right < width - 1 && !checked[right + 1] && match(row[right + 1]))
            ++right;
        std::fill(checked + left, checked + right + 1, uint8_t(1));
        paint(seed.Y, left, right);
        // The row this run was reached from is scanned too, since the run may extend past its
        // parent and touch new pixels there.
        for (const int ny : {seed.Y + 1, seed.Y - 1}) {
            if (ny < 0 || ny >= height)
                continue;
            const uint32_t* nrow = image.Row(ny);
            const uint8_t* nchecked = FPixelsChecked.data() + size_t(ny) * size_t(width);
            bool inRun = false;
            for (int nx = left; nx <= right; ++nx) {
                const bool joins = !nchecked[nx] && match(nrow[nx]);
                // One entry per joining stretch is enough, as popping it widens it both ways. For
                // a run 2..8 with joins at 2, 3, 6 and 7, only 2 and 6 are pushed.
                if (joins && !inRun)
                    FPending.push_back({nx, ny});
                inRun = joins;
            }
        }
    }
    FPixelsChecked.clear();
    FPixelsChecked.shrink_to_fit();
}

bool TFloodFill::FloodFill(TGPBitmap& image, const TGPBitmap* mask, int x, int y, int tolerance, uint32_t fillColor)
{
    if (mask && (mask->GetWidth() != image.GetWidth() || mask->GetHeight() != image.GetHeight()))
        mask = nullptr;
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return false;
    const TBitmapReadView sel = mask ? mask->ReadView() : TBitmapReadView();
    if (mask && !sel)
        return false;
    const TBitmapWriteView img = image.WriteView();
    if (!img)
        return false;
    const uint32_t fillAlpha = fillColor >> 24;
    const TMaskPixel erase;
    // A region is mostly runs of equal pixels: the last composite is reused for them.
    uint32_t lastIn = 0, lastOut = 0;
    // Needed because 0 is a valid pixel value, so lastIn alone cannot show that nothing is cached.
    bool haveLast = false;
    Fill(img, x, y, tolerance, [&](int row, int left, int right) {
        uint32_t* line = img.Row(row);
        if (!mask) {
            if (fillAlpha == 0) {
                std::fill(line + left, line + right + 1, fillColor);
                return;
            }
            for (int i = left; i <= right; ++i) {
                if (!haveLast || line[i] != lastIn) {
                    lastIn = line[i];
                    lastOut = lastIn;
                    uint32_t colour = fillColor;
                    NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&lastOut), reinterpret_cast<TRGBQuad*>(&colour), 100);
                    haveLast = true;
                }
                line[i] = lastOut;
            }
            return;
        }
        const uint32_t* amounts = sel.Row(row);
        for (int i = left; i <= right; ++i) {
            const uint32_t amount = (amounts[i] >> 16) & 0xFF;
            uint32_t colour = fillColor;
            // Scaling an alpha of 0 would lose the mask amount, so erasing passes it to the blend
            // instead.
            if (fillAlpha == 0) {
                erase.Blend(reinterpret_cast<TRGBQuad*>(&line[i]), reinterpret_cast<TRGBQuad*>(&colour), int(amount));
                continue;
            }
            // Alpha 128 with amount 128 gives 16384 / 255 = 64; amount 255 keeps the alpha
            // unchanged.
            colour = (fillAlpha * amount / 255) << 24 | (fillColor & 0xFFFFFFu);
            NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&line[i]), reinterpret_cast<TRGBQuad*>(&colour), 100);
        }
    });
    return true;
}

bool TFloodFill::MaskFloodFill(const TGPBitmap& image, TGPBitmap& mask, int x, int y, int tolerance, uint32_t fillValue)
{
    // Runs are in image coordinates and index the mask directly, so the sizes must agree.
    if (mask.GetWidth() != image.GetWidth() || mask.GetHeight() != image.GetHeight())
        return false;
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return false;
    const TBitmapReadView src = image.ReadView();
    if (!src)
        return false;
    const TBitmapWriteView dst = mask.WriteView();
    if (!dst)
        return false;
    Fill(src, x, y, tolerance, [&](int row, int left, int right) {
        uint32_t* line = dst.Row(row);
        std::fill(line + left, line + right + 1, fillValue);
    });
    return true;
}

} // namespace velto
