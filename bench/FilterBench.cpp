/*
 * Times TProcessFilter::Process with two built-in 5 x 5 kernels on a 1024 x 1024 frame of
 * repeatable noise. The source is built once before the loop and each iteration filters a fresh
 * clone, so the cost of cloning is part of the measured time.
 */
#include "Processing/Filters.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace velto;

namespace {

TGPBitmap Photo(int size, bool opaque)
{
    TGPBitmap bitmap(size, size);
    // The fixed seed gives the same pixels in every run, so timings of different builds can be
    // compared.
    std::mt19937 random(1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            bitmap.ScanLine(y)[x] = random() | (opaque ? 0xFF000000u : 0u);
    return bitmap;
}

// The whole-frame 5 x 5 convolution; ftBlurMore has 21 non-zero taps, ftScene all 25.
void BM_Kernel5x5(benchmark::State& state, TFilterType type, bool opaque)
{
    const TGPBitmap source = Photo(1024, opaque);
    TProcessFilter engine;
    for (auto _ : state) {
        TGPBitmap bitmap = source.Clone();
        engine.Process(bitmap, BuiltInFilter(type), false);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

} // namespace

BENCHMARK_CAPTURE(BM_Kernel5x5, BlurMoreOpaque, ftBlurMore, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kernel5x5, SceneOpaque, ftScene, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kernel5x5, BlurMoreAnyAlpha, ftBlurMore, false)->Unit(benchmark::kMillisecond);
