#include "MainWindow/FormSnapshot.h"

#include "Formats/Exporters.h"
#include "Model/VTMultiImage.h"
#include "Services/Core/Language.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDIImage.h"
#include "Workspace/WindowManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace {

constexpr uint32_t Opaque = 0xFF000000u;
constexpr int MinimumSize = 1;
constexpr int MaximumSize = 20;
constexpr int DefaultSize = 8;

TGDIColor* ColorPanel(QWidget* Parent, const char* Name)
{
    auto* panel = new TGDIColor(Parent);
    panel->setObjectName(QString::fromLatin1(Name));
    panel->setFixedSize(36, 18);
    return panel;
}

} // namespace

QStringList InstalledFontFamilies()
{
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    return families;
}

TfrmSnapshot::TfrmSnapshot() : TfrmDialog(QStringLiteral("frmSnapshot"))
{
    setWindowTitle(QStringLiteral("Snapshot"));
    setSizeGripEnabled(true);
    setMinimumSize(400, 432);
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* options = new QVBoxLayout;

    grpType = new QGroupBox(QStringLiteral(" Snapshot Type "), this);
    grpType->setObjectName(QStringLiteral("grpType"));
    auto* typeColumn = new QVBoxLayout(grpType);
    rbAll = new QRadioButton(QStringLiteral("All opened images"), grpType);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbSelected = new QRadioButton(QStringLiteral("Selected image"), grpType);
    rbSelected->setObjectName(QStringLiteral("rbSelected"));
    rbSelected->setChecked(true);
    typeColumn->addWidget(rbAll);
    typeColumn->addWidget(rbSelected);
    options->addWidget(grpType);

    grpFormats = new QGroupBox(QStringLiteral(" Formats "), this);
    grpFormats->setObjectName(QStringLiteral("grpFormats"));
    auto* formatGrid = new QGridLayout(grpFormats);
    cb32bit = new QCheckBox(QStringLiteral("32 bits"), grpFormats);
    cb32bit->setObjectName(QStringLiteral("cb32bit"));
    cb32bit->setChecked(true);
    cb24Bit = new QCheckBox(QStringLiteral("24 bits"), grpFormats);
    cb24Bit->setObjectName(QStringLiteral("cb24Bit"));
    cb8Bit = new QCheckBox(QStringLiteral("8 bits"), grpFormats);
    cb8Bit->setObjectName(QStringLiteral("cb8Bit"));
    cb4Bit = new QCheckBox(QStringLiteral("4/1 bits"), grpFormats);
    cb4Bit->setObjectName(QStringLiteral("cb4Bit"));
    formatGrid->addWidget(cb32bit, 0, 0);
    formatGrid->addWidget(cb24Bit, 0, 1);
    formatGrid->addWidget(cb8Bit, 1, 0);
    formatGrid->addWidget(cb4Bit, 1, 1);
    options->addWidget(grpFormats);

    grpBackground = new QGroupBox(QStringLiteral(" Background "), this);
    grpBackground->setObjectName(QStringLiteral("grpBackground"));
    auto* backgroundGrid = new QGridLayout(grpBackground);
    rbColor = new QRadioButton(QStringLiteral("Color"), grpBackground);
    rbColor->setObjectName(QStringLiteral("rbColor"));
    rbColor->setChecked(true);
    pnlColor = ColorPanel(grpBackground, "pnlColor");
    pnlColor->SetColorARGB(0xFFFFFFFFu);
    rbTransparent = new QRadioButton(QStringLiteral("Transparent"), grpBackground);
    rbTransparent->setObjectName(QStringLiteral("rbTransparent"));
    backgroundGrid->addWidget(rbColor, 0, 0);
    backgroundGrid->addWidget(pnlColor, 0, 1);
    backgroundGrid->addWidget(rbTransparent, 1, 0);
    backgroundGrid->setColumnStretch(2, 1);
    options->addWidget(grpBackground);

    grpText = new QGroupBox(QStringLiteral(" Text "), this);
    grpText->setObjectName(QStringLiteral("grpText"));
    auto* textGrid = new QGridLayout(grpText);
    cbText = new QCheckBox(QStringLiteral("Show text"), grpText);
    cbText->setObjectName(QStringLiteral("cbText"));
    cbText->setChecked(true);
    pnlTextColor = ColorPanel(grpText, "pnlTextColor");
    pnlTextColor->SetColorARGB(0xFF000000u);
    auto* lblFont = new QLabel(QStringLiteral("&Font"), grpText);
    lblFont->setObjectName(QStringLiteral("lblFont"));
    cmbFont = new QComboBox(grpText);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->setMinimumWidth(120);
    cmbFont->setMaximumWidth(170);
    lblFont->setBuddy(cmbFont);
    auto* lblSize = new QLabel(QStringLiteral("&Size"), grpText);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    cmbSize = new QComboBox(grpText);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    lblSize->setBuddy(cmbSize);
    cbAntialias = new QCheckBox(QStringLiteral("Antialiasing"), grpText);
    cbAntialias->setObjectName(QStringLiteral("cbAntialias"));
    textGrid->addWidget(cbText, 0, 0);
    textGrid->addWidget(pnlTextColor, 0, 1);
    textGrid->addWidget(lblFont, 1, 0);
    textGrid->addWidget(cmbFont, 1, 1, 1, 2);
    textGrid->addWidget(lblSize, 2, 0);
    textGrid->addWidget(cmbSize, 2, 1);
    textGrid->addWidget(cbAntialias, 3, 0, 1, 3);
    textGrid->setColumnStretch(2, 1);
    options->addWidget(grpText);

    grpWatermark = new QGroupBox(QStringLiteral(" Watermark "), this);
    grpWatermark->setObjectName(QStringLiteral("grpWatermark"));
    auto* waterRow = new QHBoxLayout(grpWatermark);
    cbWatermark = new QCheckBox(QStringLiteral("Show watermark"), grpWatermark);
    cbWatermark->setObjectName(QStringLiteral("cbWatermark"));
    pnlWaterColor = ColorPanel(grpWatermark, "pnlWaterColor");
    pnlWaterColor->SetColorARGB(0xFF000000u);
    waterRow->addWidget(cbWatermark);
    waterRow->addWidget(pnlWaterColor);
    waterRow->addStretch();
    options->addWidget(grpWatermark);
    options->addStretch();
    body->addLayout(options);

    imgSnapshot = new TGDIAdvancedImage(this);
    imgSnapshot->setObjectName(QStringLiteral("imgSnapshot"));
    body->addWidget(imgSnapshot, 1);
    layout->addLayout(body, 1);
    layout->addLayout(CreateButtons(QStringLiteral("Save"), QStringLiteral("Close")));
    // The option groups keep their full height; the preview takes what is left.
    setMinimumHeight(std::max(432, layout->sizeHint().height()));
    resize(640, minimumHeight());

    for (QObject* part : std::initializer_list<QObject*>{
             grpType, rbAll, rbSelected, grpFormats, cb32bit, cb24Bit, cb8Bit, cb4Bit, grpBackground, rbColor,
             rbTransparent, grpText, cbText, lblFont, lblSize, cbAntialias, grpWatermark, cbWatermark})
        Components().Add(part);
    for (QCheckBox* format : {cb32bit, cb24Bit, cb8Bit, cb4Bit})
        connect(format, &QCheckBox::toggled, this, [this] { cbFormatClick(); });
    for (QAbstractButton* option :
         std::initializer_list<QAbstractButton*>{cbText, cbAntialias, cbWatermark, rbAll, rbColor})
        connect(option, &QAbstractButton::toggled, this, [this] { PaintImage(); });
    connect(cmbFont, &QComboBox::currentIndexChanged, this, [this] {
        FFontChosen = !FCreating;
        PaintImage();
    });
    connect(cmbSize, &QComboBox::currentIndexChanged, this, [this] { PaintImage(); });
    for (TGDIColor* panel : {pnlColor, pnlTextColor, pnlWaterColor})
        panel->OnClick = [this, panel](QObject*) { PanelColorClick(panel); };
}

