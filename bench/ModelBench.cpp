/*
 * Times three parts of the image model: reducing a 32-bit picture to 8 bits, writing and restoring
 * history snapshots, and tracing the outline of a selection mask. The inputs are computed in
 * memory from fixed formulas and a fixed seed, so runs are comparable. The two snapshot benchmarks
 * share one temporary history folder, which has to be set before a memento is requested. Setup
 * stays outside the measured loops or between PauseTiming and ResumeTiming.
 */
#include "Model/DataType.h"
#include "Model/History.h"
#include "Model/Selection.h"
#include "Model/VTImage.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <random>

namespace velto {

namespace {

// Smooth gradients with a little noise, opaque: many distinct colours, as in a photo.
TGPBitmap PhotoLike(int size)
{
    TGPBitmap bitmap(size, size);
    // The fixed seed gives the same noise, and so the same colours to reduce, on every run.
    std::mt19937 random(3);
    for (int y = 0; y < size; ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size, v = double(y) / size;
            // The noise term runs from -4 to 4, so the sum can leave the byte range: green in the
            // top row can be 0 - 4 = -4. Without the clamp a negative value would spill into the
            // other channels once shifted.
            const int r = std::clamp(int(255 * (0.5 + 0.5 * std::sin(6 * u + 2 * v))) + int(random() % 9) - 4, 0, 255);
            const int g = std::clamp(int(255 * v) + int(random() % 9) - 4, 0, 255);
            const int b = std::clamp(int(255 * (1 - u * v)) + int(random() % 9) - 4, 0, 255);
            row[x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
    return bitmap;
}

void BM_ChangeTo8Bits(benchmark::State& state, TPaletteMode mode)
{
    const TGPBitmap picture = PhotoLike(1024);
    TDataType dataType;
    for (auto _ : state) {
        // Change works on the frame it is given, so an untouched 32-bit clone is prepared for
        // every iteration, outside the timing.
        state.PauseTiming();
        TVTImage frame(1024, 1024, bc32Bits);
        frame.FBitmap = picture.Clone();
        state.ResumeTiming();
        dataType.Change(frame, bc8Bits, mode);
        benchmark::DoNotOptimize(frame.FBitmap.GetPixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK_CAPTURE(BM_ChangeTo8Bits, Optimized, pmOptimized)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChangeTo8Bits, WindowsPalette, pmWindows)->Unit(benchmark::kMillisecond);

QTemporaryDir& HistoryRoot()
{
    // Created on the first call and kept until the program exits, when QTemporaryDir removes the
    // folder with the snapshots in it.
    static QTemporaryDir root(QDir::tempPath() + "/velto-bench-XXXXXX");
    THistoryFolder::SetPath(root.path());
    return root;
}

void BM_SnapshotWrite(benchmark::State& state)
{
    HistoryRoot();
    const int size = int(state.range(0));
    TVTImage frame(size, size, bc32Bits);
    frame.FBitmap = PhotoLike(size);
    for (auto _ : state) {
        // The memento goes out of scope at the end of the iteration, so releasing it is part of
        // the measured time.
        auto memento = frame.GetMemento("frmMain", "actOpen", htImage, nullptr);
        benchmark::DoNotOptimize(memento.get());
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_SnapshotWrite)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_SnapshotRestore(benchmark::State& state)
{
    HistoryRoot();
    const int size = int(state.range(0));
    TVTImage frame(size, size, bc32Bits);
    frame.FBitmap = PhotoLike(size);
    const auto memento = frame.GetMemento("frmMain", "actOpen", htImage, nullptr);
    // Starts at 1 x 1, so the first restore meets a frame of another size; later ones find the
    // result of the previous restore.
    TVTImage target(1, 1, bc32Bits);
    for (auto _ : state)
        benchmark::DoNotOptimize(target.SetMemento(*memento));
    state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_SnapshotRestore)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// Cells of the given size; range(1) = 1 leaves every other cell row empty so that the
// squares stand apart and the outline holds four segments per square.
void BM_Outline(benchmark::State& state)
{
    const int cell = int(state.range(0));
    const bool apart = state.range(1) != 0;
    TGPBitmap mask(512, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            // Integer division maps a pixel to its cell: with cell 4, x = 9 falls in column 2.
            // Standing apart needs both indices even, which leaves 64 x 64 squares; otherwise
            // cells alternate like a chessboard and touch at their corners.
            const int cx = x / cell, cy = y / cell;
            const bool on = apart ? (cx % 2 == 0 && cy % 2 == 0) : ((cx + cy) % 2 == 0);
            mask.SetPixel(x, y, on ? 0xFFFFFFFFu : 0xFF000000u);
        }
    TSelection selection;
    selection.SetMask(mask);
    for (auto _ : state) {
        selection.CreateMaskRegion(100);
        benchmark::DoNotOptimize(selection.Lines.data());
    }
    // Read after the loop, so it reports the outline left by the last call.
    state.counters["segments"] = double(selection.Lines.size());
}
BENCHMARK(BM_Outline)->Args({1, 0})->Args({8, 0})->Args({1, 1})->Args({4, 1})->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto
