/*
 * Builds the shape tools' option panel and turns its state into what drawing needs: numbers in
 * fixed ranges, a blend object and a brush. The constructor creates and connects the controls,
 * FormCreate then loads the stored options into them, and FormDestroy writes them back. Fill and
 * outline type are held in fields beside the buttons, so changes have to go through
 * SetGradientType and SetOutlineType, which keep the two in step. SetGradientType also decides
 * which groups of gradient options are visible. CreateBrush combines the fill type, the selected
 * gradient and Reverse at the moment of the call.
 */
#include "Tools/FormToolRect.h"

#include "Platform/GPBrush.h"
#include "Processing/Widgets/GradientManager.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/NumericEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace velto {

namespace {

// The form-image entries of the buttons.
constexpr int ImageOutline = 13;
constexpr int ImageOutlineFill = 14;
constexpr int ImageFill = 15;
constexpr int ImageSolid = 16;
constexpr int ImageLinear = 17;
constexpr int ImageReflected = 18;
constexpr int ImageRadial = 19;
constexpr int ImageDiamond = 20;

QToolButton* GroupButton(QWidget* parent, const char* name, const QString& hint, QButtonGroup& group)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    group.addButton(button);
    return button;
}

TNumericEdit* NumberBox(QWidget* parent, const char* name, int min, int max, int value, const QString& hint)
{
    auto* edit = new TNumericEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The range is set before the value, so that the value is entered under its final limits.
    edit->SetMin(min);
    edit->SetMax(max);
    edit->SetInteger(value);
    edit->setToolTip(hint);
    // The sample text is one digit longer than "-180", the longest value that any of these boxes'
    // ranges allows, and the 12 pixels are added on top.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-1800")) + 12);
    return edit;
}

QLabel* Caption(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QFrame* Separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Stored types the panel does not offer (the angle gradient, anything past solid) read
// as a solid fill.
TGradientType OfferedType(int Value)
{
    // The parameter is a plain int because stored numbers arrive here unchecked; the cast is
    // reached only for the four listed values.
    switch (Value) {
    case gtLinear:
    case gtRadial:
    case gtReflected:
    case gtDiamond:
        return TGradientType(Value);
    default:
        return gtSolid;
    }
}

} // namespace

