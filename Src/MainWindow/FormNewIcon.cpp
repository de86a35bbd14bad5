/*
 * Builds the dialog that picks the type, size and depth of a new icon, where Windows and Macintosh
 * icons offer different size buttons and each type remembers its own size. Choosing a type runs
 * rbWinClick, which lays out that type's buttons and passes its stored index to SelectSizeIndex;
 * that checks a button and runs rb16Click, which sets the result and records the index under the
 * current type. FormCreate starts this chain once the settings are loaded. The destructor stores
 * the remaining choices through FormDestroy.
 */
#include "MainWindow/FormNewIcon.h"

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

namespace {

// Finds the table entry for a stored index, but only if the given type shows it, since a row of 0
// means the button is hidden for that type. The result points into IconSizeButtons itself, which
// SelectSizeIndex relies on, and is null when nothing fits.
const TIconSizeButton* SizeOfIndex(int Index, bool Windows)
{
    for (const TIconSizeButton& size : IconSizeButtons)
        if (size.Index == Index && (Windows ? size.WindowsRow : size.MacRow) != 0)
            return &size;
    return nullptr;
}

} // namespace

TfrmNewIcon::TfrmNewIcon() : TfrmDialog(QStringLiteral("frmNewIcon"))
{
    setWindowTitle(QStringLiteral("New Icon"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    grpType = new QGroupBox(QStringLiteral(" Icon Type "), this);
    grpType->setObjectName(QStringLiteral("grpType"));
    auto* typeRow = new QHBoxLayout(grpType);
    rbWin = new QRadioButton(QStringLiteral("Windows Icon"), grpType);
    rbWin->setObjectName(QStringLiteral("rbWin"));
    rbWin->setChecked(true);
    rbMac = new QRadioButton(QStringLiteral("Macintosh Icon"), grpType);
    rbMac->setObjectName(QStringLiteral("rbMac"));
    typeRow->addWidget(rbWin);
    typeRow->addWidget(rbMac);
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
    lstImages->setFixedHeight(95 + 10 + 18);
    imagesColumn->addWidget(cbFromImage);
    imagesColumn->addWidget(lstImages);
    grpImages->hide();
    layout->addWidget(grpImages);

    grpSize = new QGroupBox(QStringLiteral(" Size "), this);
    grpSize->setObjectName(QStringLiteral("grpSize"));
    auto* sizeColumn = new QVBoxLayout(grpSize);
    FRow1 = new QHBoxLayout;
    FRow2 = new QHBoxLayout;
    sizeColumn->addLayout(FRow1);
    sizeColumn->addLayout(FRow2);
    // The buttons are created without a place in either row. rbWinClick puts them there, as the
    // row depends on the icon type.
    for (size_t i = 0; i < IconSizeButtons.size(); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(IconSizeButtons[i].Caption), grpSize);
        button->setObjectName(QString::fromLatin1(IconSizeButtons[i].Name));
        SizeRadios[i] = button;
        Components().Add(button);
        connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
            if (on)
                rb16Click(button);
        });
    }
    auto* customGrid = new QGridLayout;
    // Has the same parent as the size buttons, so Qt unchecks those when Custom is picked, and the
    // other way round.
    rbCustom = new QRadioButton(QStringLiteral("Custom:"), grpSize);
    rbCustom->setObjectName(QStringLiteral("rbCustom"));
    connect(rbCustom, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rb16Click(rbCustom);
    });
    Custom = new TCustomSizeBoxes(grpSize, Components(), 1024, 96);
    // Ignores the boxes unless Custom is checked; otherwise a change there would overwrite the
    // size of the chosen fixed button.
    Custom->OnWidth = [this](int value) {
        if (rbCustom->isChecked())
            FIconWidth = value;
    };
    Custom->OnHeight = [this](int value) {
        if (rbCustom->isChecked())
            FIconHeight = value;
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
        // Runs down the columns, three buttons each: button 5 goes to row 2, column 1.
        colorGrid->addWidget(button, int(i % 3), int(i / 3));
        connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
            if (on)
                rb32BitClick(button);
        });
    }
    // Comes after the connections, so this also runs rb32BitClick and sets FIconBitCount to the
    // depth of the last button.
    DepthRadios.back()->setChecked(true);
    layout->addWidget(grpColors);
    layout->addLayout(CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel")));

    // rbWin was checked before this connection, so rbWinClick does not run during construction and
    // the size rows stay empty until FormCreate.
    connect(rbWin, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbWinClick(true);
    });
    connect(rbMac, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbWinClick(false);
    });
    for (QObject* part :
         std::initializer_list<QObject*>{grpType, rbWin, rbMac, grpImages, cbFromImage, grpSize, rbCustom, grpColors})
        Components().Add(part);
}