TfrmSnapshot::~TfrmSnapshot()
{
    FormDestroy();
}

void TfrmSnapshot::FormCreate()
{
    TfrmDialog::FormCreate();
    FCreating = true;
    cmbFont->addItems(InstalledFontFamilies());
    for (int size = MinimumSize; size <= MaximumSize; ++size)
        cmbSize->addItem(QString::number(size));
    cmbSize->setCurrentIndex(1);
    Setting = std::make_unique<TfrmSnapshotSetting>();
    (Setting->All ? rbAll : rbSelected)->setChecked(true);
    cb32bit->setChecked(Setting->Format32);
    cb24Bit->setChecked(Setting->Format24);
    cb8Bit->setChecked(Setting->Format8);
    cb4Bit->setChecked(Setting->Format4);
    (Setting->BGTrans ? rbTransparent : rbColor)->setChecked(true);
    pnlColor->SetColorARGB(Setting->BGCol | Opaque);
    cbText->setChecked(Setting->Text);
    pnlTextColor->SetColorARGB(Setting->TextCol | Opaque);
    cbWatermark->setChecked(Setting->Water);
    pnlWaterColor->SetColorARGB(Setting->WaterCol | Opaque);
    cbAntialias->setChecked(Setting->Antialias);
    // A family that is not installed shows the one the system puts in its place.
    int font = cmbFont->findText(Setting->Font, Qt::MatchFixedString);
    if (font < 0)
        font = cmbFont->findText(QFontInfo(QFont(Setting->Font)).family(), Qt::MatchFixedString);
    if (font >= 0)
        cmbFont->setCurrentIndex(font);
    const int size = Setting->Size;
    cmbSize->setCurrentIndex((size >= MinimumSize && size <= MaximumSize ? size : DefaultSize) - MinimumSize);
    FCreating = false;
}

