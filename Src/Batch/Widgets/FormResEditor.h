#pragma once

#include "Batch/ResourceEditor.h"
#include "Batch/Widgets/ListFillers.h"
#include "Model/CommonTypes.h"
#include "Model/FileTypes.h"
#include "Services/Core/DialogService.h"
#include "Services/Widgets/BaseForm.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolBar;
class QToolButton;

namespace velto {

class TFormSetting;
class TMultiImageExrtactor;
class TRecentFileManager;

// A group whose images come from an ".ico" or ".cur" file chosen in the resource editor.
class TGDIListItemResource : public TGDIListItemExtract {
public:
    using TGDIListItemExtract::TGDIListItemExtract;

    QString FFileName;
};

// The resource name as the editor stores it: named resources in upper case, numbered
// ones without leading zeros ("#0012" is "#12"), so that equal names compare equal.
QString NormalizedResName(const QString& ResName);

// The resource editor: builds a new icon or cursor library, or edits the groups of a
// library or a Windows program, and saves all edits at once. Loading added files,
// saving and converting a 16-bit library run off the user-interface thread; meanwhile
// the tool bar, the list and Close are disabled.
class TfrmResEditor : public TfrmBase {
    Q_OBJECT
public:
    TfrmResEditor();
    ~TfrmResEditor() override;

    void SetResType(TResType Value);
    TResType ResType() const { return FResType; }
    void SetDialogs();
    // Files added, and a file opened, once the window was first shown.
    void SetStartWithFiles(const QStringList& Files) { FStartWithFiles = Files; }
    void SetOpenAtStart(const QString& File) { FOpenAtStart = File; }

    void AddFiles(const QStringList& Files);
    void OpenFile(const QString& File);
    void ChangeFile(const QString& File);
    // False when the user cancelled (or a save asked for did not succeed).
    bool CheckSave();

    void New();
    void Open();
    void OpenRecentFile(const QString& File);
    void Delete();
    void Properties();
    // True when everything was saved; the window then closes.
    bool Save();
    void Add();
    void Change();

    int ShowModal();
    void FormClose(TCloseAction& action) override;
    // The work of the first activation is done.
    bool FirstActivationDone() const { return FActivationDone; }
    // Whether a load, save or conversion is running.
    bool JobRunning() const { return FJobRunning; }

    QToolBar* ActionToolBar1;
    QAction* actNew;
    QAction* actOpen;
    QAction* actSave;
    QAction* actAdd;
    QAction* actDelete;
    QAction* actChange;
    QAction* actProperties;
    QToolButton* btnOpen;
    QMenu* mnuRecent;
    TGDIList* lstIcons;
    QMenu* popMenu;
    QLabel* lblFileName;
    QProgressBar* ProgressBar1;
    QPushButton* btnClose;

    TResType FResType = rtIcon;
    TFileTypes FFileType = ftIco;
    QString FileName;
    bool IsNew = true;
    bool IsLib = true;
    bool Modified = false;
    TDeleteArray DeletedResNames;
    std::unique_ptr<TMultiImageExrtactor> Extractor;
    std::unique_ptr<TResourceListFiller> Filler;
    std::unique_ptr<TRecentFileManager> RecentFiles;

    TFileRequest dlgAdd;
    TFileRequest dlgSave;
    TFileRequest dlgOpen;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class TProgressAdaptor;

    void FirstActivation();
    void CloseFillers();
    void ResumeFiller();
    void UpdateActions();
    void SetJobRunning(bool Value);
    // Runs Job off the user-interface thread while the event loop keeps running.
    void RunJob(const std::function<void()>& Job);
    // The checked files loaded into items; empty when the load was cancelled.
    std::vector<std::unique_ptr<TGDIListItemResource>> LoadItems(const QStringList& Files);
    std::unique_ptr<TGDIListItemResource> MakeItem(const QString& File, const TGPBitmap& Thumbnail,
                                                   const QString& ResName);
    // The resource names of the list's items.
    QSet<QString> ResNames() const;
    bool PairExists(const QString& ResName, uint16_t Language, const TGDIListItem* Except) const;
    QString Untitled() const;
    void ApplyTheme();

    QStringList FStartWithFiles;
    QString FOpenAtStart;
    std::unique_ptr<TFormSetting> SizeSetting;
    bool FActivated = false;
    bool FActivationDone = false;
    bool FJobRunning = false;
    bool FCloseAfterJob = false;
    bool FClosing = false;
    std::atomic<bool> FCancel{false};
};

} // namespace velto
