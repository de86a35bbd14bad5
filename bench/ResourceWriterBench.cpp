// Replacing one icon group in an icon library of 180 groups. The library is built once
// with the resource editor engine from the template library, in the temporary folder
// as "velto-resource-writer-bench/library.icl"; the icon files it is made of stay
// beside it, so that the same library can be rebuilt with mingw-w64's windres and
// linker for comparison.
#include "Batch/ResourceEditor.h"
#include "Platform/PngCodec.h"
#include "Platform/TemplateLibrary.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace velto;

namespace {

constexpr int GroupCount = 180;

void Put16(QByteArray& bytes, uint32_t value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

void Put32(QByteArray& bytes, uint32_t value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

QByteArray BitmapImage(int side, uint32_t seed)
{
    QByteArray bytes;
    Put32(bytes, 40);
    Put32(bytes, uint32_t(side));
    Put32(bytes, uint32_t(side * 2));
    Put16(bytes, 1);
    Put16(bytes, 32);
    bytes.append(24, '\0');
    uint32_t value = seed;
    for (int i = 0; i < side * side; ++i) {
        value = value * 1664525u + 1013904223u;
        Put32(bytes, value);
    }
    bytes.append(((side + 31) / 32) * 4 * side, '\0');
    return bytes;
}

QByteArray PngImage(int side, uint32_t seed)
{
    TGPBitmap bitmap(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            bitmap.ScanLine(y)[x] = 0xFF000000u | (uint32_t(x * 0x10101) ^ uint32_t(y * 0x01020) ^ seed);
    QByteArray png;
    TPngCodec::Encode(bitmap, png);
    return png;
}

// An icon of 16, 32 and 48 pixel bitmaps and a 256 pixel PNG.
QByteArray IconFile(uint32_t seed)
{
    const std::vector<std::pair<int, QByteArray>> images = {{16, BitmapImage(16, seed)},
                                                            {32, BitmapImage(32, seed)},
                                                            {48, BitmapImage(48, seed)},
                                                            {0, PngImage(256, seed)}};
    QByteArray file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, uint32_t(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const auto& [side, data] : images) {
        file.append(char(side));
        file.append(char(side));
        file.append(2, '\0');
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, uint32_t(data.size()));
        Put32(file, offset);
        offset += uint32_t(data.size());
    }
    for (const auto& image : images)
        file += image.second;
    return file;
}

QString Folder()
{
    return QDir::tempPath() + "/velto-resource-writer-bench";
}

const QString& Library()
{
    static const QString path = [] {
        const QString folder = Folder();
        QDir().mkpath(folder);
        const QString library = folder + "/library.icl";
        QFile::remove(library);
        TAddArray list;
        for (int i = 0; i < GroupCount; ++i) {
            const QString icon = folder + QString("/icon%1.ico").arg(i);
            QFile file(icon);
            if (!file.open(QIODevice::WriteOnly) || file.write(IconFile(uint32_t(i) * 7919u)) < 0)
                return QString();
            list.push_back({icon, QString("Icon %1").arg(i), QString("#%1").arg(i + 1), 0});
        }
        TResourceEditor editor(library);
        if (!CreateTemplateLibrary(library) || !editor.AddIcons(list) || !editor.AddNames(list))
            return QString();
        std::fprintf(stderr, "library: %s (%lld bytes)\n", qPrintable(library), QFile(library).size());
        return library;
    }();
    return path;
}

QString Replacement()
{
    const QString icon = Folder() + "/replacement.ico";
    QFile file(icon);
    if (!file.open(QIODevice::WriteOnly) || file.write(IconFile(12345u)) < 0)
        return QString();
    return icon;
}

// One update: the group and its members deleted, the new file added under its name.
void BM_ReplaceGroupInOneUpdate(benchmark::State& state)
{
    const QString& library = Library();
    const QString icon = Replacement();
    if (library.isEmpty() || icon.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    for (auto _ : state) {
        TResourceEditor editor(library);
        const bool ok = editor.OpenResourceForUpdate() &&
                        DeleteIconGroupResourceW(editor.ResourceHandle, TResId::Number(GroupCount / 2), 0) &&
                        editor.AddIcon(icon, QString("#%1").arg(GroupCount / 2), 0) && editor.CloseResourceWithSave();
        if (!ok) {
            state.SkipWithError("replacing failed");
            return;
        }
    }
    state.counters["bytes"] = double(QFile(library).size());
}
BENCHMARK(BM_ReplaceGroupInOneUpdate)->Unit(benchmark::kMillisecond);

// As the resource editor window saves: the deletion pass, then the addition pass.
void BM_ReplaceGroupDeleteThenAdd(benchmark::State& state)
{
    const QString& library = Library();
    const QString icon = Replacement();
    if (library.isEmpty() || icon.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    const QString name = QString("#%1").arg(GroupCount / 2);
    for (auto _ : state) {
        TResourceEditor editor(library);
        if (!editor.DelIcons({{name, 0}}) || !editor.AddIcons({{icon, "Replaced", name, 0}})) {
            state.SkipWithError("replacing failed");
            return;
        }
    }
}
BENCHMARK(BM_ReplaceGroupDeleteThenAdd)->Unit(benchmark::kMillisecond);

} // namespace
