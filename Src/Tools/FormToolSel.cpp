/*
 * Holds the option panel of the selection tools, the setting section behind it and a reusable set
 * of mode buttons. The panel is built first; FormCreate then loads the section into the controls,
 * and FormDestroy, also run by the destructor, writes them back. In between, the controls
 * themselves hold the options and the getters read them from there, except for the mode, which
 * TSelectionModeButtons keeps in a field set by button clicks. Sizes are clamped both when loaded
 * and when read from the boxes.
 */
#include "Tools/FormToolSel.h"

#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/NumericEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace velto {

namespace {

constexpr int ImageNewSel = 24;
constexpr int ImageSubSel = 25;
constexpr int ImageAddSel = 26;
constexpr int ImageDeselect = 73;

QToolButton* ModeButton(TfrmBase& parent, const char* name, const QString& hint)
{
    auto* button = new QToolButton(&parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    parent.Components().Add(button);
    return button;
}

// Unlike ModeButton, this leaves registration with the components to the caller. The loop in the
// panel's constructor does it, so adding it here would register each box twice.
TNumericEdit* SizeBox(QWidget* parent, const char* name)
{
    auto* box = new TNumericEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->SetMin(1);
    box->SetMax(TFrmToolSelectionSetting::MaxFixedSize);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    return box;
}

} // namespace

TSelectionType TFrmToolSelectionSetting::GetSelectionType() const
{
    return TSelectionType(std::clamp<int32_t>(SelectionType.Get(), stNew, stSubtract));
}

int TFrmToolSelectionSetting::GetMagicWandTolerance() const
{
    return std::clamp<int32_t>(MagicWandTolerance.Get(), 0, 100);
}

int TFrmToolSelectionSetting::GetWidth() const
{
    return std::clamp<int32_t>(Width.Get(), 1, MaxFixedSize);
}

int TFrmToolSelectionSetting::GetHeight() const
{
    return std::clamp<int32_t>(Height.Get(), 1, MaxFixedSize);
}

TSelectionModeButtons::TSelectionModeButtons(TfrmBase& Parent)
{
    btnNewSel = ModeButton(Parent, "btnNewSel", QStringLiteral("New selection"));
    btnAddSel = ModeButton(Parent, "btnAddSel", QStringLiteral("Add to selection"));
    btnSubSel = ModeButton(Parent, "btnSubSel", QStringLiteral("Subtract from selection"));
    auto* group = new QButtonGroup(&Parent);
    group->setExclusive(true);
    const std::pair<QToolButton*, TSelectionType> modes[] = {
        {btnNewSel, stNew}, {btnAddSel, stAdd}, {btnSubSel, stSubtract}};
    for (const auto& [button, type] : modes) {
        group->addButton(button);
        // C++17 does not let a lambda capture a structured binding by name, so the mode is copied
        // to a variable and the button is captured by initialiser. The lambda also keeps this
        // object's address, so the object must stay in place while its buttons can be clicked.
        const TSelectionType mode = type;
        QObject::connect(button, &QToolButton::clicked, button, [this, button = button, mode] {
            FSelectionType = mode;
            button->setChecked(true);
        });
    }
    btnDeselect = new QToolButton(&Parent);
    btnDeselect->setObjectName(QStringLiteral("btnDeselect"));
    btnDeselect->setToolTip(QStringLiteral("Deselect"));
    btnDeselect->setAutoRaise(true);
    btnDeselect->setFixedSize(24, 24);
    Parent.Components().Add(btnDeselect);
    QObject::connect(btnDeselect, &QToolButton::clicked, btnDeselect, [] { RunSelectNone(); });
    const TPngImageList forms = TThemeManager::BuiltInList(TThemeList::tlFormImages);
    const TPngImageList toolbar = TThemeManager::BuiltInList(TThemeList::tlToolbar);
    SetImages(forms, toolbar);
}

// click() emits its signal before it returns, so Mode() already gives the new mode afterwards. A
// disabled button ignores click(), which would leave the mode unchanged. Any value other than the
// two named cases selects the New button.
void TSelectionModeButtons::Click(TSelectionType Type)
{
    switch (Type) {
    case stAdd:
        btnAddSel->click();
        break;
    case stSubtract:
        btnSubSel->click();
        break;
    default:
        btnNewSel->click();
        break;
    }
}

void TSelectionModeButtons::SetImages(const TPngImageList& FormImages, const TPngImageList& ToolbarImages)
{
    btnNewSel->setIcon(FormImages.Icon(ImageNewSel));
    btnAddSel->setIcon(FormImages.Icon(ImageAddSel));
    btnSubSel->setIcon(FormImages.Icon(ImageSubSel));
    btnDeselect->setIcon(ToolbarImages.Icon(ImageDeselect));
    btnDeselect->setText(QString());
}

void RunSelectNone()
{
    if (AppContext)
        AppContext->MainWindow().ExecuteAction(QStringLiteral("actSelNone"));
}

TfrmToolSel::TfrmToolSel(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolSel"), parent), Modes(*this)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    cbAntiAlias = new QCheckBox(QStringLiteral("Anti-alias"), this);
    cbAntiAlias->setObjectName(QStringLiteral("cbAntiAlias"));
    Separator = new QFrame(this);
    Separator->setObjectName(QStringLiteral("Shape1"));
    Separator->setFrameShape(QFrame::VLine);
    cbFixed = new QCheckBox(QStringLiteral("Fixed Size"), this);
    cbFixed->setObjectName(QStringLiteral("cbFixed"));
    lblWidth = new QLabel(QStringLiteral("W"), this);
    lblWidth->setObjectName(QStringLiteral("lblWidth"));
    edtWidth = SizeBox(this, "edtWidth");
    lblHeight = new QLabel(QStringLiteral("H"), this);
    lblHeight->setObjectName(QStringLiteral("lblHeight"));
    edtHeight = SizeBox(this, "edtHeight");
    for (QWidget* widget :
         std::initializer_list<QWidget*>{Modes.btnNewSel, Modes.btnAddSel, Modes.btnSubSel, Modes.btnDeselect})
        layout->addWidget(widget);
    layout->addSpacing(8);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{cbAntiAlias, Separator, cbFixed, lblWidth, edtWidth, lblHeight, edtHeight}) {
        layout->addWidget(widget);
        Components().Add(widget);
    }
    layout->addStretch(1);
    connect(cbFixed, &QCheckBox::toggled, this, [this] { FixedClicked(); });
    resize(sizeHint().width(), 38);
}

