#include "Batch/Widgets/FormImageToIco.h"
#include "Batch/Widgets/FormImport.h"
#include "BenchWorkspace.h"
#include "Formats/IOManager.h"
#include "Formats/IconWizardSeam.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Processing/Filters.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/AppContext.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QRadioButton>
#include <QSlider>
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
        OpenSettingsStore(Folder.path() + "/config.cfg");
        Context = std::make_unique<TApplicationContext>(Main);
    }
    ~Workbench()
    {
        Context.reset();
        CloseSettingsStore();
    }

    QTemporaryDir Folder;
    BenchMainWindow Main;
    std::unique_ptr<TApplicationContext> Context;
};

std::unique_ptr<TVTImage> PhotoFrame(int Side)
{
    auto frame = std::make_unique<TVTImage>(Side, Side, bc32Bits);
    PaintPhoto(frame->FBitmap, 7, true);
    return frame;
}

QString SavedPhoto(const QString& Folder, int Side)
{
    const QString path = Folder + QStringLiteral("/src%1.png").arg(Side);
    TGPBitmap picture(Side, Side);
    PaintPhoto(picture, 7, true);
    picture.Image().save(path);
    return path;
}

// The Windows wizard's 22 previews, the 256 x 256 one included, rebuilt as every
// sharpening change rebuilds them; range(1) is the sharpening level.
void BM_WindowsWizardPreview(benchmark::State& state)
{
    Workbench bench;
    const std::unique_ptr<TVTImage> source = PhotoFrame(int(state.range(0)));
    std::unique_ptr<TfrmImageToIco> form(CreateForm<TfrmImageToIco>());
    form->SetBmp(source.get());
    if (state.range(1) != 0) {
        form->cbSharpen->setChecked(true);
        form->barSharpen->setValue(int(state.range(1)));
        form->cbSharpenClick();
    }
    for (auto _ : state)
        form->CreatePreview();
}
BENCHMARK(BM_WindowsWizardPreview)
    ->Args({256, 0})
    ->Args({256, 3})
    ->Args({1024, 0})
    ->Args({1024, 3})
    ->Unit(benchmark::kMillisecond);

// The peer beside it: the same sizes as one icon from the same picture.
void BM_PeerConvertWindowsIcon(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString source = SavedPhoto(folder.path(), int(state.range(0)));
    for (auto _ : state)
        QProcess::execute(QStringLiteral("convert"), {source, QStringLiteral("-define"),
                                                      QStringLiteral("icon:auto-resize=256,64,48,40,32,24,20,16"),
                                                      folder.path() + QStringLiteral("/out.ico")});
}
BENCHMARK(BM_PeerConvertWindowsIcon)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// A wizard that answers at once: all six densities into a folder, overwriting.
class TInstantAndroid : public IIconWizards {
public:
    explicit TInstantAndroid(const QString& Folder) : FFolder(Folder) {}
    std::optional<TIconSetChoice> WindowsIcon(const TVTImage&) override { return std::nullopt; }
    std::optional<TIconSetChoice> MacIcon(const TVTImage&) override { return std::nullopt; }
    std::optional<TIconFilesChoice> AndroidIcon(const TVTImage&) override
    {
        TIconFilesChoice choice;
        choice.Ticked.assign(6, true);
        choice.Folder = FFolder;
        choice.Overwrite = true;
        return choice;
    }
    std::optional<TIconFilesChoice> IPhoneIcon(const TVTImage&) override { return std::nullopt; }

private:
    QString FFolder;
};

// The Android set of a 1024 x 1024 picture written to disk: six frames made, six PNG
// files written, folders included.
void BM_AndroidSetToDisk(benchmark::State& state)
{
    Workbench bench;
    QTemporaryDir out;
    TInstantAndroid wizards(out.path());
    IOMngr->SetIconWizards(&wizards);
    TVTLayeredImage doc;
    doc.InsertNewImage(1024, 1024, bc32Bits);
    PaintPhoto(doc.GetImage(0)->FBitmap, 7, true);
    doc.Select(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(IOMngr->ImageToAndroidIco(doc));
    IOMngr->SetIconWizards(nullptr);
}
BENCHMARK(BM_AndroidSetToDisk)->Unit(benchmark::kMillisecond);

// The peer beside it: six resizes of the same picture, one run each.
void BM_PeerConvertAndroidSet(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString source = SavedPhoto(folder.path(), 1024);
    for (auto _ : state)
        for (const int side : {192, 144, 96, 72, 48, 36})
            QProcess::execute(QStringLiteral("convert"),
                              {source, QStringLiteral("-resize"), QStringLiteral("%1x%1").arg(side),
                               folder.path() + QStringLiteral("/ic_%1.png").arg(side)});
}
BENCHMARK(BM_PeerConvertAndroidSet)->Unit(benchmark::kMillisecond);

// One step of dragging the crop rectangle over a 4000 x 3000 picture: the rectangle
// follows the pointer and the view repaints with the outline; at fit (0) and at 100 % (1).
void BM_ImportDragStep(benchmark::State& state)
{
    Workbench bench;
    TGPBitmap picture(4000, 3000);
    PaintPhoto(picture, 3, false);
    std::unique_ptr<TfrmImport> form(CreateForm<TfrmImport>());
    form->SetBitmap(&picture);
    form->resize(900, 700);
    form->show();
    QApplication::processEvents();
    if (state.range(0) == 1)
        form->btnOriginalClick();
    else
        form->btnFitClick();
    form->rbFixed->setChecked(true);
    form->cmbSize->setCurrentIndex(7);
    form->cmbSizeChange();
    form->rbCustom->setChecked(true);
    form->ImageMouseDown(Qt::LeftButton, {}, 20, 20);
    int step = 0;
    for (auto _ : state) {
        ++step;
        form->ImageMouseMove({}, 20 + step % 40, 20 + step % 30);
    }
    form->ImageMouseUp(Qt::LeftButton, {}, 20, 20);
}
BENCHMARK(BM_ImportDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    velto::RegisterDocumentFormats();
    velto::InstallSharpenFilter();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
