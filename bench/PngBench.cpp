#include "Platform/GPBitmap.h"
#include "Platform/GPGraphics.h"
#include "Platform/PngCodec.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using velto::TGPBitmap;

// Noise with every alpha value (the worst case for the compressor), or a smooth
// translucent gradient like a typical icon.
TGPBitmap MakeFrame(int side, bool noise)
{
    TGPBitmap bitmap(side, side);
    std::mt19937 random(side);
    for (int y = 0; y < side; ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < side; ++x) {
            if (noise) {
                row[x] = random();
            } else {
                const uint32_t a = uint32_t(255 * (x + y) / (2 * side));
                row[x] = (a << 24) | (uint32_t(255 * x / side) << 16) | (uint32_t(255 * y / side) << 8) | 0x40;
            }
        }
    }
    return bitmap;
}

void PngEncode(benchmark::State& state)
{
    const TGPBitmap frame = MakeFrame(int(state.range(0)), state.range(1) != 0);
    QByteArray png;
    for (auto _ : state) {
        velto::TPngCodec::Encode(frame, png);
        benchmark::DoNotOptimize(png.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
    state.counters["png_bytes"] = double(png.size());
}

void PngDecode(benchmark::State& state)
{
    const TGPBitmap frame = MakeFrame(int(state.range(0)), state.range(1) != 0);
    QByteArray png;
    velto::TPngCodec::Encode(frame, png);
    for (auto _ : state) {
        auto decoded = velto::TPngCodec::Decode(png);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}

// An unscaled whole-pixel draw: the exact row copy (source copy) and our own
// unpremultiplied blend loop (source over).
void RowCopyBlit(benchmark::State& state)
{
    const int side = int(state.range(0));
    const TGPBitmap source = MakeFrame(side, true);
    TGPBitmap target(side + 2, side + 2);
    velto::TGPGraphics graphics(target);
    graphics.SetCompositingMode(state.range(1) ? velto::TCompositingMode::CompositingModeSourceOver
                                               : velto::TCompositingMode::CompositingModeSourceCopy);
    for (auto _ : state) {
        graphics.DrawImage(source, 1, 1);
        benchmark::DoNotOptimize(target.ScanLine(1));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * side * side * 4);
}

void CloneRect(benchmark::State& state)
{
    const int side = int(state.range(0));
    const TGPBitmap source = MakeFrame(side + 2, true);
    for (auto _ : state) {
        TGPBitmap copy = source.Clone({1, 1, side, side});
        benchmark::DoNotOptimize(copy.ScanLine(0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * side * side * 4);
}

} // namespace

BENCHMARK(PngEncode)->ArgNames({"side", "noise"})->ArgsProduct({{256, 1024}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(PngDecode)->ArgNames({"side", "noise"})->ArgsProduct({{256, 1024}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(RowCopyBlit)->ArgNames({"side", "over"})->ArgsProduct({{256, 1024}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(CloneRect)->ArgName("side")->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