TfrmToolRect::TfrmToolRect(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolRect"), parent)
{
    // Set here already, so GetBlendMode has an object to return even before FormCreate.
    FBlendMode = TBlendUtility::BlendFactory(bmNormal);
    // Opaque black at position 0 and opaque white at 1 form the gradient that GetGradient falls
    // back on.
    FNoLibrary.Add(ctCustom, 0xFF000000u, 0.0);
    FNoLibrary.Add(ctCustom, 0xFFFFFFFFu, 1.0);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    // Adds a control to the row and to Components() in one step. The separators and the three
    // option containers go into the layout alone; the controls inside the containers are
    // registered one by one.
    auto add = [&](QWidget* widget) {
        layout->addWidget(widget);
        Components().Add(widget);
    };

    add(Caption(this, "lblWidth", QStringLiteral("Outline Width")));
    barWidth = new TGDITrackBarEdit(this);
    barWidth->setObjectName(QStringLiteral("barWidth"));
    barWidth->SetMin(1);
    barWidth->SetMax(100);
    barWidth->SetPosition(1);
    barWidth->setFixedWidth(130);
    add(barWidth);
    add(Caption(this, "lblPx", QStringLiteral("px")));
    layout->addWidget(Separator(this));

    // A QButtonGroup is exclusive by default. Outline and fill need a group each, so that one
    // button of either kind can be down at the same time.
    auto* outlineGroup = new QButtonGroup(this);
    btnOutline = GroupButton(this, "btnOutline", QStringLiteral("Outline only"), *outlineGroup);
    btnOutlineFill = GroupButton(this, "btnOutlineFill", QStringLiteral("Outline and fill"), *outlineGroup);
    btnFill = GroupButton(this, "btnFill", QStringLiteral("Fill only"), *outlineGroup);
    for (QToolButton* button : {btnOutline, btnOutlineFill, btnFill})
        add(button);
    layout->addWidget(Separator(this));

    auto* fillGroup = new QButtonGroup(this);
    btnSolid = GroupButton(this, "btnSolid", QStringLiteral("Solid Fill"), *fillGroup);
    btnLinear = GroupButton(this, "btnLinear", QStringLiteral("Linear Gradient"), *fillGroup);
    btnRadial = GroupButton(this, "btnRadial", QStringLiteral("Radial Gradient"), *fillGroup);
    btnReflected = GroupButton(this, "btnReflected", QStringLiteral("Reflected Gradient"), *fillGroup);
    btnDiamond = GroupButton(this, "btnDiamond", QStringLiteral("Diamond Gradient"), *fillGroup);
    for (QToolButton* button : {btnSolid, btnLinear, btnRadial, btnReflected, btnDiamond})
        add(button);
    layout->addWidget(Separator(this));

    add(Caption(this, "lblMode", QStringLiteral("Mode")));
    cmbBlendModes = new QComboBox(this);
    cmbBlendModes->setObjectName(QStringLiteral("cmbBlendModes"));
    cmbBlendModes->setMaxVisibleItems(25);
    add(cmbBlendModes);
    add(Caption(this, "lblOpacity", QStringLiteral("Opacity")));
    barOpac = new TGDITrackBarEdit(this);
    barOpac->setObjectName(QStringLiteral("barOpac"));
    barOpac->SetMin(0);
    barOpac->SetMax(100);
    barOpac->SetPosition(100);
    // The number field's own width is added to a fixed part, so the slider does not lose room to a
    // wider field.
    barOpac->setFixedWidth(103 + barOpac->GetEditWidth());
    add(barOpac);
    add(Caption(this, "lblPercent", QStringLiteral("%")));

    // The angle options share a container with their separator, so ArrangeOptions can show or hide
    // them together with one call.
    pnlAngle = new QWidget(this);
    pnlAngle->setObjectName(QStringLiteral("pnlAngle"));
    auto* angleLayout = new QHBoxLayout(pnlAngle);
    angleLayout->setContentsMargins(0, 0, 0, 0);
    angleLayout->setSpacing(4);
    angleLayout->addWidget(Separator(pnlAngle));
    lblAngle = Caption(pnlAngle, "lblAngle", QStringLiteral("Gradient Angle"));
    edtAngle = NumberBox(pnlAngle, "edtAngle", -180, 180, 0, QStringLiteral("Gradient Angle"));
    for (QWidget* widget : std::initializer_list<QWidget*>{lblAngle, edtAngle}) {
        angleLayout->addWidget(widget);
        Components().Add(widget);
    }
    layout->addWidget(pnlAngle);

    pnlCenter = new QWidget(this);
    pnlCenter->setObjectName(QStringLiteral("pnlCenter"));
    auto* centerLayout = new QHBoxLayout(pnlCenter);
    centerLayout->setContentsMargins(0, 0, 0, 0);
    centerLayout->setSpacing(4);
    centerLayout->addWidget(Separator(pnlCenter));
    QLabel* lblCenter = Caption(pnlCenter, "lblCenter", QStringLiteral("Center"));
    edtX = NumberBox(pnlCenter, "edtX", 0, 100, 50, QStringLiteral("Center"));
    edtY = NumberBox(pnlCenter, "edtY", 0, 100, 50, QStringLiteral("Center"));
    QLabel* lblFocus = Caption(pnlCenter, "lblFocus", QStringLiteral("Focus Scales"));
    edtFocusX = NumberBox(pnlCenter, "edtFocusX", 0, 100, 0, QStringLiteral("Focus Scales"));
    edtFocusY = NumberBox(pnlCenter, "edtFocusY", 0, 100, 0, QStringLiteral("Focus Scales"));
    for (QWidget* widget : std::initializer_list<QWidget*>{lblCenter, edtX, edtY, lblFocus, edtFocusX, edtFocusY}) {
        centerLayout->addWidget(widget);
        Components().Add(widget);
    }
    layout->addWidget(pnlCenter);

    pnlProp = new QWidget(this);
    pnlProp->setObjectName(QStringLiteral("pnlProp"));
    auto* propLayout = new QHBoxLayout(pnlProp);
    propLayout->setContentsMargins(8, 0, 0, 0);
    propLayout->setSpacing(4);
    cbReverse = new QCheckBox(QStringLiteral("Reverse"), pnlProp);
    cbReverse->setObjectName(QStringLiteral("cbReverse"));
    propLayout->addWidget(cbReverse);
    propLayout->addWidget(Separator(pnlProp));
    Components().Add(cbReverse);
    layout->addWidget(pnlProp);

    lblRadius = Caption(this, "lblRadius", QStringLiteral("Radius"));
    edtRadius = NumberBox(this, "edtRadius", 0, 500, 10, QStringLiteral("Radius"));
    add(lblRadius);
    add(edtRadius);
    layout->addStretch(1);

    // buttonClicked is emitted for clicks and not for setChecked, so the setter can press the
    // button itself without coming back here.
    connect(outlineGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        SetOutlineType(button == btnOutline ? otOutline : button == btnFill ? otFill : otOutlineFill);
    });
    connect(fillGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* button) {
        SetGradientType(button == btnLinear      ? gtLinear
                        : button == btnRadial    ? gtRadial
                        : button == btnReflected ? gtReflected
                        : button == btnDiamond   ? gtDiamond
                                                 : gtSolid);
    });
    connect(cmbBlendModes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { BlendModeChanged(); });
    for (TGDITrackBarEdit* bar : {barWidth, barOpac})
        bar->SetContinousUpdate(true);
    resize(sizeHint().width(), 38);
}

