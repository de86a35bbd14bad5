#pragma once

#include "Formats/ExtractSeam.h"

#include <optional>
#include <vector>

namespace velto {

class TMultiImageExrtactor;

// What the Extract dialog chose: the kind of the groups (icons or cursors) and the
// groups in the order of the selection, or the Edit Library button.
struct TExtractChoice {
    bool Cursors = false;
    std::vector<int> Groups;
    bool EditLibrary = false;
};

// The Extract dialog and the resource editor's window, which live above this library.
class IExtractDialogs {
public:
    virtual ~IExtractDialogs() = default;
    // Shows the icon and cursor groups of FileName (a source may be none); AllowEdit
    // shows the Edit Library button. None when the user cancelled.
    virtual std::optional<TExtractChoice> Extract(const QString& FileName, TMultiImageExrtactor* Icons,
                                                  TMultiImageExrtactor* Cursors, bool AllowEdit) = 0;
    // The resource editor on FileName (a new library for an empty name), modal.
    virtual void ResourceEditor(const QString& FileName, TResType ResType) = 0;
};

// The dialogs the extraction shows while they exist (not owned); without them the Extract
// dialog counts as cancelled and the resource editor does not open.
void SetExtractDialogs(IExtractDialogs* Dialogs);

// The file road's extraction over the extractors, none of them verbose: Macintosh files
// give their Apple icons, 16-bit files their 16-bit icon and cursor groups, any other
// file its 32- or 64-bit groups. Each chosen group is loaded into a new icon or cursor
// document.
class TFileRoadExtraction : public IExtraction {
public:
    TExtractResult Extract(const QString& FileName, TFileActions Action, bool AllowEdit) override;
    void OpenResourceEditor(const QString& FileName, TResType ResType) override;
};

// Makes the file road's extraction this one.
void RegisterFileRoadExtraction();

} // namespace velto
