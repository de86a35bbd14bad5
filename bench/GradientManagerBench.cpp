#include "Processing/Widgets/GradientManager.h"
#include "Workspace/ColorManager.h"

#include <QApplication>
#include <QFont>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace velto {

namespace {

// A library of 500 presets of three stops, one of them the foreground colour, in
// cells whose thumbnails are 64 x 64; each iteration changes the foreground colour,
// which redraws every thumbnail and the list.
void BM_RedrawThumbnailsAfterColourChange(benchmark::State& state)
{
    TColorMngr colors;
    ColorMngr = &colors;
    TGDIList list;
    list.resize(400, 600);
    list.SetCustomItemWidth(66);
    list.SetCustomItemHeight(66);
    list.SetItemType(TItemType::itCustom);
    {
        TGradientMngr manager(&list);
        manager.ClearGradients();
        for (int i = 0; i < 500; ++i) {
            auto item = std::make_unique<TGDIListItemGradient>();
            item->Gradient().Add(ctForeground, 0xFF000000u, 0);
            item->Gradient().Add(ctCustom, 0xFF00FF00u | uint32_t(i), 0.5);
            item->Gradient().Add(ctBackground, 0xFFFFFFFFu, 1);
            list.AddBatch(std::move(item));
        }
        colors.Attach(&manager);
        uint32_t red = 0;
        for (auto _ : state) {
            colors.SetFGColor(0xFF000000u | (++red & 0xFF) << 16);
            benchmark::DoNotOptimize(list.GetItem(499)->Bitmap().ScanLine(0));
        }
        colors.Detach(&manager);
        manager.ClearGradients();
    }
    ColorMngr = nullptr;
    state.SetItemsProcessed(state.iterations() * 500);
}

// Loading a library of 1000 presets of five stops into the list, thumbnails drawn.
void BM_LoadLibraryIntoTheList(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString file = folder.path() + "/thousand.grd";
    {
        std::vector<std::unique_ptr<TGradient>> presets;
        std::vector<const TGradient*> list;
        for (int i = 0; i < 1000; ++i) {
            auto gradient = std::make_unique<TGradient>();
            gradient->FName = QString("Preset %1").arg(i);
            for (int stop = 0; stop < 5; ++stop)
                gradient->Add(ctCustom, 0xFF000000u | uint32_t(i * 0x010203 + stop), stop / 4.0);
            list.push_back(gradient.get());
            presets.push_back(std::move(gradient));
        }
        TGradientFile::Save(file, list);
    }
    TGDIList list;
    list.resize(400, 600);
    TGradientMngr manager(&list);
    for (auto _ : state) {
        manager.ClearGradients();
        manager.LoadGradients(file, false);
        benchmark::DoNotOptimize(list.GetCount());
    }
    manager.ClearGradients();
}

} // namespace

} // namespace velto

BENCHMARK(velto::BM_RedrawThumbnailsAfterColourChange)->Unit(benchmark::kMillisecond);
BENCHMARK(velto::BM_LoadLibraryIntoTheList)->Unit(benchmark::kMillisecond);

// The list needs an application object on the offscreen platform, and the manager's
// library files go to a folder of their own.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir data;
    setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    QApplication::setFont(QFont("DejaVu Sans", 9));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
