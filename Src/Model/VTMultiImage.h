#pragma once

#include "Model/DataType.h"
#include "Model/FileTypes.h"
#include "Model/SelectableContainer.h"
#include "Model/VTImage.h"
#include "Platform/Geometry.h"

#include <QString>

#include <memory>
#include <vector>

namespace velto {

class TGPGraphics;
class THistory;
class TMemento;
class TSelection;
class TVTMultiImage;
enum THistoryType : int;

// Width, height and depth of a frame, for the frame-rule checks.
struct TImageParam {
    int Width = 0;
    int Height = 0;
    TBitCount BitCount = bc32Bits;
};

// What a document renders into: the zoom control's back buffer and its resizing.
class IRenderTarget {
public:
    virtual ~IRenderTarget() = default;
    // None when the control has no drawing surface.
    virtual TGPBitmap* BackBuffer() = 0;
    virtual void ResizeCanvas(int Width, int Height) = 0;
};

// The selection manager's one operation a document calls: dropping the selection of
// Document. For the current window's document that is the Select None command with its
// undo step when a selection existed; any other document only loses its own selection.
class ISelectionManager {
public:
    virtual ~ISelectionManager() = default;
    virtual void Deselect(TVTMultiImage& Document) = 0;
};
// The installed manager (not owned); without one the document clears its own selection.
ISelectionManager* SelectionManager();
void SetSelectionManager(ISelectionManager* Manager);

// The base of every document: an ordered list of frames of which one is selected whenever
// there are frames, the document's selection, its kind and preferred file type. The
// kinds differ only in which of the virtual operations they override.
class TVTMultiImage {
public:
    TVTMultiImage();
    virtual ~TVTMultiImage();
    TVTMultiImage(const TVTMultiImage&) = delete;
    TVTMultiImage& operator=(const TVTMultiImage&) = delete;

    // Where the frames of this kind go for a new frame of that size and depth; -1 when
    // the kind refuses it.
    virtual int GetPosition(int W, int H, TBitCount Bits) = 0;
    virtual void RenderImage(TVTImage& Frame, IRenderTarget& Dst, const TRect& Rect);
    virtual void ImageSelected() {}
    virtual void ImageExchanged() {}
    virtual int GetZoom() const;
    virtual void SetZoom(int Value);
    // Base: no two entries alike.
    virtual bool ResolutionsAreCorrect(const std::vector<TImageParam>& Params) const;
    int InsertNewImage(int W, int H, TBitCount Bits);
    int InsertNewImage(int W, int H, TBitCount Bits, int Index);
    int AddNewImage(int W, int H, TBitCount Bits);
    // Takes the frame when it is of the document's frame kind and the kind accepts its
    // size and depth; otherwise the frame stays the caller's (Frame is left as it was).
    int AddNewImage(std::unique_ptr<TVTImage>& Frame);
    virtual void DeleteImage(int Index);
    // A failed load leaves the document as it was.
    virtual bool LoadFromFile(const QString& FileName) = 0;
    virtual bool SaveToFile(const QString& FileName) = 0;
    virtual void RenderTo(IRenderTarget& Dst, const TRect& Rect);
    void RenderTo(IRenderTarget& Dst);
    virtual THistory* GetHistory();
    // Records one undo step of the given scope; false when nothing could be recorded
    // (a scope this kind does not record, or a snapshot that could not be written).
    virtual bool SaveHistoryState(int Idx, int Max, const QString& Section, const QString& Key, THistoryType HistType);
    // Restores state Index of the selected frame's history when its file still exists and
    // the frame rules allow its size and depth.
    virtual void LoadHistoryState(int Index);
    // Undo (or redo) on every frame at once, or on none when the frame rules would break.
    virtual void ChangeHistoryStateOnAll(bool Undo);
    virtual bool CanOverwriteHistory(int Index) const;
    virtual void ClearHistory();
    // Changes the depth of the selected frame, unless another frame of its size already
    // has that depth; whether it was allowed.
    virtual bool BitCount(TBitCount Bits, TPaletteMode PaletteMode);
    virtual bool Resize(int Width, int Height, bool ResizeImage);
    virtual bool Expand(int X, int Y, int Width, int Height);
    virtual bool Crop(const TRect& Rect);
    virtual bool CanInsertImage(int W, int H, TBitCount Bits) const = 0;
    virtual bool RotateLeft(bool All);
    virtual bool RotateRight(bool All);
    // A new document of the same kind with copies of the frames and the document's fields.
    virtual std::unique_ptr<TVTMultiImage> Clone() const = 0;