// The child controls are still alive in this body, because QWidget deletes them later in its own
// destructor, so FormDestroy can read them.
TfrmToolSel::~TfrmToolSel()
{
    FormDestroy();
}

void TfrmToolSel::FormCreate()
{
    TfrmTransparent::FormCreate();
    Modes.btnDeselect->setText(QString());
    Setting = std::make_unique<TFrmToolSelectionSetting>();
    cbAntiAlias->setChecked(Setting->Antialias.Get());
    cbFixed->setChecked(Setting->FixedSelection.Get());
    edtWidth->SetInteger(Setting->GetWidth());
    edtHeight->SetInteger(Setting->GetHeight());
    // setChecked emits toggled only when the state changes. With a stored false the box was
    // already clear and no signal came, so without this call the size boxes would stay enabled.
    FixedClicked();
    // Going through a click sets both the pressed button and the mode field; setChecked alone
    // emits no clicked signal and would leave the mode at stNew.
    Modes.Click(Setting->GetSelectionType());
    SetTheme();
}

void TfrmToolSel::FormDestroy()
{
    // Setting is null before FormCreate and again after the reset below, so a direct call followed
    // by the destructor saves only once.
    if (!Setting)
        return;
    Setting->SelectionType.Set(Modes.Mode());
    Setting->Antialias.Set(GetAntialiased());
    // The checkbox is read directly, since GetFixedSelection answers false once the fixed-size
    // controls are hidden, and saving that would lose the stored choice.
    Setting->FixedSelection.Set(cbFixed->isChecked());
    Setting->Width.Set(GetWidth());
    Setting->Height.Set(GetHeight());
    Setting->Save();
    Setting.reset();
}

void TfrmToolSel::SetTheme()
{
    if (ThemeMngr && ThemeMngr->Loaded())
        Modes.SetImages(ThemeMngr->FormImages, ThemeMngr->Toolbar);
}

bool TfrmToolSel::GetAntialiased() const
{
    return cbAntiAlias->isChecked();
}

bool TfrmToolSel::GetFixedSelection() const
{
    // isHidden is used rather than isVisible, so the answer does not turn false merely because the
    // whole panel is out of view.
    return cbFixed->isChecked() && !cbFixed->isHidden();
}

int TfrmToolSel::GetWidth() const
{
    return std::clamp(edtWidth->GetInteger(), 1, TFrmToolSelectionSetting::MaxFixedSize);
}

int TfrmToolSel::GetHeight() const
{
    return std::clamp(edtHeight->GetInteger(), 1, TFrmToolSelectionSetting::MaxFixedSize);
}

void TfrmToolSel::HideFixedSelection()
{
    for (QWidget* widget :
         std::initializer_list<QWidget*>{Separator, cbFixed, lblWidth, edtWidth, lblHeight, edtHeight})
        widget->hide();
    // Hidden widgets take no room in the layout, so the size hint is now narrower; the height is
    // kept as it is.
    resize(sizeHint().width(), height());
}

void TfrmToolSel::FixedClicked()
{
    const bool fixed = cbFixed->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{lblWidth, edtWidth, lblHeight, edtHeight})
        widget->setEnabled(fixed);
}

} // namespace velto
