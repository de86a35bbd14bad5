/*
 * Times a preview handler in process, driven through its COM-style interfaces, and three thumbnail
 * commands run as child processes. All four benchmarks use one fixture, which writes a single
 * generated picture both as a PNG and as the preview inside a layered file, so they work from the
 * same pixels. The command benchmarks pass program and arguments to a shared runner, which reports
 * an error instead of a figure when a program is absent or fails.
 */
#include "ComBase.h"
#include "Formats/VelIO.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

namespace velto {

namespace {

constexpr GUID VelClassId = {0xEC13C50A, 0xD6C7, 0x4708, {0xB2, 0x77, 0x70, 0x2D, 0x54, 0xDC, 0xFC, 0x6C}};

QApplication& Application()
{
    // QApplication takes argc by reference and expects argv to stay valid, so these are static and
    // outlive the call.
    static int argc = 1;
    static char name[] = "ShellpaneBench";
    static char* argv[] = {name, nullptr};
    // The platform has to be set before the constructor reads it. The object is not deleted, so it
    // is still there when static objects are destroyed.
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

QImage Picture(int side)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    // At side 1024, pixel (512, 256) gets red 127, green 63, blue 0 and alpha 128; alpha stays
    // within 128 to 255, so no pixel is fully transparent.
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < side; ++x)
            row[x] = qRgba(x * 255 / side, y * 255 / side, (x ^ y) & 0xFF, 128 + (x + y) % 128);
    }
    return picture;
}

// A layered-image file with a 1024 x 1024 preview, and that preview as a PNG file.
struct Fixture {
    QTemporaryDir Folder;
    QString Vel;
    QString Png;
    Fixture()
    {
        Application();
        const QImage picture = Picture(1024);
        Png = Folder.path() + "/preview.png";
        picture.save(Png, "PNG");
        TVelLayer layer;
        layer.Bitmap = TGPBitmap(QImage(4, 4, QImage::Format_ARGB32));
        layer.Name = "Layer 1";
        const TGPBitmap preview(picture);
        QFile file(Folder.path() + "/picture.vel");
        file.open(QIODevice::WriteOnly);
        TVelIO::WriteLayers(file, {layer}, 0, &preview);
        Vel = file.fileName();
    }
};

Fixture& TheFixture()
{
    // Built on the first call, which comes before a timed loop, so writing the files is not
    // measured.
    static Fixture fixture;
    return fixture;
}

// Header, decode and the fitted paint into a 400 x 300 pane, as a host shows a file.
void BM_DoPreview(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    QWidget host;
    host.resize(400, 300);
    const QString path = fixture.Vel;
    for (auto _ : state) {
        void* object = nullptr;
        DllGetClassObject(&VelClassId, &IID_IClassFactory, &object);
        auto* factory = static_cast<IClassFactory*>(object);
        void* created = nullptr;
        factory->CreateInstance(nullptr, IID_IPreviewHandler, &created);
        auto* handler = static_cast<IPreviewHandler*>(created);
        void* init = nullptr;
        // QueryInterface hands out a reference of its own to the handler, which is why init needs
        // a Release beside the handler's.
        handler->QueryInterface(IID_IInitializeWithFile, &init);
        static_cast<IInitializeWithFile*>(init)->Initialize(reinterpret_cast<const uint16_t*>(path.utf16()), 0);
        const Rect bounds{0, 0, 400, 300};
        handler->SetWindow(WindowHandle{&host}, &bounds);
        handler->DoPreview();
        QImage pane(400, 300, QImage::Format_ARGB32_Premultiplied);
        host.render(&pane);
        benchmark::DoNotOptimize(pane.constBits());
        static_cast<IUnknown*>(init)->Release();
        handler->Release();
        factory->Release();
    }
}
BENCHMARK(BM_DoPreview)->Unit(benchmark::kMillisecond);

void RunCommand(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    if (program.isEmpty()) {
        state.SkipWithError("the program is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.start(program, arguments);
        // A timeout after 60 seconds, a failed start and a nonzero exit code all end here.
        // SkipWithError does not leave the loop by itself, hence the return.
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("the command failed");
            return;
        }
    }
}

// The thumbnailer end to end at 256, process start included, beside the desktop's
// own thumbnailer and ImageMagick on the same preview picture.
void BM_ShellpaneThumbnailer(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    RunCommand(state, SHELLPANE_THUMBNAILER, {"-s", "256", fixture.Vel, fixture.Folder.path() + "/out1.png"});
}
BENCHMARK(BM_ShellpaneThumbnailer)->Unit(benchmark::kMillisecond);

void BM_GdkPixbufThumbnailer(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    RunCommand(state, QStandardPaths::findExecutable("gdk-pixbuf-thumbnailer"),
               {"-s", "256", fixture.Png, fixture.Folder.path() + "/out2.png"});
}
BENCHMARK(BM_GdkPixbufThumbnailer)->Unit(benchmark::kMillisecond);

void BM_ImageMagickThumbnail(benchmark::State& state)
{
    Fixture& fixture = TheFixture();
    RunCommand(state, QStandardPaths::findExecutable("convert"),
               {fixture.Png, "-thumbnail", "256x256", fixture.Folder.path() + "/out3.png"});
}
BENCHMARK(BM_ImageMagickThumbnail)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto
