#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>
#include <QMimeData>

#include <cstdint>
#include <optional>

namespace velto {

class TVTMultiImage;

// The picture a copy puts on the clipboard: the opaque composite, offered to other
// programs as "image/png" and encoded only when one of them asks. It holds the composite
// itself, so it still answers after the manager is gone.
class TClipboardPicture : public QMimeData {
    Q_OBJECT
public:
    explicit TClipboardPicture(TGPBitmap Composite);
    const TGPBitmap& Composite() const { return FComposite; }
    QStringList formats() const override;
    bool hasFormat(const QString& MimeType) const override;

protected:
    QVariant retrieveData(const QString& MimeType, QMetaType Type) const override;

private:
    TGPBitmap FComposite;
    mutable QByteArray FPng;
};

// Carries pictures between the documents and the system clipboard. Other programs get
// the copied pixels composited onto the background colour, opaque; the manager keeps the
// copied pixels with their alpha (Clip) and pastes those instead while the clipboard
// still holds exactly that composite, so transparency survives a copy and paste inside
// the program. A picture from another program keeps its own alpha.
class TClipboardManager {
public:
    // Largest clipboard picture read, in bytes.
    static constexpr int64_t MaxPictureBytes = int64_t(256) << 20;

    TClipboardManager();
    // With the ClearClipboard setting on, empties the clipboard while it still holds our
    // picture; another program's stays.
    ~TClipboardManager();
    TClipboardManager(const TClipboardManager&) = delete;
    TClipboardManager& operator=(const TClipboardManager&) = delete;

    // The selected pixels of Img's selected frame (the floating pixels when there are
    // any), alpha scaled by the mask. Nothing without a mask of the frame's size.
    void Copy(TVTMultiImage& Img);
    // Copy of a flattened clone of a layered Img.
    void CopyMerged(const TVTMultiImage& Img);
    // Copy, then the selection's Delete command with its step.
    void Cut(TVTMultiImage& Img);
    // The clipboard picture, fitted to the selected frame by the paste option, as the
    // floating selection at the canvas's visible top-left corner, with the move tool.
    // Nothing changes, the selection included, when there is no picture or the user
    // cancels.
    void Paste(TVTMultiImage& Img);
    // The picture fitted to the selected layer in a new layer above it, one step.
    void PasteToLayer(TVTMultiImage& Img);
    // The picture, fitted into 1024 x 1024, as a new layered image in a new window.
    void PasteToImage();

    // The clipboard picture as a new 32-bit bitmap, none when it offers none that reads.
    std::optional<TGPBitmap> GetClipboardAsBitmap();
    void ResetClip();
    const TGPBitmap& Clip() const { return FClip; }
    uint32_t Col() const { return FCol; }

    // Whether the clipboard offers "image/png" or "image/bmp".
    static bool HasPicture();
    // A PNG (else a BMP file) from clipboard bytes: none for data past the byte cap, a
    // picture whose header announces more than the import pixel cap (checked before any
    // pixel is decoded), and anything that does not decode.
    static std::optional<TGPBitmap> DecodePicture(const QByteArray& Data, bool Png);

private:
    // Picture composited at (0, 0) onto an opaque bitmap of its size in Col.
    TGPBitmap Composite(const TGPBitmap& Picture) const;

    TGPBitmap FClip;
    // The composite of FClip that the last copy put on the clipboard, sharing its pixels
    // with our picture there (neither is ever written): while the clipboard holds that
    // picture, FClip is what it stands for without compositing it again.
    TGPBitmap FClipComposite;
    uint32_t FCol = 0xFFFFFFFFu;
};

// The program's clipboard manager while the application context exists.
extern TClipboardManager* ClipboardMngr;

} // namespace velto