TfrmToolRect::~TfrmToolRect()
{
    FormDestroy();
}

void TfrmToolRect::FormCreate()
{
    TfrmTransparent::FormCreate();
    TBlendUtility::FillBlendCombo(*cmbBlendModes);
    // Called directly so that the blend object matches the combo whether or not filling it
    // signalled an index change.
    BlendModeChanged();
    for (QToolButton* button :
         {btnOutline, btnOutlineFill, btnFill, btnSolid, btnLinear, btnRadial, btnReflected, btnDiamond})
        button->setText(QString());
    // Gives the buttons the built-in pictures when no theme is loaded, a case in which SetTheme
    // leaves the icons alone.
    if (!ThemeMngr || !ThemeMngr->Loaded())
        SetImages(TThemeManager::BuiltInList(TThemeList::tlFormImages));
    Setting = std::make_unique<TFrmToolRectSetting>();
    // Stored numbers may lie outside the controls' ranges and are pulled to the nearest limit: a
    // width of 0 becomes 1 and 250 becomes 100.
    barWidth->SetPosition(std::clamp<int>(Setting->Width, 1, 100));
    edtAngle->SetInteger(std::clamp<int>(Setting->Angle, -180, 180));
    edtRadius->SetInteger(std::clamp<int>(Setting->Radius, 0, 500));
    cbReverse->setChecked(Setting->Reverse);
    // An unknown fill type becomes solid instead of the nearest number, since neighbouring numbers
    // do not mean similar fills. The call also sets the first visibility of the option groups.
    SetGradientType(OfferedType(Setting->GradientType));
    // The outline numbers run without gaps from 0 to 2, so clamping gives a valid type: 7 becomes
    // otFill and -1 becomes otOutline.
    SetOutlineType(TOutlineType(std::clamp<int>(Setting->OutlineType, otOutline, otFill)));
    // The radius starts hidden until ShowRadius(true) is called. The hidden box keeps its value,
    // so GetRadius and FormDestroy still read it.
    ShowRadius(false);
}

void TfrmToolRect::FormDestroy()
{
    // Without FormCreate there is nothing to write, and the controls' starting values must not
    // replace the stored ones.
    if (!Setting)
        return;
    // Fill and outline type come from the fields, the rest through the clamping getters, so what
    // is stored is within range. Blend mode, opacity, centre and focus are not stored. Setting is
    // kept, so another call, such as the destructor's, writes the state of that moment again.
    Setting->GradientType.Set(FGradientType);
    Setting->OutlineType.Set(FOutlineType);
    Setting->Width.Set(GetLineWidth());
    Setting->Angle.Set(GetAngle());
    Setting->Radius.Set(GetRadius());
    Setting->Reverse.Set(GetReverse());
    Setting->Save();
}

void TfrmToolRect::SetImages(const TPngImageList& Images)
{
    // Each button is paired with its picture by name because the orders differ: the reflected
    // picture has the lower index, while the radial button stands first in the row.
    const std::pair<QToolButton*, int> pictures[] = {{btnOutline, ImageOutline}, {btnOutlineFill, ImageOutlineFill},
                                                     {btnFill, ImageFill},       {btnSolid, ImageSolid},
                                                     {btnLinear, ImageLinear},   {btnReflected, ImageReflected},
                                                     {btnRadial, ImageRadial},   {btnDiamond, ImageDiamond}};
    for (const auto& [button, index] : pictures)
        button->setIcon(Images.Icon(index));
}

void TfrmToolRect::SetTheme()
{
    // Without a loaded theme the buttons keep the icons they have.
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->FormImages);
}

int TfrmToolRect::GetLineWidth() const
{
    return barWidth->GetPosition();
}

int TfrmToolRect::GetOpacity() const
{
    return barOpac->GetPosition();
}

int TfrmToolRect::GetAngle() const
{
    // Clamped again on reading, so callers get -180 to 180 whatever the box holds. An angle is cut
    // off and not wrapped: 270 gives 180, not -90.
    return std::clamp(edtAngle->GetInteger(), -180, 180);
}

