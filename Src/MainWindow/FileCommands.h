#pragma once

#include "MainWindow/CommandState.h"
#include "Model/FileTypes.h"
#include "Services/Core/DialogService.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class QEvent;
class QUrl;

namespace velto {

class TCommandCatalogue;
class TComponentRegistry;
class TfrmMain;

// The type lists of the main window's four file dialogs.
enum class TFileList { flOpen, flSave, flExtract, flImport };

// The entries of a type list in the current language, the first entry at index 1.
std::vector<TFileFilter> FileFilters(TFileList List);

// The type entry Save As starts on for a document of Kind whose preferred file type is
// Preferred.
int SaveAsFilterIndex(TDocumentKind Kind, TFileTypes Preferred);

// The name Save As writes when Chosen was confirmed on type entry FilterIndex: Chosen as
// it stands when its extension (in any case) names a format the program writes,
// otherwise Chosen with the extension of the entry appended.
QString SaveAsFileName(const QString& Chosen, int FilterIndex);

// Where the save dialog starts for a window's caption hint: its folder, and its file
// name without the last extension.
struct TSaveAsStart {
    QString Folder;
    QString FileName;
};
TSaveAsStart SaveAsStartOf(const QString& CaptionHint);

// The local files a drop carries, in order; other addresses are left alone.
QStringList DroppedFiles(const QList<QUrl>& Urls);

// The main window's ways of bringing files in and writing documents out: Open, Extract,
// Save, Save As, Load and Save Selection through file dialogs whose titles translate
// with the window, and files dropped on the window from other programs.
class TFileCommands : public QObject {
public:
    TFileCommands(TfrmMain& Main, TComponentRegistry& Components);
    ~TFileCommands() override;

    void Connect(TCommandCatalogue& Catalogue);
    // Lets files from other programs drop on the main window, or stops it.
    void SetDropTarget(bool Active);

    // Every chosen file goes to the opener, the failures reported there.
    void Open();
    void Extract();
    // In place when the window has a file path, otherwise as Save As.
    void Save();
    void SaveAs();
    // The selection mask from or to a PNG picture.
    void LoadSelection();
    void SaveSelection();
    // Opens the dropped files in order up to the first that fails.
    void DropFiles(const QStringList& FileNames);

    // The dialogs as they are asked for.
    TFileRequest OpenRequest() const;
    TFileRequest ExtractRequest() const;
    TFileRequest ImportRequest() const;
    TFileRequest SaveRequest() const;
    TFileRequest SelectionRequest(bool Save) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    class TDialogTitle;

    QString Title(int Dialog) const;
    TFileRequest Request(int Dialog, TFileList List, TFileDialogKind Kind) const;

    TfrmMain& FMain;
    std::vector<TDialogTitle*> FTitles;
};

} // namespace velto
