#pragma once

#include "MainWindow/FormDialog.h"
#include "Model/FileTypes.h"
#include "Services/Core/DialogService.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <vector>

class QComboBox;
class QVBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace velto {

class TBatchProcess;

// The base of the batch job dialogs: the list of files to process (filled by Add..., by
// files dropped from the file manager, or by the caller), the output folder and the
// output format. OK is enabled exactly when the list has a file, the folder exists and
// the job's own condition holds; Enter anywhere in the dialog acts as OK then.
class TfrmBatchBase : public TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmBatchBase(const QString& Name);

    void FormCreate() override;

    // Offers one file: after the existence check (which may warn and may resolve a
    // shortcut) it is listed when its type, detected by content, is one the job takes or
    // cannot be read at all (the job reports it). Always true.
    bool AddFile(const QString& FileName);
    // The files in list order.
    QStringList Files() const;
    QString InitalDir() const { return GetInitoialDir(); }
    QString GetInitoialDir() const { return FInitialDir; }
    void SetInitialDir(const QString& Dir) { FInitialDir = Dir; }

    void RefreshOKEnabling();
    void RefreshFileNumbers();
    // The job's own condition for OK; the base has none.
    virtual bool AdditionalCheck() const { return true; }

    void btnAddClick();
    void btnRemoveClick();
    void btnClearClick();
    void btnBrowseClick();
    void edtDirChange();

    // Registers the process's running jobs with the program's shut-down, which then stops
    // them first.
    static void StopAtShutdown(TBatchProcess& Process);

    // The colour of a folder edit naming no folder.
    static QColor MissingFolderColor() { return QColor(0xFF, 0x64, 0x64); }

    QGroupBox* grpFiles;
    QListWidget* lbFiles;
    QPushButton* btnAdd;
    QPushButton* btnRemove;
    QPushButton* btnClear;
    QLabel* lblNumber;
    QLabel* lblFileNumber;
    QGroupBox* grpDir;
    QLabel* lblFolder;
    QLineEdit* edtDir;
    QPushButton* btnBrowse;
    QLabel* lblOutput;
    QComboBox* cmbOutput;

    std::set<TFileTypes> SupportedFileTypes;
    // The open dialog's type list, set by the job.
    std::vector<TFileFilter> OpenFilters;

protected:
    bool KeepsReturn(QWidget* Focus) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // OK: hides the dialog, runs the job with a new result window and closes the dialog;
    // the result window stays open.
    void RunJob(const std::function<void(TBatchProcess& Process)>& Job);
    // Where the job's own controls go, between the file list and the output box.
    QVBoxLayout* FExtraLayout;

private:
    QString FInitialDir;
};

} // namespace velto
