/*
 * Times the two TFloodFill entry points on a uniformly white 1024 x 1024 frame, starting from its
 * centre. One paints into the bitmap it searches, so each iteration works on a new clone; the
 * other is given a separate mask, made anew inside the loop.
 */
#include "Processing/FloodFill.h"

#include <benchmark/benchmark.h>

using namespace velto;

namespace {

// The whole 1024 x 1024 frame is one region.
void BM_FloodFillWholeFrame(benchmark::State& state)
{
    TGPBitmap source(1024, 1024);
    source.Fill(0xFFFFFFFFu);
    for (auto _ : state) {
        // The fill turns the frame red, so a second pass over the same bitmap would no longer
        // start from white.
        TGPBitmap bitmap = source.Clone();
        TFloodFill fill;
        fill.FloodFill(bitmap, nullptr, 512, 512, 0, 0xFFFF0000u);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

void BM_MaskFloodFillWholeFrame(benchmark::State& state)
{
    TGPBitmap source(1024, 1024);
    source.Fill(0xFFFFFFFFu);
    for (auto _ : state) {
        TGPBitmap mask(1024, 1024);
        TFloodFill fill;
        fill.MaskFloodFill(source, mask, 512, 512, 0, 0xFFFFFFFFu);
        benchmark::DoNotOptimize(mask.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

} // namespace

BENCHMARK(BM_FloodFillWholeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskFloodFillWholeFrame)->Unit(benchmark::kMillisecond);
