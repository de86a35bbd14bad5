#pragma once

#include "Batch/FileRoadExtraction.h"

namespace velto {

class TCommandCatalogue;
class TfrmMain;

// The Extract dialog and the resource editor as the file road shows them.
class TResourceWindows : public IExtractDialogs {
public:
    std::optional<TExtractChoice> Extract(const QString& FileName, TMultiImageExrtactor* Icons,
                                          TMultiImageExrtactor* Cursors, bool AllowEdit) override;
    void ResourceEditor(const QString& FileName, TResType ResType) override;
};

// Installs the two windows on the file road and binds the commands that open them: New
// Icon Library, New Cursor Library and the two resource editor commands of the Tools
// menu (which start a new library of their kind).
void ConnectResourceCommands(TCommandCatalogue& Catalogue, TfrmMain& Main);

} // namespace velto