TfrmNewIcon::~TfrmNewIcon()
{
    // Must run in this body, while the child widgets and Setting are still alive.
    FormDestroy();
}

void TfrmNewIcon::FormCreate()
{
    TfrmDialog::FormCreate();
    FIconWidth = 256;
    FIconHeight = 256;
    FIconBitCount = bc32Bits;
    SetFrameListCells(*lstImages, 80, 95);
    // From here on rb16Click records size indexes and rbWinClick restores them; both skip that
    // part while Setting is null.
    Setting = std::make_unique<TfrmNewIconSetting>();
    cbSquare->setChecked(Setting->Square);
    cbFromImage->setChecked(Setting->FromImage);
    // The boxes are filled before the type is chosen, because that choice can select Custom, which
    // reads its width and height from them.
    edtWidth->SetInteger(Setting->LastWidth);
    edtHeight->SetInteger(Setting->LastHeight);
    (Setting->Win ? rbWin : rbMac)->setChecked(true);
    // Needed for a Windows icon: rbWin is already checked after construction, so checking it again
    // sends no signal and the size buttons would never be laid out. For a Macintosh icon the
    // signal has already run this once, and the second run selects the same size.
    rbWinClick(rbWin->isChecked());
    // If no button has the stored depth, the checked button and the 32-bit value set above remain.
    for (size_t i = 0; i < DepthButtons.size(); ++i)
        if (int(DepthButtons[i].BitCount) == Setting->BitCount)
            DepthRadios[i]->setChecked(true);
}

// Does not store the size indexes, because rb16Click has already written them to Setting at each
// choice. The null test makes the call harmless when FormCreate never ran or the settings were
// stored before.
void TfrmNewIcon::FormDestroy()
{
    if (!Setting)
        return;
    FreeSizeSetting();
    Setting->LastWidth = edtWidth->GetInteger();
    Setting->LastHeight = edtHeight->GetInteger();
    Setting->Square = cbSquare->isChecked();
    Setting->FromImage = cbFromImage->isChecked();
    Setting->Win = rbWin->isChecked();
    Setting->BitCount = int(FIconBitCount);
    Setting.reset();
}

void TfrmNewIcon::rb16Click(QRadioButton* Button)
{
    const bool custom = Button == rbCustom;
    Custom->SetEnabled(custom);
    // Starts as the custom index, so the custom branch only has to read the sides; a fixed button
    // replaces it with its own index below.
    int index = IconCustomIndex;
    if (custom) {
        FIconWidth = edtWidth->GetInteger();
        FIconHeight = edtHeight->GetInteger();
    } else {
        for (size_t i = 0; i < SizeRadios.size(); ++i)
            if (SizeRadios[i] == Button) {
                FIconWidth = FIconHeight = IconSizeButtons[i].Size;
                index = IconSizeButtons[i].Index;
            }
    }
    if (!Setting)
        return;
    // The type button decides which of the two indexes is written, so choosing a Macintosh size
    // leaves the Windows one untouched. The type must therefore be switched before a size is
    // selected.
    if (rbWin->isChecked())
        Setting->Size = index;
    else
        Setting->MacSize = index;
}

void TfrmNewIcon::rb32BitClick(QRadioButton* Button)
{
    for (size_t i = 0; i < DepthRadios.size(); ++i)
        if (DepthRadios[i] == Button)
            FIconBitCount = DepthButtons[i].BitCount;
}

