/*
 * Builds the dialog that picks the type, size and depth of a new cursor and keeps those choices in
 * a settings object. The constructor makes the widgets and wires every radio button to a click
 * handler; the handlers write the result fields that the getters return. FormCreate loads the
 * stored choices into the widgets and runs the handlers, so that buttons and fields agree. The
 * destructor copies the widgets' state back, provided FormCreate has run. SetShowImages and
 * HideTypeAndImages turn the same dialog into one for a single frame.
 */
#include "MainWindow/FormNewCursor.h"

#include "MainWindow/CustomSizeBoxes.h"
#include "MainWindow/FrameList.h"
#include "Model/VTMultiImage.h"
#include "Services/Core/Language.h"
#include "Workspace/GDIList.h"
#include "Workspace/NumericEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velto {

TfrmNewCursor::TfrmNewCursor() : TfrmDialog(QStringLiteral("frmNewCursor"))
{
    setWindowTitle(QStringLiteral("New Cursor"));
    auto* layout = new QVBoxLayout(this);
    // The dialog follows its layout's size hint, so it shrinks or grows by itself when a group is
    // hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    grpType = new QGroupBox(QStringLiteral(" Cursor Type "), this);
    grpType->setObjectName(QStringLiteral("grpType"));
    auto* typeRow = new QHBoxLayout(grpType);
    rbCur = new QRadioButton(QStringLiteral("Static Cursor (CUR)"), grpType);
    rbCur->setObjectName(QStringLiteral("rbCur"));
    rbCur->setChecked(true);
    rbAni = new QRadioButton(QStringLiteral("Animated Cursor (ANI)"), grpType);
    rbAni->setObjectName(QStringLiteral("rbAni"));
    typeRow->addWidget(rbCur);
    typeRow->addWidget(rbAni);
    typeRow->addStretch();
    layout->addWidget(grpType);

    grpImages = new QGroupBox(QStringLiteral(" Source Image "), this);
    grpImages->setObjectName(QStringLiteral("grpImages"));
    auto* imagesColumn = new QVBoxLayout(grpImages);
    cbFromImage = new QCheckBox(QStringLiteral("Create the new image from the selected image:"), grpImages);
    cbFromImage->setObjectName(QStringLiteral("cbFromImage"));
    cbFromImage->setChecked(true);
    lstImages = new TGDIList(grpImages);
    lstImages->setObjectName(QStringLiteral("lstImages"));
    lstImages->SetScrollDir(TScrollDirection::sdHoriz);
    lstImages->SetAlwaysSelected(true);
    lstImages->SetShowTextAsHint(true);
    // The 95 matches the last argument of SetFrameListCells in FormCreate; change both together.
    lstImages->setFixedHeight(95 + 10 + 18);
    imagesColumn->addWidget(cbFromImage);
    imagesColumn->addWidget(lstImages);
    grpImages->hide();
    layout->addWidget(grpImages);

    grpSize = new QGroupBox(QStringLiteral(" Size "), this);
    grpSize->setObjectName(QStringLiteral("grpSize"));
    auto* sizeColumn = new QVBoxLayout(grpSize);
    auto* sizeRow = new QHBoxLayout;
    for (size_t i = 0; i < CursorSizeButtons.size(); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(CursorSizeButtons[i].Caption), grpSize);
        button->setObjectName(QString::fromLatin1(CursorSizeButtons[i].Name));
        SizeRadios[i] = button;
        Components().Add(button);
        sizeRow->addWidget(button);
        // Picking a radio button sends toggled twice, off for the old button and on for the new
        // one. Testing on lets just the new one set the size.
        connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
            if (on)
                rb16Click(button);
        });
    }
    sizeRow->addStretch();
    sizeColumn->addLayout(sizeRow);
    auto* customGrid = new QGridLayout;
    // Shares the parent grpSize with the fixed sizes, which makes Qt treat them as one exclusive
    // group although they sit in different layouts.
    rbCustom = new QRadioButton(QStringLiteral("Custom:"), grpSize);
    rbCustom->setObjectName(QStringLiteral("rbCustom"));
    connect(rbCustom, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rb16Click(rbCustom);
    });
    Custom = new TCustomSizeBoxes(grpSize, Components(), StaticCursorMaximum, 128);
    // The boxes keep their numbers while a fixed size is chosen, so a change in them may reach the
    // result only when Custom is the checked button.
    Custom->OnWidth = [this](int value) {
        if (rbCustom->isChecked())
            FCursorWidth = value;
    };
    Custom->OnHeight = [this](int value) {
        if (rbCustom->isChecked())
            FCursorHeight = value;
    };
    edtWidth = Custom->edtWidth;
    edtHeight = Custom->edtHeight;
    cbSquare = Custom->cbSquare;
    customGrid->addWidget(rbCustom, 0, 0);
    Custom->Place(*customGrid, 0, 1);
    customGrid->setColumnStretch(4, 1);
    sizeColumn->addLayout(customGrid);
    layout->addWidget(grpSize);

    grpColors = new QGroupBox(QStringLiteral(" Colors "), this);
    grpColors->setObjectName(QStringLiteral("grpColors"));
    auto* colorGrid = new QGridLayout(grpColors);
    for (size_t i = 0; i < DepthButtons.size(); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(DepthButtons[i].Caption), grpColors);
        button->setObjectName(QString::fromLatin1(DepthButtons[i].Name));
        DepthRadios[i] = button;
        Components().Add(button);
        // Fills the grid column by column, three buttons to a column: button 4 lands in row 1,
        // column 1.
        colorGrid->addWidget(button, int(i % 3), int(i / 3));
        connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
            if (on)
                rb32BitClick(button);
        });
    }
    DepthRadios.back()->setChecked(true);
    layout->addWidget(grpColors);
    layout->addLayout(CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel")));

    // Connected after rbCur was checked above, so building the dialog does not call rbCurClick.
    connect(rbCur, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbCurClick(true);
    });
    connect(rbAni, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbCurClick(false);
    });
    for (QObject* part :
         std::initializer_list<QObject*>{grpType, rbCur, rbAni, grpImages, cbFromImage, grpSize, rbCustom, grpColors})
        Components().Add(part);
}

