/*
 * Measures PNG encoding and decoding, plain bitmap drawing and rectangle cloning on square frames
 * of 256 and 1024 pixels. MakeFrame supplies the pixels, either noise or a gradient, and its
 * output depends only on its arguments. With VELTO_BENCH_SPNG defined, the same frames also go
 * through libspng, including the conversion between byte orders, so the two codecs can be
 * compared. Throughput is counted in uncompressed bytes, four per pixel, whatever the size of the
 * PNG.
 */
#include "Platform/GPBitmap.h"
#include "Platform/GPGraphics.h"
#include "Platform/PngCodec.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#ifdef VELTO_BENCH_SPNG
#include <spng.h>
#endif

namespace {

using velto::TGPBitmap;

// Noise with every alpha value (the worst case for the compressor), or a smooth
// translucent gradient like a typical icon.
TGPBitmap MakeFrame(int side, bool noise)
{
    TGPBitmap bitmap(side, side);
    // Seeded with the side, so a given size always yields the same noise and the codecs get
    // identical input.
    std::mt19937 random(side);
    for (int y = 0; y < side; ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < side; ++x) {
            if (noise) {
                // One 32-bit random number fills all four channels at once.
                row[x] = random();
            } else {
                // Alpha grows along the diagonal but stays below 255: at side 256 the last pixel
                // gives 255 * 510 / 512 = 253, so no pixel is fully opaque.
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
    // At side 1024 this is 4,194,304 bytes per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
    // The size of the last encoded PNG, to weigh speed against compression.
    state.counters["png_bytes"] = double(png.size());
}

void PngDecode(benchmark::State& state)
{
    const TGPBitmap frame = MakeFrame(int(state.range(0)), state.range(1) != 0);
    QByteArray png;
    // Encoded once before the loop, so only decoding is timed.
    velto::TPngCodec::Encode(frame, png);
    for (auto _ : state) {
        auto decoded = velto::TPngCodec::Decode(png);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}

#ifdef VELTO_BENCH_SPNG
// The same work through libspng, the other candidate for icons' PNG blocks, with the
// swap between its RGBA bytes and the frames' ARGB words counted, as the program would
// need it.
void SpngDecode(benchmark::State& state)
{
    const TGPBitmap frame = MakeFrame(int(state.range(0)), state.range(1) != 0);
    QByteArray png;
    velto::TPngCodec::Encode(frame, png);
    for (auto _ : state) {
        // A libspng context handles a single image, so a new one is made, and freed, in every
        // iteration.
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, png.constData(), size_t(png.size()));
        size_t size = 0;
        // Needs the PNG buffer to be set already, since the size comes from the image header.
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
        std::vector<uint8_t> rgba(size);
        // SkipWithError only marks the run as failed; the steps below still execute and free the
        // context.
        if (spng_decode_image(ctx, rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0)
            state.SkipWithError("decode failed");
        TGPBitmap out(frame.GetWidth(), frame.GetHeight());
        for (int y = 0; y < out.GetHeight(); ++y) {
            const uint8_t* in = rgba.data() + size_t(y) * size_t(out.GetWidth()) * 4;
            uint32_t* row = out.ScanLine(y);
            for (int x = 0; x < out.GetWidth(); ++x, in += 4)
                row[x] = uint32_t(in[3]) << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
        }
        spng_ctx_free(ctx);
        benchmark::DoNotOptimize(out.ScanLine(0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
}

void SpngEncode(benchmark::State& state)
{
    const TGPBitmap frame = MakeFrame(int(state.range(0)), state.range(1) != 0);
    size_t written = 0;
    for (auto _ : state) {
        // Allocated and filled inside the loop, so the conversion to RGBA bytes counts towards the
        // encoding time.
        std::vector<uint8_t> rgba(size_t(frame.GetWidth()) * size_t(frame.GetHeight()) * 4);
        uint8_t* out = rgba.data();
        for (int y = 0; y < frame.GetHeight(); ++y)
            for (int x = 0; x < frame.GetWidth(); ++x, out += 4) {
                const uint32_t c = frame.ScanLine(y)[x];
                // Shifting picks the channels independently of the machine's byte order:
                // 0x80112233 is written as 11 22 33 80.
                out[0] = uint8_t(c >> 16);
                out[1] = uint8_t(c >> 8);
                out[2] = uint8_t(c);
                out[3] = uint8_t(c >> 24);
            }
        spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
        // Has to be set before encoding, as it makes libspng collect the output in memory, where
        // spng_get_png_buffer finds it.
        spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
        spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 6);
        // Zeroing leaves the compression, filter and interlace methods at 0, which means a
        // standard PNG without interlacing.
        spng_ihdr ihdr{};
        ihdr.width = uint32_t(frame.GetWidth());
        ihdr.height = uint32_t(frame.GetHeight());
        ihdr.bit_depth = 8;
        ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
        spng_set_ihdr(ctx, &ihdr);
        // SPNG_FMT_PNG says that the pixels already have the layout described in the header, here
        // 8-bit RGBA. SPNG_ENCODE_FINALIZE also writes the closing chunk.
        if (spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0)
            state.SkipWithError("encode failed");
        int error = 0;
        // Hands the buffer over to the caller, who must release it with free; freeing the context
        // does not do that.
        void* png = spng_get_png_buffer(ctx, &written, &error);
        benchmark::DoNotOptimize(png);
        free(png);
        spng_ctx_free(ctx);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(0) * 4);
    state.counters["png_bytes"] = double(written);
}
#endif

// An unscaled whole-pixel draw: the exact row copy (source copy) and our own
// unpremultiplied blend loop (source over).
void RowCopyBlit(benchmark::State& state)
{
    const int side = int(state.range(0));
    const TGPBitmap source = MakeFrame(side, true);
    // Two pixels larger than the source, so a draw at (1, 1) fits without clipping and leaves a
    // one-pixel border.
    TGPBitmap target(side + 2, side + 2);
    velto::TGPGraphics graphics(target);
    graphics.SetCompositingMode(state.range(1) ? velto::TCompositingMode::CompositingModeSourceOver
                                               : velto::TCompositingMode::CompositingModeSourceCopy);
    for (auto _ : state) {
        graphics.DrawImage(source, 1, 1);
        // Row 1 is the first row the draw touches.
        benchmark::DoNotOptimize(target.ScanLine(1));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * side * side * 4);
}

void CloneRect(benchmark::State& state)
{
    const int side = int(state.range(0));
    // The extra two pixels let the copied rectangle start at (1, 1) and stay inside the source on
    // every side.
    const TGPBitmap source = MakeFrame(side + 2, true);
    for (auto _ : state) {
        TGPBitmap copy = source.Clone({1, 1, side, side});
        benchmark::DoNotOptimize(copy.ScanLine(0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * side * side * 4);
}

} // namespace

// The product gives four runs: both sizes, each as gradient (0) and as noise (1).
BENCHMARK(PngEncode)->ArgNames({"side", "noise"})->ArgsProduct({{256, 1024}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(PngDecode)->ArgNames({"side", "noise"})->ArgsProduct({{256, 1024}, {0, 1}})->Unit(benchmark::kMillisecond);
#ifdef VELTO_BENCH_SPNG
BENCHMARK(SpngEncode)->ArgNames({"side", "noise"})->ArgsProduct({{256, 1024}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(SpngDecode)->ArgNames({"side", "noise"})->ArgsProduct({{256, 1024}, {0, 1}})->Unit(benchmark::kMillisecond);
#endif
// An "over" of 1 selects the blend, 0 the plain copy.
BENCHMARK(RowCopyBlit)->ArgNames({"side", "over"})->ArgsProduct({{256, 1024}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(CloneRect)->ArgName("side")->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
