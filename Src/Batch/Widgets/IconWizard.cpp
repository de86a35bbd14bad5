/*
 * Builds format boxes and previews from a table of rows, renders a source picture into a preview
 * icon and carries the user's choices to and from a settings object. FRows, FBoxes, FPanels and
 * FImages run in parallel, so one row index serves them all. SetBmp renders, the first show loads
 * the options, and FormDestroy writes them back. A new sharpening level renders again, while a
 * tick just recolours panels and updates OK. TfrmIconFilesWizard adds an output folder and an
 * optional name, and puts its own rule behind OK.
 */
#include "Batch/Widgets/IconWizard.h"

#include "Formats/IOManager.h"
#include "Model/Convert.h"
#include "Model/GDIUtils.h"
#include "Model/VTImage.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Workspace/GDIImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velto {

TIconWizardSetting::TIconWizardSetting(const QString& Section, const std::vector<TWizardRow>& Rows) : TSetting(Section)
{
    // Boxes[i] belongs to Rows[i], and the wizard loads and stores by that index. Each property is
    // held by pointer, so its address does not depend on the vector's storage.
    Boxes.reserve(Rows.size());
    for (const TWizardRow& row : Rows)
        Boxes.push_back(std::make_unique<TSettingProperty<bool>>(this, row.Key, row.Default));
}

int TIconWizardSetting::SharpenLevel() const
{
    const int value = SharpenValue;
    return value >= slLess && value <= slMore ? value : 1;
}

TClickPanel::TClickPanel(QWidget* Parent) : QFrame(Parent)
{
    // Without it the panel would not paint the Window colour that SetColor changes.
    setAutoFillBackground(true);
}

void TClickPanel::SetColor(const QColor& Color)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Color);
    setPalette(colours);
}

QColor TClickPanel::Color() const
{
    return palette().color(QPalette::Window);
}

void TClickPanel::mousePressEvent(QMouseEvent* event)
{
    FPressed = event->button() == Qt::LeftButton;
}

void TClickPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press even when the pointer has left it,
    // hence the test against rect(): dragging off the panel cancels the click.
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    if (click)
        emit clicked();
}

