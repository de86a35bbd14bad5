/*
 * Times saving and loading an icon set of seven sizes through TMacIcoIO, with memory buffers that
 * keep the disk out of the timed loops. Both benchmarks use the same generated pictures, and the
 * loading one gets its bytes by saving a set first.
 */
#include "Formats/MacIcoIO.h"
#include "Model/VTIcon.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QSaveFile>

#include <cmath>

using namespace velto;

namespace {

// A picture like an icon's: smooth shading inside a soft round edge.
TGPBitmap Picture(int size)
{
    TGPBitmap bitmap(size, size);
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < size; ++x) {
            // Distance from the centre as a fraction of the half side; it exceeds 1 towards the
            // corners, which become transparent.
            const double d = std::hypot(x - c, y - c) / c;
            // Alpha is 255 up to d = 0.9 and then falls evenly to 0 at d = 1: 0.96 gives 0.04 *
            // 2550 = 102.
            const int alpha = d >= 1 ? 0 : d > 0.9 ? int(std::lrint((1 - d) * 2550)) : 255;
            // Stays below 255: with size 16, the last column gives 15 * 255 / 16 = 239.
            const uint32_t r = uint32_t(x * 255 / size);
            const uint32_t g = uint32_t(y * 255 / size);
            row[x] = (uint32_t(alpha) << 24) | (r << 16) | (g << 8) | ((r + g) / 2);
        }
    }
    return bitmap;
}

// The full set: 16, 32, 48, 128 (run-length coded with masks), 256 and 512 (JPEG
// 2000) and 1024 (PNG).
void FillSet(TVTIcon& icon)
{
    for (int size : {16, 32, 48, 128, 256, 512, 1024}) {
        const int index = icon.AddNewImage(size, size, bc32Bits);
        icon.GetImage(index)->FBitmap = Picture(size);
    }
}

QByteArray SaveSet()
{
    TVTIcon icon;
    FillSet(icon);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TMacIcoIO(false).SaveToStream(icon, buffer);
    return buffer.data();
}

void BM_IcnsSaveFullSet(benchmark::State& state)
{
    TVTIcon icon;
    FillSet(icon);
    qsizetype bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(TMacIcoIO(false).SaveToStream(icon, buffer));
        bytes = buffer.data().size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_IcnsSaveFullSet)->Unit(benchmark::kMillisecond);

// Loads the full set from memory; the same bytes are left in the temporary folder as
// "bench-set.icns" for the peers.
void BM_IcnsLoadFullSet(benchmark::State& state)
{
    QByteArray file = SaveSet();
    QSaveFile copy(QDir::tempPath() + "/bench-set.icns");
    // The tests stop at the first failure, so commit, which puts the file in place, is reached
    // only after a complete write.
    if (!copy.open(QIODevice::WriteOnly) || copy.write(file) != file.size() || !copy.commit())
        state.SkipWithError("the set could not be left for the peers");
    for (auto _ : state) {
        // A new buffer starts at position 0 and a new icon starts empty, so iterations do not
        // affect each other.
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        TVTIcon icon;
        benchmark::DoNotOptimize(TMacIcoIO(false).LoadFromStream(buffer, icon));
    }
}
BENCHMARK(BM_IcnsLoadFullSet)->Unit(benchmark::kMillisecond);

} // namespace
