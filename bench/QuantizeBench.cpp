#include "Model/ColorQuantizationLibrary.h"
#include "Model/GDIUtils.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <random>

namespace velto {

namespace {

// Smooth colour fields with texture and sensor-like noise, close to a photograph in
// how many distinct colours it holds.
TGPBitmap PhotoLike(int w, int h)
{
    TGPBitmap bitmap(w, h);
    std::mt19937 random(42);
    std::normal_distribution<double> noise(0.0, 6.0);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const double r = 128 + 100 * std::sin(6.0 * u + 2.0 * v) + 20 * std::sin(40.0 * u * v);
            const double g = 120 + 90 * std::cos(5.0 * v - 3.0 * u) + 15 * std::sin(25.0 * v);
            const double b = 110 + 80 * std::sin(4.0 * (u + v)) + 25 * std::cos(30.0 * u);
            auto channel = [&](double c) { return uint32_t(std::clamp(std::lrint(c + noise(random)), 0L, 255L)); };
            row[x] = 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
    return bitmap;
}

// The optimised 8-bit palette of a depth change: 255 colours, tree depth 6, fed with
// the 24-bit copy of a 1024 x 1024 frame. VELTO_BENCH_PHOTO names a file to receive the
// picture as PNG, for running the same image through other tools.
void BM_OctreeQuantize(benchmark::State& state)
{
    const TGPBitmap photo = PhotoLike(1024, 1024);
    if (const char* path = std::getenv("VELTO_BENCH_PHOTO")) {
        QFile file(QString::fromLocal8Bit(path));
        qint64 size = 0;
        if (file.open(QIODevice::WriteOnly))
            TGDIBitmap::SaveToStream(photo, file, size);
    }
    for (auto _ : state) {
        TDIBitmap rgb;
        TGDIBitmap::Convert4(photo, rgb);
        TColorQuantizer quantizer(255, 6);
        quantizer.ProcessImage(rgb);
        std::vector<TRGBTriple> table;
        int count = 0;
        quantizer.GetColorTable2(table, count);
        benchmark::DoNotOptimize(table.data());
        state.counters["colours"] = count;
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_OctreeQuantize)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto
