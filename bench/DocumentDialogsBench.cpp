/*
 * Times work on whole documents: painting a snapshot of many icons, filling the Properties and
 * Delete Images dialogs from a long animation, and one tick of the capture frame. The documents
 * are generated in memory with PaintPhoto. Properties needs a Workbench with the animation open in
 * a window, because its form is given no document; the other benchmarks pass their data directly
 * and build no context. Form methods are called by hand, so no timer or window activation has to
 * be waited for.
 */
#include "BenchWorkspace.h"
#include "Formats/MultiImageIO.h"
#include "MainWindow/FormCapture.h"
#include "MainWindow/FormDelete.h"
#include "MainWindow/FormProperties.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Processing/Snapshot.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace velto {

namespace {

// The application context over an offscreen main window, on settings of its own.
class Workbench {
public:
    Workbench()
    {
        // The settings store is opened before the context and closed after it.
        OpenSettingsStore(Folder.path() + "/config.cfg");
        Context = std::make_unique<TApplicationContext>(Main);
    }
    ~Workbench()
    {
        Context.reset();
        CloseSettingsStore();
    }
    // Takes over the document. The new window must be made first, since the document goes to
    // whichever window is selected; the events this causes are handled before returning, outside
    // the caller's timing.
    void Open(std::unique_ptr<TVTMultiImage> Document)
    {
        WinMngr->New(QStringLiteral("bench.ani"));
        WinMngr->Selected()->SetImage(std::move(Document));
        QApplication::processEvents();
    }

    QTemporaryDir Folder;
    BenchMainWindow Main;
    std::unique_ptr<TApplicationContext> Context;
};

// Each frame is seeded with its own index, so neighbouring frames differ while every run gets the
// same cursor.
std::unique_ptr<TVTAni> AnimatedCursor(int Frames)
{
    auto ani = std::make_unique<TVTAni>();
    for (int i = 0; i < Frames; ++i) {
        const int index = ani->AddNewImage(32, 32, bc32Bits);
        PaintPhoto(ani->GetImage(index)->FBitmap, uint32_t(i), true);
    }
    return ani;
}

// "All opened images" of ten icons of ten frames from 16 to 256 pixels, the last with a
// 1024 frame too, with captions and the watermark.
void BM_SnapshotPaintAll(benchmark::State& state)
{
    // Ten sides in each of ten icons, plus the extra large frame, make 101 frames to paint.
    const int sides[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};
    std::vector<std::unique_ptr<TVTIcon>> icons;
    for (int d = 0; d < 10; ++d) {
        auto icon = std::make_unique<TVTIcon>();
        for (int side : sides) {
            const int index = icon->AddNewImage(side, side, bc32Bits);
            // For a given side the seed differs from icon to icon: side 16 uses 16 in the first
            // and 26 in the second.
            PaintPhoto(icon->GetImage(index)->FBitmap, uint32_t(d * 10 + side), true);
        }
        if (d == 9) {
            const int index = icon->AddNewImage(1024, 1024, bc32Bits);
            PaintPhoto(icon->GetImage(index)->FBitmap, 99, true);
        }
        icons.push_back(std::move(icon));
    }
    // Plain pointers to the documents, which icons still owns, so that vector has to stay alive
    // and unchanged during the loop.
    std::vector<const TVTMultiImage*> docs;
    for (const auto& icon : icons)
        docs.push_back(icon.get());
    TSnapshotOptions options;
    options.Font = QStringLiteral("DejaVu Sans");
    options.Watermark = true;
    for (auto _ : state) {
        // The painter is built anew in every pass, so its construction is part of the time.
        const std::optional<TGPBitmap> picture = TSnapshotPicture(options).Paint(docs);
        benchmark::DoNotOptimize(picture->GetWidth());
    }
}
BENCHMARK(BM_SnapshotPaintAll)->Unit(benchmark::kMillisecond);

// Properties over a 300-frame animated cursor: the facts and every thumbnail.
void BM_PropertiesOf300Frames(benchmark::State& state)
{
    Workbench bench;
    bench.Open(AnimatedCursor(300));
    // Created after the document is open, and destroyed before the bench because locals go in
    // reverse order.
    std::unique_ptr<TfrmProperties> form(CreateForm<TfrmProperties>());
    form->resize(420, 420);
    for (auto _ : state)
        form->FormActivate();
}
BENCHMARK(BM_PropertiesOf300Frames)->Unit(benchmark::kMillisecond);

// Delete Images filled with a 300-frame animated cursor.
void BM_DeleteImagesOf300Frames(benchmark::State& state)
{
    const std::unique_ptr<TVTAni> ani = AnimatedCursor(300);
    // The form is reused, so every pass after the first refills a list that already holds the 300
    // frames.
    std::unique_ptr<TfrmDelete> form(CreateForm<TfrmDelete>());
    for (auto _ : state)
        form->FillFrames(*ani);
}
BENCHMARK(BM_DeleteImagesOf300Frames)->Unit(benchmark::kMillisecond);

// One tick of the capture frame: the pointer read, the frame moved, Shift read.
void BM_CaptureTick(benchmark::State& state)
{
    // The tick handler is called directly, which leaves the timer's interval out of the result.
    TfrmCapture frame;
    frame.SetFrameSize(256, 256);
    for (auto _ : state)
        frame.Timer1Timer();
}
BENCHMARK(BM_CaptureTick)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Done once for the process, before any benchmark runs.
    velto::RegisterDocumentFormats();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
