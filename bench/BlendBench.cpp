/*
 * Times the blending of bitmaps: whole layers merged in each blend mode, an opaque Multiply, and
 * small dabs with and without a mask. The sources are random pixels from fixed seeds, so runs are
 * comparable. The merge benchmarks restore the lower image before every pass, while the dab
 * benchmark lets its frame build up.
 */
#include "Model/BlendModes.h"
#include "Model/GDIUtils.h"

#include <benchmark/benchmark.h>

#include <random>

namespace velto {

namespace {

// Random pixels in all four channels; opaque forces the alpha byte to 255 and leaves the colours
// random.
TGPBitmap Noise(int w, int h, uint32_t seed, bool opaque)
{
    TGPBitmap bitmap(w, h);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = opaque ? (random() | 0xFF000000u) : uint32_t(random());
    }
    return bitmap;
}

// A whole 1024 x 1024 layer merged into the image below it, in one blend mode.
void BM_LayerBlend(benchmark::State& state)
{
    const auto blend = TBlendUtility::BlendFactory(int(state.range(0)));
    TGPBitmap layer = Noise(1024, 1024, 1, false);
    const TGPBitmap below = Noise(1024, 1024, 2, true);
    for (auto _ : state) {
        // Merge writes into dst, so each pass needs a new copy of the lower image; otherwise later
        // passes would blend over earlier results. The pause keeps the copying out of the time.
        state.PauseTiming();
        TGPBitmap dst = below.Clone();
        state.ResumeTiming();
        TGDIBitmap::Merge(layer, dst, 0, 0, 1024, 1024, *blend, 80);
        benchmark::DoNotOptimize(dst.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
    state.SetLabel(TBlendUtility::GetName(TBlendMode(state.range(0))).toStdString());
}
// DenseRange includes both ends, hence the - 1.
BENCHMARK(BM_LayerBlend)->DenseRange(0, BlendModeCount - 1)->Unit(benchmark::kMillisecond);

// Multiply of an opaque layer at full opacity, the operation ImageMagick's
// "-compose Multiply -composite" performs.
void BM_LayerMultiplyOpaque(benchmark::State& state)
{
    TGPBitmap layer = Noise(1024, 1024, 1, true);
    const TGPBitmap below = Noise(1024, 1024, 2, true);
    const TBlendMultiply multiply;
    for (auto _ : state) {
        state.PauseTiming();
        TGPBitmap dst = below.Clone();
        state.ResumeTiming();
        TGDIBitmap::Merge(layer, dst, 0, 0, 1024, 1024, multiply, 100);
        benchmark::DoNotOptimize(dst.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_LayerMultiplyOpaque)->Unit(benchmark::kMillisecond);

// One 64 x 64 brush dab placed on a 256 x 256 frame, plain and through a mask.
void BM_BrushDab(benchmark::State& state)
{
    TGPBitmap dab = Noise(64, 64, 3, false);
    TGPBitmap frame = Noise(256, 256, 4, true);
    const TGPBitmap mask = Noise(256, 256, 5, true);
    int step = 0;
    for (auto _ : state) {
        // Spreads the dabs over the frame: step 0 gives (-8, -8), step 1 gives (29, 45). Negative
        // places hang over the left and top edges, so clipping is exercised too; at 191 the
        // 64-pixel dab still ends inside the 256.
        const int x = (step * 37) % 200 - 8, y = (step * 53) % 200 - 8;
        ++step;
        if (state.range(0) == 0)
            TGDIBitmap::Blend(dab, frame, x, y, NormalBlend, 75);
        else
            TGDIBitmap::BlendMask(dab, frame, mask, x, y, NormalBlend, 75);
        benchmark::DoNotOptimize(frame.ScanLine(0));
    }
    // Counts the whole dab, including pixels that fall outside the frame.
    state.SetItemsProcessed(state.iterations() * 64 * 64);
    state.SetLabel(state.range(0) == 0 ? "Blend" : "BlendMask");
}
BENCHMARK(BM_BrushDab)->Arg(0)->Arg(1);

} // namespace

} // namespace velto
