/*
 * Builds a dialog that settles a pixel size and an ARGB background, keeping both in fields that
 * the radio buttons, size list and edit boxes update as they change. The constructor makes and
 * wires the widgets, FormCreate loads the stored options into them and recomputes the fields, and
 * FormDestroy, run from the destructor, writes the options back. The handlers hang on toggled and
 * index signals, which Qt does not send when the state stays the same, so FormCreate also calls
 * them directly. Without FormCreate there is no settings object and nothing is stored.
 */
#include "MainWindow/FormNewImage.h"

#include "MainWindow/CustomSizeBoxes.h"
#include "Services/Core/DialogService.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDIColor.h"
#include "Workspace/NumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velto {

TfrmNewImage* frmNewImage = nullptr;

namespace {

// Alpha 0 over white colour bits, so it differs from WhiteColor in the top byte alone.
constexpr uint32_t TransparentColor = 0x00FFFFFFu;
constexpr uint32_t WhiteColor = 0xFFFFFFFFu;

} // namespace

TfrmNewImage::TfrmNewImage() : TfrmDialog(QStringLiteral("frmNewImage"))
{
    frmNewImage = this;
    setWindowTitle(QStringLiteral("New Image"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    grpSize = new QGroupBox(QStringLiteral(" Size "), this);
    grpSize->setObjectName(QStringLiteral("grpSize"));
    auto* sizeGrid = new QGridLayout(grpSize);
    rbStandard = new QRadioButton(QStringLiteral("Standard"), grpSize);
    rbStandard->setObjectName(QStringLiteral("rbStandard"));
    // Checked before the toggled connections exist, so no handler runs while later widgets are
    // still uncreated.
    rbStandard->setChecked(true);
    cmbSize = new QComboBox(grpSize);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    for (int side : StandardImageSizes)
        cmbSize->addItem(QStringLiteral("%1 x %1").arg(side));
    rbCustom = new QRadioButton(QStringLiteral("Custom"), grpSize);
    rbCustom->setObjectName(QStringLiteral("rbCustom"));
    Custom = new TCustomSizeBoxes(grpSize, Components(), 1024, 128);
    // The check keeps a width that arrives while Standard is chosen from overwriting the size
    // taken from the list. Nothing is lost, because rbStandardClick reads both boxes when Custom
    // is chosen later.
    Custom->OnWidth = [this](int value) {
        if (rbCustom->isChecked())
            FImageWidth = value;
    };
    Custom->OnHeight = [this](int value) {
        if (rbCustom->isChecked())
            FImageHeight = value;
    };
    edtWidth = Custom->edtWidth;
    edtHeight = Custom->edtHeight;
    cbSquare = Custom->cbSquare;
    sizeGrid->addWidget(rbStandard, 0, 0);
    sizeGrid->addWidget(cmbSize, 0, 1, 1, 3);
    sizeGrid->addWidget(rbCustom, 1, 0);
    Custom->Place(*sizeGrid, 1, 1);
    layout->addWidget(grpSize);

    grpBackground = new QGroupBox(QStringLiteral(" Background Color "), this);
    grpBackground->setObjectName(QStringLiteral("grpBackground"));
    auto* backgroundGrid = new QGridLayout(grpBackground);
    rbTrans = new QRadioButton(QStringLiteral("Transparent"), grpBackground);
    rbTrans->setObjectName(QStringLiteral("rbTrans"));
    rbTrans->setChecked(true);
    rbWhite = new QRadioButton(QStringLiteral("White "), grpBackground);
    rbWhite->setObjectName(QStringLiteral("rbWhite"));
    rbFG = new QRadioButton(QStringLiteral("Foreground Color"), grpBackground);
    rbFG->setObjectName(QStringLiteral("rbFG"));
    rbBG = new QRadioButton(QStringLiteral("Background Color"), grpBackground);
    rbBG->setObjectName(QStringLiteral("rbBG"));
    rbCustomCol = new QRadioButton(QStringLiteral("Custom"), grpBackground);
    rbCustomCol->setObjectName(QStringLiteral("rbCustomCol"));
    colBK = new TGDIColor(grpBackground);
    colBK->setObjectName(QStringLiteral("colBK"));
    colBK->setFixedSize(40, 20);
    colBK->SetColorARGB(0xFF808080u);
    colBK->OnClick = [this](QObject*) { colBKClick(); };
    backgroundGrid->addWidget(rbTrans, 0, 0);
    backgroundGrid->addWidget(rbWhite, 1, 0);
    backgroundGrid->addWidget(rbFG, 2, 0);
    backgroundGrid->addWidget(rbBG, 0, 1);
    backgroundGrid->addWidget(rbCustomCol, 1, 1);
    backgroundGrid->addWidget(colBK, 1, 2);
    backgroundGrid->setColumnStretch(3, 1);
    layout->addWidget(grpBackground);
    layout->addLayout(CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel")));

    connect(cmbSize, &QComboBox::currentIndexChanged, this, [this] { cmbSizeChange(); });
    // A switch sends two toggled signals, one from the button going off and one from the button
    // going on. Acting on the second kind runs the handler once per switch.
    for (QRadioButton* button : {rbStandard, rbCustom})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rbStandardClick();
        });
    for (QRadioButton* button : BackgroundButtons())
        connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
            if (on)
                rbTransClick(button);
        });
    for (QObject* part : std::initializer_list<QObject*>{grpSize, rbStandard, rbCustom, grpBackground, rbTrans, rbWhite,
                                                         rbFG, rbBG, rbCustomCol})
        Components().Add(part);
    // The initial check came before the connections, so this call sets the enabled states and the
    // size for Standard.
    rbStandardClick();
}

