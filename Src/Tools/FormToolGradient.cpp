/*
 * Lets the user choose how a gradient is laid out and previews its colours. The library's selected
 * gradient is copied into FGradient, which the preview strip and the callers of Gradient() share;
 * FormCreate, a notice from the library and a click on Reverse rebuild that copy. The type buttons
 * go through SetGradientType, which also shows or hides the centre fields. FormCreate attaches to
 * the gradient manager and loads the settings; FormDestroy, also run by the destructor, hands the
 * values back and detaches.
 */
#include "Tools/FormToolGradient.h"

#include "Model/BlendModes.h"
#include "Processing/Widgets/FormGradients.h"
#include "Processing/Widgets/GradientManager.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/NumericEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velto {

namespace {

// The form images of the type buttons, linear to angle.
constexpr std::array<int, 5> TypeImages = {17, 19, 18, 20, 21};
// Runs parallel to TypeImages, TypeButtons and the names and hints in the constructor: index 2 is
// gtReflected, image 18 and btnReflected. A change of order has to be made in all of them.
constexpr std::array<TGradientType, 5> Types = {gtLinear, gtRadial, gtReflected, gtDiamond, gtAngle};

QLabel* Caption(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TfrmToolGradient::TfrmToolGradient(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolGradient"), parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    const char* const names[] = {"btnLinear", "btnRadial", "btnReflected", "btnDiamond", "btnAngle"};
    const char* const hints[] = {"Linear Gradient", "Radial Gradient", "Reflected Gradient", "Diamond Gradient",
                                 "Angle Gradient"};
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (size_t i = 0; i < TypeButtons.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setToolTip(QString::fromLatin1(hints[i]));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFixedSize(24, 24);
        button->setIcon(
            QIcon(QPixmap::fromImage(TThemeManager::BuiltInList(TThemeList::tlFormImages).Image(TypeImages[i]))));
        group->addButton(button);
        layout->addWidget(button);
        Components().Add(button);
        TypeButtons[i] = button;
        // Copied so that the lambda holds the type itself; the loop's index is gone by the time a
        // button is clicked.
        const TGradientType type = Types[i];
        connect(button, &QToolButton::clicked, this, [this, type] { SetGradientType(type); });
    }
    btnLinear = TypeButtons[0];
    btnRadial = TypeButtons[1];
    btnReflected = TypeButtons[2];
    btnDiamond = TypeButtons[3];
    btnAngle = TypeButtons[4];
    imgGradient = new TGDIImage(this);
    imgGradient->setObjectName(QStringLiteral("imgGradient"));
    imgGradient->setFixedSize(100, 20);
    // RefreshGradient relies on this handler: when it has to allocate a canvas it returns without
    // painting, and the painting happens in the call made from here.
    imgGradient->OnCanvasResized = [this](QObject*) { RefreshGradient(); };
    imgGradient->OnDblClick = [](QObject*) {
        if (frmGradients && !frmGradients->isVisible() && AppContext)
            AppContext->MainWindow().ExecuteAction(QStringLiteral("actPanelGradients"));
    };
    layout->addWidget(imgGradient);
    auto* lblMode = Caption(this, "lblMode", QStringLiteral("Mode"));
    cmbBlendModes = new QComboBox(this);
    cmbBlendModes->setObjectName(QStringLiteral("cmbBlendModes"));
    cmbBlendModes->setMaxVisibleItems(25);
    TBlendUtility::FillBlendCombo(*cmbBlendModes);
    // The combo was filled before its signal is connected, so the starting blend is set by hand.
    // BlendMode() dereferences FBlendMode and needs an object there.
    FBlendMode = TBlendUtility::BlendFactory(0);
    connect(cmbBlendModes, &QComboBox::currentIndexChanged, this, [this](int Index) {
        // An index without a blend gives null; the previous blend then stays, so BlendMode() still
        // has something to return.
        if (auto blend = TBlendUtility::BlendFactory(Index))
            FBlendMode = std::move(blend);
    });
    auto* lblOpacity = Caption(this, "lblOpacity", QStringLiteral("Opacity"));
    barOpac = new TGDITrackBarEdit(this);
    barOpac->setObjectName(QStringLiteral("barOpac"));
    barOpac->SetMin(0);
    barOpac->SetMax(100);
    barOpac->SetPosition(100);
    barOpac->setFixedWidth(103);
    auto* lblPercent = Caption(this, "lblPercent", QStringLiteral("%"));
    for (QWidget* widget : std::initializer_list<QWidget*>{lblMode, cmbBlendModes, lblOpacity, barOpac, lblPercent}) {
        layout->addWidget(widget);
        Components().Add(widget);
    }
    // Has to exist before the first AddPercent call, which makes its edits children of this panel.
    pnlCenter = new QWidget(this);
    pnlCenter->setObjectName(QStringLiteral("pnlCenter"));
    auto* center = new QHBoxLayout(pnlCenter);
    center->setContentsMargins(0, 0, 0, 0);
    center->setSpacing(3);
    // Lines start as children of the form, but adding one to the center layout reparents it to
    // pnlCenter, so the two lines in there hide together with the centre fields.
    const auto separator = [this] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    };
    center->addWidget(separator());
    auto* lblCenter = Caption(pnlCenter, "lblCenter", QStringLiteral("Center"));
    auto* lblX = Caption(pnlCenter, "lblX", QStringLiteral("X:"));
    edtX = AddPercent("edtX", 50);
    auto* lblY = Caption(pnlCenter, "lblY", QStringLiteral("Y:"));
    edtY = AddPercent("edtY", 50);
    auto* lblFocus = Caption(pnlCenter, "lblFocus", QStringLiteral("Focus Scales"));
    auto* lblFX = Caption(pnlCenter, "lblFX", QStringLiteral("X:"));
    edtFocusX = AddPercent("edtFocusX", 0);
    auto* lblFY = Caption(pnlCenter, "lblFY", QStringLiteral("Y:"));
    edtFocusY = AddPercent("edtFocusY", 0);
    for (QWidget* widget : std::initializer_list<QWidget*>{lblCenter, lblX, edtX, lblY, edtY}) {
        center->addWidget(widget);
        Components().Add(widget);
    }
    center->addWidget(Caption(pnlCenter, "lblPercent1", QStringLiteral("%")));
    center->addWidget(separator());
    for (QWidget* widget : std::initializer_list<QWidget*>{lblFocus, lblFX, edtFocusX, lblFY, edtFocusY}) {
        center->addWidget(widget);
        Components().Add(widget);
    }
    center->addWidget(Caption(pnlCenter, "lblPercent2", QStringLiteral("%")));
    layout->addWidget(pnlCenter);
    layout->addWidget(separator());
    cbReverse = new QCheckBox(QStringLiteral("Reverse"), this);
    cbReverse->setObjectName(QStringLiteral("cbReverse"));
    // The clicked signal is not sent by setChecked, so restoring the box in FormCreate does not
    // rebuild the gradient; FormCreate calls GetGradient itself.
    connect(cbReverse, &QCheckBox::clicked, this, [this] { GetGradient(); });
    layout->addSpacing(4);
    layout->addWidget(cbReverse);
    Components().Add(cbReverse);
    layout->addStretch(1);
    resize(sizeHint().width(), 38);
}

TfrmToolGradient::~TfrmToolGradient()
{
    FormDestroy();
    // The image is a child widget and is deleted after this body, when FGradient is already
    // destroyed, so its handler must not reach RefreshGradient any more.
    imgGradient->OnCanvasResized = nullptr;
}

TNumericEdit* TfrmToolGradient::AddPercent(const char* Name, int Value)
{
    auto* edit = new TNumericEdit(pnlCenter);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->SetMin(0);
    edit->SetMax(100);
    edit->SetInteger(Value);
    edit->setFixedWidth(34);
    return edit;
}

void TfrmToolGradient::FormCreate()
{
    TfrmTransparent::FormCreate();
    Attach();
    Setting = std::make_unique<TFrmToolGradientSetting>();
    cbReverse->setChecked(Setting->Reverse);
    const TGradientType type = Setting->GradientType;
    // A click, unlike setChecked, runs the connected handler, which sets FGradientType and the
    // visibility of pnlCenter. A stored gtDiamond clicks button 3 and shows the centre fields.
    for (size_t i = 0; i < Types.size(); ++i)
        if (Types[i] == type)
            TypeButtons[i]->click();
    // No button is checked when the stored type matched none of Types; linear is the fallback.
    if (!TypeButtons[0]->group()->checkedButton())
        btnLinear->click();
    // Comes after the Reverse box is restored, because GetGradient reads the box.
    GetGradient();
    FIsGradientReady = true;
}

void TfrmToolGradient::FormDestroy()
{
    if (!Setting)
        return;
    Setting->GradientType = FGradientType;
    Setting->Reverse = cbReverse->isChecked();
    // Dropping Setting makes a second call return at the top, so the destructor can follow an
    // explicit FormDestroy without writing or detaching twice.
    Setting.reset();
    Detach();
    FIsGradientReady = false;
}

// Without a manager FAttachedTo stays null, and Detach then has nothing to undo.
void TfrmToolGradient::Attach()
{
    if (!GradientMngr)
        return;
    GradientMngr->FGradientSubject.Attach(this);
    FAttachedTo = GradientMngr;
}

// The remembered pointer is compared with the current GradientMngr before it is dereferenced,
// since the manager may have been destroyed or replaced since Attach.
void TfrmToolGradient::Detach()
{
    // A manager that went first took its subject along.
    if (FAttachedTo && FAttachedTo == GradientMngr)
        FAttachedTo->FGradientSubject.Detach(this);
    FAttachedTo = nullptr;
}

void TfrmToolGradient::SetTheme()
{
    // Until a theme is loaded the buttons keep the built-in images from the constructor.
    if (!ThemeMngr || !ThemeMngr->Loaded())
        return;
    for (size_t i = 0; i < TypeButtons.size(); ++i)
        TypeButtons[i]->setIcon(QIcon(QPixmap::fromImage(ThemeMngr->FormImages.Image(TypeImages[i]))));
}

void TfrmToolGradient::SetGradientType(TGradientType Type)
{
    FGradientType = Type;
    // Calling setChecked sends no clicked signal, so this does not re-enter itself. In an
    // exclusive group the checked button ignores being unchecked; it is released when the new one
    // is checked.
    for (size_t i = 0; i < Types.size(); ++i)
        TypeButtons[i]->setChecked(Types[i] == Type);
    ShowOptions(Type == gtRadial || Type == gtDiamond);
}

void TfrmToolGradient::ShowOptions(bool Value)
{
    pnlCenter->setVisible(Value);
    // A hidden widget no longer counts in the layout's size hint, so the form narrows without the
    // centre fields and widens with them; the height is kept.
    resize(sizeHint().width(), height());
}

void TfrmToolGradient::UpdateObserver(TSubject*)
{
    GetGradient();
}

void TfrmToolGradient::GetGradient()
{
    const TGradient* selected = GradientMngr ? GradientMngr->GetSelectedGradient() : nullptr;
    // Starting from a fresh copy keeps Reverse from piling up: unticking the box restores the
    // library's order by copying, not by reversing a second time.
    FGradient.Copy(selected);
    if (!selected)
        FGradient.FName = QStringLiteral("Black, White");
    if (cbReverse->isChecked())
        FGradient.Reverse();
    RefreshGradient();
}

void TfrmToolGradient::RefreshGradient()
{
    TGPBitmap* strip = imgGradient->GetBitmap();
    if (!strip || strip->GetWidth() != imgGradient->width() || strip->GetHeight() != imgGradient->height()) {
        // A new surface announces itself, and its handler draws on it.
        imgGradient->AllocateCanvas();
        return;
    }
    TGradientLayout layout;
    // The strip shows the colours, not the geometry, so it is linear whatever FGradientType is.
    layout.Type = gtLinear;
    layout.Start = {0, 0};
    layout.Stop = {strip->GetWidth(), strip->GetHeight()};
    PaintGradient(*strip, &FGradient, layout);
    imgGradient->Repaint();
}

// The Reverse argument is separate from the Reverse box, whose effect is already in FGradient.
// Centre and focus are filled in for all types, even while their fields are hidden.
TGradientLayout TfrmToolGradient::Layout(const TPoint& Start, const TPoint& Stop, bool Reverse) const
{
    TGradientLayout layout;
    layout.Type = FGradientType;
    layout.Start = Start;
    layout.Stop = Stop;
    layout.Reverse = Reverse;
    layout.CenterX = GetCenterX();
    layout.CenterY = GetCenterY();
    layout.FocusX = GetFocusX();
    layout.FocusY = GetFocusY();
    return layout;
}

int TfrmToolGradient::GetOpacity() const
{
    return barOpac->GetPosition();
}

int TfrmToolGradient::GetCenterX() const
{
    // Keeps the percentage within 0 to 100 whatever the edit returns: 130 would come out as 100.
    return std::clamp(edtX->GetInteger(), 0, 100);
}

int TfrmToolGradient::GetCenterY() const
{
    return std::clamp(edtY->GetInteger(), 0, 100);
}

int TfrmToolGradient::GetFocusX() const
{
    return std::clamp(edtFocusX->GetInteger(), 0, 100);
}

int TfrmToolGradient::GetFocusY() const
{
    return std::clamp(edtFocusY->GetInteger(), 0, 100);
}

} // namespace velto