    TVTImage* Selected() const;
    void Select(TVTImage* Frame);
    void Select(int Index);
    int SelectedIndex() const;
    int GetImageCount() const { return FItems.GetCount(); }
    TVTImage* GetImage(int Index) const { return FItems.GetItem(Index); }
    // Index of the first frame of that size and depth, -1 when there is none.
    int GetImage(int W, int H, TBitCount Bits) const;
    void Exchange(int Index1, int Index2);
    void SwapImages(int Index1, int Index2);
    void SetPreferedExtension(TFileTypes Value) { FPreferedExtension = Value; }
    void CopyItemsTo(TVTMultiImage& Dest) const;
    // The floating selection pixels at the selection rectangle moved by its offset.
    void DrawSelection(TGPGraphics& Graphics) const;
    // Makes this document's frames and selection those of Other, and Other's this
    // document's: how a reader's result replaces the open document in one step.
    void SwapContents(TVTMultiImage& Other);

    bool FVerbose = true;
    // Set by a save that the user declined (a question of the writer answered No).
    bool FSaveCanceled = false;
    std::unique_ptr<TSelection> FSelection;
    int FIcon = 0;
    bool FSameSizeOnAllImages = false;
    bool FHasLayers = false;
    TFileTypes FPreferedExtension = ftOther;
    TVTImageClass ImageType;

protected:
    // Whether Frame is of this document's frame kind or derived from it.
    virtual bool IsImageType(const TVTImage& Frame) const;
    // Drops the selection the way the selection manager does.
    void DeselectAll();
    // The frame-rule test for a geometry change of one frame to W x H at its depth: the
    // frame itself does not count against its own new size.
    bool CanBecome(const TVTImage& Frame, int W, int H) const;
    // The frame-rule test for a quarter turn of one frame.
    bool CanRotate(const TVTImage& Frame) const;
    // The target's back buffer, resized first to Frame's size when it differs; none
    // when the target has no drawing surface.
    static TGPBitmap* BackBufferSizedTo(IRenderTarget& Dst, const TVTImage& Frame);

    // The shared rules of the kinds whose frames all have one size and depth and whose
    // geometry acts on every frame at once.
    bool CanInsertLikeFirst(int W, int H, TBitCount Bits) const;
    bool AllResolutionsEqual(const std::vector<TImageParam>& Params) const;
    void SetZoomOnAll(int Value);
    // Deletes without touching the selection; frame 0 is selected when nothing is.
    void DeleteKeepingSelection(int Index);
    bool BitCountOnAll(TBitCount Bits, TPaletteMode PaletteMode);
    // Each frame resized, then brought back to its depth (which may ask the palette
    // question once per frame).
    bool ResizeAll(int Width, int Height, bool ResizeImage);
    bool ExpandAll(int X, int Y, int Width, int Height);
    bool CropAll(const TRect& Rect);
    // Every frame turns when the selected one is not square or All is set; otherwise
    // only the selected one.
    bool RotateAllOrSelected(bool Left, bool All);
    void ReverseItems();
    // After a restore: the state's selection mask at Zoom, or no selection at all.
    void RestoreSelection(const TMemento& Mem, int Zoom);
    void ShowNoUndo() const;

    TSelectableContainer<TVTImage> FItems;
};

} // namespace velto
