// Picture import: a 4000 x 3000 JPEG decoded for and fitted into 256 x 256 with the
// program's drawing setting, and every frame of a 100-frame GIF extracted. The
// fixtures are made once with ImageMagick and Pillow in the temporary folder.
#include "Formats/FrameExtractor.h"
#include "Formats/Importers.h"
#include "Platform/GPGraphics.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cmath>

namespace velto {

namespace {

// Makes the named file on first use and returns its path. The suffix picks the tool: a name ending
// in .jpg goes to convert, any other name to the Python script. The path comes back even when the
// tool failed, so the callers check what they load.
QString Fixture(const QString& name)
{
    const QString folder = QDir::tempPath() + "/velto-import-bench";
    QDir().mkpath(folder);
    const QString path = folder + "/" + name;
    // A file from an earlier run is reused as it is, so after a change to either generator the old
    // file must be deleted by hand.
    if (QFile::exists(path))
        return path;
    if (name.endsWith(".jpg")) {
        QProcess::execute("convert", {"-size", "4000x3000", "plasma:fractal", "-seed", "7", "-quality", "90", path});
    } else {
        // Background and ellipse change with i, so no two neighbouring frames are equal and Pillow
        // has none to merge; the count stays at 100.
        const char* const script = R"(
import sys
from PIL import Image, ImageDraw
frames = []
for i in range(100):
    im = Image.new('RGB', (320, 240), (i * 2, 80, 255 - i * 2))
    d = ImageDraw.Draw(im)
    d.ellipse((i * 2, 40, i * 2 + 90, 130), fill=(255, 200, 0))
    frames.append(im)
frames[0].save(sys.argv[1], save_all=True, append_images=frames[1:], duration=40, loop=0)
)";
        QProcess::execute("/usr/bin/python3", {"-c", script, path});
    }
    return path;
}

void ImportJpegFittedTo256(benchmark::State& state)
{
    const QString path = Fixture("photo-4000x3000.jpg");
    TImportJpeg importer;
    importer.FFitBox = {256, 256};
    for (auto _ : state) {
        const auto picture = importer.Import(path);
        if (!picture) {
            state.SkipWithError("the JPEG did not import");
            return;
        }
        // The smaller ratio keeps the shape and fits both sides: 4000 x 3000 gives min(0.064,
        // 0.085), so 256 x 192 drawn 32 pixels down. The size comes from the returned picture, so
        // one decoded smaller in the same proportions lands in the same place.
        const double scale = std::min(256.0 / picture->GetWidth(), 256.0 / picture->GetHeight());
        const float w = float(std::lrint(picture->GetWidth() * scale));
        const float h = float(std::lrint(picture->GetHeight() * scale));
        TGPBitmap cell(256, 256);
        TGPGraphics graphics(cell);
        graphics.SetInterpolationMode(TInterpolationMode::InterpolationModeHighQualityBilinear);
        graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
        graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
        graphics.DrawImage(*picture, TGPRectF{(256 - w) / 2, (256 - h) / 2, w, h});
        benchmark::DoNotOptimize(cell.ScanLine(128));
    }
}
BENCHMARK(ImportJpegFittedTo256)->Unit(benchmark::kMillisecond);

void ExtractHundredGifFrames(benchmark::State& state)
{
    const QString path = Fixture("animation-100.gif");
    for (auto _ : state) {
        TGifFrameExtractor extractor(path, false);
        // Any other count, as from a missing fixture, would time different work.
        if (extractor.FrameNumber() != 100) {
            state.SkipWithError("the GIF did not load");
            return;
        }
        for (int i = 0; i < extractor.FrameNumber(); ++i) {
            const auto frame = extractor.Extract(i);
            benchmark::DoNotOptimize(frame->ScanLine(0));
        }
    }
}
BENCHMARK(ExtractHundredGifFrames)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto
