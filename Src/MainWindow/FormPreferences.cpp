/*
 * Builds a dialog with a category list beside a stack of pages, and saves the choices when it is
 * accepted. The constructor calls one Create method per page; each gets its page from AddPage,
 * fills it with controls and connects those that affect a preview or the enabled state of others.
 * The free functions convert checker entries, colour opacities and theme file names. ClickOK,
 * reached from the OK button or the Enter key, saves before it accepts, while Cancel goes straight
 * to reject. FormClose lets go of the registry editor and of the global pointer.
 */
#include "MainWindow/FormPreferences.h"

#include "Services/Core/DialogService.h"
#include "Services/Core/RegistryEditor.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/ColorBox.h"
#include "Services/Widgets/FormSetting.h"
#include "Services/Widgets/LanguageManager.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/NumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace velto {

// A QPointer turns null by itself when the dialog is destroyed, so it cannot be left pointing at a
// deleted window.
QPointer<TfrmPreferences> frmPreferences;

namespace {

// One entry of the checker list. Color1 equal to 0 marks an entry without colours, so a real
// preset needs a nonzero first colour; the opaque alpha byte sees to that.
struct TCheckerRow {
    const char* Name;
    uint32_t Color1;
    uint32_t Color2;
};

// Entries without colours are "Custom" and the two separators.
constexpr std::array<TCheckerRow, CheckEntries> CheckerRows{{
    {"Custom", 0, 0},
    {"", 0, 0},
    {"Extra Light", 0xFFEFEFEFu, 0xFFFFFFFFu},
    {"Light", 0xFFBDBDBDu, 0xFFE7E7E7u},
    {"Medium", 0xFF525252u, 0xFF9C9C9Cu},
    {"Dark", 0xFF212121u, 0xFF525252u},
    {"", 0, 0},
    {"Red", 0xFFFFCECEu, 0xFFFFFFFFu},
    {"Orange", 0xFFFFDEBDu, 0xFFFFFFFFu},
    {"Green", 0xFFCEE7CEu, 0xFFFFFFFFu},
    {"Blue", 0xFFCEE7FFu, 0xFFFFFFFFu},
    {"Purple", 0xFFE7CEFFu, 0xFFFFFFFFu},
}};

// Position of "Extra Light" in the table above, used when a stored entry cannot be shown. It has
// to follow that row if rows are inserted before it.
constexpr int CheckDesigned = 2;

// A 16 x 16 checkerboard of 4-pixel cells in the two colours, the entry's picture.
QIcon CheckerIcon(uint32_t Color1, uint32_t Color2)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        // Format_ARGB32 holds each pixel as one 32-bit 0xAARRGGBB value, so the ARGB colours can
        // be written to the line without conversion.
        auto* line = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        // The parity of the cell's column plus row picks the colour. Pixel (5, 0) is in cell (1,
        // 0), sum 1, and gets Color2; pixel (5, 4) is in cell (1, 1), sum 2, and gets Color1.
        for (int x = 0; x < 16; ++x)
            line[x] = ((x / 4 + y / 4) % 2 == 0) ? Color1 : Color2;
    }
    return QIcon(QPixmap::fromImage(picture));
}

// Makes a label, owned by Parent, and enters it in the component registry under its object name.
// With a Buddy, Qt passes the label's shortcut focus to that control, so the control has to be
// created before its caption.
QLabel* Caption(QWidget* Parent, TComponentRegistry& Components, const char* Name, const QString& Text,
                QWidget* Buddy = nullptr)
{
    auto* label = new QLabel(Text, Parent);
    label->setObjectName(QString::fromLatin1(Name));
    if (Buddy)
        label->setBuddy(Buddy);
    Components.Add(label);
    return label;
}

} // namespace

// Gives the two colours of a list entry, or nothing for "Custom", a separator or a position
// outside the table. Entry 3 gives the pair of "Light"; entry 1, a separator, gives nothing. The
// range test comes first so that the table is not read out of bounds.
std::optional<std::pair<uint32_t, uint32_t>> CheckerPreset(int Entry)
{
    if (Entry < 0 || Entry >= CheckEntries || CheckerRows[size_t(Entry)].Color1 == 0)
        return std::nullopt;
    return std::make_pair(CheckerRows[size_t(Entry)].Color1, CheckerRows[size_t(Entry)].Color2);
}

// Turns a stored entry into one that can be selected. Custom is let through by name because it has
// no preset of its own; a separator or an unknown number, such as 6, becomes 2.
int CheckerEntry(int Stored)
{
    return Stored == CheckCustom || CheckerPreset(Stored) ? Stored : CheckDesigned;
}

// Replaces the alpha byte of Color by an opacity in percent and keeps the colour bits. Values
// outside 0 to 100 are clamped first, so alpha stays within 0 to 255. With the default rounding
// mode 50 gives 127.5, rounded to 128, so 0xFF112233 becomes 0x80112233.
uint32_t ColorWithOpacity(uint32_t Color, int Opacity)
{
    const auto alpha = uint32_t(std::lrint(std::clamp(Opacity, 0, 100) * 255.0 / 100.0));
    return (alpha << 24) | (Color & 0x00FFFFFFu);
}

// The way back from ColorWithOpacity: alpha 128 is 50.2 percent and gives 50. Whole percents
// survive the round trip, since rounding alpha shifts the result by less than half a percent.
// Alpha values may not: 127 also reads as 50 and would return as 128.
int OpacityOfColor(uint32_t Color)
{
    return int(std::lrint((Color >> 24) * 100.0 / 255.0));
}

// Lists the themes of a folder by the names of its libraries, so that the dark and light files of
// one theme make one entry: "FooDark.dll" and "FooLight.dll" both give "Foo". A folder that does
// not exist gives an empty list.
QStringList ThemeNames(const QString& Folder)
{
    QStringList names;
    const QStringList files =
        QDir(Folder).entryList({QStringLiteral("*.dll")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // Taken by value because the suffixes are cut from the name in place.
    for (QString name : files) {
        // The longer suffixes must be tried first. If ".dll" went first, "FooDark.dll" would
        // become "FooDark", the other two would no longer match, and each variant would be listed
        // as a theme of its own.
        for (const QString& suffix : {QStringLiteral("Dark.dll"), QStringLiteral("Light.dll"), QStringLiteral(".dll")})
            if (const qsizetype at = name.indexOf(suffix, 0, Qt::CaseInsensitive); at >= 0)
                name.remove(at, suffix.size());
        // A file called just "Dark.dll" has no name left and is skipped. Duplicates are compared
        // without regard to case, and the spelling met first is kept.
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

TfrmPreferences::TfrmPreferences(QWidget* parent) : TfrmBase(QStringLiteral("frmPreferences"), parent)
{
    setWindowTitle(QStringLiteral("Preferences"));
    setSizeGripEnabled(true);
    setMinimumSize(680, 440);
    resize(680, 440);

    lbCategory = new QListWidget(this);
    lbCategory->setObjectName(QStringLiteral("lbCategory"));
    lbCategory->setFixedWidth(120);
    Pages = new QStackedWidget(this);

    // The order of these calls is the order of the categories in the list and of the pages in the
    // stack.
    CreateGeneralPage();
    CreateTransparencyPage();
    CreateGridPage();
    CreatePreviewPage();
    CreateActionsPage();
    CreateOptionsPage();
    CreateExplorerPage();
    CreateHistoryPage();
    CreateQuickMaskPage();
    CreateAssociationsPage();
    CreateUpdatePage();
    CreateInterfacePage();
    Components().Add(lbCategory);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* button : {btnOK, btnCancel}) {
        // QDialog gives Enter to an auto-default button, which could be Cancel when it has the
        // focus. Switching that off leaves the key to keyPressEvent, which treats it as OK.
        button->setAutoDefault(false);
        Components().Add(button);
    }
    connect(btnOK, &QPushButton::clicked, this, &TfrmPreferences::ClickOK);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the pages are built, so filling the list cannot call the handler on a
    // half-made dialog.
    connect(lbCategory, &QListWidget::currentRowChanged, this, [this] { lbCategoryClick(); });

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    body->addWidget(lbCategory);
    // The stretch factor gives extra width to the pages; the category list has a fixed width.
    body->addWidget(Pages, 1);
    layout->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
}

// Defined here, where the full type of TFormSetting is included, because deleting an object held
// by std::unique_ptr needs the complete type.
TfrmPreferences::~TfrmPreferences() = default;

// Adds the page and its category in one step, which keeps row i of lbCategory and page i of Pages
// together. Adding to one of them elsewhere would shift the rest. The page belongs to the stack,
// and callers use the returned pointer as parent of their controls.
QWidget* TfrmPreferences::AddPage(const char* Name, const QString& Category)
{
    auto* page = new QWidget(Pages);
    page->setObjectName(QString::fromLatin1(Name));
    Pages->addWidget(page);
    lbCategory->addItem(Category);
    return page;
}

// Makes a colour box whose choice redraws both the checker and the grid preview, whichever page
// the box is on. A new box that affects either picture therefore needs no connection of its own.
TColorBox* TfrmPreferences::NewColorBox(QWidget* Parent, const char* Name)
{
    auto* box = new TColorBox(QString::fromLatin1(Name), Components(), Parent);
    connect(box, &TColorBox::ColorChosen, this, [this] {
        RedrawChecker();
        RedrawGrid();
    });
    return box;
}

void TfrmPreferences::CreateGeneralPage()
{
    pnlGeneral = AddPage("pnlGeneral", QStringLiteral("General"));
    auto* column = new QVBoxLayout(pnlGeneral);
    // Creates and registers a check box but does not place it. The layout calls below decide where
    // it appears, so creation order and visible order can differ.
    const auto check = [this](const char* Name, const QString& Text) {
        auto* box = new QCheckBox(Text, pnlGeneral);
        box->setObjectName(QString::fromLatin1(Name));
        Components().Add(box);
        return box;
    };
    cbTips = check("cbTips", QStringLiteral("Show tips at startup"));
    cbPortable = check("cbPortable", QStringLiteral("Store settings in application folder (portable)"));
    cmbInterpolation = new QComboBox(pnlGeneral);
    cmbInterpolation->setObjectName(QStringLiteral("cmbInterpolation"));
    // currentIndex counts from 0 in this order, so inserting a method in the middle would renumber
    // those after it.
    cmbInterpolation->addItems({QStringLiteral("Nearest Neighbour"), QStringLiteral("Bilinear"),
                                QStringLiteral("High Quality Bilinear"), QStringLiteral("Bicubic"),
                                QStringLiteral("High Quality Bicubic")});
    auto* lblInterpolation =
        Caption(pnlGeneral, Components(), "lblInterpolation", QStringLiteral("Interpolation:"), cmbInterpolation);
    Components().Add(cmbInterpolation);
    cbPreviewAdjustments = check("cbPreviewAdjustments", QStringLiteral("Preview the adjustment of images"));
    cbAntialias = check("cbAntialias", QStringLiteral("Antialiasing"));
    cbClipbrd = check("cbClipbrd", QStringLiteral("Clear the clipboard when exiting"));
    cbSelTrans = check("cbSelTrans", QStringLiteral("Preserve the transparency of the selection"));
    cbDragAndDrop = check("cbDragAndDrop", QStringLiteral("Selection can be dragged between windows"));
    column->addWidget(cbTips);
    column->addWidget(cbPortable);
    auto* row = new QHBoxLayout;
    row->addWidget(lblInterpolation);
    row->addWidget(cmbInterpolation);
    row->addStretch();
    column->addLayout(row);
    for (QCheckBox* box : {cbPreviewAdjustments, cbAntialias, cbClipbrd, cbSelTrans, cbDragAndDrop})
        column->addWidget(box);
    // The stretch takes the spare height, which keeps the controls together at the top of the
    // page.
    column->addStretch();
}

void TfrmPreferences::CreateTransparencyPage()
{
    pnlTransp = AddPage("pnlTransp", QStringLiteral("Transparency"));
    auto* grid = new QGridLayout(pnlTransp);
    cmbSize = new QComboBox(pnlTransp);
    cmbSize->setObjectName(QStringLiteral("cmbSize"));
    cmbSize->addItems({QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")});
    grid->addWidget(Caption(pnlTransp, Components(), "lblSize", QStringLiteral("Grid Size:"), cmbSize), 0, 0);
    Components().Add(cmbSize);
    grid->addWidget(cmbSize, 0, 1);
    cmbGrid = new QComboBox(pnlTransp);
    cmbGrid->setObjectName(QStringLiteral("cmbGrid"));
    // Makes room for all entries at once; the Qt default of ten would make the twelve rows scroll.
    cmbGrid->setMaxVisibleItems(CheckEntries);
    // Each table row becomes one item, the separators included, so the position in the combo box
    // equals the entry number CheckerPreset expects. Leaving out the blank rows would make "Red" 5
    // instead of 7.
    for (const TCheckerRow& row : CheckerRows) {
        if (row.Color1)
            cmbGrid->addItem(CheckerIcon(row.Color1, row.Color2), QString::fromLatin1(row.Name));
        else
            cmbGrid->addItem(QString::fromLatin1(row.Name));
    }
    grid->addWidget(Caption(pnlTransp, Components(), "lblGrid", QStringLiteral("Grid Colors:"), cmbGrid), 1, 0);
    Components().Add(cmbGrid);
    grid->addWidget(cmbGrid, 1, 1);

    auto* custom = new QGroupBox(QStringLiteral("Custom Colors"), pnlTransp);
    custom->setObjectName(QStringLiteral("grpCustom"));
    Components().Add(custom);
    auto* customRow = new QHBoxLayout(custom);
    cbColor1 = NewColorBox(custom, "cbColor1");
    cbColor2 = NewColorBox(custom, "cbColor2");
    customRow->addWidget(cbColor1);
    customRow->addWidget(cbColor2);
    customRow->addStretch();
    grid->addWidget(custom, 2, 0, 1, 3);

    imgPreview = new TGDIImage(pnlTransp);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->SetAutoChangeChecker(false);
    imgPreview->setFixedSize(200, 120);
    grid->addWidget(imgPreview, 3, 0, 1, 3, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);

    // Connected after the items are in. Adding the first item to an empty combo box selects it and
    // sends currentIndexChanged, which would otherwise call the redraw before imgPreview exists.
    connect(cmbSize, &QComboBox::currentIndexChanged, this, [this] { RedrawChecker(); });
    connect(cmbGrid, &QComboBox::currentIndexChanged, this, [this] { CheckerEntryChosen(); });
}

void TfrmPreferences::CreateGridPage()
{
    pnlGrid = AddPage("pnlGrid", QStringLiteral("Grid"));
    auto* grid = new QGridLayout(pnlGrid);
    cmbStyle = new QComboBox(pnlGrid);
    cmbStyle->setObjectName(QStringLiteral("cmbStyle"));
    cmbStyle->addItems({QStringLiteral("Solid"), QStringLiteral("Dashed Lines"), QStringLiteral("Dots")});
    grid->addWidget(Caption(pnlGrid, Components(), "lblStyle", QStringLiteral("Style:"), cmbStyle), 0, 0);
    Components().Add(cmbStyle);
    grid->addWidget(cmbStyle, 0, 1);
    cbGridColor = NewColorBox(pnlGrid, "cbGridColor");
    grid->addWidget(Caption(pnlGrid, Components(), "lblGridColor", QStringLiteral("Color:"), cbGridColor), 1, 0);
    grid->addWidget(cbGridColor, 1, 1);
    barGridOpac = new TGDITrackBarEdit(pnlGrid);
    barGridOpac->setObjectName(QStringLiteral("barGridOpac"));
    // The bar works in whole percent, the unit ColorWithOpacity takes.
    barGridOpac->SetMax(100);
    barGridOpac->SetContinousUpdate(true);
    barGridOpac->setFixedHeight(24);
    grid->addWidget(Caption(pnlGrid, Components(), "lblGridOpac", QStringLiteral("Opacity:")), 2, 0);
    grid->addWidget(barGridOpac, 2, 1, 1, 2);

    cbShowLines = new QCheckBox(QStringLiteral("Show helper lines"), pnlGrid);
    cbShowLines->setObjectName(QStringLiteral("cbShowLines"));
    Components().Add(cbShowLines);
    grid->addWidget(cbShowLines, 3, 0, 1, 3);
    edtLineSpacing = new TNumericEdit(pnlGrid);
    edtLineSpacing->setObjectName(QStringLiteral("edtLineSpacing"));
    edtLineSpacing->SetMax(100);
    edtLineSpacing->SetMin(4);
    edtLineSpacing->setText(QStringLiteral("8"));
    edtLineSpacing->setFixedWidth(60);
    grid->addWidget(Caption(pnlGrid, Components(), "lblLineSpacing", QStringLiteral("Spacing:"), edtLineSpacing), 4, 0);
    grid->addWidget(edtLineSpacing, 4, 1, Qt::AlignLeft);
    cbLineColor = NewColorBox(pnlGrid, "cbLineColor");
    grid->addWidget(Caption(pnlGrid, Components(), "lblLineColor", QStringLiteral("Color:"), cbLineColor), 5, 0);
    grid->addWidget(cbLineColor, 5, 1);
    barLineOpac = new TGDITrackBarEdit(pnlGrid);
    barLineOpac->setObjectName(QStringLiteral("barLineOpac"));
    barLineOpac->SetMax(100);
    barLineOpac->SetContinousUpdate(true);
    barLineOpac->setFixedHeight(24);
    grid->addWidget(Caption(pnlGrid, Components(), "lblLineOpac", QStringLiteral("Opacity:")), 6, 0);
    grid->addWidget(barLineOpac, 6, 1, 1, 2);

    Bevel4 = new QFrame(pnlGrid);
    Bevel4->setObjectName(QStringLiteral("Bevel4"));
    Bevel4->setFrameShape(QFrame::StyledPanel);
    Bevel4->setFrameShadow(QFrame::Sunken);
    Bevel4->setFixedSize(162, 102);
    // The frame spans rows 0 to 6 in column 3, beside the settings. Row 7 holds nothing and takes
    // the spare height below.
    grid->addWidget(Bevel4, 0, 3, 7, 1, Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(7, 1);

    connect(cmbStyle, &QComboBox::currentIndexChanged, this, [this] { RedrawGrid(); });
    // The spacing, colour and opacity of the helper lines depend on this box, so both the enabled
    // states and the picture are brought up to date.
    connect(cbShowLines, &QCheckBox::toggled, this, [this] {
        EnableControls();
        RedrawGrid();
    });
    // Set last, so giving the edit box its starting text cannot lead to a redraw before
    // cbLineColor and barLineOpac are created.
    edtLineSpacing->OnChange = [this](QObject*) { RedrawGrid(); };
    barGridOpac->OnChange = [this](QObject*) { RedrawGrid(); };
    barLineOpac->OnChange = [this](QObject*) { RedrawGrid(); };
}

void TfrmPreferences::CreatePreviewPage()
{
    pnlPreview = AddPage("pnlPreview", QStringLiteral("Preview"));
    auto* grid = new QGridLayout(pnlPreview);
    auto* background = new QGroupBox(QStringLiteral(" Background "), pnlPreview);
    background->setObjectName(QStringLiteral("grpPrevBackground"));
    Components().Add(background);
    auto* backgroundGrid = new QGridLayout(background);
    rbTransparent = new QRadioButton(QStringLiteral("Transparent"), background);
    rbTransparent->setObjectName(QStringLiteral("rbTransparent"));
    rbSolid = new QRadioButton(QStringLiteral("Solid Color"), background);
    rbSolid->setObjectName(QStringLiteral("rbSolid"));
    Components().Add(rbTransparent);
    Components().Add(rbSolid);
    cbPrevBKCol = NewColorBox(background, "cbPrevBKCol");
    backgroundGrid->addWidget(rbTransparent, 0, 0);
    backgroundGrid->addWidget(rbSolid, 1, 0);
    backgroundGrid->addWidget(cbPrevBKCol, 1, 1);
    backgroundGrid->setColumnStretch(2, 1);
    grid->addWidget(background, 0, 0, 1, 3);
    cbShowBox = new QCheckBox(QStringLiteral("Show View Box"), pnlPreview);
    cbShowBox->setObjectName(QStringLiteral("cbShowBox"));
    Components().Add(cbShowBox);
    grid->addWidget(cbShowBox, 1, 0, 1, 3);
    cbViewBoxCol = NewColorBox(pnlPreview, "cbViewBoxCol");
    grid->addWidget(Caption(pnlPreview, Components(), "lblViewBoxCol", QStringLiteral("View Box Color"), cbViewBoxCol),
                    2, 0);
    grid->addWidget(cbViewBoxCol, 2, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
    // Watching one button is enough: the two share a group box, so Qt unchecks one when the other
    // is checked, and rbSolid toggles on a switch in either direction.
    connect(rbSolid, &QRadioButton::toggled, this, [this] { EnableControls(); });
    connect(cbShowBox, &QCheckBox::toggled, this, [this] { EnableControls(); });
}

void TfrmPreferences::CreateActionsPage()
{
    pnlActions = AddPage("pnlActions", QStringLiteral("Actions"));
    auto* column = new QVBoxLayout(pnlActions);
    // Shared by the import and the paste question, so the same position means the same action in
    // both. Within this method the name hides QWidget::resize.
    const QStringList resize = {QStringLiteral("Resize the image"), QStringLiteral("Crop the image (top-left corner)"),
                                QStringLiteral("Show the Advanced Import dialog"), QStringLiteral("Prompt for action")};
    // Adds a caption and its combo box to the column at once, so the questions appear in the order
    // of the calls below. The box is made first because the caption takes it as its buddy.
    const auto choice = [this, column](const char* Name, const char* LabelName, const QString& Text,
                                       const QStringList& Items) {
        auto* box = new QComboBox(pnlActions);
        box->setObjectName(QString::fromLatin1(Name));
        box->addItems(Items);
        column->addWidget(Caption(pnlActions, Components(), LabelName, Text, box));
        Components().Add(box);
        column->addWidget(box);
        return box;
    };
    // "Prompt for action" closes each of these lists, but its position depends on their length: 3
    // for the palette, import and paste questions, 4 for images, 1 for strips and 2 for shortcuts.
    // Code that looks for it cannot use one number for all.
    cmbPalette = choice("cmbPalette", "lblPalette", QStringLiteral("If the palette is about to be changed:"),
                        {QStringLiteral("Change the palette"), QStringLiteral("Don't change the palette"),
                         QStringLiteral("Automatic"), QStringLiteral("Prompt for action")});
    cmbImport =
        choice("cmbImport", "lblImport", QStringLiteral("If the imported  image is larger than the canvas:"), resize);
    cmbPaste = choice("cmbPaste", "lblPaste", QStringLiteral("If the pasted image is larger than the canvas:"), resize);
    cmbOpen = choice("cmbOpen", "lblOpen", QStringLiteral("If you are opening an image: "),
                     {QStringLiteral("Open as an image"), QStringLiteral("Create an icon from the image"),
                      QStringLiteral("Create a cursor from the image"),
                      QStringLiteral("Create an animated cursor from the image"), QStringLiteral("Prompt for action")});
    cmbToolbar = choice("cmbToolbar", "lblToolbar", QStringLiteral("If you are opening an image strip: "),
                        {QStringLiteral("Open as an image strip"), QStringLiteral("Prompt for action")});
    cmbLink = choice(
        "cmbLink", "lblLink", QStringLiteral("If you are opening a shortcut (*.lnk): "),
        {QStringLiteral("Open the target"), QStringLiteral("Open the icon"), QStringLiteral("Prompt for action")});
    column->addStretch();
}

void TfrmPreferences::CreateOptionsPage()
{
    pnlOptions = AddPage("pnlOptions", QStringLiteral("Options"));
    auto* grid = new QGridLayout(pnlOptions);
    // Takes the parent as an argument because it serves both the page itself and the Save Options
    // group.
    const auto check = [this](QWidget* Parent, const char* Name, const QString& Text) {
        auto* box = new QCheckBox(Text, Parent);
        box->setObjectName(QString::fromLatin1(Name));
        Components().Add(box);
        return box;
    };
    cbAdjustAll = check(pnlOptions, "cbAdjustAll", QStringLiteral("Apply adjustments to all layers/images"));
    cbAlpha = check(pnlOptions, "cbAlpha", QStringLiteral("Apply filter to alpha channel"));
    cbCompress = check(pnlOptions, "cbCompress", QStringLiteral("Compress 256x256 images for Windows Vista"));
    cbDithering = check(pnlOptions, "cbDithering", QStringLiteral("Dither 1, 4 and 8 bit images"));
    cbExportAlpha =
        check(pnlOptions, "cbExportAlpha", QStringLiteral("Export transparency information when exporting to image"));
    cbOptimPal = check(pnlOptions, "cbOptimPal", QStringLiteral("Use optimized palette for 4 bit images"));
    // Counts the grid rows as they fill. The six boxes use rows 0 to 5, the two groups share row
    // 6, the DPI line gets row 7, and row 8 takes the spare height. A further box in the list
    // below moves the rest down by itself.
    int row = 0;
    for (QCheckBox* box : {cbAdjustAll, cbAlpha, cbCompress, cbDithering, cbExportAlpha, cbOptimPal})
        grid->addWidget(box, row++, 0, 1, 2);

    auto* zoom = new QGroupBox(QStringLiteral(" Automatic Zoom "), pnlOptions);
    zoom->setObjectName(QStringLiteral("grpZoom"));
    Components().Add(zoom);
    auto* zoomGrid = new QGridLayout(zoom);
    rbFit = new QRadioButton(QStringLiteral("Fit to screen"), zoom);
    rbFit->setObjectName(QStringLiteral("rbFit"));
    rbFixed = new QRadioButton(QStringLiteral("Fixed Zoom"), zoom);
    rbFixed->setObjectName(QStringLiteral("rbFixed"));
    Components().Add(rbFit);
    Components().Add(rbFixed);
    edtZoomLevel = new TNumericEdit(zoom);
    edtZoomLevel->setObjectName(QStringLiteral("edtZoomLevel"));
    // The level is in hundreds of percent, as the "00 %" caption behind the box completes the
    // number: 1 reads as 100 % and the upper limit 100 as 10000 %.
    edtZoomLevel->SetMax(100);
    edtZoomLevel->SetMin(1);
    edtZoomLevel->setText(QStringLiteral("1"));
    edtZoomLevel->setFixedWidth(40);
    zoomGrid->addWidget(rbFit, 0, 0, 1, 3);
    zoomGrid->addWidget(rbFixed, 1, 0);
    zoomGrid->addWidget(edtZoomLevel, 1, 1);
    zoomGrid->addWidget(Caption(zoom, Components(), "lblZoomPercent", QStringLiteral("00 %")), 1, 2);
    zoomGrid->setColumnStretch(3, 1);
    grid->addWidget(zoom, row, 0);

    auto* save = new QGroupBox(QStringLiteral(" Save Options "), pnlOptions);
    save->setObjectName(QStringLiteral("grpSave"));
    Components().Add(save);
    auto* saveGrid = new QGridLayout(save);
    // Makes the button that goes with a format's check box. It is not auto-default, so pressing
    // Enter confirms the dialog instead of opening the options.
    const auto defaults = [this, save](const char* Name) {
        auto* button = new QPushButton(QStringLiteral("Default..."), save);
        button->setObjectName(QString::fromLatin1(Name));
        button->setAutoDefault(false);
        Components().Add(button);
        return button;
    };
    cbJpegOptions = check(save, "cbJpegOptions", QStringLiteral("Use default jpeg settings"));
    btnJpegOptions = defaults("btnJpegOptions");
    cbJpeg2000Options = check(save, "cbJpeg2000Options", QStringLiteral("Use default jpeg2000 settings"));
    btnJpeg2000Options = defaults("btnJpeg2000Options");
    cbGifOptions = check(save, "cbGifOptions", QStringLiteral("Use default gif/apng settings"));
    btnGifOptions = defaults("btnGifOptions");
    saveGrid->addWidget(cbJpegOptions, 0, 0);
    saveGrid->addWidget(btnJpegOptions, 0, 1);
    saveGrid->addWidget(cbJpeg2000Options, 1, 0);
    saveGrid->addWidget(btnJpeg2000Options, 1, 1);
    saveGrid->addWidget(cbGifOptions, 2, 0);
    saveGrid->addWidget(btnGifOptions, 2, 1);
    grid->addWidget(save, row, 1);
    ++row;

    // A layout of its own, so the widths of the two grid columns above do not pull the caption,
    // box and button apart.
    auto* dpiRow = new QHBoxLayout;
    edtDPI = new TNumericEdit(pnlOptions);
    edtDPI->setObjectName(QStringLiteral("edtDPI"));
    edtDPI->SetMax(9999);
    edtDPI->SetMin(1);
    edtDPI->setText(QStringLiteral("96"));
    edtDPI->setFixedWidth(60);
    btnResetDPI = new QPushButton(QStringLiteral("Reset"), pnlOptions);
    btnResetDPI->setObjectName(QStringLiteral("btnResetDPI"));
    btnResetDPI->setAutoDefault(false);
    dpiRow->addWidget(Caption(pnlOptions, Components(), "lblDPI", QStringLiteral("DPI (png/jpg)"), edtDPI));
    dpiRow->addWidget(edtDPI);
    Components().Add(btnResetDPI);
    dpiRow->addWidget(btnResetDPI);
    dpiRow->addStretch();
    grid->addLayout(dpiRow, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);

    // Covers a switch in both directions, because rbFit and rbFixed exclude each other inside
    // their group box.
    connect(rbFixed, &QRadioButton::toggled, this, [this] { EnableControls(); });
    // One method serves the three formats and takes the kind as an int, so the value passed has to
    // be one of TExportOptionsKind.
    connect(btnJpegOptions, &QPushButton::clicked, this,
            [this] { AskDefaultOptions(int(TExportOptionsKind::okJpeg)); });
    connect(btnJpeg2000Options, &QPushButton::clicked, this,
            [this] { AskDefaultOptions(int(TExportOptionsKind::okJpeg2000)); });
    connect(btnGifOptions, &QPushButton::clicked, this, [this] { AskDefaultOptions(int(TExportOptionsKind::okGif)); });
    // Puts back the same 96 the box starts with; the two numbers have to be changed together.
    connect(btnResetDPI, &QPushButton::clicked, this, [this] { edtDPI->SetInteger(96); });
}

void TfrmPreferences::CreateExplorerPage()
{
    pnlExplorer = AddPage("pnlExplorer", QStringLiteral("Explorer"));
    auto* grid = new QGridLayout(pnlExplorer);
    const auto check = [this](QWidget* Parent, const char* Name, const QString& Text) {
        auto* box = new QCheckBox(Text, Parent);
        box->setObjectName(QString::fromLatin1(Name));
        Components().Add(box);
        return box;
    };
    cbDir = check(pnlExplorer, "cbDir", QStringLiteral("Folders"));
    cbImg = check(pnlExplorer, "cbImg", QStringLiteral("Images (ico, cur, bmp, jpg, png ...)"));
    cbRes = check(pnlExplorer, "cbRes", QStringLiteral("Binary (exe, dll, icl, cul ...)"));
    grid->addWidget(cbDir, 0, 0, 1, 3);
    grid->addWidget(cbImg, 1, 0, 1, 3);
    grid->addWidget(cbRes, 2, 0, 1, 3);
    tbThumbSize = new TGDITrackBarEdit(pnlExplorer);
    tbThumbSize->setObjectName(QStringLiteral("tbThumbSize"));
    // The limits are set on the control itself, so the slider stays between 34 and 258.
    tbThumbSize->SetMax(258);
    tbThumbSize->SetMin(34);
    tbThumbSize->SetContinousUpdate(true);
    tbThumbSize->setFixedHeight(24);
    grid->addWidget(Caption(pnlExplorer, Components(), "lblThumbSize", QStringLiteral("Size")), 3, 0);
    grid->addWidget(tbThumbSize, 3, 1, 1, 2);
    cbShowName = check(pnlExplorer, "cbShowName", QStringLiteral("Show file names"));
    grid->addWidget(cbShowName, 4, 0, 1, 3);
    auto* background = new QGroupBox(QStringLiteral(" Thumbnail Background Color "), pnlExplorer);
    background->setObjectName(QStringLiteral("grpThumbBackground"));
    Components().Add(background);
    auto* backgroundGrid = new QGridLayout(background);
    rbThumbTransp = new QRadioButton(QStringLiteral("Transparent"), background);
    rbThumbTransp->setObjectName(QStringLiteral("rbThumbTransp"));
    rbThumbSolid = new QRadioButton(QStringLiteral("Solid Color"), background);
    rbThumbSolid->setObjectName(QStringLiteral("rbThumbSolid"));
    Components().Add(rbThumbTransp);
    Components().Add(rbThumbSolid);
    cbThumbBGCol = NewColorBox(background, "cbThumbBGCol");
    backgroundGrid->addWidget(rbThumbTransp, 0, 0);
    backgroundGrid->addWidget(rbThumbSolid, 1, 0);
    backgroundGrid->addWidget(cbThumbBGCol, 1, 1);
    backgroundGrid->setColumnStretch(2, 1);
    grid->addWidget(background, 5, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(6, 1);
    // rbThumbTransp needs no connection, since checking it unchecks rbThumbSolid and so sends this
    // signal too.
    connect(rbThumbSolid, &QRadioButton::toggled, this, [this] { EnableControls(); });
}

void TfrmPreferences::CreateHistoryPage()
{
    pnlHistory = AddPage("pnlHistory", QStringLiteral("History"));
    auto* grid = new QGridLayout(pnlHistory);
    edtHistStep = new TNumericEdit(pnlHistory);
    edtHistStep->setObjectName(QStringLiteral("edtHistStep"));
    // At least one step stays selectable, and the upper limit is 99.
    edtHistStep->SetMax(99);
    edtHistStep->SetMin(1);
    edtHistStep->setText(QStringLiteral("20"));
    edtHistStep->setFixedWidth(50);
    grid->addWidget(
        Caption(pnlHistory, Components(), "lblHistStep", QStringLiteral("Maximum History Steps:"), edtHistStep), 0, 0);
    grid->addWidget(edtHistStep, 0, 1, Qt::AlignLeft);
    auto* path = new QGroupBox(QStringLiteral(" History Path "), pnlHistory);
    path->setObjectName(QStringLiteral("grpHistPath"));
    Components().Add(path);
    // The path box and its button share a row in which the box takes the spare width and the
    // button keeps its 30 pixels.
    auto* pathRow = new QHBoxLayout(path);
    edtHistPath = new QLineEdit(path);
    edtHistPath->setObjectName(QStringLiteral("edtHistPath"));
    btnHistPath = new QPushButton(QStringLiteral("..."), path);
    btnHistPath->setObjectName(QStringLiteral("btnHistPath"));
    btnHistPath->setToolTip(QStringLiteral("Browse..."));
    // Keeps Enter, typed in the path box, from opening the folder browser.
    btnHistPath->setAutoDefault(false);
    btnHistPath->setFixedWidth(30);
    Components().Add(edtHistPath);
    Components().Add(btnHistPath);
    pathRow->addWidget(edtHistPath, 1);
    pathRow->addWidget(btnHistPath);
    grid->addWidget(path, 1, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    connect(btnHistPath, &QPushButton::clicked, this, &TfrmPreferences::BrowseHistoryPath);
}

void TfrmPreferences::CreateQuickMaskPage()
{
    pnlQuickMask = AddPage("pnlQuickMask", QStringLiteral("Quick Mask"));
    auto* grid = new QGridLayout(pnlQuickMask);
    auto* indicates = new QGroupBox(QStringLiteral(" Color Indicates "), pnlQuickMask);
    indicates->setObjectName(QStringLiteral("grpIndicates"));
    Components().Add(indicates);
    auto* column = new QVBoxLayout(indicates);
    // Both buttons have the group box as parent, which is what makes them exclude each other;
    // moved directly onto the page they would join any other radio buttons there.
    rbMask = new QRadioButton(QStringLiteral("Masked Area"), indicates);
    rbMask->setObjectName(QStringLiteral("rbMask"));
    rbSel = new QRadioButton(QStringLiteral("Selected Area"), indicates);
    rbSel->setObjectName(QStringLiteral("rbSel"));
    Components().Add(rbMask);
    Components().Add(rbSel);
    column->addWidget(rbMask);
    column->addWidget(rbSel);
    grid->addWidget(indicates, 0, 0, 1, 2);
    colQuickMask = new TGDIColor(pnlQuickMask);
    colQuickMask->setObjectName(QStringLiteral("colQuickMask"));
    colQuickMask->setFixedSize(36, 36);
    colQuickMask->setCursor(Qt::PointingHandCursor);
    // The colour field works as a button: a click opens the choice, which is why it also gets the
    // pointing hand.
    colQuickMask->OnClick = [this](QObject*) { PickQuickMaskColor(); };
    grid->addWidget(colQuickMask, 0, 2, Qt::AlignTop);
    barMaskOpacity = new TGDITrackBarEdit(pnlQuickMask);
    barMaskOpacity->setObjectName(QStringLiteral("barMaskOpacity"));
    barMaskOpacity->SetMax(100);
    barMaskOpacity->SetContinousUpdate(true);
    barMaskOpacity->setFixedHeight(24);
    grid->addWidget(Caption(pnlQuickMask, Components(), "lblMaskOpacity", QStringLiteral("Opacity")), 1, 0);
    grid->addWidget(barMaskOpacity, 1, 1);
    grid->addWidget(Caption(pnlQuickMask, Components(), "lblMaskPercent", QStringLiteral("%")), 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

void TfrmPreferences::CreateAssociationsPage()
{
    pnlAssoc = AddPage("pnlAssoc", QStringLiteral("Associations"));
    auto* grid = new QGridLayout(pnlAssoc);
    lbAssoc = new QListWidget(pnlAssoc);
    lbAssoc->setObjectName(QStringLiteral("lbAssoc"));
    // The order matters to the buttons below, which check rows by number: 0 to 2 are the icon
    // types and 3 to 5 the cursor types. New types belong after row 5, unless those ranges are
    // changed as well.
    for (const char* row :
         {"ico - Windows Icon", "icns - Macintosh Icon", "icl - Icon Library", "cur - Windows Cursor",
          "ani - Animated Cursor", "cul - Cursor Library", "bmp - Bitmap", "jpg - Jpeg Image", "jp2 - Jpeg 2000 Image",
          "png - Portable Network Graphic", "gif - Graphics Interchange Format", "tif - Tagged Image File Format",
          "xpm - Xpm Image", "apng - Animated Portable Network Graphic", "vel - Velto Image"}) {
        // Passing the list to the constructor appends the item and makes the list its owner, so no
        // addItem call or delete follows.
        auto* item = new QListWidgetItem(QString::fromLatin1(row), lbAssoc);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Needed even for an unchecked row: Qt draws the check box when a check state has been
        // set, and the flag alone does not show one.
        item->setCheckState(Qt::Unchecked);
    }
    grid->addWidget(Caption(pnlAssoc, Components(), "lblAssoc",
                            QStringLiteral("Associate the following files with Velto:"), lbAssoc),
                    0, 0, 1, 2);
    Components().Add(lbAssoc);
    grid->addWidget(lbAssoc, 1, 0);
    auto* buttons = new QVBoxLayout;
    const auto button = [this, buttons](const char* Name, const QString& Text) {
        auto* b = new QPushButton(Text, pnlAssoc);
        b->setObjectName(QString::fromLatin1(Name));
        b->setAutoDefault(false);
        Components().Add(b);
        buttons->addWidget(b);
        return b;
    };
    btnAll = button("btnAll", QStringLiteral("All"));
    btnNone = button("btnNone", QStringLiteral("None"));
    btnIcons = button("btnIcons", QStringLiteral("Icons"));
    btnCursors = button("btnCursors", QStringLiteral("Cursors"));
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);
    cbContext = new QCheckBox(QStringLiteral("Add Velto to the file manager's context menu"), pnlAssoc);
    cbContext->setObjectName(QStringLiteral("cbContext"));
    Components().Add(cbContext);
    grid->addWidget(cbContext, 2, 0, 1, 2);
    // Read after the list is filled, giving 14 for its fifteen rows, and copied into the two
    // handlers below. A row added at run time would fall outside All and None.
    const int last = lbAssoc->count() - 1;
    connect(btnAll, &QPushButton::clicked, this, [this, last] { CheckRows(0, last, true); });
    connect(btnNone, &QPushButton::clicked, this, [this, last] { CheckRows(0, last, false); });
    // Adds the icon types to what is already checked and clears nothing, so Icons followed by
    // Cursors leaves both groups checked.
    connect(btnIcons, &QPushButton::clicked, this, [this] { CheckRows(0, 2, true); });
    connect(btnCursors, &QPushButton::clicked, this, [this] { CheckRows(3, 5, true); });
}

void TfrmPreferences::CreateUpdatePage()
{
    pnlUpdate = AddPage("pnlUpdate", QStringLiteral("Update"));
    auto* column = new QVBoxLayout(pnlUpdate);
    cbUpdate = new QCheckBox(QStringLiteral("Check for updates at startup"), pnlUpdate);
    cbUpdate->setObjectName(QStringLiteral("cbUpdate"));
    Components().Add(cbUpdate);
    column->addWidget(cbUpdate);
    column->addStretch();
}

void TfrmPreferences::CreateInterfacePage()
{
    pnlInterface = AddPage("pnlInterface", QStringLiteral("Interface"));
    auto* column = new QVBoxLayout(pnlInterface);
    auto* appearance = new QGroupBox(QStringLiteral(" Appearance "), pnlInterface);
    appearance->setObjectName(QStringLiteral("grpAppearance"));
    Components().Add(appearance);
    auto* grid = new QGridLayout(appearance);
    cmbTheme = new QComboBox(appearance);
    cmbTheme->setObjectName(QStringLiteral("cmbTheme"));
    // Added before currentIndexChanged is connected, because this first item becomes the current
    // one and its signal would reach ShowThemePicture before imgTheme exists.
    cmbTheme->addItem(QStringLiteral("Classic"));
    cmbTheme->setMinimumWidth(160);
    grid->addWidget(Caption(appearance, Components(), "lblTheme", QStringLiteral("Theme"), cmbTheme), 0, 0);
    Components().Add(cmbTheme);
    grid->addWidget(cmbTheme, 0, 1);
    imgTheme = new QLabel(appearance);
    imgTheme->setObjectName(QStringLiteral("imgTheme"));
    imgTheme->setMaximumSize(260, 90);
    imgTheme->setScaledContents(false);
    grid->addWidget(imgTheme, 1, 0, 1, 3);
    imgInfo = new QLabel(appearance);
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    imgInfo->setFixedSize(16, 16);
    lblRestart =
        Caption(appearance, Components(), "lblRestart", QStringLiteral("Changes will be applied after restart"));
    grid->addWidget(imgInfo, 2, 0, Qt::AlignRight);
    grid->addWidget(lblRestart, 2, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    column->addWidget(appearance);

    auto* languages = new QGroupBox(QStringLiteral(" Languages "), pnlInterface);
    languages->setObjectName(QStringLiteral("grpLanguages"));
    Components().Add(languages);
    auto* languageColumn = new QVBoxLayout(languages);
    lstLang = new QListWidget(languages);
    lstLang->setObjectName(QStringLiteral("lstLang"));
    languageColumn->addWidget(lstLang);
    // The stretch factor lets the language list take the spare height, so this page ends without
    // an empty stretch.
    column->addWidget(languages, 1);
    connect(cmbTheme, &QComboBox::currentIndexChanged, this, [this] { ShowThemePicture(); });
}

// Sets the rows from First to Last, both included, and leaves the others alone. The test against
// count() stops at the end of the list, since item() returns null for a row that does not exist.
// With First above Last nothing happens.
void TfrmPreferences::CheckRows(int First, int Last, bool Checked)
{
    for (int row = First; row <= Last && row < lbAssoc->count(); ++row)
        lbAssoc->item(row)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

// Makes both Enter keys confirm the dialog when the focused control has not used the key itself.
// The event is accepted and not passed to the base class, where it could be handled a second time.
// Other keys, Escape among them, go on to the base class.
void TfrmPreferences::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        ClickOK();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmPreferences::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Qt calls showEvent again each time the window reappears, so the test keeps the first object.
    // It is created after the base class has handled the event, with the finished dialog at hand.
    if (!SizeSetting)
        SizeSetting = std::make_unique<TFormSetting>(this, false);
}

void TfrmPreferences::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    RegEditor.reset();
    // Clears the pointer when it refers to this dialog, so closing an old one does not hide a
    // newer one from the rest of the program.
    if (frmPreferences == this)
        frmPreferences = nullptr;
}

// Saves first, because accept() closes the dialog and reports success; whoever waits for that
// result then finds the settings written.
void TfrmPreferences::ClickOK()
{
    SaveToSettings();
    accept();
}

} // namespace velto
