/*
 * Times the colour panels on live application objects: rewriting a palette entry of an open 8-bit
 * frame, and loading and saving a large swatch file. A Workbench supplies the settings store and
 * application context that the global managers rely on, so it must exist before they are used and
 * outlive the panels. The swatch benchmarks add a generated library file and a list on top of it.
 */
#include "BenchWorkspace.h"
#include "Formats/MultiImageIO.h"
#include "Formats/PaletteIO.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTPalette.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormPalette.h"
#include "Workspace/GDIList.h"
#include "Workspace/SwatchesManager.h"
#include "Workspace/WindowManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace velto {

namespace {

// The application context over an offscreen main window and its own settings.
class Workbench {
public:
    Workbench()
    {
        // The swatch library keeps its file in the settings folder: a private one.
        setenv("XDG_DATA_HOME", Folder.path().toLocal8Bit().constData(), 1);
        // The store is opened before the context is built, and the destructor undoes the two in
        // reverse.
        OpenSettingsStore(Folder.path() + "/config.cfg");
        Context = std::make_unique<TApplicationContext>(Main);
    }
    ~Workbench()
    {
        Context.reset();
        CloseSettingsStore();
    }
    // Declared first and so destroyed last: the folder is still there while the context and the
    // settings store are closed.
    QTemporaryDir Folder;
    BenchMainWindow Main;
    std::unique_ptr<TApplicationContext> Context;
};

// One rewrite of the selected entry of a 256 x 256 8-bit frame, as a colour change in
// the Colors panel gives it: palette, pixels, list item and the window's render.
void BM_PaletteEntryRewrite(benchmark::State& state)
{
    RegisterDocumentFormats();
    Workbench bench;
    WinMngr->New(QStringLiteral("bench.ico"));
    TfrmCanvas* window = WinMngr->Selected();
    auto doc = std::make_unique<TVTIcon>();
    doc->AddNewImage(256, 256, bc8Bits);
    // Moving doc into the window hands over the pointer and leaves the document where it is, so
    // frame can still be used afterwards.
    TVTImage* frame = doc->Selected();
    // The remainder is taken before the OR and keeps the product within 24 bits, so alpha stays
    // 255. Entry 1 becomes 0xFF010305; entry 255 passes the limit and wraps to 0xFF0201FC.
    for (int i = 0; i < 256; ++i)
        frame->FPalette->SetPalette(i, 0xFF000000u | uint32_t(i) * 0x010305u % 0xFFFFFFu);
    // For a fixed y, x ^ y takes each value from 0 to 255 once, so every entry owns one pixel in
    // each row. Entry 77 sits at x = 77 in row 0 and at x = 76 in row 1.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            frame->FBitmap.SetPixel(x, y, frame->FPalette->GetPalette((x ^ y) & 0xFF));
    window->SetImage(std::move(doc));
    window->Render(true);
    std::unique_ptr<TfrmPalette> panel(CreateForm<TfrmPalette>());
    panel->resize(220, 300);
    panel->show();
    // The panel was created after the document was put in the window, so the selection is
    // announced again for it.
    SubjectMngr->FWindowSelected->Notify();
    ColorMngr->SetSelectedColor(0);
    ColorMngr->SetFGColor(frame->FPalette->GetPalette(77));
    const uint32_t colors[2] = {0xFF102030u, 0xFF302010u};
    int i = 0;
    for (auto _ : state) {
        // The two colours alternate, so no pass sets the colour that is already there.
        ColorMngr->SetFGColor(colors[i]);
        i ^= 1;
    }
    window->SetModified(false);
    // The panel goes while the context still exists.
    panel.reset();
}
BENCHMARK(BM_PaletteEntryRewrite)->Unit(benchmark::kMillisecond);

// A 4,096-swatch library read into the Swatches list and written out.
class SwatchLibrary {
public:
    SwatchLibrary()
    {
        TPalette palette;
        palette.SetColorNumber(4096);
        for (uint32_t i = 0; i < 4096; ++i) {
            // High bits of the product fall into the alpha byte, which the OR has already filled,
            // so every swatch is opaque: entry 18 gives 0x010F0E12, stored as 0xFF0F0E12.
            palette.SetColor(i, 0xFF000000u | i * 0x000F0F01u);
            palette.SetColorName(i, QStringLiteral("Swatch %1").arg(i));
        }
        palette.SaveToFile(File(), ptAco);
        List.resize(200, 300);
        List.show();
        Manager = std::make_unique<TSwatchesMngr>(List);
    }
    QString File() const { return Bench.Folder.path() + "/library.aco"; }
    // Order matters: File() needs the bench's folder, and the manager refers to the list.
    // Destruction runs backwards, manager first and bench last.
    Workbench Bench;
    TGDIList List;
    std::unique_ptr<TSwatchesMngr> Manager;
};

void BM_SwatchesLoad4096(benchmark::State& state)
{
    SwatchLibrary library;
    for (auto _ : state) {
        library.Manager->LoadSwatch(library.File(), false, true);
        benchmark::DoNotOptimize(library.Manager->Count());
    }
}
BENCHMARK(BM_SwatchesLoad4096)->Unit(benchmark::kMillisecond);

void BM_SwatchesSave4096(benchmark::State& state)
{
    SwatchLibrary library;
    // Filled once before the loop, so the time covers writing alone; each pass writes to the same
    // output path.
    library.Manager->LoadSwatch(library.File(), false, true);
    const QString out = library.Bench.Folder.path() + "/out.aco";
    for (auto _ : state)
        benchmark::DoNotOptimize(library.Manager->SaveSwatch(out, ptAco));
}
BENCHMARK(BM_SwatchesSave4096)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
