/*
 * Builds a modal editor around one working brush that the form owns. A table of slider rows drives
 * the layout, and a pair of member pointers per row ties each slider to a getter and setter of
 * that brush. Data runs both ways: showing the form copies the brush into the sliders, and moving
 * a slider writes the brush and redraws the preview. FUpdating keeps the first direction from
 * triggering the second. The preview colour lives in the settings object and is copied to the
 * brush at each redraw.
 */
#include "Processing/Widgets/FormBrushEdit.h"

#include "Formats/Importers.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/FormSetting.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

// Set by the constructor and cleared by the destructor, so it can be null and needs a check before
// use.
TfrmBrushEdit* frmBrushEdit = nullptr;

namespace {

// A slider of the editor: its number, tab, caption, range and unit.
struct TSliderRow {
    // Index into GDITrackBarEdit and key for Binding; it also ends the object names, so it must be
    // unique and stay within 1 to 16.
    int Number;
    // Index into the constructor's four pages, 0 to 3.
    int Tab;
    const char* Caption;
    int Min, Max;
    // Read as UTF-8, which the degree sign needs.
    const char* Unit;
};

// Rows are laid out in this order within their tab, not by number: 9 stands after 14, so Opacity
// Jitter comes last among the colour sliders.
constexpr TSliderRow SliderRows[] = {
    {1, 0, "Size", 1, 100, "px"},
    {2, 0, "Angle", 0, 359, "\u00B0"},
    {3, 0, "Spacing", 1, 300, "%"},
    {5, 0, "Width", 1, 100, "%"},
    {6, 0, "Height", 1, 100, "%"},
    {7, 1, "Size Jitter", 0, 100, "%"},
    {8, 1, "Angle Jitter", 0, 100, "%"},
    {10, 1, "Width Jitter", 0, 100, "%"},
    {11, 1, "Height Jitter", 0, 100, "%"},
    {12, 2, "Hue Jitter", 0, 100, "%"},
    {13, 2, "Saturation Jitter", 0, 100, "%"},
    {14, 2, "Brightness Jitter", 0, 100, "%"},
    {9, 2, "Opacity Jitter", 0, 100, "%"},
    {15, 3, "X Position Jitter", 0, 100, "px"},
    {16, 3, "Y Position Jitter", 0, 100, "px"},
};

// The brush value a slider shows and sets.
struct TSliderBinding {
    // Pointers to members rather than to a value, so a binding holds no brush and is applied to
    // *FBrush at the time of use.
    int (TBrush::*Get)() const;
    void (TBrush::*Set)(int);
};

// Maps a row's number to its accessors. Number 16 has no case of its own and takes the default, so
// a new row needs a new case here, or its slider would drive the vertical position jitter.
TSliderBinding Binding(int Number)
{
    switch (Number) {
    case 1:
        return {&TBrush::Size, &TBrush::SetSize};
    case 2:
        return {&TBrush::Angle, &TBrush::SetAngle};
    case 3:
        return {&TBrush::Spacing, &TBrush::SetSpacing};
    case 5:
        return {&TBrush::Width, &TBrush::SetWidth};
    case 6:
        return {&TBrush::Height, &TBrush::SetHeight};
    case 7:
        return {&TBrush::SizeJitter, &TBrush::SetSizeJitter};
    case 8:
        return {&TBrush::AngleJitter, &TBrush::SetAngleJitter};
    case 9:
        return {&TBrush::OpacityJitter, &TBrush::SetOpacityJitter};
    case 10:
        return {&TBrush::WidthJitter, &TBrush::SetWidthJitter};
    case 11:
        return {&TBrush::HeightJitter, &TBrush::SetHeightJitter};
    case 12:
        return {&TBrush::HueJitter, &TBrush::SetHueJitter};
    case 13:
        return {&TBrush::SaturationJitter, &TBrush::SetSaturationJitter};
    case 14:
        return {&TBrush::BrightnessJitter, &TBrush::SetBrightnessJitter};
    case 15:
        return {&TBrush::PosXJitter, &TBrush::SetXJitter};
    default:
        return {&TBrush::PosYJitter, &TBrush::SetYJitter};
    }
}

QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Enter belongs to the form.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Reads a translated text and puts the file name in. The longer placeholder must go first:
// replacing %s first would turn "File %s1 not found!" into "File a.png1 not found!".
QString Message(const char* Key, const char* Text, const QString& FileName)
{
    QString text = Lang.ReadMessage(QString::fromLatin1(Key), QString::fromLatin1(Text));
    text = ReplacePlaceholder(text, QStringLiteral("%s1"), FileName);
    return ReplacePlaceholder(text, QStringLiteral("%s"), FileName);
}

} // namespace

