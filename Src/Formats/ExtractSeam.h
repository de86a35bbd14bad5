#pragma once

#include "Model/CommonTypes.h"
#include "Model/FileTypes.h"

#include <QString>

#include <memory>
#include <vector>

namespace velto {

class TVTMultiImage;

// What the Extract dialog gave back: the documents loaded from the selected entries, in
// the order of the selection, and whether the user asked to edit the library instead.
struct TExtractResult {
    std::vector<std::unique_ptr<TVTMultiImage>> Documents;
    bool EditLibrary = false;
};

// The extraction dialog and the resource editor, which live above the formats layer.
class IExtraction {
public:
    virtual ~IExtraction() = default;
    // Shows the Extract dialog on the icons and cursors of FileName, read by the sources
    // that Action names; AllowEdit shows its Edit Library button. Cancel gives nothing.
    virtual TExtractResult Extract(const QString& FileName, TFileActions Action, bool AllowEdit) = 0;
    // The resource editor, modal, opened on FileName for that kind of resource.
    virtual void OpenResourceEditor(const QString& FileName, TResType ResType) = 0;
};

// How the file road's extraction is made: the library that holds the extractors
// registers it at start-up. Without it there is none.
using TExtractionFactory = std::unique_ptr<IExtraction> (*)();
void SetExtractionFactory(TExtractionFactory Factory);
std::unique_ptr<IExtraction> CreateExtraction();

} // namespace velto