TfrmNewImage::~TfrmNewImage()
{
    // Done in this body because the widgets it reads are still alive; Qt deletes child widgets
    // later, in the base destructor.
    FormDestroy();
    if (frmNewImage == this)
        frmNewImage = nullptr;
}

std::array<QRadioButton*, 5> TfrmNewImage::BackgroundButtons() const
{
    // The position in this array is the number kept in the Background option, so reordering the
    // buttons would change what stored options mean.
    return {rbTrans, rbWhite, rbFG, rbBG, rbCustomCol};
}

int TfrmNewImage::GetImageSize(int Index)
{
    // QComboBox reports -1 when nothing is selected, which also ends here.
    if (Index < 0 || Index >= int(StandardImageSizes.size()))
        return 1024;
    return StandardImageSizes[size_t(Index)];
}

void TfrmNewImage::FormCreate()
{
    TfrmDialog::FormCreate();
    FImageWidth = FImageHeight = 1024;
    FBKColor = TransparentColor;
    Setting = std::make_unique<TfrmNewImageSetting>();
    cbSquare->setChecked(Setting->Square);
    // A position outside the list shows the largest size, which it stands for.
    const int position = Setting->Size;
    // With ten sizes in the list, a stored 12 or -1 selects position 9, the 1024 entry.
    cmbSize->setCurrentIndex(position >= 0 && position < cmbSize->count() ? position : cmbSize->count() - 1);
    edtWidth->SetInteger(Setting->LastWidth);
    edtHeight->SetInteger(Setting->LastHeight);
    cmbSizeChange();
    (Setting->Standard ? rbStandard : rbCustom)->setChecked(true);
    // rbStandard is already checked after construction, so restoring Standard sends no signal.
    // This call applies the enabled states and the size, for Custom from the boxes filled above.
    rbStandardClick();
    colBK->SetColorARGB(Setting->Color);
    const int background = Setting->Background;
    QRadioButton* chosen = BackgroundButtons()[size_t(background >= 0 && background <= 4 ? background : 0)];
    chosen->setChecked(true);
    // Called directly because rbTrans starts checked and would send no signal. It must follow the
    // restoring of colBK, which the custom case reads.
    rbTransClick(chosen);
}

void TfrmNewImage::FormDestroy()
{
    // Null before FormCreate has run and again after the reset below, so such a call stores
    // nothing.
    if (!Setting)
        return;
    FreeSizeSetting();
    Setting->LastWidth = edtWidth->GetInteger();
    Setting->LastHeight = edtHeight->GetInteger();
    Setting->Square = cbSquare->isChecked();
    Setting->Size = cmbSize->currentIndex();
    Setting->Standard = rbStandard->isChecked();
    Setting->Color = colBK->ColorARGB();
    const std::array<QRadioButton*, 5> buttons = BackgroundButtons();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            Setting->Background = int(i);
    Setting.reset();
}

void TfrmNewImage::cmbSizeChange()
{
    if (!rbStandard->isChecked())
        return;
    FImageWidth = FImageHeight = GetImageSize(cmbSize->currentIndex());
}

void TfrmNewImage::rbStandardClick()
{
    const bool custom = rbCustom->isChecked();
    Custom->SetEnabled(custom);
    cmbSize->setEnabled(!custom);
    if (custom) {
        FImageWidth = edtWidth->GetInteger();
        FImageHeight = edtHeight->GetInteger();
    } else {
        FImageWidth = FImageHeight = GetImageSize(cmbSize->currentIndex());
    }
}

// Without a colour manager the foreground falls back to opaque black and the background to
// transparent. A button outside the five leaves FBKColor as it was.
void TfrmNewImage::rbTransClick(QRadioButton* Button)
{
    if (Button == rbTrans)
        FBKColor = TransparentColor;
    else if (Button == rbWhite)
        FBKColor = WhiteColor;
    else if (Button == rbFG)
        FBKColor = ColorMngr ? ColorMngr->FGColor() : 0xFF000000u;
    else if (Button == rbBG)
        FBKColor = ColorMngr ? ColorMngr->BGColor() : TransparentColor;
    else if (Button == rbCustomCol)
        FBKColor = colBK->ColorARGB();
}

void TfrmNewImage::colBKClick()
{
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    const uint32_t current = colBK->ColorARGB();
    const std::optional<QColor> chosen =
        dialogs->AskColor({QColor::fromRgb(current | 0xFF000000u), TColorDialogMode::cmFull});
    if (!chosen)
        return;
    // Alpha is forced to FF, so a colour picked here is opaque.
    colBK->SetColorARGB(chosen->rgb() | 0xFF000000u);
    // Set directly because rbCustomCol may be checked already, and then setChecked below sends no
    // signal.
    FBKColor = colBK->ColorARGB();
    rbCustomCol->setChecked(true);
}

} // namespace velto