int TfrmToolRect::GetCenterX() const
{
    return std::clamp(edtX->GetInteger(), 0, 100);
}

int TfrmToolRect::GetCenterY() const
{
    return std::clamp(edtY->GetInteger(), 0, 100);
}

int TfrmToolRect::GetFocusX() const
{
    return std::clamp(edtFocusX->GetInteger(), 0, 100);
}

int TfrmToolRect::GetFocusY() const
{
    return std::clamp(edtFocusY->GetInteger(), 0, 100);
}

bool TfrmToolRect::GetReverse() const
{
    return cbReverse->isChecked();
}

int TfrmToolRect::GetRadius() const
{
    return std::clamp(edtRadius->GetInteger(), 0, 500);
}

const TGradient* TfrmToolRect::GetGradient() const
{
    // The fallback covers both a missing manager and a manager with no selected gradient, so the
    // result is never null. The pointer belongs to the manager or to this panel; callers must not
    // delete it.
    if (GradientMngr)
        if (const TGradient* gradient = GradientMngr->GetSelectedGradient())
            return gradient;
    return &FNoLibrary;
}

uint32_t TfrmToolRect::GetFirstColor() const
{
    const TGradient* gradient = GetGradient();
    const TGradientColor* stop = gradient->GetItem(0);
    // If the gradient has no such stop the answer is 0, a fully transparent colour.
    return stop ? stop->Color : 0;
}

uint32_t TfrmToolRect::GetLastColor() const
{
    const TGradient* gradient = GetGradient();
    // Stops are counted from zero: the black-to-white fallback has two, so item 1, the white one,
    // is the last.
    const TGradientColor* stop = gradient->GetItem(gradient->Count() - 1);
    return stop ? stop->Color : 0;
}

std::unique_ptr<TGPBrush> TfrmToolRect::CreateBrush(int W, int H, int X1, int Y1, int X2, int Y2, uint32_t Col)
{
    // A solid fill uses Col and ignores the size and both points; a gradient does the reverse and
    // takes its colours from GetGradient(). The caller owns the brush in either case.
    if (FGradientType == gtSolid)
        return std::make_unique<TGPSolidBrush>(Col);
    return Gtb.CreateGradientBrush(GetGradient(), W, H, X1, Y1, X2, Y2, GetReverse(), FGradientType);
}

void TfrmToolRect::ShowRadius(bool Show)
{
    edtRadius->setVisible(Show);
    lblRadius->setVisible(Show);
}

void TfrmToolRect::SetGradientType(TGradientType Value)
{
    // Callers can pass a type that has no button, so it is reduced here too; the field and the
    // pressed button then always agree.
    FGradientType = OfferedType(Value);
    QToolButton* button = FGradientType == gtLinear      ? btnLinear
                          : FGradientType == gtRadial    ? btnRadial
                          : FGradientType == gtReflected ? btnReflected
                          : FGradientType == gtDiamond   ? btnDiamond
                                                         : btnSolid;
    button->setChecked(true);
    // Comes last because ArrangeOptions reads FGradientType.
    ArrangeOptions();
}

void TfrmToolRect::SetOutlineType(TOutlineType Value)
{
    FOutlineType = Value;
    (Value == otOutline ? btnOutline : Value == otFill ? btnFill : btnOutlineFill)->setChecked(true);
}

void TfrmToolRect::ArrangeOptions()
{
    // Linear and reflected fills show the angle, radial and diamond the centre and focus boxes,
    // and all four show Reverse. A solid fill makes both flags false and hides all three
    // containers. Hidden controls keep their values for the next fill that uses them.
    const bool angle = FGradientType == gtLinear || FGradientType == gtReflected;
    const bool center = FGradientType == gtRadial || FGradientType == gtDiamond;
    pnlAngle->setVisible(angle);
    pnlCenter->setVisible(center);
    pnlProp->setVisible(angle || center);
}

void TfrmToolRect::BlendModeChanged()
{
    // An empty combo has index -1, which is raised to 0 before it is used as a mode number. If the
    // factory has no object for the number, normal blending takes its place, so GetBlendMode does
    // not dereference null. The old object is destroyed here, which ends references obtained from
    // GetBlendMode earlier.
    FBlendMode = TBlendUtility::BlendFactory(std::max(0, cmbBlendModes->currentIndex()));
    if (!FBlendMode)
        FBlendMode = TBlendUtility::BlendFactory(bmNormal);
}

} // namespace velto
