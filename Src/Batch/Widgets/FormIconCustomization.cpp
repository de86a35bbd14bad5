/*
 * Gives a folder or drive its own icon, or takes that icon away, through one pending action at a
 * time. A change of the folder text drops the pending action and rereads the folder's present
 * state. The two action buttons then set either Icon or RemoveCustomization and enable btnApply,
 * but leave the folder itself untouched. Apply carries out whichever is set, reports the result
 * and clears both, and OK does the same when btnApply is enabled. GetIcon serves both sides: it
 * reads the icon a folder has now and the one the user picks.
 */
#include "Batch/Widgets/FormIconCustomization.h"

#include "Batch/Extractors.h"
#include "Batch/IconCustomization.h"
#include "Batch/Widgets/FormExtract.h"
#include "Formats/IOManager.h"
#include "MainWindow/CommandCatalogue.h"
#include "Model/FileTypes.h"
#include "Model/VTIcon.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velto {

namespace {

// Both texts are taken as Latin-1, so keys and defaults must stay within that character set.
QString Message(const char* Key, const char* Default)
{
    return Lang.ReadMessage(QString::fromLatin1(Key), QString::fromLatin1(Default));
}

// Builds the filter list anew on each call, so the captions are asked for each time the file
// dialog opens. "All Formats" comes first.
std::vector<TFileFilter> IconFilters()
{
    const auto filter = [](const char* key, const char* name, QStringList patterns) {
        return TFileFilter{Message(key, name), std::move(patterns)};
    };
    return {filter("msgAll", "All Formats", {"*"}),
            filter("msgIco", "Windows Icon", {"*.ico"}),
            filter("msgMacIcon", "Macintosh Icon", {"*.icns"}),
            filter("msgWin32Binary", "Windows Binary", {"*.exe", "*.dll", "*.ocx", "*.icl", "*.cul"}),
            filter("msgMacBinary", "Macintosh Binary", {"*.bin", "*.rsc", "*.rsrc", "._*"}),
            filter("msgExe", "Executable", {"*.exe"}),
            filter("msgDll", "Dynamic Link Library", {"*.dll"}),
            filter("msgOcx", "OCX Files", {"*.ocx"}),
            filter("msgIcl", "Icon Library", {"*.icl"})};
}

// Maps a file type to the extractor that can list its icon groups. Null means that the type holds
// no groups, and GetIcon turns that into an icon without frames. Plain icon files never get here,
// since GetIcon loads them directly.
std::unique_ptr<TMultiImageExrtactor> ExtractorFor(const QString& FileName, TFileTypes Type)
{
    switch (Type) {
    case ftMacBinary:
    case ftAppleSingle:
    case ftAppleDouble:
    case ftRawRes:
        return std::make_unique<TMacIcoExtract>(FileName, false);
    case ftWin16Binary:
        return std::make_unique<TWin16IcoExtract>(FileName, false);
    case ftWin32Binary:
        return std::make_unique<TIcoExtract>(FileName, false);
    default:
        return nullptr;
    }
}

} // namespace

TfrmIconCustomizationSettings::TfrmIconCustomizationSettings()
    : TSetting(QStringLiteral("frmIconCustomization")), LastFolder(this, "LastFolder", QDir::homePath())
{
}