TfrmIconWizard::TfrmIconWizard(const QString& Name, const QString& Caption, const std::vector<TWizardRow>& Rows,
                               const std::vector<TWizardGroup>& Groups, bool Windows)
    : TfrmDialog(Name), FRows(Rows), FWindows(Windows)
{
    setWindowTitle(Caption);
    lblMsg = new QLabel(QStringLiteral("Include the following image formats in the icon:"), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    Components().Add(lblMsg);
    for (const TWizardGroup& group : Groups) {
        QWidget* area = group.Caption ? new QGroupBox(QString::fromLatin1(group.Caption), this) : new QWidget(this);
        area->setObjectName(QString::fromLatin1(group.Name));
        auto* grid = new QGridLayout(area);
        if (!group.Caption)
            grid->setContentsMargins(0, 0, 0, 0);
        Components().Add(area);
        FGroups.emplace_back(area->objectName(), area);
    }
    for (size_t i = 0; i < FRows.size(); ++i) {
        const TWizardRow& row = FRows[i];
        // Finds an area made by the loop above, so each row's Group must be a name from Groups.
        QWidget* area = Group(row.Group);
        const QString suffix = QString::fromLatin1(row.Box).mid(2);
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        TClickPanel* panel = nullptr;
        TGDIImage* image = nullptr;
        if (row.Index >= 0) {
            panel = new TClickPanel(area);
            panel->setObjectName(QStringLiteral("pnl") + suffix);
            // A 48 by 48 preview gets a 52 by 52 panel. With the image at (2, 2), the border left
            // uncovered shows the selection colour.
            panel->setFixedSize(row.PreviewWidth + 4, row.PreviewHeight + 4);
            image = new TGDIImage(panel);
            image->setObjectName(QStringLiteral("img") + suffix);
            image->setGeometry(2, 2, row.PreviewWidth, row.PreviewHeight);
            // A click on the preview reaches its panel.
            image->setEnabled(false);
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* centred = new QHBoxLayout;
            centred->addStretch();
            centred->addWidget(panel);
            centred->addStretch();
            cell->addStretch();
            cell->addLayout(centred);
            connect(panel, &TClickPanel::clicked, this, [this, i] { pnlClick(i); });
        }
        auto* box = new QCheckBox(QString::fromLatin1(row.Caption), area);
        box->setObjectName(QString::fromLatin1(row.Box));
        box->setChecked(row.Default);
        Components().Add(box);
        // clicked is emitted for user clicks but not for setChecked, so code that changes boxes
        // itself must refresh OK and the panel colours afterwards.
        connect(box, &QCheckBox::clicked, this, [this] { cbXP16Click(); });
        if (row.NoteName) {
            auto* line = new QHBoxLayout;
            auto* note = new QLabel(QString::fromLatin1(row.Note), area);
            note->setObjectName(QString::fromLatin1(row.NoteName));
            Components().Add(note);
            line->addWidget(box);
            line->addWidget(note);
            line->addStretch();
            cell->addLayout(line);
        } else {
            cell->addWidget(box, 0, row.Index >= 0 ? Qt::AlignHCenter : Qt::AlignLeft);
        }
        static_cast<QGridLayout*>(area->layout())->addLayout(cell, row.GridRow, row.GridColumn);
        // Pushed for rows without a preview too, with a null panel and image, so that the vectors
        // stay aligned with FRows. Users of FPanels and FImages have to test for null.
        FBoxes.push_back(box);
        FPanels.push_back(panel);
        FImages.push_back(image);
    }

    grpSharpen = new QGroupBox(QStringLiteral(" Sharpen "), this);
    grpSharpen->setObjectName(QStringLiteral("grpSharpen"));
    auto* sharpenRow = new QHBoxLayout(grpSharpen);
    cbSharpen = new QCheckBox(QStringLiteral("Sharpen after resize"), grpSharpen);
    cbSharpen->setObjectName(QStringLiteral("cbSharpen"));
    barSharpen = new QSlider(Qt::Horizontal, grpSharpen);
    barSharpen->setObjectName(QStringLiteral("barSharpen"));
    barSharpen->setRange(1, 3);
    barSharpen->setValue(1);
    barSharpen->setPageStep(1);
    barSharpen->setTickPosition(QSlider::TicksBelow);
    barSharpen->setTickInterval(1);
    barSharpen->setFixedWidth(90);
    barSharpen->setEnabled(false);
    sharpenRow->addWidget(cbSharpen);
    sharpenRow->addWidget(barSharpen);
    sharpenRow->addStretch();
    Components().Add(grpSharpen);
    Components().Add(cbSharpen);
    connect(cbSharpen, &QCheckBox::clicked, this, [this] { cbSharpenClick(); });
    // valueChanged, unlike clicked, also fires when code moves the slider, which is why FormShow
    // blocks it.
    connect(barSharpen, &QSlider::valueChanged, this, [this] { barSharpenChange(); });
    // Kept as a box layout so that AddChoiceButtons can insert in front of OK. This constructor
    // does not place the row, the areas or grpSharpen in a layout of the dialog.
    FButtonRow = static_cast<QHBoxLayout*>(CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel")));
}

TfrmIconWizard::~TfrmIconWizard()
{
    // By now the derived part is gone, and StoreOptions would resolve to the empty version of this
    // class. A derived destructor therefore has to call FormDestroy itself; this call then finds
    // Setting empty and does nothing.
    FormDestroy();
}

void TfrmIconWizard::FormCreate()
{
    TfrmDialog::FormCreate();
    FSharpen = slNone;
}

QWidget* TfrmIconWizard::Group(const char* Name) const
{
    const QString name = QString::fromLatin1(Name);
    for (const auto& [groupName, area] : FGroups)
        if (groupName == name)
            return area;
    return nullptr;
}

QCheckBox* TfrmIconWizard::Box(const QString& Name) const
{
    for (QCheckBox* box : FBoxes)
        if (box->objectName() == Name)
            return box;
    return nullptr;
}

const TVTImage* TfrmIconWizard::PreviewFrame(const TWizardRow& Row) const
{
    // Position alone is not enough: if the icon holds a 32 by 32 frame where the row expects 48 by
    // 48, the row counts as having no frame rather than showing the wrong one.
    if (!FIco || Row.Index < 0 || Row.Index >= FIco->GetImageCount())
        return nullptr;
    const TVTImage* frame = FIco->GetImage(Row.Index);
    if (!frame || frame->GetWidth() != Row.Width || frame->GetHeight() != Row.Height || frame->FDataType != Row.Bits)
        return nullptr;
    return frame;
}

std::vector<bool> TfrmIconWizard::Ticked(const std::vector<TIconFormat>& Set) const
{
    // A format without a matching row stays false, and of several matching rows the last one
    // decides. With just the 16 by 16 row ticked, a Set of 32 by 32 and 16 by 16 in the rows'
    // depth gives false, true.
    std::vector<bool> ticked(Set.size(), false);
    for (size_t i = 0; i < Set.size(); ++i)
        for (size_t r = 0; r < FRows.size(); ++r)
            if (FRows[r].Width == Set[i].Width && FRows[r].Height == Set[i].Height && FRows[r].Bits == Set[i].BitCount)
                ticked[i] = FBoxes[r]->isChecked();
    return ticked;
}

void TfrmIconWizard::SetBmp(const TVTImage* Value)
{
    // The pointer is kept because later sharpening changes render from it again. Null leaves an
    // empty icon and blank previews.
    FBmp = Value;
    CreatePreview();
}

// Replacing FIco destroys the previous icon, so pointers obtained from Ico() or PreviewFrame do
// not survive this call.
void TfrmIconWizard::CreatePreview()
{
    // Built from scratch each time: the icon's own ordering puts the frames at the
    // rows' indexes.
    FIco = std::make_unique<TVTIcon>();
    FIco->FAutoOrderIconImages = true;
    if (FBmp)
        for (const TWizardRow& row : FRows)
            if (row.Index >= 0)
                TIOManager::CreateImageFromImage(*FIco, *FBmp, row.Width, row.Height, row.Bits, FSharpen, FWindows);
    PreviewToImg();
}

void TfrmIconWizard::PreviewToImg()
{
    for (size_t i = 0; i < FRows.size(); ++i) {
        TGDIImage* image = FImages[i];
        if (!image)
            continue;
        image->AllocateCanvas();
        TGPBitmap* canvas = image->GetBitmap();
        if (!canvas)
            continue;
        // Wiped before the frame is looked up, so a row without a frame does not keep its earlier
        // picture.
        canvas->Fill(0x00FFFFFF);
        // A 32-pixel frame centred on a 48-pixel canvas lands at 8, so the offset passed is -8 and
        // canvas pixel 8 shows source pixel 0.
        if (const TVTImage* frame = PreviewFrame(FRows[i])) {
            // The preview controls are never smaller than their frames, so a frame shows
            // at its own size, centred, pixel for pixel.
            const TGPRectF dest =
                TConvertCoordinate::GetImgDest({0, 0, float(canvas->GetWidth()), float(canvas->GetHeight())},
                                               {0, 0, float(frame->GetWidth()), float(frame->GetHeight())});
            // Source pixel (i - X, j - Y) goes to (i, j).
            TGDIBitmap::Copy2(frame->FBitmap, *canvas, -int(std::lrint(dest.X)), -int(std::lrint(dest.Y)),
                              canvas->GetWidth(), canvas->GetHeight());
        }
        image->Repaint();
    }
}

void TfrmIconWizard::SetImageSelection()
{
    const QColor on = palette().color(QPalette::Highlight);
    const QColor off = palette().color(QPalette::Dark);
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FPanels[i])
            FPanels[i]->SetColor(FBoxes[i]->isChecked() ? on : off);
}

void TfrmIconWizard::SetButton()
{
    // The form's boxes in component order; the first ticked one decides.
    bool any = false;
    // Components() also holds labels and groups, which the cast turns into null. A check box that
    // a derived class registers there counts as a format here; cbSharpen is the one left out.
    for (QObject* object : Components().Objects()) {
        auto* box = qobject_cast<QCheckBox*>(object);
        if (box && box != cbSharpen && box->isChecked()) {
            any = true;
            break;
        }
    }
    btnOK->setEnabled(any);
}

void TfrmIconWizard::SelectAll()
{
    // setChecked does not emit clicked, so the panels are recoloured here. OK is left alone, and
    // the caller has to follow with SetButton.
    for (QCheckBox* box : FBoxes)
        box->setChecked(true);
    SetImageSelection();
}

void TfrmIconWizard::SelectNone()
{
    for (QCheckBox* box : FBoxes)
        box->setChecked(false);
    SetImageSelection();
}

void TfrmIconWizard::cbXP16Click()
{
    SetButton();
    SetImageSelection();
}

void TfrmIconWizard::pnlClick(size_t Row)
{
    // setChecked alone would leave OK and the colours behind, so the box's click handler is called
    // as well.
    FBoxes[Row]->setChecked(!FBoxes[Row]->isChecked());
    cbXP16Click();
}

void TfrmIconWizard::AddChoiceButtons()
{
    btnRecomended = new QPushButton(QStringLiteral("Recommended"), this);
    btnRecomended->setObjectName(QStringLiteral("btnRecomended"));
    btnNone = new QPushButton(QStringLiteral("None"), this);
    btnNone->setObjectName(QStringLiteral("btnNone"));
    for (QPushButton* button : {btnRecomended, btnNone}) {
        // In a Qt dialog an auto-default button takes over Enter while it has the focus; turning
        // that off leaves Enter with the default button.
        button->setAutoDefault(false);
        Components().Add(button);
    }
    FButtonRow->insertWidget(0, btnRecomended);
    FButtonRow->insertWidget(1, btnNone);
    connect(btnRecomended, &QPushButton::clicked, this, [this] { btnRecomendedClick(); });
    connect(btnNone, &QPushButton::clicked, this, [this] { btnNoneClick(); });
}

void TfrmIconWizard::btnRecomendedClick()
{
    // SelectAll colours the panels as ticked before the loop below unticks some rows, so the
    // colours have to be set again at the end.
    SelectAll();
    for (size_t i = 0; i < FRows.size(); ++i)
        if (!FRows[i].Recommended)
            FBoxes[i]->setChecked(false);
    SetButton();
    SetImageSelection();
}

void TfrmIconWizard::btnNoneClick()
{
    SelectNone();
    SetButton();
}

void TfrmIconWizard::cbSharpenClick()
{
    barSharpen->setEnabled(cbSharpen->isChecked());
    barSharpenChange();
}

void TfrmIconWizard::barSharpenChange()
{
    const TSharpenLevel level = cbSharpen->isChecked() ? TSharpenLevel(barSharpen->value()) : slNone;
    // With the level unchanged the frames would come out the same.
    if (level == FSharpen && FIco)
        return;
    FSharpen = level;
    CreatePreview();
}

void TfrmIconWizard::showEvent(QShowEvent* event)
{
    TfrmDialog::showEvent(event);
    // Runs once: a later show must not load the stored options over the user's changes.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfrmIconWizard::FormShow()
{
    SetImageSelection();
    // CreateSetting is pure virtual here and cannot be called from the constructor, so the options
    // are loaded at the first show.
    Setting = CreateSetting();
    cbSharpen->setChecked(Setting->Sharpen);
    // Unblocked, setValue could render before all options are in place. cbSharpenClick below
    // renders once, if the level changed or there is no icon yet.
    barSharpen->blockSignals(true);
    barSharpen->setValue(Setting->SharpenLevel());
    barSharpen->blockSignals(false);
    for (size_t i = 0; i < FRows.size(); ++i)
        FBoxes[i]->setChecked(*Setting->Boxes[i]);
    // Derived options come after the boxes and before the two handlers that bring slider, preview,
    // panels and OK into line with the loaded state.
    RestoreOptions(*Setting);
    cbSharpenClick();
    cbXP16Click();
}

void TfrmIconWizard::FormDestroy()
{
    // Setting exists from the first show on, so a dialog that was never shown stores no options,
    // and neither does a second call.
    if (!Setting)
        return;
    FreeSizeSetting();
    Setting->Sharpen = cbSharpen->isChecked();
    // The position is kept even with sharpening off, so the chosen level is there when it is
    // switched on again.
    Setting->SharpenValue = barSharpen->value();
    for (size_t i = 0; i < FRows.size(); ++i)
        *Setting->Boxes[i] = FBoxes[i]->isChecked();
    StoreOptions(*Setting);
    Setting.reset();
}

TfrmIconFilesWizard::TfrmIconFilesWizard(const QString& Name, const QString& Caption,
                                         const std::vector<TWizardRow>& Rows, const std::vector<TWizardGroup>& Groups,
                                         const QString& FolderCaption, bool WithName)
    : TfrmIconWizard(Name, Caption, Rows, Groups, true)
{
    lblMsg->setText(QStringLiteral("Create the following image formats:"));
    grpOutput = new QGroupBox(QStringLiteral(" Output "), this);
    grpOutput->setObjectName(QStringLiteral("grpOutput"));
    auto* grid = new QGridLayout(grpOutput);
    lblFolder = new QLabel(FolderCaption, grpOutput);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    edtDir = new QLineEdit(QDir::homePath(), grpOutput);
    edtDir->setObjectName(QStringLiteral("edtDir"));
    btnBrowse = new QPushButton(QStringLiteral("..."), grpOutput);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setAutoDefault(false);
    btnBrowse->setFixedWidth(btnBrowse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    lblFolder->setBuddy(edtDir);
    grid->addWidget(lblFolder, 0, 0);
    grid->addWidget(edtDir, 0, 1);
    grid->addWidget(btnBrowse, 0, 2);
    for (QObject* part : std::initializer_list<QObject*>{grpOutput, lblFolder, btnBrowse})
        Components().Add(part);
    // Without a name both pointers stay null, and RefreshOKEnabling then drops the name from its
    // rule.
    if (WithName) {
        lblName = new QLabel(QStringLiteral("Icon Name"), grpOutput);
        lblName->setObjectName(QStringLiteral("lblName"));
        edtName = new QLineEdit(QStringLiteral("ic_launcher"), grpOutput);
        edtName->setObjectName(QStringLiteral("edtName"));
        lblName->setBuddy(edtName);
        grid->addWidget(lblName, 1, 0);
        grid->addWidget(edtName, 1, 1, 1, 2);
        Components().Add(lblName);
        connect(edtName, &QLineEdit::textChanged, this, [this] { edtNameChange(); });
    }
    cbOverwrite = new QCheckBox(QStringLiteral("Overwrite files"), grpOutput);
    cbOverwrite->setObjectName(QStringLiteral("cbOverwrite"));
    grid->addWidget(cbOverwrite, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    Components().Add(cbOverwrite);
    connect(edtDir, &QLineEdit::textChanged, this, [this] { edtDirChange(); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
    // The initial text was set before the connection existed, so colour, tooltip and OK are
    // brought up to date by hand.
    edtDirChange();
}

bool TfrmIconFilesWizard::IsValidName(const QString& Name)
{
    return !Name.isEmpty() && Name != u"." && Name != u".." && !Name.contains(u'/');
}

namespace {

void ColorEdit(QLineEdit& Edit, bool Valid)
{
    QPalette colours = Edit.palette();
    // The normal colour comes from the application, because the edit's own palette may already
    // hold the invalid one.
    colours.setColor(QPalette::Base,
                     Valid ? QApplication::palette().color(QPalette::Base) : TfrmIconFilesWizard::InvalidColor());
    Edit.setPalette(colours);
}

} // namespace

void TfrmIconFilesWizard::SetButton()
{
    // The base calls this after box and panel clicks, so those go through the folder and name
    // tests too.
    RefreshOKEnabling();
}

void TfrmIconFilesWizard::RefreshOKEnabling()
{
    if (!btnOK || !edtDir)
        return;
    // Walks the rows rather than Components(), where a ticked cbOverwrite would count as a format.
    bool any = false;
    for (size_t i = 0; i < Rows().size() && !any; ++i)
        any = Box(i)->isChecked();
    const bool folder = !edtDir->text().isEmpty() && QFileInfo(edtDir->text()).isDir();
    const bool name = !edtName || IsValidName(edtName->text());
    btnOK->setEnabled(any && folder && name);
}

void TfrmIconFilesWizard::edtDirChange()
{
    edtDir->setToolTip(edtDir->text());
    ColorEdit(*edtDir, !edtDir->text().isEmpty() && QFileInfo(edtDir->text()).isDir());
    RefreshOKEnabling();
}

void TfrmIconFilesWizard::edtNameChange()
{
    ColorEdit(*edtName, IsValidName(edtName->text()));
    RefreshOKEnabling();
}

void TfrmIconFilesWizard::btnBrowseClick()
{
    IDialogService* service = DialogService();
    if (!service)
        return;
    TFileRequest request;
    request.Title = Lang.ReadMessage(QStringLiteral("msgOutDir"), QStringLiteral("Select the output folder."));
    request.Kind = TFileDialogKind::fkFolder;
    request.Folder = edtDir->text();
    const std::optional<TFileAnswer> answer = service->AskFile(request);
    // No answer or an empty list keeps the current folder. A new one passes through textChanged
    // into edtDirChange.
    if (answer && !answer->FileNames.isEmpty())
        edtDir->setText(answer->FileNames.front());
}

void TfrmIconFilesWizard::RestoreOutput(const QString& Path, bool Overwrite)
{
    edtDir->setText(Path.size() > MaxStoredText ? QDir::homePath() : Path);
    // setText emits nothing when the text is the same, so the refresh is called outright. A stored
    // folder that no longer exists stays in the edit, marked invalid, and keeps OK off.
    edtDirChange();
    cbOverwrite->setChecked(Overwrite);
}

void TfrmIconFilesWizard::showEvent(QShowEvent* event)
{
    TfrmIconWizard::showEvent(event);
    if (!FFixedHeight) {
        FFixedHeight = true;
        // A minimum of our own replaces the layout's, so it takes the larger of the two.
        const QSize least = layout() ? layout()->minimumSize() : QSize(0, 0);
        setMinimumWidth(std::max(450, least.width()));
        resize(std::max(width(), minimumWidth()), std::max(height(), least.height()));
        // Freezes the height at the larger of the present one and the layout's need: 300 against a
        // need of 340 gives 340. The width stays free to grow.
        setFixedHeight(height());
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

} // namespace velto