void TfrmSnapshot::FormDestroy()
{
    if (!Setting)
        return;
    FreeSizeSetting();
    Setting->All = rbAll->isChecked();
    Setting->Format32 = cb32bit->isChecked();
    Setting->Format24 = cb24Bit->isChecked();
    Setting->Format8 = cb8Bit->isChecked();
    Setting->Format4 = cb4Bit->isChecked();
    Setting->BGTrans = rbTransparent->isChecked();
    Setting->BGCol = pnlColor->ColorARGB() | Opaque;
    Setting->Text = cbText->isChecked();
    Setting->TextCol = pnlTextColor->ColorARGB() | Opaque;
    Setting->Water = cbWatermark->isChecked();
    Setting->WaterCol = pnlWaterColor->ColorARGB() | Opaque;
    Setting->Antialias = cbAntialias->isChecked();
    // The stored family stays as it was unless the user chose another.
    if (FFontChosen)
        Setting->Font = cmbFont->currentText();
    Setting->Size = cmbSize->currentIndex() + MinimumSize;
    Setting.reset();
}

TSnapshotOptions TfrmSnapshot::Options() const
{
    TSnapshotOptions options;
    options.Formats.clear();
    if (cb32bit->isChecked())
        options.Formats.push_back(32);
    if (cb24Bit->isChecked())
        options.Formats.push_back(24);
    if (cb8Bit->isChecked())
        options.Formats.push_back(8);
    if (cb4Bit->isChecked()) {
        options.Formats.push_back(4);
        options.Formats.push_back(1);
    }
    options.Transparent = rbTransparent->isChecked();
    options.BGColor = pnlColor->ColorARGB() | Opaque;
    options.Text = cbText->isChecked();
    options.TextColor = pnlTextColor->ColorARGB() | Opaque;
    options.Font = cmbFont->currentText();
    options.Size = cmbSize->currentIndex() + MinimumSize;
    options.Antialias = cbAntialias->isChecked();
    options.Watermark = cbWatermark->isChecked();
    options.WaterColor = pnlWaterColor->ColorARGB() | Opaque;
    return options;
}

std::vector<const TVTMultiImage*> TfrmSnapshot::Documents() const
{
    std::vector<const TVTMultiImage*> docs;
    if (!WinMngr)
        return docs;
    if (rbAll->isChecked()) {
        for (int i = 0; i < WinMngr->GetCount(); ++i)
            if (const TfrmCanvas* window = WinMngr->GetWindow(i); window && window->GetImage())
                docs.push_back(window->GetImage());
    } else if (WinMngr->Selected() && WinMngr->Selected()->GetImage()) {
        docs.push_back(WinMngr->Selected()->GetImage());
    }
    return docs;
}

