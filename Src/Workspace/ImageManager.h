#pragma once

#include "Model/DataType.h"
#include "Workspace/PanelSeams.h"

#include <QString>
#include <QStringList>

namespace velto {

class IDocumentDialogs;
class TfrmCanvas;
class TVTMultiImage;
enum THistoryType : int;

// The frame commands on the current window's document: add, import, delete, duplicate,
// move, reverse and step through frames, change the depth, and the properties of each
// kind (hot spot, name and author, frame rates, the strip's transparent colour), with
// the snapshot and the cursor test. It holds no state; every command does nothing
// without a current window. Layered documents go to the Layers panel and its manager.
// The dialogs are the file road's document dialogs; without them every dialog cancels.
class TImageManager : public IImageManager {
public:
    TImageManager() = default;
    TImageManager(const TImageManager&) = delete;
    TImageManager& operator=(const TImageManager&) = delete;

    // A new frame (a new layer, or for icons and cursors the format the dialog chooses,
    // asked again while it exists already).
    void AddNewImage();
    // A frame like the selected one; false, with a warning, when the document refuses.
    bool AddImage(TVTMultiImage& Doc);
    // The New Icon or New Cursor dialog over Doc's frames; false only when the chosen
    // format exists already (warned), true after a cancel.
    bool AddIconImage(TVTMultiImage& Doc);
    bool AddCursorImage(TVTMultiImage& Doc);
    // Pictures chosen in the open dialog, or given, as new frames (layers).
    void ImportImage();
    void ImportImage(const QStringList& FileNames);
    void ImportToAni(const QString& FileName);
    void ImportToIco(const QString& FileName);
    void ImportToCur(const QString& FileName);
    // Deletes the selected frame after the question; never the last one.
    void DeleteImage();
    // Deletes the frames chosen in the Delete Images dialog, keeping at least one.
    void DeleteMultipleImage();
    // Animated cursors and strips: a copy of the selected frame at the end.
    void DuplicateFrames();
    void MoveUpFrame();
    void MoveDownFrame();
    void ReverseFrames();
    void NextImage();
    void PrevImage();
    bool HasNextImage() const;
    bool HasPrevImage() const;
    void ChangeDataType(TBitCount BitCount, TPaletteMode PaletteMode);
    // The hot-spot dialog with the current hot spot (a cursor's selected frame or an
    // animated cursor), or with (X, Y).
    void SetHotSpot();
    void SetHotSpot(int X, int Y);
    void SetHotSpotFromTool(int HotX, int HotY) override;
    void SetAuthor();
    void SetFrameRate(int StartFrame);
    void SetToolbarTransparenColor();
    void CreateSnapshot();
    // Saves the cursor or animated cursor to a file of its own in the work folder, shows
    // the cursor test with it and deletes it.
    void TestCutsor();

private:
    // The current window and its document with a selected frame; none otherwise.
    static TfrmCanvas* Window();
    static IDocumentDialogs* Dialogs();
    static void DropSelection();
    // Composed again, side bar rebuilt, subjects told; zoomed to fit with Zoom.
    static void RefreshWindow(bool Zoom);
    // After another frame became the selected one.
    static void RefreshImage(TfrmCanvas& Window);
    static void Record(const QString& Section, const QString& Key, THistoryType Type);
    static bool IsFrameList(const TVTMultiImage& Doc);
    // The New Icon/New Cursor choice inserted and, from SourceIndex, drawn; see
    // AddIconImage.
    bool InsertChosen(TVTMultiImage& Doc, int Width, int Height, TBitCount BitCount, const int* SourceIndex);
    // The picture file fitted to the chosen format, into a new frame or an empty one of
    // that format.
    void ImportToFormat(const QString& FileName, int Width, int Height, TBitCount BitCount);
    static QStringList AskPictures(bool Multiple);
};

// The program's image manager while the application context exists.
extern TImageManager* ImageMngr;

} // namespace velto