// The brush and the settings are made before any control, because the handlers set up below use
// both. OK and Cancel only end the dialog with a result; taking over the edited brush is left to
// the caller.
TfrmBrushEdit::TfrmBrushEdit(QWidget* parent) : TfrmBase(QStringLiteral("frmBrushEdit"), parent)
{
    setWindowTitle(QStringLiteral("Brush Editor"));
    frmBrushEdit = this;
    FBrush = std::make_unique<TBrush>();
    Setting = std::make_unique<TFrmBrushEditSetting>();

    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
    nameLabel->setObjectName(QStringLiteral("lblName"));
    edtName = new QLineEdit(Lang.ReadMessage(QStringLiteral("msgCustom"), QStringLiteral("Custom")), this);
    edtName->setObjectName(QStringLiteral("edtName"));
    nameLabel->setBuddy(edtName);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const char* tabs[] = {"Brush", "Shape Dynamics", "Color Dynamics", "Scattering"};
    std::array<QVBoxLayout*, 4> pages{};
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget(PageControl1);
        page->setObjectName(QStringLiteral("tab%1").arg(i + 1));
        pages[size_t(i)] = new QVBoxLayout(page);
        PageControl1->addTab(page, QString::fromLatin1(tabs[i]));
    }
    for (const TSliderRow& row : SliderRows) {
        auto* line = new QHBoxLayout;
        auto* caption = new QLabel(QString::fromUtf8(row.Caption), this);
        caption->setObjectName(QStringLiteral("lblSlider%1").arg(row.Number));
        caption->setMinimumWidth(110);
        auto* slider = new TGDITrackBarEdit(this);
        slider->setObjectName(QStringLiteral("GDITrackBarEdit%1").arg(row.Number));
        slider->SetMin(row.Min);
        slider->SetMax(row.Max);
        slider->SetContinousUpdate(true);
        slider->setMinimumSize(180, 21);
        auto* unit = new QLabel(QString::fromUtf8(row.Unit), this);
        unit->setObjectName(QStringLiteral("lblUnit%1").arg(row.Number));
        line->addWidget(caption);
        line->addWidget(slider, 1);
        line->addWidget(unit);
        pages[size_t(row.Tab)]->addLayout(line);
        // Only the caption is registered here; the unit label stays out.
        Components().Add(caption);
        GDITrackBarEdit[size_t(row.Number)] = slider;
        const TSliderBinding binding = Binding(row.Number);
        // The binding is captured by value because it is a local of this loop pass. While
        // ShowBrush fills the sliders the handler does nothing, so the brush is not written from a
        // half-filled form.
        slider->OnChange = [this, slider, binding](QObject*) {
            if (FUpdating)
                return;
            ((*FBrush).*binding.Set)(slider->GetPosition());
            RefreshPreview();
        };
    }
    auto* maskRow = new QHBoxLayout;
    auto* maskLabel = new QLabel(QStringLiteral("&Mask:"), this);
    maskLabel->setObjectName(QStringLiteral("lblMask"));
    edtMask = new QLineEdit(this);
    edtMask->setObjectName(QStringLiteral("edtMask"));
    // Enter in this box has to be caught before the line edit sees it: the line edit lets the key
    // pass on to the form, where keyPressEvent would click OK and close the editor.
    edtMask->installEventFilter(this);
    maskLabel->setBuddy(edtMask);
    btnBrowse = NewButton(QStringLiteral("btnBrowse"), QStringLiteral("..."), this);
    btnBrowse->setFixedWidth(28);
    maskRow->addWidget(maskLabel);
    maskRow->addWidget(edtMask, 1);
    maskRow->addWidget(btnBrowse);
    pages[0]->addLayout(maskRow);
    // The stretch takes the spare height, so pages with few sliders keep their rows at the top.
    for (QVBoxLayout* page : pages)
        page->addStretch(1);

    auto* group = new QGroupBox(QStringLiteral(" Preview "), this);
    group->setObjectName(QStringLiteral("grpPreview"));
    auto* groupLayout = new QVBoxLayout(group);
    imgPrev = new TGDIImage(group);
    imgPrev->setObjectName(QStringLiteral("imgPrev"));
    imgPrev->setFixedHeight(64);
    imgPrev->setToolTip(QStringLiteral("Click to choose the preview color"));
    imgPrev->OnMouseUp = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
        if (Button == Qt::LeftButton)
            imgPrevClick();
    };
    // The number of stamps in the stroke depends on the canvas width, so a new size needs a full
    // redraw.
    imgPrev->OnCanvasResized = [this](QObject*) { RefreshPreview(); };
    groupLayout->addWidget(imgPrev);

    btnOK = NewButton(QStringLiteral("btnOK"), QStringLiteral("OK"), this);
    btnCancel = NewButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(edtName, 1);
    layout->addLayout(nameRow);
    layout->addWidget(PageControl1);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The list type is spelled out because labels, a group box and buttons give the compiler no
    // common type to deduce.
    for (QObject* component : std::initializer_list<QObject*>{nameLabel, maskLabel, group, btnOK, btnCancel})
        Components().Add(component);

    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The height comes from the finished layout, so this has to stay after all rows are added.
    resize(426, sizeHint().height());
}

