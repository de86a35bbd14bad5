/*
 * Edits a 5 x 5 convolution kernel with divisor and offset and runs it over the picture. A kernel
 * from a sample, a file or Reset goes into FFilter first, then through FillEdits into the boxes,
 * and ReadEdits takes it back clamped; typing goes straight through EditChanged to ReadEdits.
 * FFilling keeps EditChanged quiet while the boxes are being filled. FormCreate has to fill the
 * boxes before the base's step, and the destructor writes the last kernel to disk.
 */
#include "Processing/Widgets/FormFilter.h"

#include "Formats/IOManager.h"
#include "Model/VTImage.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Utilities.h"
#include "Workspace/NumericEdit.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// In list order: SampleType turns an entry's position into a filter type, so adding or moving a
// name here also means checking that method and the two positions below.
const char* const SampleNames[] = {"None",
                                   "Emboss Color",
                                   "Emboss Light",
                                   "Emboss Medium",
                                   "Emboss Dark",
                                   "Blur",
                                   "Blur Soft",
                                   "Blur More",
                                   "Motion Blur",
                                   "Sharpen",
                                   "Sharpen More",
                                   "Sharpen Less",
                                   "Sharpen Directional",
                                   "Find Edges (Vertical)",
                                   "Find Edges (Horizontal)",
                                   "Enhance Edges",
                                   "Detect Edges",
                                   "Edges Strong",
                                   "Edges Weak",
                                   "Contour",
                                   "Average",
                                   "Glow",
                                   "Waggle",
                                   "Pattern",
                                   "Paint Dark",
                                   "Paint Bright",
                                   "Shake",
                                   "Shake Less",
                                   "Pale",
                                   "Scene"};

// Positions of "Shake" and "Shake Less" in SampleNames, counted from 0. They are the two entries
// whose position can't simply be cast to a type.
constexpr int ShakeItem = 26;
constexpr int ShakeLessItem = 27;

// Attaches no handler, so the starting 0 goes unnoticed by the form. The divisor box has a minimum
// of 1, and its caller sets it to 1 afterwards.
TNumericEdit* NewEdit(const QString& name, int min, int max, QWidget* parent)
{
    auto* edit = new TNumericEdit(parent);
    edit->setObjectName(name);
    edit->SetMin(min);
    edit->SetMax(max);
    edit->SetInteger(0);
    edit->setFixedWidth(44);
    return edit;
}

QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Keeps Enter in a number box from pressing Reset, Load or Save.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QString FileNamePart(const QString& FileName)
{
    return QFileInfo(FileName).fileName();
}

// Names the file without its folder, to keep the message short.
void ShowFileError(const char* Key, const char* Default, const QString& FileName)
{
    ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage(QString::fromLatin1(Key), QString::fromLatin1(Default)),
                                      QStringLiteral("%s"), FileNamePart(FileName)),
                   TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

std::vector<TFileFilter> FilterTypes()
{
    return {{Lang.ReadMessage(QStringLiteral("msgAcf"), QStringLiteral("Custom filter")) + QStringLiteral(" (*.acf)"),
             {QStringLiteral("*.acf")}}};
}

} // namespace