void TfrmNewIcon::rbWinClick(bool Windows)
{
    // Takes every button out of both rows first, since the type decides its row. Removing a widget
    // from a row that does not hold it has no effect.
    for (QRadioButton* button : SizeRadios) {
        FRow1->removeWidget(button);
        FRow2->removeWidget(button);
    }
    for (size_t i = 0; i < IconSizeButtons.size(); ++i) {
        // Row 0 hides the button, 1 means the first row and any other value the second. Within a
        // row the buttons keep the order of the table.
        const int row = Windows ? IconSizeButtons[i].WindowsRow : IconSizeButtons[i].MacRow;
        SizeRadios[i]->setVisible(row != 0);
        if (row != 0)
            (row == 1 ? FRow1 : FRow2)->addWidget(SizeRadios[i]);
    }
    for (QHBoxLayout* row : {FRow1, FRow2}) {
        if (row->count() > 0 && row->itemAt(row->count() - 1)->spacerItem())
            delete row->takeAt(row->count() - 1);
        row->addStretch();
    }
    if (!Setting)
        return;
    // Hiding a checked button does not uncheck it, so the new type's own size has to be selected
    // here.
    SelectSizeIndex(Windows ? Setting->Size : Setting->MacSize, Windows);
}

void TfrmNewIcon::SelectSizeIndex(int Index, bool Windows)
{
    if (Index == IconCustomIndex) {
        rbCustom->setChecked(true);
        // Called directly too, because a button that is already checked sends no signal, and the
        // index must still be recorded for the type just chosen.
        rb16Click(rbCustom);
        return;
    }
    // An index that names no button of this type (unknown or hidden) gives the default.
    const TIconSizeButton* size = SizeOfIndex(Index, Windows);
    // The default is looked up by the same rule, so it must be a size that this type shows; if it
    // is not, size stays null and the loop below selects nothing.
    if (!size)
        size = SizeOfIndex(Windows ? IconWindowsDefaultIndex : IconMacDefaultIndex, Windows);
    // Compares addresses to turn the entry back into its position, which is also the position of
    // its button in SizeRadios. A copied entry would never match.
    for (size_t i = 0; i < IconSizeButtons.size(); ++i)
        if (&IconSizeButtons[i] == size) {
            SizeRadios[i]->setChecked(true);
            // Also replaces the stored index when the default was used, so an index that names no
            // button does not stay in the settings.
            rb16Click(SizeRadios[i]);
        }
}

// Swaps the type group for the source image group and back; a call that changes nothing returns
// before touching either group.
void TfrmNewIcon::SetShowImages(bool Value)
{
    if (Value == FShowImages)
        return;
    FShowImages = Value;
    grpType->setVisible(!Value);
    grpImages->setVisible(Value);
    UpdateCaption();
}

// For a new frame that has neither a type nor a source image to choose. FTypeHidden makes
// UpdateCaption use the image title even though FShowImages is not set.
void TfrmNewIcon::HideTypeAndImages()
{
    FTypeHidden = true;
    grpType->hide();
    grpImages->hide();
    UpdateCaption();
}

void TfrmNewIcon::UpdateCaption()
{
    if (FShowImages || FTypeHidden)
        setWindowTitle(Lang.ReadMessage(QStringLiteral("msgNewIcoImg"), QStringLiteral("New Icon Image")));
}

// Replaces the list with the document's frames, passing over null ones, and selects the first if
// there is one.
void TfrmNewIcon::FillImages(const TVTMultiImage& Doc)
{
    lstImages->Clear();
    for (int i = 0; i < Doc.GetImageCount(); ++i)
        if (const TVTImage* frame = Doc.GetImage(i))
            AddFrameItem(*lstImages, Doc, i, FrameFormatText(*frame));
    if (lstImages->GetCount() > 0)
        lstImages->HandleSelection(0);
}

int TfrmNewIcon::SelectedImage() const
{
    const std::vector<TGDIListItem*> selected = lstImages->Selected();
    // Only the first selected item counts; -1 means that there is none.
    return selected.empty() ? -1 : lstImages->IndexOf(selected.front());
}

} // namespace velto
