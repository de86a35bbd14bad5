/*
 * Builds the window that the batch dialogs share: the file list, room for a job's own controls,
 * and the output folder with its format box. Files picked with the button or dropped on the window
 * go through AddFile, which sorts them by type. Changes to the list or the folder end in
 * RefreshOKEnabling, which alone decides here whether OK can be pressed. RunJob hides the dialog,
 * runs the job with a progress window and closes the dialog afterwards, while a step registered in
 * AppContext lets a shutdown stop the job.
 */
#include "Batch/Widgets/FormBatchBase.h"

#include "Batch/BatchProcess.h"
#include "Batch/Widgets/FormBatchResult.h"
#include "Formats/IOManager.h"
#include "Services/Core/Language.h"
#include "Workspace/AppContext.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velto {

TfrmBatchBase::TfrmBatchBase(const QString& Name) : TfrmDialog(Name)
{
    setWindowTitle(QStringLiteral("BatchBase"));
    setSizeGripEnabled(true);
    resize(634, 393);
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);

    grpFiles = new QGroupBox(QStringLiteral(" Files to process "), this);
    grpFiles->setObjectName(QStringLiteral("grpFiles"));
    auto* files = new QHBoxLayout(grpFiles);
    lbFiles = new QListWidget(grpFiles);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    lbFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list itself refuses drops, so that they reach the dialog's handlers and pass through
    // AddFile.
    lbFiles->setAcceptDrops(false);
    files->addWidget(lbFiles, 1);
    auto* side = new QVBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("&Add..."), grpFiles);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnRemove = new QPushButton(QStringLiteral("&Remove"), grpFiles);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnClear = new QPushButton(QStringLiteral("C&lear"), grpFiles);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    // Push buttons in a dialog are auto-default unless told otherwise: Enter would then press the
    // focused one and not OK.
    for (QPushButton* button : {btnAdd, btnRemove, btnClear}) {
        button->setAutoDefault(false);
        side->addWidget(button);
    }
    side->addStretch();
    lblNumber = new QLabel(QStringLiteral("File Number"), grpFiles);
    lblNumber->setObjectName(QStringLiteral("lblNumber"));
    lblFileNumber = new QLabel(QStringLiteral("0"), grpFiles);
    lblFileNumber->setObjectName(QStringLiteral("lblFileNumber"));
    side->addWidget(lblNumber);
    side->addWidget(lblFileNumber);
    files->addLayout(side);
    layout->addWidget(grpFiles, 1);

    // Added between the two groups while still empty, so whatever is put into it later appears
    // above the output group.
    FExtraLayout = new QVBoxLayout;
    layout->addLayout(FExtraLayout);

    grpDir = new QGroupBox(QStringLiteral(" Output "), this);
    grpDir->setObjectName(QStringLiteral("grpDir"));
    auto* dir = new QGridLayout(grpDir);
    lblFolder = new QLabel(QStringLiteral("Output &Folder"), grpDir);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    edtDir = new QLineEdit(QDir::homePath(), grpDir);
    edtDir->setObjectName(QStringLiteral("edtDir"));
    edtDir->setAutoFillBackground(true);
    lblFolder->setBuddy(edtDir);
    btnBrowse = new QPushButton(QStringLiteral("..."), grpDir);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setAutoDefault(false);
    btnBrowse->setFixedWidth(32);
    lblOutput = new QLabel(QStringLiteral("File f&ormat"), grpDir);
    lblOutput->setObjectName(QStringLiteral("lblOutput"));
    cmbOutput = new QComboBox(grpDir);
    cmbOutput->setObjectName(QStringLiteral("cmbOutput"));
    lblOutput->setBuddy(cmbOutput);
    dir->addWidget(lblFolder, 0, 0);
    dir->addWidget(edtDir, 0, 1);
    dir->addWidget(btnBrowse, 0, 2);
    dir->addWidget(lblOutput, 1, 0);
    dir->addWidget(cmbOutput, 1, 1, 1, 2);
    dir->setColumnStretch(1, 1);
    layout->addWidget(grpDir);
    layout->addLayout(CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel")));

    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
    connect(edtDir, &QLineEdit::textChanged, this, [this] { edtDirChange(); });
    for (QObject* part : std::initializer_list<QObject*>{grpFiles, btnAdd, btnRemove, btnClear, lblNumber, grpDir,
                                                         lblFolder, btnBrowse, lblOutput})
        Components().Add(part);
}

void TfrmBatchBase::FormCreate()
{
    TfrmDialog::FormCreate();
    // The designed smallest size never cuts into what the job's controls need.
    if (layout()) {
        // expandedTo takes the larger value in each direction: a minimum of 500 by 300 and a
        // layout that needs 540 by 280 give 540 by 300.
        setMinimumSize(minimumSize().expandedTo(layout()->minimumSize()));
        resize(size().expandedTo(minimumSize()));
    }
    // The home folder was put into the field before textChanged was connected, so the first tool
    // tip, colour and OK state have to be set by this call.
    edtDirChange();
}

bool TfrmBatchBase::KeepsReturn(QWidget* Focus) const
{
    // Enter is the dialog's wherever the focus is.
    (void)Focus;
    return false;
}

