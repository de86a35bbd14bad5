/*
 * Carries out the commands that work on the frames of the open document: adding, importing,
 * deleting, duplicating, reordering and stepping through them, and setting cursor, animation and
 * toolbar properties. A command gets its target from Window(), chooses a path by the document's
 * dynamic type, asks through IDocumentDialogs where it needs an answer, changes the document, and
 * then records a history step or marks the window modified before the views refresh. For layered
 * documents, adding, importing and deleting are handed to the Layers panel or the layer manager. A
 * dialog or the dropping of a selection can change what is current, so window, frame and index are
 * read or compared again afterwards.
 */
#include "Workspace/ImageManager.h"

#include "Formats/DocumentDialogSeam.h"
#include "Formats/IOManager.h"
#include "Model/Convert.h"
#include "Model/GDIUtils.h"
#include "Model/History.h"
#include "Model/ObserverBase.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "Platform/CodePage.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Utilities.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormLayers.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/LayerManager.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <vector>

namespace velto {

TImageManager* ImageMngr = nullptr;

namespace {

// Section filed with the steps recorded for frame commands; THistoryManager::GetName builds the
// step's display name from it and the key.
const QString MainSection = QStringLiteral("frmMain");

// Keys must be Latin-1, while the default text may hold UTF-8 characters.
QString Message(const char* Key, const char* Default)
{
    return Lang.ReadMessage(QString::fromLatin1(Key), QString::fromUtf8(Default));
}

void Warn(const char* Key, const char* Default)
{
    ShowMessageDlg(Message(Key, Default), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
}

void WarnCannotAdd()
{
    Warn("msgCannotAdd", "Cannot add additional image.");
}

void WarnNotUnique()
{
    Warn("msgNotUnique", "There is already an image with this format in the icon/cursor!");
}

// True for Yes alone; No or any other way of leaving the dialog keeps the images.
bool ConfirmDelete()
{
    return ShowMessageDlg(Message("msgDeleteImg", "Delete the selected image(s)? (This cannot be undone!)"),
                          TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
}

// Runs one of the Layers panel's commands; nothing without the panel.
void RunLayersAction(QAction* TfrmLayers::*Action)
{
    // Both the panel and its action pointer are tested, so a command chosen while either is null
    // does nothing.
    if (frmLayers && frmLayers->*Action)
        (frmLayers->*Action)->trigger();
}

bool IsLayered(const TVTMultiImage& Doc)
{
    return dynamic_cast<const TVTLayeredImage*>(&Doc) != nullptr;
}

// Told by the preferred extension, not by a class: such a document takes the ordinary icon path,
// and the result is only passed as a flag to the format dialogs.
bool IsMacIcon(const TVTMultiImage& Doc)
{
    return Doc.FPreferedExtension == ftMacIcon;
}

// Src drawn into Dst scaled up or down to fit, centred, with the interpolation setting.
void DrawFitted(const TGPBitmap& Src, TGPBitmap& Dst)
{
    // Dst is not cleared first, so margins keep what it held. A 64x32 source fitted into 32x32
    // covers 32x16, with 8 rows left untouched above and below it.
    TGPGraphics graphics(Dst);
    graphics.SetInterpolationMode(InterpolationSetting());
    graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    graphics.DrawImage(Src, TConvertCoordinate::GetImgDest3({0, 0, float(Dst.GetWidth()), float(Dst.GetHeight())},
                                                            {0, 0, float(Src.GetWidth()), float(Src.GetHeight())}));
}

// Called after another picture has been drawn into a frame. Without a data type manager the drawn
// pixels stay as they are.
void ReduceWithoutAsk(TVTImage& Frame)
{
    if (DataTypeMngr)
        DataTypeMngr->ProcessImageWithoutAsk(Frame);
}

// A name for the cursor test that no file of the work folder has, created exclusively
// so that nothing else can take it between the choice and the save; empty on failure.
QString CreateTestFile()
{
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // ends here.
    const QString folder = TPathUtilities::GetTempPath();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Each attempt draws a fresh name; sixteen names in a row that are all taken give up with an
    // empty result.
    for (int attempt = 0; attempt < 16; ++attempt) {
        QString name = QStringLiteral("test");
        // sizeof counts the terminating zero of the array, so one is subtracted: bounded(36)
        // yields 0..35, each a real character.
        for (int i = 0; i < 8; ++i)
            name += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
        const QString path = QDir(folder).filePath(name + QStringLiteral(".cur"));
        QFile file(path);
        // NewOnly makes the open fail when the file exists, so testing and creating are one step.
        // The file closes on return but stays on disk, empty, for the caller to save over and
        // later remove.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // The open failed although no such file exists, so the name was not the obstacle and
        // another one would fare no better.
        if (!file.exists())
            return {};
    }
    return {};
}

} // namespace

// A window counts only when it has a document and that document has a selected frame. Callers rely
// on this to dereference GetImage() and Selected() without testing them, but only until something
// runs that may change the window or the selection.
TfrmCanvas* TImageManager::Window()
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    return window && window->GetImage() && window->GetImage()->Selected() ? window : nullptr;
}

// Null without an I/O manager; callers then do nothing, or treat it like a cancelled dialog.
IDocumentDialogs* TImageManager::Dialogs()
{
    return IOMngr ? IOMngr->DocumentDialogs() : nullptr;
}

// Indexes and frame pointers read before this call may be out of date after it, so callers read
// them afterwards, or check again what they tested before.
void TImageManager::DropSelection()
{
    if (SelMngr)
        SelMngr->DropSelection();
}

// Zoom is true after a frame was inserted or imported, and false after deleting, duplicating or
// reordering.
void TImageManager::RefreshWindow(bool Zoom)
{
    if (IOMngr)
        IOMngr->RefreshWindow(Zoom);
}

// Used when another frame becomes the selected one. The canvas is rendered before the observers
// are notified, so they do not react to the picture of the previous frame; the zoom then follows
// the new frame, fitted if the window zooms automatically.
void TImageManager::RefreshImage(TfrmCanvas& Window)
{
    Window.Render(true);
    if (SubjectMngr) {
        SubjectMngr->FImageChanged->Notify();
        SubjectMngr->FImageSelected->Notify();
    }
    if (Window.GetAutoZoom())
        Window.ZoomFit();
    else
        Window.ZoomFromImage();
}

// The step goes to the current window's document, so call this after the change is complete and
// while that window is still the current one.
void TImageManager::Record(const QString& Section, const QString& Key, THistoryType Type)
{
    if (HistoryMngr)
        HistoryMngr->AddToHistory(Section, Key, Type);
}

// Documents whose frames can be duplicated, swapped and reversed, and that take several files in
// one import. Icons and cursors instead take one file into a format the user picks.
bool TImageManager::IsFrameList(const TVTMultiImage& Doc)
{
    return dynamic_cast<const TVTAni*>(&Doc) || dynamic_cast<const TVTToolbar*>(&Doc);
}

void TImageManager::AddNewImage()
{
    if (!Window())
        return;
    DropSelection();
    TfrmCanvas* window = Window();
    if (!window)
        return;
    TVTMultiImage& doc = *window->GetImage();
    // The cursor and icon helpers return false only when the chosen format is already taken, so
    // each loop shows the dialog again until a frame is added or the user cancels. A document of
    // none of these kinds gets a frame without any question.
    if (IsLayered(doc))
        RunLayersAction(&TfrmLayers::actNewLayer);
    else if (dynamic_cast<TVTCursor*>(&doc))
        while (!AddCursorImage(doc)) {
        }
    else if (dynamic_cast<TVTIcon*>(&doc))
        while (!AddIconImage(doc)) {
        }
    else
        AddImage(doc);
}

// The new frame takes its size and data type from the selected one. A negative index from
// InsertNewImage means the document refused it, and nothing is refreshed or recorded.
bool TImageManager::AddImage(TVTMultiImage& Doc)
{
    const TVTImage* selected = Doc.Selected();
    if (!selected || Doc.InsertNewImage(selected->GetWidth(), selected->GetHeight(), selected->FDataType) < 0) {
        WarnCannotAdd();
        return false;
    }
    RefreshWindow(true);
    if (TfrmCanvas* window = Window())
        window->SideBar->ScrollToFirstSelected();
    Record(MainSection, QStringLiteral("actNew"), htImage);
    return true;
}

// Returns false when the document refuses the format, which makes AddNewImage ask again. A null
// SourceIndex leaves the new frame blank. The code depends on InsertNewImage selecting the frame
// it inserts, since Doc.Selected() is the target of the drawing.
bool TImageManager::InsertChosen(TVTMultiImage& Doc, int Width, int Height, TBitCount BitCount, const int* SourceIndex)
{
    const int index = Doc.InsertNewImage(Width, Height, BitCount);
    if (index < 0) {
        WarnNotUnique();
        return false;
    }
    // The user chose the source by its index before the insertion. With the new frame placed at 1,
    // source 2 is now found at 3, while source 0 is still at 0.
    if (SourceIndex) {
        // The insertion moved every frame from its place on by one.
        const int source = *SourceIndex >= index ? *SourceIndex + 1 : *SourceIndex;
        // A source out of range or without a bitmap is not an error: the frame is still added,
        // only without a picture.
        const TVTImage* from =
            source >= 0 && source < Doc.GetImageCount() && source != index ? Doc.GetImage(source) : nullptr;
        if (from && !from->FBitmap.IsNull()) {
            DrawFitted(from->FBitmap, Doc.Selected()->FBitmap);
            ReduceWithoutAsk(*Doc.Selected());
        }
    }
    RefreshWindow(true);
    if (TfrmCanvas* window = Window())
        window->SideBar->ScrollToFirstSelected();
    Record(MainSection, QStringLiteral("actNew"), htImage);
    return true;
}

// Cancelling, or having no dialogs, also returns true: it means "do not ask again", not that a
// frame was added.
bool TImageManager::AddIconImage(TVTMultiImage& Doc)
{
    IDocumentDialogs* dialogs = Dialogs();
    const std::optional<TNewIconImageChoice> choice =
        dialogs ? dialogs->NewIconImage(Doc, IsMacIcon(Doc)) : std::nullopt;
    if (!choice)
        return true;
    // Points into choice, which lives until this method returns, so it is valid for the whole call
    // below.
    const int* source = choice->SourceIndex ? &*choice->SourceIndex : nullptr;
    return InsertChosen(Doc, choice->Format.Width, choice->Format.Height, choice->Format.BitCount, source);
}

// Same contract as AddIconImage: true ends the loop in AddNewImage, even after a cancel.
bool TImageManager::AddCursorImage(TVTMultiImage& Doc)
{
    IDocumentDialogs* dialogs = Dialogs();
    const std::optional<TNewCursorImageChoice> choice = dialogs ? dialogs->NewCursorImage(Doc, 1024) : std::nullopt;
    if (!choice)
        return true;
    const int* source = choice->SourceIndex ? &*choice->SourceIndex : nullptr;
    return InsertChosen(Doc, choice->Format.Width, choice->Format.Height, choice->Format.BitCount, source);
}

// An empty list stands for a cancelled dialog as well as for a missing dialog service. Title and
// filters are those of the Layers panel, so both import commands offer the same file types.
QStringList TImageManager::AskPictures(bool Multiple)
{
    IDialogService* service = DialogService();
    if (!service)
        return {};
    TFileRequest request;
    request.Title =
        Lang.Read(QStringLiteral("frmLayers"), QStringLiteral("dlgOpen.Title"), QStringLiteral("Import Image"));
    request.Filters = TfrmLayers::ImportFilters();
    request.Kind = Multiple ? TFileDialogKind::fkOpenMultiple : TFileDialogKind::fkOpen;
    const std::optional<TFileAnswer> answer = service->AskFile(request);
    return answer ? answer->FileNames : QStringList();
}

// The variant that asks for the files. A layered document is passed on before any question,
// because the panel's own action takes over from there.
void TImageManager::ImportImage()
{
    TfrmCanvas* window = Window();
    if (!window)
        return;
    TVTMultiImage& doc = *window->GetImage();
    if (IsLayered(doc)) {
        RunLayersAction(&TfrmLayers::actImport);
        return;
    }
    const bool several = IsFrameList(doc);
    const QStringList files = AskPictures(several);
    if (files.isEmpty())
        return;
    // Each file is an import and a history step of its own; one that cannot be read does not stop
    // the rest.
    if (several)
        for (const QString& file : files)
            ImportToAni(file);
    else if (dynamic_cast<TVTCursor*>(&doc))
        ImportToCur(files.first());
    else
        ImportToIco(files.first());
}

// The variant for names already known, so a layered document goes straight to the layer manager
// instead of through the panel's action. An icon or cursor uses the first name and ignores the
// others.
void TImageManager::ImportImage(const QStringList& FileNames)
{
    TfrmCanvas* window = Window();
    if (!window || FileNames.isEmpty())
        return;
    TVTMultiImage& doc = *window->GetImage();
    if (IsLayered(doc)) {
        if (LayerMngr)
            LayerMngr->Import(FileNames);
    } else if (IsFrameList(doc)) {
        for (const QString& file : FileNames)
            ImportToAni(file);
    } else if (dynamic_cast<TVTCursor*>(&doc)) {
        ImportToCur(FileNames.first());
    } else {
        ImportToIco(FileNames.first());
    }
}

void TImageManager::ImportToAni(const QString& FileName)
{
    // IsFileOK gets a copy it can work on, and the steps below use this copy rather than FileName.
    QString name = FileName;
    if (!TIOManager::IsFileOK(name) || !IOMngr)
        return;
    TfrmCanvas* window = Window();
    if (!window)
        return;
    TVTMultiImage& doc = *window->GetImage();
    // Read before the insertion, which makes the new frame the selected one; the new frame is to
    // match the old one in size and data type.
    const TVTImage& selected = *doc.Selected();
    int width = selected.GetWidth();
    int height = selected.GetHeight();
    const TBitCount bits = selected.FDataType;
    const std::optional<TFileTypes> type = GetFileType(name);
    if (!type)
        return;
    bool changed = false;
    std::optional<TGPBitmap> picture = IOMngr->ImportToImage(width, height, false, name, *type, changed);
    if (!picture || picture->IsNull())
        return;
    // The window is compared first: if it changed during the import, doc may no longer be the
    // current document and must not be inserted into. Both cases give the same warning.
    if (Window() != window || doc.InsertNewImage(width, height, bits) < 0) {
        WarnCannotAdd();
        return;
    }
    // Selected() is now the inserted frame. The picture is resized into it first and reduced
    // second, as the reduction has to see the final pixels.
    TIOManager::ImageToLayer(*picture, *doc.Selected(), TResizeAction::raResize);
    ReduceWithoutAsk(*doc.Selected());
    Record(MainSection, QStringLiteral("actImportImage"), htImage);
    RefreshWindow(true);
}

// The file is checked before the format is asked for, so the user is not questioned about an
// unusable file. Cancelling the dialog leaves the document as it was.
void TImageManager::ImportToIco(const QString& FileName)
{
    QString name = FileName;
    if (!TIOManager::IsFileOK(name) || !Window())
        return;
    IDocumentDialogs* dialogs = Dialogs();
    const std::optional<TNewIconChoice> choice =
        dialogs ? dialogs->NewIconFormat(IsMacIcon(*Window()->GetImage())) : std::nullopt;
    if (choice)
        ImportToFormat(name, choice->Width, choice->Height, choice->BitCount);
}

void TImageManager::ImportToCur(const QString& FileName)
{
    QString name = FileName;
    if (!TIOManager::IsFileOK(name) || !Window())
        return;
    IDocumentDialogs* dialogs = Dialogs();
    const std::optional<TNewCursorChoice> choice = dialogs ? dialogs->NewCursorFormat(1024) : std::nullopt;
    if (choice)
        ImportToFormat(name, choice->Width, choice->Height, choice->BitCount);
}

// Puts the picture into a frame of exactly the chosen format, either a newly inserted one or an
// existing one that is still empty. The format is checked before the file is read, so a conflict
// shows up early.
void TImageManager::ImportToFormat(const QString& FileName, int Width, int Height, TBitCount BitCount)
{
    TfrmCanvas* window = Window();
    if (!window || !IOMngr || Width <= 0 || Height <= 0)
        return;
    TVTMultiImage& doc = *window->GetImage();
    // If a 32x32 frame of the same bit count exists and is empty, it is filled; if it already has
    // a picture, the import is refused with a warning. existing is -1 whenever a new frame can be
    // inserted.
    const bool insert = doc.CanInsertImage(Width, Height, BitCount);
    const int existing = insert ? -1 : doc.GetImage(Width, Height, BitCount);
    if (!insert && (existing < 0 || !TGDIBitmap::IsEmpty(doc.GetImage(existing)->FBitmap))) {
        WarnNotUnique();
        return;
    }
    const std::optional<TFileTypes> type = GetFileType(FileName);
    if (!type)
        return;
    // The import works on these copies. The insertion below uses Width and Height, so the frame
    // keeps the format that was checked above.
    int width = Width;
    int height = Height;
    bool changed = false;
    std::optional<TGPBitmap> picture = IOMngr->ImportToImage(width, height, false, FileName, *type, changed);
    if (!picture || picture->IsNull() || Window() != window)
        return;
    // Both branches must leave the target frame selected, because the drawing goes to Selected():
    // an insertion selects its frame itself, an existing frame has to be selected here. The
    // insertion can still be refused, so its result is tested again.
    if (insert) {
        if (doc.InsertNewImage(Width, Height, BitCount) < 0) {
            WarnNotUnique();
            return;
        }
    } else {
        doc.Select(existing);
    }
    TIOManager::ImageToLayer(*picture, *doc.Selected(), TResizeAction::raResize);
    ReduceWithoutAsk(*doc.Selected());
    Record(MainSection, QStringLiteral("actImportImage"), htImage);
    RefreshWindow(true);
}

void TImageManager::DeleteImage()
{
    if (!Window())
        return;
    DropSelection();
    TfrmCanvas* window = Window();
    if (!window)
        return;
    TVTMultiImage& doc = *window->GetImage();
    if (IsLayered(doc)) {
        RunLayersAction(&TfrmLayers::actDeleteLayer);
        return;
    }
    // The last frame is never deleted. The window is compared after the question, as another one
    // may be current by the time the user answers.
    if (doc.GetImageCount() <= 1 || !ConfirmDelete() || Window() != window)
        return;
    // No history step is recorded, in line with the question's text; the window is only marked
    // modified.
    doc.DeleteImage(doc.SelectedIndex());
    window->ZoomFromImage();
    window->SetModified(true);
    RefreshWindow(false);
}

void TImageManager::DeleteMultipleImage()
{
    TfrmCanvas* window = Window();
    IDocumentDialogs* dialogs = Dialogs();
    if (!window || !dialogs)
        return;
    const std::optional<std::vector<int>> chosen = dialogs->DeleteImages(*window->GetImage());
    if (!chosen || Window() != window)
        return;
    DropSelection();
    TVTMultiImage& doc = *window->GetImage();
    std::vector<int> indexes;
    // The indexes were chosen before the selection was dropped, so those that no longer fit the
    // document are left out.
    for (const int index : *chosen)
        if (index >= 0 && index < doc.GetImageCount())
            indexes.push_back(index);
    // Highest first, so that a deletion does not shift the indexes still to come: 1, 3, 3 becomes
    // 3, 1, and removing 3 leaves 1 in place. Sorting also brings duplicates together, which
    // std::unique needs to remove them.
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (indexes.empty())
        return;
    // Layers go in one batch with one history step, without the question, which says that the
    // deletion cannot be undone.
    if (IsLayered(doc)) {
        if (!LayerMngr)
            return;
        LayerMngr->DeleteBatch(indexes);
        Record(QStringLiteral("frmLayers"), QStringLiteral("actDeleteLayer"), htLayer);
        return;
    }
    if (!ConfirmDelete() || Window() != window)
        return;
    // Stops at one remaining frame: with all of four chosen, 3, 2 and 1 go and 0 stays. The
    // modified flag is set inside the loop, so a document with a single frame is not marked.
    for (const int index : indexes) {
        if (doc.GetImageCount() <= 1)
            break;
        doc.DeleteImage(index);
        window->SetModified(true);
    }
    window->ZoomFromImage();
    RefreshWindow(false);
}

void TImageManager::DuplicateFrames()
{
    // Checked before the selection is dropped, so the command leaves the selection alone in
    // documents it does not apply to.
    if (!Window() || !IsFrameList(*Window()->GetImage()))
        return;
    DropSelection();
    TfrmCanvas* window = Window();
    if (!window)
        return;
    TVTMultiImage& doc = *window->GetImage();
    // Taken before the new frame is selected, because Selected() then returns the copy.
    // AddNewImage's index is selected explicitly before the contents are copied.
    const TVTImage* source = doc.Selected();
    const int index = doc.AddNewImage(source->GetWidth(), source->GetHeight(), source->FDataType);
    if (index < 0) {
        WarnCannotAdd();
        return;
    }
    doc.Select(index);
    doc.Selected()->Copy(*source);
    Record(MainSection, QStringLiteral("actDuplicateFrame"), htImage);
    RefreshWindow(false);
}

// The index is tested twice: first so that the selection is not dropped for nothing on the first
// frame, then again because dropping it may have changed the index. The swap is marked as modified
// but gets no history step.
void TImageManager::MoveUpFrame()
{
    TfrmCanvas* window = Window();
    if (!window || !IsFrameList(*window->GetImage()) || window->GetImage()->SelectedIndex() <= 0)
        return;
    DropSelection();
    TVTMultiImage& doc = *window->GetImage();
    const int index = doc.SelectedIndex();
    if (index <= 0)
        return;
    doc.Exchange(index, index - 1);
    window->SetModified(true);
    RefreshWindow(false);
}

// Mirror of MoveUpFrame. Of four frames, index 3 has nowhere to go, while index 2 changes places
// with 3.
void TImageManager::MoveDownFrame()
{
    TfrmCanvas* window = Window();
    if (!window || !IsFrameList(*window->GetImage()))
        return;
    TVTMultiImage& doc = *window->GetImage();
    if (doc.SelectedIndex() >= doc.GetImageCount() - 1)
        return;
    DropSelection();
    const int index = doc.SelectedIndex();
    if (index < 0 || index >= doc.GetImageCount() - 1)
        return;
    doc.Exchange(index, index + 1);
    window->SetModified(true);
    RefreshWindow(false);
}

void TImageManager::ReverseFrames()
{
    TfrmCanvas* window = Window();
    if (!window || !IsFrameList(*window->GetImage()))
        return;
    DropSelection();
    TVTMultiImage& doc = *window->GetImage();
    if (doc.GetImageCount() < 2)
        return;
    // The two classes each bring their own ReverseFrames, so the concrete type is needed. Fewer
    // than two frames returned above, leaving the document unmodified.
    if (auto* ani = dynamic_cast<TVTAni*>(&doc))
        ani->ReverseFrames();
    else if (auto* strip = dynamic_cast<TVTToolbar*>(&doc))
        strip->ReverseFrames();
    window->SetModified(true);
    RefreshWindow(false);
}

// Without a usable window there is no next frame. Of four frames, index 3 gives false.
bool TImageManager::HasNextImage() const
{
    const TfrmCanvas* window = Window();
    return window && window->GetImage()->SelectedIndex() < window->GetImage()->GetImageCount() - 1;
}

bool TImageManager::HasPrevImage() const
{
    const TfrmCanvas* window = Window();
    return window && window->GetImage()->SelectedIndex() > 0;
}

// Asked again after the selection is dropped, as that may change the window or the index. Only the
// selected frame changes, so neither a history step nor the modified flag is set.
void TImageManager::NextImage()
{
    if (!HasNextImage())
        return;
    DropSelection();
    TfrmCanvas* window = Window();
    if (!window || !HasNextImage())
        return;
    window->GetImage()->Select(window->GetImage()->SelectedIndex() + 1);
    RefreshImage(*window);
}

void TImageManager::PrevImage()
{
    if (!HasPrevImage())
        return;
    DropSelection();
    TfrmCanvas* window = Window();
    if (!window || !HasPrevImage())
        return;
    window->GetImage()->Select(window->GetImage()->SelectedIndex() - 1);
    RefreshImage(*window);
}

void TImageManager::ChangeDataType(TBitCount BitCount, TPaletteMode PaletteMode)
{
    TfrmCanvas* window = Window();
    if (!window)
        return;
    TVTMultiImage& doc = *window->GetImage();
    // This call makes the change, and false means it was refused. Everything below assumes the
    // frames already have the new data type.
    if (!doc.BitCount(BitCount, PaletteMode)) {
        WarnNotUnique();
        return;
    }
    window->Render(true);
    window->imgCanvas->Image()->Repaint();
    if (SubjectMngr) {
        SubjectMngr->FImageChanged->Notify();
        SubjectMngr->FPaletteChanged->Notify();
    }
    if (auto* icon = dynamic_cast<TVTIcon*>(&doc))
        icon->SortImagesForViewing();
    // With one size for all images the step covers all of them, otherwise the selected one. The
    // side bar is filled last, after the icon frames were sorted, so that it lists them in their
    // new order.
    Record(QStringLiteral("Menu"), QStringLiteral("14-14.Menu"), doc.FSameSizeOnAllImages ? htAllImages : htImage);
    window->FillSidebar();
}

// Opens the dialog at the present hot spot. An animation keeps one for the whole document, a
// cursor one per frame; other documents are left alone.
void TImageManager::SetHotSpot()
{
    TfrmCanvas* window = Window();
    if (!window)
        return;
    TVTMultiImage& doc = *window->GetImage();
    if (const auto* ani = dynamic_cast<const TVTAni*>(&doc))
        SetHotSpot(ani->FHotSpotX, ani->FHotSpotY);
    else if (const auto* frame = dynamic_cast<const TVTImageCursor*>(doc.Selected());
             frame && dynamic_cast<const TVTCursor*>(&doc))
        SetHotSpot(frame->FHotSpotX, frame->FHotSpotY);
}

// X and Y are only the dialog's starting values; nothing is stored until the user confirms.
void TImageManager::SetHotSpot(int X, int Y)
{
    TfrmCanvas* window = Window();
    IDocumentDialogs* dialogs = Dialogs();
    if (!window || !dialogs)
        return;
    TVTMultiImage& doc = *window->GetImage();
    auto* ani = dynamic_cast<TVTAni*>(&doc);
    auto* frame = dynamic_cast<TVTImageCursor*>(doc.Selected());
    if (!ani && !(frame && dynamic_cast<TVTCursor*>(&doc)))
        return;
    // The last pixel, 31,31 for a 32x32 frame. The lower bound of 0 keeps the range valid for the
    // clamp below even if a frame had no size.
    const QPoint max(std::max(0, doc.Selected()->GetWidth() - 1), std::max(0, doc.Selected()->GetHeight() - 1));
    const std::optional<QPoint> point = dialogs->HotSpot(QPoint(X, Y), max);
    // The dialog may have switched tools or windows; the answer is for this document.
    if (!point || Window() != window)
        return;
    const int x = std::clamp(point->x(), 0, max.x());
    const int y = std::clamp(point->y(), 0, max.y());
    // The frame is looked up again instead of using the pointer from before the dialog, since
    // another one may be selected by now.
    if (ani) {
        ani->FHotSpotX = x;
        ani->FHotSpotY = y;
    } else if (auto* selected = dynamic_cast<TVTImageCursor*>(doc.Selected())) {
        selected->FHotSpotX = x;
        selected->FHotSpotY = y;
    }
    window->SetModified(true);
}

// The tool is switched back before the dialog opens, and the dialog starts at the given point.
// Without a tool manager it still opens.
void TImageManager::SetHotSpotFromTool(int HotX, int HotY)
{
    if (AppContext && AppContext->ToolMngr)
        AppContext->ToolMngr->SelectPreviousTool();
    SetHotSpot(HotX, HotY);
}

// Without a window ani is null too, so one test covers a missing window and a document that is no
// animation. Characters Windows-1252 cannot hold do not survive the conversion below.
void TImageManager::SetAuthor()
{
    TfrmCanvas* window = Window();
    IDocumentDialogs* dialogs = Dialogs();
    auto* ani = window ? dynamic_cast<TVTAni*>(window->GetImage()) : nullptr;
    if (!ani || !dialogs)
        return;
    const std::optional<TAuthorChoice> choice = dialogs->Author({ani->FName, ani->FArtist});
    if (!choice || Window() != window)
        return;
    // The document holds what the file will: the texts in its code page.
    ani->FName = TCodePage::FromWindows1252(TCodePage::ToWindows1252(choice->Name));
    ani->FArtist = TCodePage::FromWindows1252(TCodePage::ToWindows1252(choice->Author));
    window->SetModified(true);
}

void TImageManager::SetFrameRate(int StartFrame)
{
    TfrmCanvas* window = Window();
    IDocumentDialogs* dialogs = Dialogs();
    auto* ani = window ? dynamic_cast<TVTAni*>(window->GetImage()) : nullptr;
    if (!ani || !dialogs)
        return;
    // A start frame outside the document falls back to the first: with five frames, 7 or -1
    // becomes 0.
    const int start = StartFrame >= 0 && StartFrame < ani->GetImageCount() ? StartFrame : 0;
    const std::optional<std::vector<double>> rates = dialogs->FrameRates(*ani, start);
    if (!rates || Window() != window)
        return;
    // Rates belong to frames by position, so the list is applied only with exactly one rate per
    // frame; a shorter one would be read past its end.
    if (rates->size() == size_t(ani->GetImageCount()))
        for (int i = 0; i < ani->GetImageCount(); ++i)
            if (auto* frame = dynamic_cast<TVTImageAni*>(ani->GetImage(i)))
                frame->SetFrameRate((*rates)[size_t(i)]);
    window->SetModified(true);
}

void TImageManager::SetToolbarTransparenColor()
{
    TfrmCanvas* window = Window();
    IDocumentDialogs* dialogs = Dialogs();
    auto* strip = window ? dynamic_cast<TVTToolbar*>(window->GetImage()) : nullptr;
    if (!strip || !dialogs)
        return;
    const std::optional<uint32_t> color = dialogs->ToolbarTransparentColor(*strip->Selected(), strip->FTranspColor);
    if (!color || Window() != window)
        return;
    strip->FTranspColor = *color;
    window->SetModified(true);
}

// The selection is dropped before the dialog opens, so the snapshot is taken without one pending.
void TImageManager::CreateSnapshot()
{
    DropSelection();
    if (IDocumentDialogs* dialogs = Dialogs())
        dialogs->Snapshot();
}

void TImageManager::TestCutsor()
{
    TfrmCanvas* window = Window();
    if (!window || !(dynamic_cast<TVTAni*>(window->GetImage()) || dynamic_cast<TVTCursor*>(window->GetImage())))
        return;
    DropSelection();
    window = Window();
    if (!window)
        return;
    ICursorManager* cursors = AppContext ? AppContext->CursorMngr : nullptr;
    if (cursors)
        cursors->Busy();
    // The file already exists, empty, when the document is saved over it; an empty path skips the
    // save. The normal cursor returns before any dialog opens.
    const QString path = CreateTestFile();
    const bool saved = !path.isEmpty() && window->GetImage()->SaveToFile(path);
    if (cursors)
        cursors->Normal();
    // The file is removed as soon as this call returns, so the dialog must be done with it by
    // then.
    if (saved) {
        if (IDocumentDialogs* dialogs = Dialogs())
            dialogs->CursorTest(path);
    } else {
        // If no file could be created there is no name to report, so a plain "test.cur" stands in
        // for it.
        const QString shown = path.isEmpty() ? QStringLiteral("test.cur") : QFileInfo(path).fileName();
        ShowMessageDlg(ReplacePlaceholder(Message("msgErrorSave", "Cannot save file %s!"), QStringLiteral("%s"), shown),
                       TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    }
    // Runs after a failed save as well, because the reserved file would otherwise stay in the
    // folder.
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace velto