// Builds the controls first, then the settings, and connects the signals last, so that no handler
// runs on a half-built dialog. The folder is not read here but in the first showEvent.
TfrmIconCustomization::TfrmIconCustomization() : TfrmDialog(QStringLiteral("frmIconCustomization"))
{
    setWindowTitle(QStringLiteral("Icon Customization"));
    setMinimumSize(442, 235);
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(pages);
    page->setObjectName(QStringLiteral("tsFolders"));
    pages->addTab(page, QStringLiteral("Folders"));
    auto* pageLayout = new QVBoxLayout(page);
    auto* folderBox = new QGroupBox(QStringLiteral(" Folder "), page);
    folderBox->setObjectName(QStringLiteral("GroupBox1"));
    auto* folderRow = new QHBoxLayout(folderBox);
    edtFolder = new QLineEdit(folderBox);
    edtFolder->setObjectName(QStringLiteral("edtFolder"));
    btnBrowse = new QPushButton(QStringLiteral("..."), folderBox);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setToolTip(QStringLiteral("Browse"));
    folderRow->addWidget(edtFolder, 1);
    folderRow->addWidget(btnBrowse);
    auto* iconBox = new QGroupBox(QStringLiteral(" Icon "), page);
    iconBox->setObjectName(QStringLiteral("GroupBox2"));
    auto* iconRow = new QHBoxLayout(iconBox);
    imgIcon = new TGDIImage(iconBox);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(32, 32);
    // The bitmap matches the fixed widget size, and PaintIcon draws into exactly this 32 x 32
    // square. Change all of these sizes together.
    imgIcon->ResizeBitmap(32, 32);
    btnCustomize = new QPushButton(QStringLiteral("Change Icon..."), iconBox);
    btnCustomize->setObjectName(QStringLiteral("btnCustomize"));
    btnRemove = new QPushButton(QStringLiteral("Remove Customization"), iconBox);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    iconRow->addWidget(imgIcon);
    iconRow->addStretch(1);
    iconRow->addWidget(btnCustomize);
    iconRow->addWidget(btnRemove);
    pageLayout->addWidget(folderBox);
    pageLayout->addWidget(iconBox);
    pageLayout->addStretch(1);
    layout->addWidget(pages, 1);
    QLayout* buttons = CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel"));
    btnApply = new QPushButton(QStringLiteral("Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    // Disabled means that nothing is pending. OkClicked relies on this state to decide whether to
    // apply.
    btnApply->setEnabled(false);
    buttons->addWidget(btnApply);
    layout->addLayout(buttons);
    for (QWidget* control : std::initializer_list<QWidget*>{pages, folderBox, edtFolder, btnBrowse, iconBox,
                                                            btnCustomize, btnRemove, btnApply})
        Components().Add(control);
    Setting = std::make_unique<TfrmIconCustomizationSettings>();
    // textChanged also fires for setText, so SetFolder and showEvent refresh the dialog through
    // this connection as well.
    connect(edtFolder, &QLineEdit::textChanged, this, [this] { edtFolderChange(); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
    connect(btnCustomize, &QPushButton::clicked, this, [this] { btnCustomizeClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    // The folder is read again after Apply, so the picture and the Remove button show what is
    // really there now, also after a failure.
    connect(btnApply, &QPushButton::clicked, this, [this] {
        Apply();
        edtFolderChange();
    });
}

// Stores the folder text however the dialog was closed, Cancel included. The line edit is still
// alive here, because Qt deletes child widgets only in the base class destructor.
TfrmIconCustomization::~TfrmIconCustomization()
{
    FreeSizeSetting();
    if (Setting)
        Setting->LastFolder = edtFolder->text();
}

void TfrmIconCustomization::SetFolder(const QString& Folder)
{
    // Keeps the first showEvent from replacing this folder with the stored one.
    FFolderGiven = true;
    edtFolder->setText(Folder);
    edtFolder->setToolTip(Folder);
}

void TfrmIconCustomization::showEvent(QShowEvent* Event)
{
    TfrmDialog::showEvent(Event);
    // Show events can come again, for example when a minimised window is restored. Running the
    // rest again would throw away a pending icon.
    if (FShown)
        return;
    FShown = true;
    if (!FFolderGiven)
        edtFolder->setText(Setting->LastFolder);
    // setText sends no signal when the text stays the same, so the state is read here in any case.
    // When the text did change, this only repeats the same reading.
    edtFolderChange();
}

// Zero is fully transparent in ARGB, so the picture becomes empty instead of black.
void TfrmIconCustomization::ClearIcon()
{
    if (TGPBitmap* bitmap = imgIcon->GetBitmap())
        bitmap->Fill(0);
    imgIcon->Repaint();
}

void TfrmIconCustomization::PaintIcon(const TVTIcon& Shown)
{
    TGPBitmap* bitmap = imgIcon->GetBitmap();
    // An icon without frames leaves the present picture as it is.
    if (!bitmap || Shown.GetImageCount() == 0)
        return;
    // The old picture is wiped first, since it would show through the transparent parts of the new
    // frame.
    bitmap->Fill(0);
    TGPGraphics canvas(*bitmap);
    canvas.SetInterpolationMode(TInterpolationMode::InterpolationModeHighQualityBilinear);
    // A frame of any size is scaled to the square: one of 256 x 256 is reduced to an eighth on
    // each side.
    canvas.DrawImage(Shown.GetImage(0)->FBitmap, TGPRectF{0, 0, 32, 32});
    imgIcon->Repaint();
}

void TfrmIconCustomization::edtFolderChange()
{
    // A pending icon or removal was meant for the former folder, so it must not carry over to the
    // new one.
    RemoveCustomization = false;
    ClearIcon();
    Icon.reset();
    const QString folder = edtFolder->text();
    // A path that names a file counts as missing too, because only a directory passes isDir.
    const bool exists = !folder.isEmpty() && QFileInfo(folder).isDir();
    // A folder that does not exist shows light red.
    edtFolder->setStyleSheet(exists ? QString() : QStringLiteral("QLineEdit { background: #FF6464; }"));
    btnCustomize->setEnabled(exists);
    btnRemove->setEnabled(false);
    if (!exists)
        return;
    QString name;
    int index = 0;
    // The call fills in the file and the index of the present icon. GetIcon can return null, and
    // PaintIcon skips an icon without frames. In both cases the picture stays empty while Remove
    // remains available.
    if (TCustomize().HasCustomization(folder, name, index)) {
        btnRemove->setEnabled(true);
        if (std::unique_ptr<TVTIcon> present = GetIcon(name, index))
            PaintIcon(*present);
    }
}

void TfrmIconCustomization::btnBrowseClick()
{
    TFileRequest request;
    request.Title = Message("msgOutDir", "Select the output folder.");
    request.Kind = TFileDialogKind::fkFolder;
    request.Folder = edtFolder->text();
    IDialogService* dialogs = DialogService();
    // Without a dialog service the answer is empty, which is handled like a cancelled dialog.
    const std::optional<TFileAnswer> answer = dialogs ? dialogs->AskFile(request) : std::nullopt;
    if (answer && !answer->FileNames.isEmpty())
        SetFolder(answer->FileNames.first());
}

// Lets the user pick a file and, where it holds several icons, one of them. The result is only
// kept in Icon and previewed until Apply runs.
void TfrmIconCustomization::btnCustomizeClick()
{
    TFileRequest request;
    request.Filters = IconFilters();
    request.Folder = edtFolder->text();
    IDialogService* dialogs = DialogService();
    const std::optional<TFileAnswer> answer = dialogs ? dialogs->AskFile(request) : std::nullopt;
    if (!answer || answer->FileNames.isEmpty())
        return;
    QString file = answer->FileNames.first();
    if (!TIOManager::IsFileOK(file))
        return;
    try {
        // Index -1 makes GetIcon ask for the group in the Extract dialog. Cancelling there gives
        // an icon without frames, which is dropped below and never becomes pending.
        Icon = GetIcon(file, -1);
        if (Icon && Icon->GetImageCount() > 0)
            PaintIcon(*Icon);
        else
            Icon.reset();
        // Only one action can be pending, so a chosen icon takes back an earlier removal.
        RemoveCustomization = false;
        if (Icon)
            btnApply->setEnabled(true);
    } catch (...) {
        // GetIcon swallows only errors from reading the file type, so a failed load ends up here.
        // An icon chosen earlier is dropped too.
        Icon.reset();
        TIOManager::OpenErrorMessage(file);
    }
}

// Callers must be ready for three results: null, an icon without frames and a filled icon. Errors
// raised while loading pass on to the caller.
std::unique_ptr<TVTIcon> TfrmIconCustomization::GetIcon(const QString& FileName, int Index)
{
    std::optional<TFileTypes> type;
    try {
        type = GetFileType(FileName);
    } catch (...) {
        return nullptr;
    }
    if (!type)
        return nullptr;
    auto icon = std::make_unique<TVTIcon>();
    // Such a file is loaded as a whole, so Index plays no part.
    if (*type == ftIco || *type == ftMacIcon) {
        icon->LoadFromFile(FileName);
        return icon;
    }
    std::unique_ptr<TMultiImageExrtactor> extractor = ExtractorFor(FileName, *type);
    if (!extractor)
        return icon;
    if (Index != -1) {
        extractor->Load(Index, *icon);
        return icon;
    }
    // The dialog borrows the extractor through a plain pointer. It is declared after the extractor
    // and therefore destroyed before it.
    std::unique_ptr<TfrmExtract> dialog(CreateForm<TfrmExtract>());
    dialog->FExtractor = extractor.get();
    dialog->setWindowTitle(FileName);
    // Here the button only confirms a choice, so it takes the OK caption from the frmAbout
    // section.
    dialog->btnExtract->setText(
        Lang.Read(QStringLiteral("frmAbout"), QStringLiteral("btnOK.Caption"), QStringLiteral("OK")));
    // One TVTIcon takes one group, so a multiple selection would have no meaning.
    dialog->lstRes->SetSelectionType(TSelectionType::stSingle);
    // The position in the list is used as the extractor's index, so the list must keep the
    // extractor's order.
    if (dialog->ShowModal() == mrOk && dialog->lstRes->GetSelectedCount() > 0)
        extractor->Load(dialog->lstRes->IndexOf(dialog->lstRes->GetSelectedItem(0)), *icon);
    return icon;
}

// Marks the removal and shows its result by emptying the picture. A chosen icon is given up, so
// that the two actions never compete.
void TfrmIconCustomization::btnRemoveClick()
{
    btnApply->setEnabled(true);
    RemoveCustomization = true;
    Icon.reset();
    ClearIcon();
}

void TfrmIconCustomization::OkClicked()
{
    if (btnApply->isEnabled())
        Apply();
    TfrmDialog::OkClicked();
}

// Runs the pending action, with removal tested first. With neither set, the folder is left alone
// and only the state is reset.
void TfrmIconCustomization::Apply()
{
    const QString folder = edtFolder->text();
    TCustomize customize;
    if (RemoveCustomization) {
        // Success is silent for an ordinary folder. For a drive the user is told to restart
        // Windows, as the change is not visible before that.
        if (!customize.RemoveCustomization(folder))
            ShowMessageDlg(Message("msgNotRemCust", "Cannot remove customization"), TMsgDlgType::mtError,
                           TMsgDlgBtn::mbOK);
        else if (TCustomize::IsDrive(folder))
            ShowMessageDlg(Message("msgRestart", "Restart Windows to see the customization"),
                           TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
    } else if (Icon) {
        if (!customize.CustomizeIcon(folder, *Icon))
            ShowMessageDlg(Message("msgNotCust", "Cannot customize folder"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        else if (TCustomize::IsDrive(folder))
            ShowMessageDlg(Message("msgRestart", "Restart Windows to see the customization"),
                           TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
    }
    // The action is cleared after a failure as well, so trying again means choosing it again.
    Icon.reset();
    RemoveCustomization = false;
    btnApply->setEnabled(false);
}

void ConnectIconCustomizationCommands(TCommandCatalogue& Catalogue, TfrmMain& Main)
{
    (void)Main;
    Catalogue.Connect(QStringLiteral("actIconCustomization"), [] {
        // Each command makes a new dialog. Its destructor stores the folder, which the next dialog
        // then starts with.
        std::unique_ptr<TfrmIconCustomization> dialog(CreateForm<TfrmIconCustomization>());
        dialog->ShowModal();
    });
}

} // namespace velto