void TfrmSnapshot::PaintImage()
{
    if (FCreating || !Setting || !WinMngr || WinMngr->GetCount() == 0)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<TGPBitmap> picture = TSnapshotPicture(Options()).Paint(Documents());
    QGuiApplication::restoreOverrideCursor();
    if (!picture) {
        ShowMessageDlg(Lang.ReadMessage(QStringLiteral("msgSnapshotError"),
                                        QStringLiteral("Error creating snapshot. Try closing a few windows.")),
                       TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        return;
    }
    FSnapshot = std::move(*picture);
    ShowPicture();
}

void TfrmSnapshot::ShowPicture()
{
    imgSnapshot->ResizeCanvas(FSnapshot.GetWidth(), FSnapshot.GetHeight());
    TGPBitmap* canvas = imgSnapshot->Image()->GetBitmap();
    if (canvas && canvas->GetWidth() == FSnapshot.GetWidth() && canvas->GetHeight() == FSnapshot.GetHeight())
        for (int y = 0; y < FSnapshot.GetHeight(); ++y)
            std::copy_n(FSnapshot.ScanLine(y), FSnapshot.GetWidth(), canvas->ScanLine(y));
    imgSnapshot->RefreshSize();
    imgSnapshot->Image()->update();
}

void TfrmSnapshot::cbFormatClick()
{
    PaintImage();
}

void TfrmSnapshot::PanelColorClick(TGDIColor* Panel)
{
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    const std::optional<QColor> chosen =
        dialogs->AskColor({QColor::fromRgb(Panel->ColorARGB() | Opaque), TColorDialogMode::cmFull});
    if (!chosen)
        return;
    Panel->SetColorARGB(chosen->rgb() | Opaque);
    PaintImage();
}

TFileRequest TfrmSnapshot::SaveRequest() const
{
    TFileRequest request;
    request.Title = QStringLiteral("Save Snapshot");
    const auto filter = [](const char* Key, const char* Default, const char* Shown, QStringList Patterns) {
        return TFileFilter{Lang.ReadMessage(QString::fromLatin1(Key), QString::fromLatin1(Default)) +
                               QString::fromLatin1(Shown),
                           std::move(Patterns)};
    };
    request.Filters = {
        filter("msgPng", "Portable Network Graphic", " (*.png)", {"*.png"}),
        filter("msgBmp", "Bitmap Image", " (*.bmp)", {"*.bmp"}),
        filter("msgJpg", "Jpeg Image", " (*.jpeg, *.jpg)", {"*.jpeg", "*.jpg"}),
        filter("msgTiff", "Tagged Image File Format", " (*.tif, *.tiff)", {"*.tiff", "*.tif"}),
        filter("msgJpg2000", "Jpeg 2000 Image", " (*.jp2, *.j2k)", {"*.jp2", "*.j2k"}),
    };
    request.FilterIndex = 1;
    request.FileName = Lang.ReadMessage(QStringLiteral("msgUntitled"), QStringLiteral("Untitled"));
    request.Kind = TFileDialogKind::fkSave;
    return request;
}

QString TfrmSnapshot::SnapshotFileName(const QString& Chosen, int FilterIndex)
{
    static const char* const extensions[] = {".png", ".bmp", ".jpg", ".tif", ".jp2"};
    const QString extension = QString::fromLatin1(extensions[std::clamp(FilterIndex, 1, 5) - 1]);
    const QFileInfo info(Chosen);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf('.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString folder = Chosen.left(Chosen.size() - name.size());
    return folder + base + extension;
}

void TfrmSnapshot::OkClicked()
{
    IDialogService* dialogs = DialogService();
    const std::optional<TFileAnswer> answer = dialogs ? dialogs->AskFile(SaveRequest()) : std::nullopt;
    if (!answer || answer->FileNames.isEmpty()) {
        done(mrOk);
        return;
    }
    const QString fileName = SnapshotFileName(answer->FileNames.front(), answer->FilterIndex);
    std::unique_ptr<TExport> exporter =
        TExporterFactory::CreateExporter(QLatin1Char('.') + QFileInfo(fileName).suffix().toLower());
    if (!exporter || FSnapshot.IsNull()) {
        done(mrOk);
        return;
    }
    if (!exporter->ExportImage(FSnapshot, fileName) && !exporter->WasCanceled()) {
        ShowMessageDlg(
            ReplacePlaceholder(Lang.ReadMessage(QStringLiteral("msgErrorSave"), QStringLiteral("Cannot save file %s!")),
                               QStringLiteral("%s"), fileName),
            TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        return;
    }
    done(mrOk);
}

void TfrmSnapshot::showEvent(QShowEvent* event)
{
    TfrmDialog::showEvent(event);
    PaintImage();
    imgSnapshot->SetZoomOriginal();
}

} // namespace velto