TfrmNewCursor::~TfrmNewCursor()
{
    // The child widgets still exist here, as QWidget deletes them only after this body ends, so
    // their state can still be read.
    FormDestroy();
}

// Loads the stored choices in a fixed order: the number boxes first, then the type with its
// maximum, then the size, because a custom size is read back from the boxes.
void TfrmNewCursor::FormCreate()
{
    TfrmDialog::FormCreate();
    FCursorWidth = 32;
    FCursorHeight = 32;
    FCursorBitCount = bc32Bits;
    FStaticCursor = true;
    SetFrameListCells(*lstImages, 80, 95);
    Setting = std::make_unique<TfrmNewCursorSetting>();
    cbSquare->setChecked(Setting->Square);
    cbFromImage->setChecked(Setting->FromImage);
    edtWidth->SetInteger(Setting->LastWidth);
    edtHeight->SetInteger(Setting->LastHeight);
    (Setting->Animated ? rbAni : rbCur)->setChecked(true);
    // Called directly because rbCur is already checked after construction, and checking it again
    // sends no signal. Without this call a static cursor would not get its maximum set here.
    rbCurClick(rbCur->isChecked());
    // A stored depth that matches no button leaves the checked button alone and FCursorBitCount at
    // the 32 bits set above.
    for (size_t i = 0; i < DepthButtons.size(); ++i)
        if (int(DepthButtons[i].BitCount) == Setting->BitCount)
            DepthRadios[i]->setChecked(true);
    int index = Setting->Size;
    // An index that names no button gives the default size.
    if (index < 0 || index > CursorCustomIndex)
        index = CursorDefaultIndex;
    // The stored index is used as an array position, so each Index in CursorSizeButtons must equal
    // its place in the table. A stored 3 picks rb48, 5 picks rbCustom, and 7 has become 2, which
    // picks rb32.
    QRadioButton* button = index == CursorCustomIndex ? rbCustom : SizeRadios[size_t(index)];
    button->setChecked(true);
    rb16Click(button);
}

