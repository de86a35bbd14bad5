/*
 * Turns a user's choice in the Extract dialog into loaded documents: the requested action picks
 * the extractors, the registered dialogs pick the groups, and each chosen group is loaded into a
 * document of its own. The dialogs are one pointer shared by the whole process, and both methods
 * of the class test it before use. Registration hands over a factory function, not an extraction
 * object.
 */
#include "Batch/FileRoadExtraction.h"

#include "Batch/Extractors.h"
#include "Model/VTIcon.h"

namespace velto {

namespace {

IExtractDialogs*& Dialogs()
{
    static IExtractDialogs* dialogs = nullptr;
    return dialogs;
}

std::unique_ptr<IExtraction> MakeExtraction()
{
    return std::make_unique<TFileRoadExtraction>();
}

} // namespace

void SetExtractDialogs(IExtractDialogs* Value)
{
    Dialogs() = Value;
}

TExtractResult TFileRoadExtraction::Extract(const QString& FileName, TFileActions Action, bool AllowEdit)
{
    TExtractResult result;
    if (!Dialogs())
        return result;
    std::unique_ptr<TMultiImageExrtactor> icons;
    std::unique_ptr<TMultiImageExrtactor> cursors;
    if (Action == faExtractMac) {
        icons = std::make_unique<TMacIcoExtract>(FileName, false);
    } else if (Action == faExtractWin16) {
        icons = std::make_unique<TWin16IcoExtract>(FileName, false);
        cursors = std::make_unique<TWin16CursorExtract>(FileName, false);
    } else {
        icons = std::make_unique<TIcoExtract>(FileName, false);
        cursors = std::make_unique<TCursorExtract>(FileName, false);
    }
    const std::optional<TExtractChoice> choice = Dialogs()->Extract(FileName, icons.get(), cursors.get(), AllowEdit);
    if (!choice)
        return result;
    // The button's answer counts only where the caller allowed editing; otherwise the chosen
    // groups are loaded as usual.
    if (choice->EditLibrary && AllowEdit) {
        result.EditLibrary = true;
        return result;
    }
    TMultiImageExrtactor* source = choice->Cursors ? cursors.get() : icons.get();
    // A Macintosh file has no cursor source, so choosing cursors there gives an empty result.
    if (!source)
        return result;
    for (const int group : choice->Groups) {
        std::unique_ptr<TVTIcon> doc;
        if (choice->Cursors)
            doc = std::make_unique<TVTCursor>();
        else
            doc = std::make_unique<TVTIcon>();
        // A group that does not load or has no image is skipped: with groups 4, 7 and 9 and 7
        // failing, two documents come back.
        if (source->Load(group, *doc) && doc->GetImageCount() > 0) {
            doc->Select(0);
            result.Documents.push_back(std::move(doc));
        }
    }
    return result;
}

void TFileRoadExtraction::OpenResourceEditor(const QString& FileName, TResType ResType)
{
    if (Dialogs())
        Dialogs()->ResourceEditor(FileName, ResType);
}

void RegisterFileRoadExtraction()
{
    SetExtractionFactory(&MakeExtraction);
}

} // namespace velto