// Returns true even for a file it does not list, so loops that stop at false go on to the next
// file. Paths are not compared with the rows already there: adding one twice gives two rows.
bool TfrmBatchBase::AddFile(const QString& FileName)
{
    QString name = FileName;
    if (TIOManager::IsFileOK(name)) {
        const std::optional<TFileTypes> type = GetFileType(name);
        // A file that cannot be read is listed: the job reports it.
        if (!type || SupportedFileTypes.count(*type))
            lbFiles->addItem(name);
    }
    RefreshFileNumbers();
    return true;
}

// The paths in row order, as a separate list that later changes to the widget do not affect.
QStringList TfrmBatchBase::Files() const
{
    QStringList files;
    for (int row = 0; row < lbFiles->count(); ++row)
        files << lbFiles->item(row)->text();
    return files;
}

// Has to follow each change to the rows, since both the shown number and the OK button depend on
// their count.
void TfrmBatchBase::RefreshFileNumbers()
{
    lblFileNumber->setText(QString::number(lbFiles->count()));
    RefreshOKEnabling();
}

// OK needs a listed file, an existing folder and the consent of AdditionalCheck, tested in that
// order. AdditionalCheck is therefore not asked while the list is empty or the folder is missing.
// The folder is looked up on disk at each call, so the answer is only as recent as the last change
// that led here.
void TfrmBatchBase::RefreshOKEnabling()
{
    if (btnOK)
        btnOK->setEnabled(lbFiles->count() > 0 && QFileInfo(edtDir->text()).isDir() && AdditionalCheck());
}

void TfrmBatchBase::btnAddClick()
{
    IDialogService* service = DialogService();
    if (!service)
        return;
    TFileRequest request;
    request.Kind = TFileDialogKind::fkOpenMultiple;
    request.Filters = OpenFilters;
    request.Folder = FInitialDir;
    const std::optional<TFileAnswer> answer = service->AskFile(request);
    if (!answer)
        return;
    // The folder of the first chosen file becomes the starting point for the next use of the
    // button: D:/art/a.ico gives D:/art. A cancelled dialog has returned above and leaves it
    // unchanged.
    if (!answer->FileNames.isEmpty())
        FInitialDir = QFileInfo(answer->FileNames.front()).absolutePath();
    for (const QString& name : answer->FileNames)
        if (!AddFile(name))
            break;
}

void TfrmBatchBase::btnRemoveClick()
{
    // selectedItems() returns a list of its own, so the loop is not disturbed when deleting an
    // item also takes it out of the widget.
    for (QListWidgetItem* item : lbFiles->selectedItems())
        delete item;
    RefreshFileNumbers();
}

void TfrmBatchBase::btnClearClick()
{
    lbFiles->clear();
    RefreshFileNumbers();
}

void TfrmBatchBase::btnBrowseClick()
{
    IDialogService* service = DialogService();
    if (!service)
        return;
    TFileRequest request;
    request.Kind = TFileDialogKind::fkFolder;
    request.Title = Lang.ReadMessage(QStringLiteral("msgOutDir"), QStringLiteral("Select the output folder."));
    request.Folder = edtDir->text();
    const std::optional<TFileAnswer> answer = service->AskFile(request);
    if (!answer || answer->FileNames.isEmpty())
        return;
    // Setting the same text again emits no textChanged. The check is therefore called directly,
    // which matters when a missing folder has been created since it was typed.
    if (answer->FileNames.front() == edtDir->text())
        edtDirChange();
    else
        edtDir->setText(answer->FileNames.front());
}

void TfrmBatchBase::edtDirChange()
{
    edtDir->setToolTip(edtDir->text());
    QPalette colours = edtDir->palette();
    const bool exists = QFileInfo(edtDir->text()).isDir();
    // The normal colour comes from the dialog's palette, because the field's own palette may still
    // hold the missing-folder colour from an earlier call.
    colours.setColor(QPalette::Base, exists ? palette().color(QPalette::Base) : MissingFolderColor());
    edtDir->setPalette(colours);
    RefreshOKEnabling();
}

// The process object lives on this stack frame, so Job must finish its work with it before
// returning and keep no reference. StopAtShutdown comes before Job because it installs the
// callback that the process needs while running. The dialog is only closed with mrOk after Job has
// returned.
void TfrmBatchBase::RunJob(const std::function<void(TBatchProcess& Process)>& Job)
{
    hide();
    TBatchProcess process([] { return CreateForm<TfrmBatchProcess>(); });
    StopAtShutdown(process);
    Job(process);
    done(mrOk);
}

// Installs a callback that takes a stop function when a job begins and an empty one when it ends.
// The lambda is mutable and keeps the step number between the two calls: if AddShutdownStep
// returns 7, the later empty call removes step 7. Without an AppContext neither call does
// anything.
void TfrmBatchBase::StopAtShutdown(TBatchProcess& Process)
{
    Process.JobRunning = [step = 0](std::function<void()> Stop) mutable {
        if (!AppContext)
            return;
        if (Stop)
            step = AppContext->AddShutdownStep(std::move(Stop));
        else
            AppContext->RemoveShutdownStep(step);
    };
}

// Accepts a drag with addresses of any sort, local or not; they are told apart only at the drop.
void TfrmBatchBase::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmBatchBase::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmBatchBase::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    // Only local files enter; any other address is left alone, never fetched.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            AddFile(url.toLocalFile());
    event->acceptProposedAction();
}

} // namespace velto