void TfrmNewCursor::FormDestroy()
{
    // Setting is null before FormCreate and again after the reset below, so there is nothing to
    // store and a second call does no harm.
    if (!Setting)
        return;
    FreeSizeSetting();
    Setting->LastWidth = edtWidth->GetInteger();
    Setting->LastHeight = edtHeight->GetInteger();
    Setting->Square = cbSquare->isChecked();
    Setting->FromImage = cbFromImage->isChecked();
    Setting->Animated = rbAni->isChecked();
    Setting->Size = ChosenIndex();
    Setting->BitCount = int(FCursorBitCount);
    Setting.reset();
}

int TfrmNewCursor::ChosenIndex() const
{
    // Unlike the icon dialog, which records the size index at each click, this one works it out
    // from the buttons when the settings are stored.
    for (size_t i = 0; i < SizeRadios.size(); ++i)
        if (SizeRadios[i]->isChecked())
            return CursorSizeButtons[i].Index;
    return rbCustom->isChecked() ? CursorCustomIndex : CursorDefaultIndex;
}

// Custom takes both sides from the number boxes; a fixed button gives a square, so rb48 sets 48 by
// 48. The boxes are enabled only for Custom.
void TfrmNewCursor::rb16Click(QRadioButton* Button)
{
    const bool custom = Button == rbCustom;
    Custom->SetEnabled(custom);
    if (custom) {
        FCursorWidth = edtWidth->GetInteger();
        FCursorHeight = edtHeight->GetInteger();
        return;
    }
    for (size_t i = 0; i < SizeRadios.size(); ++i)
        if (SizeRadios[i] == Button)
            FCursorWidth = FCursorHeight = CursorSizeButtons[i].Size;
}

void TfrmNewCursor::rb32BitClick(QRadioButton* Button)
{
    for (size_t i = 0; i < DepthRadios.size(); ++i)
        if (DepthRadios[i] == Button)
            FCursorBitCount = DepthButtons[i].BitCount;
}

void TfrmNewCursor::rbCurClick(bool Static)
{
    FStaticCursor = Static;
    // Each change of type sets the limit again, 1024 for static and 256 for animated. A caller
    // that wants another maximum must therefore call SetMaximum after FormCreate.
    SetMaximum(Static ? StaticCursorMaximum : AnimatedCursorMaximum);
}

void TfrmNewCursor::SetMaximum(int Value)
{
    edtWidth->SetMax(Value);
    edtHeight->SetMax(Value);
}

// The type group and the image group replace each other: a frame added to an existing cursor has a
// source image to choose instead of a type.
void TfrmNewCursor::SetShowImages(bool Value)
{
    if (Value == FShowImages)
        return;
    FShowImages = Value;
    grpType->setVisible(!Value);
    grpImages->setVisible(Value);
    UpdateCaption();
}

void TfrmNewCursor::HideTypeAndImages()
{
    FTypeHidden = true;
    grpType->hide();
    grpImages->hide();
    UpdateCaption();
}

void TfrmNewCursor::UpdateCaption()
{
    // Outside the two frame modes this does nothing and the title already set stays.
    if (FShowImages || FTypeHidden)
        setWindowTitle(Lang.ReadMessage(QStringLiteral("msgNewCurImg"), QStringLiteral("New Cursor Image")));
}

void TfrmNewCursor::FillImages(const TVTMultiImage& Doc)
{
    lstImages->Clear();
    for (int i = 0; i < Doc.GetImageCount(); ++i)
        if (const TVTImage* frame = Doc.GetImage(i))
            AddFrameItem(*lstImages, Doc, i, FrameFormatText(*frame));
    // Starts with the first frame selected; a document without frames leaves the list empty, and
    // there is no item 0 to select.
    if (lstImages->GetCount() > 0)
        lstImages->HandleSelection(0);
}

int TfrmNewCursor::SelectedImage() const
{
    const std::vector<TGDIListItem*> selected = lstImages->Selected();
    // Gives a position in the list, or -1 when nothing is selected, so callers must test for -1
    // before using it as an index.
    return selected.empty() ? -1 : lstImages->IndexOf(selected.front());
}

} // namespace velto
