/*
 * Times writing and reading icon files of nine frames and layered files of ten 1024 x 1024 layers,
 * all filled with generated pictures. Helper functions reduce a save to a success flag and an icon
 * load to a frame count, which the timed loops check. Each loading benchmark saves its own file
 * first, so it does not depend on a saving one having run.
 */
#include "Formats/IcoIO.h"
#include "Formats/VelIO.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cmath>
#include <random>

using namespace velto;

namespace {

// A picture like an icon's: smooth shading, a soft round edge, a little noise.
TGPBitmap Picture(int size, uint32_t seed)
{
    TGPBitmap bitmap(size, size);
    std::mt19937 random(seed);
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c) / c;
            // The edge fades over the outer tenth of the radius: d = 0.92 gives 0.08 * 2550 = 204.
            const int alpha = d >= 1 ? 0 : d > 0.9 ? int(std::lrint((1 - d) * 2550)) : 255;
            const uint32_t r = uint32_t(x * 255 / size);
            const uint32_t g = uint32_t(y * 255 / size);
            // The ^ binds last, so the noise changes only the two low bits of the average: r = 100
            // and g = 50 give 75, which noise 3 turns into 72.
            const uint32_t b = (r + g) / 2 ^ (random() & 3);
            row[x] = (uint32_t(alpha) << 24) | (r << 16) | (g << 8) | (b & 0xFF);
        }
    }
    return bitmap;
}

// Reduces a picture to a palette as depth enforcement would leave it.
TIcoImage Indexed(int size, TBitCount bits, uint32_t seed)
{
    TIcoImage image;
    image.BitCount = bits;
    image.Bitmap = Picture(size, seed);
    const int entries = 1 << bits;
    for (int i = 0; i < entries; ++i) {
        // Spreads the entries evenly from 0 to exactly 255; red and green rise while blue falls.
        const uint32_t v = uint32_t(i * 255 / (entries - 1));
        image.Palette.push_back(0xFF000000u | (v << 16) | (v << 8) | (255 - v));
    }
    // Pixels with alpha below 128 become 0, and the others take an opaque entry chosen by red
    // alone. With 16 entries, red 128 gives index 128 * 15 / 255 = 7, whose v is 119. Red 255
    // gives the last entry, so the index stays in range.
    for (int y = 0; y < size; ++y) {
        uint32_t* row = image.Bitmap.ScanLine(y);
        for (int x = 0; x < size; ++x)
            row[x] = (row[x] >> 24) < 128 ? 0 : image.Palette[((row[x] >> 16) & 0xFF) * (entries - 1) / 255];
    }
    return image;
}

// One PNG frame, three with TIcoImage's default depth, three with bc8Bits and two with bc4Bits
// make nine. BM_IcoLoad9Frames compares against that number, so the two must change together.
std::vector<TIcoImage> NineFrames()
{
    std::vector<TIcoImage> images;
    TIcoImage png;
    png.Bitmap = Picture(256, 1);
    png.Png = true;
    images.push_back(png);
    for (int size : {48, 32, 16}) {
        TIcoImage deep;
        deep.Bitmap = Picture(size, uint32_t(size));
        images.push_back(deep);
    }
    for (int size : {48, 32, 16})
        images.push_back(Indexed(size, bc8Bits, uint32_t(size + 1)));
    for (int size : {32, 16})
        images.push_back(Indexed(size, bc4Bits, uint32_t(size + 2)));
    return images;
}

QString BenchFile(const QString& name) { return QDir::tempPath() + "/" + name; }

bool SaveIcon(const std::vector<TIcoImage>& images, const QString& path)
{
    QSaveFile file(path);
    bool noBlack = false;
    // Stops at the first failure, so the file at the path is replaced only after a complete write.
    return file.open(QIODevice::WriteOnly) && TIcoIO::WriteImages(file, images, false, noBlack) && file.commit();
}