TfrmFilter::TfrmFilter(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmFilter"), parent)
{
    setWindowTitle(QStringLiteral("Custom Filter"));
    QWidget* area = ContentArea();
    auto* matrix = new QGridLayout;
    matrix->setSpacing(3);
    for (int i = 0; i < 25; ++i) {
        // Box i sits in row i / 5 and column i % 5, the same mapping FillEdits and ReadEdits use
        // for the matrix: i = 13 is Edit14, in row 2, column 3, just right of the centre.
        Edits[size_t(i)] = NewEdit(QStringLiteral("Edit%1").arg(i + 1), -CoefficientMax, CoefficientMax, area);
        matrix->addWidget(Edits[size_t(i)], i / 5, i % 5);
    }
    // A lone 1 in the centre, with divisor 1 and offset 0, is the usual identity kernel.
    Edits[12]->SetInteger(1);
    Edit26 = NewEdit(QStringLiteral("Edit26"), 1, DivideMax, area);
    Edit26->SetInteger(1);
    Edit27 = NewEdit(QStringLiteral("Edit27"), -OffsetMax, OffsetMax, area);
    lblDiv = new QLabel(QStringLiteral("Divided by:"), area);
    lblDiv->setObjectName(QStringLiteral("lblDiv"));
    lblOffset = new QLabel(QStringLiteral("Offset:"), area);
    lblOffset->setObjectName(QStringLiteral("lblOffset"));
    lblSample = new QLabel(QStringLiteral("Samples"), area);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    cmbSample = new QComboBox(area);
    cmbSample->setObjectName(QStringLiteral("cmbSample"));
    for (const char* name : SampleNames)
        cmbSample->addItem(QString::fromLatin1(name));
    btnReset = NewButton(QStringLiteral("btnReset"), QStringLiteral("Reset"), area);
    btnLoad = NewButton(QStringLiteral("btnLoad"), QStringLiteral("Load..."), area);
    btnSave = NewButton(QStringLiteral("btnSave"), QStringLiteral("Save..."), area);

    auto* values = new QGridLayout;
    values->addWidget(lblDiv, 0, 0);
    values->addWidget(Edit26, 0, 1);
    values->addWidget(lblOffset, 1, 0);
    values->addWidget(Edit27, 1, 1);
    auto* side = new QVBoxLayout;
    side->addLayout(values);
    side->addWidget(lblSample);
    side->addWidget(cmbSample);
    side->addStretch();
    side->addWidget(btnReset);
    side->addWidget(btnLoad);
    side->addWidget(btnSave);
    auto* row = new QHBoxLayout(area);
    row->addLayout(matrix);
    row->addSpacing(12);
    row->addLayout(side);
    for (QObject* component :
         std::initializer_list<QObject*>{lblDiv, lblOffset, lblSample, cmbSample, btnReset, btnLoad, btnSave})
        Components().Add(component);

    // Attached after the starting values are set, so those don't reach EditChanged.
    for (TNumericEdit* edit : Edits)
        edit->OnChange = [this](QObject*) { EditChanged(); };
    Edit26->OnChange = [this](QObject*) { EditChanged(); };
    Edit27->OnChange = [this](QObject*) { EditChanged(); };
    // activated is emitted for a choice by the user and not for setCurrentIndex. Reset and Load
    // rely on this when they put the list back to "None" without triggering SampleChosen.
    connect(cmbSample, &QComboBox::activated, this, &TfrmFilter::SampleChosen);
    connect(btnReset, &QPushButton::clicked, this, &TfrmFilter::btnResetClick);
    connect(btnLoad, &QPushButton::clicked, this, &TfrmFilter::btnLoadClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmFilter::btnSaveClick);
    setFixedSize(460, 250);
}

TfrmFilter::~TfrmFilter()
{
    // FFilter is still alive in the destructor's body. A failed write is merely logged, as there
    // is no form left to report it on.
    const QString file = LastFilterFile();
    if (!FFilter.Save(file))
        qWarning("The last custom filter could not be written to %s", qPrintable(file));
}

QString TfrmFilter::LastFilterFile()
{
    return TPathUtilities::GetConfigFilePath() + QStringLiteral("/Last.acf");
}

// Index 5, "Blur", gives type 5, while 26 and 27 are picked out by name. Index 0, a negative index
// such as a combo box's -1, and anything from FilterTypeCount up give ftDefault.
TFilterType TfrmFilter::SampleType(int Index)
{
    if (Index == ShakeItem)
        return ftShake;
    if (Index == ShakeLessItem)
        return ftShakeLess;
    return Index > 0 && Index < FilterTypeCount ? TFilterType(Index) : ftDefault;
}

void TfrmFilter::FormCreate()
{
    // Anything but a regular file of the right size leaves the default kernel, quietly.
    const QString last = LastFilterFile();
    if (QFileInfo(last).isFile())
        FFilter.Load(last);
    // FillEdits restores the flag to the state it found, here raised, and so skips its closing
    // refresh. The preview is left to the base's step below.
    FFilling = true;
    FillEdits();
    FFilling = false;
    // The base's creation step may start the preview, with the kernel the boxes show.
    TfrmPreviewBase::FormCreate();
}

void TfrmFilter::FillEdits()
{
    // Setting a box can fire EditChanged, which would read half-filled boxes back into the kernel.
    // The earlier state is remembered so that a caller who raised the flag finds it still up.
    const bool filling = std::exchange(FFilling, true);
    // A copy, so the values still to be shown don't depend on FFilter during the loop.
    const TFilterRecord record = FFilter.Data;
    for (int i = 0; i < 25; ++i)
        Edits[size_t(i)]->SetInteger(
            std::clamp<int>(record.Matrix[size_t(i / 5)][size_t(i % 5)], -CoefficientMax, CoefficientMax));
    // A divisor of 0 or less, as a file might hold, becomes 1, so the kernel can't ask for a
    // division by zero.
    Edit26->SetInteger(std::clamp<int>(record.Divide, 1, DivideMax));
    Edit27->SetInteger(std::clamp<int>(record.Offset, -OffsetMax, OffsetMax));
    FFilling = filling;
    // Takes the clamped values back: a coefficient of 1500 shows as 999 and is then 999 in the
    // kernel too. This has to come before the refresh, which works from the kernel.
    ReadEdits();
    if (!FFilling)
        RefreshPreview();
}

void TfrmFilter::EditChanged()
{
    if (FFilling)
        return;
    ReadEdits();
    RefreshPreview();
}

// The casts to int16_t lose nothing, since the boxes are limited to 999 for coefficients and 9999
// for divisor and offset, well below 32767.
void TfrmFilter::ReadEdits()
{
    for (int i = 0; i < 25; ++i)
        FFilter.Data.Matrix[size_t(i / 5)][size_t(i % 5)] = int16_t(Edits[size_t(i)]->GetInteger());
    FFilter.Data.Divide = int16_t(Edit26->GetInteger());
    FFilter.Data.Offset = int16_t(Edit27->GetInteger());
}

void TfrmFilter::SampleChosen(int Index)
{
    FFilter.SetFilterType(SampleType(Index));
    FillEdits();
}

void TfrmFilter::btnResetClick()
{
    // Changes the list's display only; the kernel is reset by the next line.
    cmbSample->setCurrentIndex(0);
    FFilter.SetFilterType(ftDefault);
    FillEdits();
}

void TfrmFilter::LoadFilter(const QString& FileName)
{
    // Loaded into a separate object, so a file that can't be read leaves the present kernel and
    // boxes untouched.
    TFilter loaded;
    if (!QFileInfo(FileName).isFile() || !loaded.Load(FileName)) {
        ShowFileError("msgErrorOpen", "Cannot open file %s!", FileName);
        return;
    }
    FFilter.Data = loaded.Data;
    FillEdits();
}

// Asks before replacing an existing file, and any answer but Yes, closing the question included,
// writes nothing.
void TfrmFilter::SaveFilter(const QString& FileName)
{
    if (QFileInfo::exists(FileName)) {
        const QString question = ReplacePlaceholder(
            Lang.ReadMessage(QStringLiteral("msgSaveFile"), QStringLiteral("The file %s already exists. Overwrite?")),
            QStringLiteral("%s"), FileNamePart(FileName));
        if (ShowMessageDlg(question, TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
            return;
    }
    if (!FFilter.Save(FileName))
        ShowFileError("msgErrorSave", "Cannot save file %s!", FileName);
}

void TfrmFilter::btnLoadClick()
{
    if (!DialogService())
        return;
    TFileRequest request;
    request.Title = Lang.ReadMessage(QStringLiteral("msgLoadFilter"), QStringLiteral("Load Filter"));
    request.Kind = TFileDialogKind::fkOpen;
    request.DefaultSuffix = QStringLiteral("acf");
    request.Filters = FilterTypes();
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(request);
    if (!answer || answer->FileNames.isEmpty())
        return;
    // Done once a file has been picked, so leaving the dialog without one keeps the sample's name
    // in the list.
    cmbSample->setCurrentIndex(0);
    QString fileName = answer->FileNames.front();
    if (TIOManager::IsFileOK(fileName))
        LoadFilter(fileName);
}

void TfrmFilter::btnSaveClick()
{
    if (!DialogService())
        return;
    TFileRequest request;
    request.Title = Lang.ReadMessage(QStringLiteral("msgSaveFilter"), QStringLiteral("Save Filter"));
    request.Kind = TFileDialogKind::fkSave;
    request.DefaultSuffix = QStringLiteral("acf");
    request.FileName = Lang.ReadMessage(QStringLiteral("msgUntitled"), QStringLiteral("Untitled"));
    request.Filters = FilterTypes();
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(request);
    if (answer && !answer->FileNames.isEmpty())
        SaveFilter(answer->FileNames.front());
}

void TfrmFilter::Apply(bool Preview)
{
    const TProcessFilter filter;
    const TFilterRecord& kernel = FFilter.Data;
    // Read once before the loop, so all frames of one run are treated alike.
    const bool onAlpha = TImageCommand::FilterOnAlpha();
    ForEachTarget(Preview, [&](TVTImage& frame, const TGPBitmap* mask) {
        // A mask limits the filter to the selected part; without one the whole frame is processed.
        if (mask)
            filter.ProcessMasked(frame.FBitmap, *mask, kernel, onAlpha);
        else
            filter.Process(frame.FBitmap, kernel, onAlpha);
    });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
