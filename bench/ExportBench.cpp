/*
 * Times the export of an animation to GIF and APNG and of single pictures to JPEG, TIFF and JPEG
 * 2000. The pictures are computed from fixed seeds and saved before the timed loop, so reruns get
 * the same input. Each pass makes a new exporter, configures it and writes over the same output
 * file, so the figures include the file writing.
 */
#include "Formats/Exporters.h"
#include "Model/VTAni.h"
#include "Platform/PngCodec.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

// The exporters on the pictures the peers get: each benchmark also leaves its input
// pictures as PNG files in the temporary folder's "velto-export-bench", so that
// ImageMagick, OpenJPEG and Pillow can be timed on the very same pixels.

namespace {

using velto::TGPBitmap;

// A photo-like picture: smooth gradients with a little noise, opaque.
TGPBitmap Photo(int width, int height, uint32_t seed)
{
    TGPBitmap bitmap(width, height);
    // The output of this generator is fixed by the C++ standard, so a seed gives the same noise on
    // every run.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            // One draw of -4 to 4 is shared by the three channels.
            const int n = int(random() % 9) - 4;
            // Clamping keeps each channel within its byte: at x = 0 a noise of -4 would give a
            // negative value, whose bits would spill into the other channels. Halfway along a row
            // 127.5 is cut to 127, and a noise of 3 makes it 130.
            const int r = std::clamp(int(255 * u) + n, 0, 255);
            const int g = std::clamp(int(255 * v) + n, 0, 255);
            // The seed also shifts the phase of the wave, so animation frames differ in more than
            // their noise.
            const int b = std::clamp(int(127.5 + 127.5 * std::sin(9 * (u + v) + seed)) + n, 0, 255);
            row[x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
    return bitmap;
}

// An animation frame: a photo-like disc on a transparent ground.
TGPBitmap AnimationFrame(int side, int index)
{
    TGPBitmap bitmap = Photo(side, side, uint32_t(index));
    // The radius swings between 0.15 and 0.45 of the side, so the disc stays inside the frame. For
    // side 256 it is 76.8 at index 0 and about 115 at index 8; a full swing takes about 31 frames.
    const double radius = side * (0.3 + 0.15 * std::sin(index * 0.2));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x - side / 2.0, y - side / 2.0);
            // Only the alpha is cleared, so the transparent pixels still carry the colours of the
            // photo.
            if (d > radius)
                bitmap.ScanLine(y)[x] &= 0x00FFFFFFu;
        }
    return bitmap;
}

QString Folder()
{
    const QString folder = QDir::tempPath() + "/velto-export-bench";
    QDir().mkpath(folder);
    return folder;
}

// A picture that cannot be encoded or opened for writing is passed over silently and the benchmark
// goes on; an existing file is overwritten.
void Keep(const TGPBitmap& bitmap, const QString& name)
{
    QByteArray png;
    QFile file(Folder() + "/" + name);
    if (velto::TPngCodec::Encode(bitmap, png) && file.open(QIODevice::WriteOnly))
        file.write(png);
}

std::unique_ptr<velto::TVTAni> Animation()
{
    auto ani = std::make_unique<velto::TVTAni>();
    for (int i = 0; i < 100; ++i) {
        const int index = ani->AddNewImage(256, 256, velto::bc32Bits);
        ani->GetImage(index)->FBitmap = AnimationFrame(256, i);
        // The cast is unchecked and relies on TVTAni creating frames of this type.
        static_cast<velto::TVTImageAni*>(ani->GetImage(index))->SetFrameRate(0.3);
        // The number is padded to three digits, frame000.png to frame099.png, so sorting by name
        // keeps the frame order.
        Keep(ani->GetImage(index)->FBitmap, QString("frame%1.png").arg(i, 3, 10, QChar('0')));
    }
    return ani;
}

void GifAnimation(benchmark::State& state)
{
    const auto ani = Animation();
    const velto::TExportGifParam repeat(true);
    for (auto _ : state) {
        velto::TExportGif exporter;
        exporter.SetVerbose(false);
        // The exporter gets a plain pointer; the animation stays owned here and outlives each
        // exporter. The frames arrive this way, which is why ExportImage is given an empty bitmap.
        exporter.SetAni(ani.get());
        exporter.SetParameter(&repeat);
        benchmark::DoNotOptimize(exporter.ExportImage(TGPBitmap(), Folder() + "/ours.gif"));
    }
}

void ApngAnimation(benchmark::State& state)
{
    const auto ani = Animation();
    const velto::TExportGifParam repeat(true);
    for (auto _ : state) {
        velto::TExportAPNG exporter;
        exporter.SetVerbose(false);
        exporter.SetAni(ani.get());
        exporter.SetParameter(&repeat);
        benchmark::DoNotOptimize(exporter.ExportImage(TGPBitmap(), Folder() + "/ours.apng"));
    }
}

void Still(benchmark::State& state, velto::TFileTypes type, int width, int height, const QString& name)
{
    const TGPBitmap picture = Photo(width, height, 7);
    // The JPEG and TIFF runs share one PNG file, since their size and seed, and so their pixels,
    // are the same.
    Keep(picture, QString("photo%1x%2.png").arg(width).arg(height));
    const velto::TExportJpgParam jpeg(95);
    const velto::TExportJpg2000Param lossless(100, true);
    for (auto _ : state) {
        auto exporter = velto::TExporterFactory::CreateExporter(type);
        exporter->SetVerbose(false);
        // Both parameter objects go to whichever exporter the factory made, so one body serves all
        // three formats.
        exporter->SetParameter(&jpeg);
        exporter->SetParameter(&lossless);
        benchmark::DoNotOptimize(exporter->ExportImage(picture, Folder() + "/" + name));
    }
}

void Jpeg4000x3000(benchmark::State& state)
{
    Still(state, velto::ftJpg, 4000, 3000, "ours.jpg");
}

void Tiff4000x3000(benchmark::State& state)
{
    Still(state, velto::ftTiff, 4000, 3000, "ours.tif");
}

void LosslessJp2_1024(benchmark::State& state)
{
    Still(state, velto::ftJpg2000, 1024, 1024, "ours.jp2");
}

} // namespace

// With a fixed iteration count the library makes no trial runs, so the costly building of the
// frames is not repeated to find one.
BENCHMARK(GifAnimation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ApngAnimation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Jpeg4000x3000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Tiff4000x3000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LosslessJp2_1024)->Unit(benchmark::kMillisecond)->Iterations(5);