// Returns how many frames could be read. A file that cannot be opened or a bad header gives 0, and
// a frame that fails is left out of the count without ending the loop.
int LoadIcon(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    TIcoHeader header;
    if (!TIcoIO::ReadHeader(file, header))
        return 0;
    int loaded = 0;
    for (const TIcoDirEntry& entry : TIcoIO::ReadDirectory(file, header.Count)) {
        TIcoImage image;
        // Each block is found by its own directory offset, so one that fails to read does not
        // shift the next.
        if (file.seek(entry.ImageOffset) &&
            TIcoIO::ReadImageBlock(file, entry.BitCount, image).Status == TIcoBlockResult::ibOk)
            ++loaded;
    }
    return loaded;
}

void BM_IcoSave9Frames(benchmark::State& state)
{
    const auto images = NineFrames();
    const QString path = BenchFile("bench-icon.ico");
    for (auto _ : state)
        if (!SaveIcon(images, path))
            state.SkipWithError("save failed");
    // Taken after the loop, so the label shows the size of the file left by the last save.
    state.SetLabel(QString("%1 bytes").arg(QFile(path).size()).toStdString());
}
BENCHMARK(BM_IcoSave9Frames)->Unit(benchmark::kMillisecond);

void BM_IcoLoad9Frames(benchmark::State& state)
{
    const QString path = BenchFile("bench-icon.ico");
    // The file is prepared before the loop, so only loading is timed.
    if (!SaveIcon(NineFrames(), path))
        state.SkipWithError("save failed");
    for (auto _ : state)
        if (LoadIcon(path) != 9)
            state.SkipWithError("load failed");
}
BENCHMARK(BM_IcoLoad9Frames)->Unit(benchmark::kMillisecond);

std::vector<TVelLayer> TenLayers()
{
    std::vector<TVelLayer> layers;
    for (int i = 0; i < 10; ++i) {
        TVelLayer layer;
        // The shading is the same in all ten layers; the seeds 0 to 9 vary only the noise in the
        // two low bits of blue.
        layer.Bitmap = Picture(1024, uint32_t(i));
        layer.Name = QString("Layer %1").arg(i);
        layers.push_back(layer);
    }
    return layers;
}

bool SaveVel(const std::vector<TVelLayer>& layers, const QString& path)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && TVelIO::WriteLayers(file, layers, 0, nullptr) && file.commit();
}

void BM_VelSave10Layers1024(benchmark::State& state)
{
    const auto layers = TenLayers();
    const QString path = BenchFile("bench-layers.vel");
    for (auto _ : state)
        if (!SaveVel(layers, path))
            state.SkipWithError("save failed");
    state.SetLabel(QString("%1 bytes").arg(QFile(path).size()).toStdString());
}
// Measures by the wall clock instead of the main thread's CPU time, so waiting for the disk and
// work done on other threads count too.
BENCHMARK(BM_VelSave10Layers1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same without the disk: what the encoder itself costs.
void BM_VelSave10Layers1024ToMemory(benchmark::State& state)
{
    const auto layers = TenLayers();
    for (auto _ : state) {
        // The buffer is new in each iteration, so growing its storage is part of the measured
        // time.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!TVelIO::WriteLayers(buffer, layers, 0, nullptr))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_VelSave10Layers1024ToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VelLoad10Layers1024(benchmark::State& state)
{
    const QString path = BenchFile("bench-layers.vel");
    if (!SaveVel(TenLayers(), path))
        state.SkipWithError("save failed");
    for (auto _ : state) {
        QFile file(path);
        std::vector<TVelLayer> layers;
        int selected = 0;
        // The checks run from left to right, so the layer count is looked at only after the read
        // has reported vrOk.
        if (!file.open(QIODevice::ReadOnly) || TVelIO::ReadLayers(file, layers, selected) != TVelIO::vrOk ||
            layers.size() != 10)
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_VelLoad10Layers1024)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