TfrmBrushEdit::~TfrmBrushEdit()
{
    // The preview colour is what the preview last painted with.
    Setting->PreviewColor.Set(FBrush->Color());
    Setting->Save();
    // Another editor built later may have taken the global over; only the one it still points to
    // may clear it.
    if (frmBrushEdit == this)
        frmBrushEdit = nullptr;
}

// Every result other than mrOk is turned into mrCancel, so callers need to tell just two values
// apart.
int TfrmBrushEdit::ShowModal()
{
    setResult(mrCancel);
    return exec() == mrOk ? mrOk : mrCancel;
}

void TfrmBrushEdit::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    // Set after the base call, so hiding wins over whatever the base chose.
    action = TCloseAction::caHide;
}

uint32_t TfrmBrushEdit::PreviewColor() const
{
    return Setting->PreviewColor.Get();
}

// Copies the working brush into the sliders. The flag spans the whole loop; without it a change
// reported by one slider would write back to the brush and redraw the preview while the others
// still show old values.
void TfrmBrushEdit::ShowBrush()
{
    FUpdating = true;
    for (const TSliderRow& row : SliderRows)
        GDITrackBarEdit[size_t(row.Number)]->SetPosition(((*FBrush).*Binding(row.Number).Get)());
    FUpdating = false;
}

void TfrmBrushEdit::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Made at the first show and kept for later ones.
    if (!FFormSetting)
        FFormSetting = std::make_unique<TFormSetting>(this, false);
    // Whatever the caller put into Brush() before showing the form reaches the sliders here.
    ShowBrush();
    RefreshPreview();
}

