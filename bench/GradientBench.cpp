#include "Platform/GPGraphics.h"
#include "Processing/Gradient.h"
#include "Processing/GradientFill.h"
#include "Processing/GradientToBrush.h"

#include <QBuffer>

#include <benchmark/benchmark.h>

using namespace velto;

namespace {

TGradient Stops(int count)
{
    TGradient gradient;
    for (int i = 0; i < count; ++i)
        gradient.Add(ctCustom, 0xFF000000u | uint32_t(i * 0x020305u), double(i) / (count - 1));
    return gradient;
}

// A 1024 x 1024 frame filled by one geometry, from a drag across most of it; radial
// and diamond with a moved centre and focus scales as the gradient tool sets them.
void BM_GradientFill(benchmark::State& state)
{
    const auto type = TGradientType(state.range(0));
    const TGradient gradient = Stops(int(state.range(1)));
    TGPBitmap bitmap(1024, 1024);
    TGradientToBrush gtb;
    for (auto _ : state) {
        auto brush = gtb.CreateGradientBrush(&gradient, 1024, 1024, 100, 150, 900, 800, false, type);
        if (type == gtAngle) {
            DrawAngleGradient(bitmap, *brush, 500, 400, 30);
        } else {
            if (auto* path = dynamic_cast<TGPPathGradientBrush*>(brush.get())) {
                path->SetCenterPoint({400, 500});
                path->SetFocusScales(0.3f, 0.2f);
            }
            TGPGraphics graphics(bitmap);
            graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
            graphics.FillRectangle(*brush, {0, 0, 1024, 1024});
        }
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

// Reading a library of 1000 presets of five stops.
void BM_LoadGradientFile(benchmark::State& state)
{
    std::vector<std::unique_ptr<TGradient>> presets;
    std::vector<const TGradient*> list;
    for (int i = 0; i < 1000; ++i) {
        presets.push_back(std::make_unique<TGradient>(Stops(5)));
        presets.back()->FName = QString("Preset %1").arg(i);
        list.push_back(presets.back().get());
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TGradientFile::Write(out, list);
    const QByteArray bytes = out.data();
    for (auto _ : state) {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        std::vector<std::unique_ptr<TGradient>> loaded;
        TGradientFile::Read(in, loaded);
        benchmark::DoNotOptimize(loaded.data());
    }
}

// The working bitmap of the gradient tool painted afresh for one repaint of its
// preview: a radial gradient with a moved centre and focus scales, or an angle one,
// over a whole S x S frame, 5 stops.
void BM_GradientPreview(benchmark::State& state)
{
    const int size = int(state.range(1));
    const TGradient gradient = Stops(5);
    TGPBitmap bitmap(size, size);
    TGradientLayout layout;
    layout.Type = TGradientType(state.range(0));
    layout.Start = {size / 5, size / 4};
    layout.Stop = {size * 4 / 5, size * 3 / 4};
    layout.CenterX = 30;
    layout.CenterY = 60;
    layout.FocusX = 25;
    layout.FocusY = 40;
    for (auto _ : state) {
        PaintGradient(bitmap, &gradient, layout);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}

} // namespace

BENCHMARK(BM_GradientPreview)
    ->ArgNames({"type", "size"})
    ->ArgsProduct({{gtRadial, gtAngle}, {1024, 2048}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientFill)
    ->ArgNames({"type", "stops"})
    ->ArgsProduct({{gtLinear, gtRadial, gtReflected, gtDiamond, gtAngle}, {2, 100}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGradientFile)->Unit(benchmark::kMillisecond);
