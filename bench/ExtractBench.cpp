// Listing and extracting every icon group of a library with 180 groups. The library
// is built once with mingw-w64's windres and linker in the temporary folder, as
// "velto-extract-bench/library.dll", so that the same file can be given to wrestool.
#include "Batch/Extractors.h"
#include "Platform/PngCodec.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>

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

// A 32-bit bitmap image with its mask, as an icon file stores it.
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

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

const QString& Library()
{
    static const QString path = [] {
        const QString folder = QDir::tempPath() + "/velto-extract-bench";
        QDir().mkpath(folder);
        const QString dll = folder + "/library.dll";
        QString script;
        for (int i = 0; i < GroupCount; ++i) {
            // A dozen distinct icons, each compiled into many groups of its own.
            const QString icon = folder + QString("/icon%1.ico").arg(i % 12);
            if (i < 12) {
                QFile file(icon);
                if (!file.open(QIODevice::WriteOnly) || file.write(IconFile(uint32_t(i) * 7919u)) < 0)
                    return QString();
            }
            script += QString("%1 ICON \"%2\"\n").arg(i + 1).arg(icon);
        }
        QFile rc(folder + "/library.rc");
        if (!rc.open(QIODevice::WriteOnly) || rc.write(script.toUtf8()) < 0)
            return QString();
        rc.close();
        if (!Run("x86_64-w64-mingw32-windres", {rc.fileName(), "-O", "coff", "-o", folder + "/library.o"}) ||
            !Run("x86_64-w64-mingw32-gcc", {"-shared", "-nostdlib", "-Wl,-e,0", "-o", dll, folder + "/library.o"}))
            return QString();
        std::fprintf(stderr, "library: %s (%lld bytes)\n", qPrintable(dll), QFile(dll).size());
        return dll;
    }();
    return path;
}

void BM_ListGroups(benchmark::State& state)
{
    const QString& dll = Library();
    if (dll.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    for (auto _ : state) {
        TIcoExtract extractor(dll, false);
        if (extractor.IconNumber() != GroupCount) {
            state.SkipWithError("wrong group count");
            return;
        }
        benchmark::DoNotOptimize(extractor.GetResName(GroupCount - 1));
    }
}
BENCHMARK(BM_ListGroups)->Unit(benchmark::kMillisecond);

void BM_ListAndExtractAll(benchmark::State& state)
{
    const QString& dll = Library();
    if (dll.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    const QString out = QDir::tempPath() + "/velto-extract-bench/out";
    QDir().mkpath(out);
    for (auto _ : state) {
        TIcoExtract extractor(dll, false);
        for (int i = 0; i < extractor.IconNumber(); ++i)
            if (!extractor.Extract(i, out + QString("/%1.ico").arg(i))) {
                state.SkipWithError("extraction failed");
                return;
            }
    }
    state.counters["groups"] = GroupCount;
}
BENCHMARK(BM_ListAndExtractAll)->Unit(benchmark::kMillisecond);

} // namespace
