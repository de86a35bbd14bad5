/*
 * Times GBlur at radii 10, 50 and 100 on a 1024 x 1024 noise frame, with opaque pixels or with
 * random alpha. The frame is made before the loop and cloned inside it, so each blur starts from
 * unblurred pixels and the clone is timed too.
 */
#include "Processing/GaussBlur.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace velto;

namespace {

TGPBitmap Photo(int size, bool opaque)
{
    TGPBitmap bitmap(size, size);
    // A fixed seed keeps the colour bits identical across all radii and both alpha variants.
    std::mt19937 random(1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            bitmap.ScanLine(y)[x] = random() | (opaque ? 0xFF000000u : 0u);
    return bitmap;
}

void BM_GBlur(benchmark::State& state, bool opaque)
{
    const TGPBitmap source = Photo(1024, opaque);
    const int radius = int(state.range(0));
    for (auto _ : state) {
        TGPBitmap bitmap = source.Clone();
        GBlur(bitmap, radius, true);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

} // namespace

BENCHMARK_CAPTURE(BM_GBlur, Opaque, true)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GBlur, AnyAlpha, false)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