// Draws the plain tip in a column at the left and a sample stroke from x = 70 to the right edge.
// It leaves quietly when the settings, the image or its canvas do not exist yet, so handlers may
// call it early.
void TfrmBrushEdit::RefreshPreview()
{
    if (!Setting || !imgPrev)
        return;
    imgPrev->AllocateCanvas();
    TGPGraphics* canvas = imgPrev->GetCanvas();
    TGPBitmap* bitmap = imgPrev->GetBitmap();
    if (!canvas || !bitmap)
        return;
    // The colour goes in before the tip is made, and the destructor later reads it back from the
    // brush.
    FBrush->SetColor(Setting->PreviewColor.Get());
    // Zero is fully transparent; without the wipe, each redraw would add its stamps to the
    // previous ones.
    canvas->Clear(0);
    FBrush->MakeBrushNormal();
    const int w = bitmap->GetWidth();
    const int h = bitmap->GetHeight();
    // Capped at 50 so that a large brush still fits the tip column, which spans x = 10 to 60. A 30
    // pixel tip starts at (50 - 30) / 2 + 10 = 20 and ends at 50.
    const int d = std::min(FBrush->Brush().GetWidth(), 50);
    // Spacing is a percentage of the drawn width: 25 % of 40 gives 10 pixels. At 1 % of 50 the
    // division gives 0, and the lower bound of 1 keeps the remainder below from dividing by zero.
    const int step = int(std::max<int64_t>(1, int64_t(FBrush->Spacing()) * d / 100));
    canvas->SetInterpolationMode(TInterpolationMode::InterpolationModeHighQualityBicubic);
    canvas->DrawImage(FBrush->Brush(), TGPRectF{float((50 - d) / 2 + 10), float((h - d) / 2), float(d), float(d)});
    // The limit keeps the last stamp inside the canvas before scatter: with w = 400 and d = 40, i
    // ends at 290 and the stamp spans 360 to 400. A canvas narrower than d + 70 gets no stroke.
    for (int i = 0; i <= w - d - 70; ++i)
        if (i % step == 0) {
            // Made anew for each stamp, so the jitters can vary along the stroke; the scatter
            // offsets must be read after this call.
            FBrush->MakeBrush(false);
            canvas->DrawImage(FBrush->Brush(), TGPRectF{float(70 + i + FBrush->ScatterX),
                                                        float((h - d) / 2 + FBrush->ScatterY), float(d), float(d)});
        }
    imgPrev->Repaint();
}

bool TfrmBrushEdit::LoadMask(const QString& FileName)
{
    const QString bare = QFileInfo(FileName).fileName();
    // A folder or an empty text also fails this test and is reported as not found.
    if (!QFileInfo(FileName).isFile()) {
        ShowMessageDlg(Message("msgNoFile", "File %s1 not found!", bare), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        return false;
    }
    TImportGeneral importer;
    importer.FVerbose = false;
    const std::optional<TGPBitmap> picture = importer.Import(FileName);
    // An unreadable picture and one the brush refuses end in the same message, and the preview is
    // left as it was.
    if (!picture || !FBrush->LoadMask(*picture)) {
        ShowMessageDlg(Message("msgErrorOpen", "Cannot open file %s!", bare), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        return false;
    }
    RefreshPreview();
    return true;
}

void TfrmBrushEdit::btnBrowseClick()
{
    if (!DialogService())
        return;
    TFileRequest request;
    request.Title = Lang.ReadMessage(QStringLiteral("msgOpenMask"), QStringLiteral("Open Mask"));
    request.Kind = TFileDialogKind::fkOpen;
    request.Filters = {{Lang.ReadMessage(QStringLiteral("msgPng"), QStringLiteral("Portable Network Graphic")) +
                            QStringLiteral(" (*.png)"),
                        {QStringLiteral("*.png")}}};
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(request);
    if (!answer || answer->FileNames.isEmpty())
        return;
    const QString fileName = answer->FileNames.front();
    // Setting the text sends no key press, so the event filter does not run and the mask is loaded
    // explicitly below. The path stays in the box even if loading fails.
    edtMask->setText(fileName);
    edtMask->setToolTip(fileName);
    LoadMask(fileName);
}

void TfrmBrushEdit::imgPrevClick()
{
    if (!DialogService())
        return;
    TColorRequest request;
    request.Initial = QColor::fromRgb(Setting->PreviewColor.Get() | 0xFF000000u);
    request.Mode = TColorDialogMode::cmFull;
    const std::optional<QColor> answer = DialogService()->AskColor(request);
    if (!answer || !answer->isValid())
        return;
    // Keeps red, green and blue and forces full opacity: pure green is stored as 0xFF00FF00. The
    // redraw then hands the colour to the brush.
    Setting->PreviewColor.Set(0xFF000000u | (answer->rgb() & 0xFFFFFFu));
    RefreshPreview();
}

bool TfrmBrushEdit::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtMask && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            edtMask->setToolTip(edtMask->text());
            LoadMask(edtMask->text());
            // True stops the key here, so it does not go on to the form and click OK.
            return true;
        }
    }
    return TfrmBase::eventFilter(Watched, Event);
}

// Enter and Escape go through the buttons, so they share the buttons' handlers and do nothing
// while a button is disabled. Returning early keeps the base class from handling the same key
// again.
void TfrmBrushEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        btnCancel->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

} // namespace velto
