#pragma once

#include "Model/CommonTypes.h"
#include "Model/VTPalette.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velto {

class TVTImage;
class TVTMultiImage;

// What the New Icon dialog chose; Mac asks for a Macintosh icon.
struct TNewIconChoice {
    int Width = 32;
    int Height = 32;
    TBitCount BitCount = bc32Bits;
    bool Mac = false;
};

// What the New Cursor dialog chose; Static asks for a cursor, otherwise an animated one.
struct TNewCursorChoice {
    int Width = 32;
    int Height = 32;
    TBitCount BitCount = bc32Bits;
    bool Static = true;
};

// What the New Image dialog chose: the size and the colour of the new layer (ARGB).
struct TNewImageChoice {
    int Width = 256;
    int Height = 256;
    uint32_t BKColor = 0x00FFFFFF;
};

// What the New Toolbar Image Strip dialog chose: the size and depth of one cell.
struct TNewToolbarChoice {
    int Width = 16;
    int Height = 16;
    TBitCount BitCount = bc32Bits;
};

// What the New Icon or New Cursor dialog chose while it listed a document's frames: the
// new frame's format and, when "from image" was ticked, the index of the listed frame
// the new one is drawn from.
struct TNewIconImageChoice {
    TNewIconChoice Format;
    std::optional<int> SourceIndex;
};

struct TNewCursorImageChoice {
    TNewCursorChoice Format;
    std::optional<int> SourceIndex;
};

// The two texts of an animated cursor that the Author and Name dialog edits.
struct TAuthorChoice {
    QString Name;
    QString Author;
};

// The document dialogs and the capture frame, which live above the formats layer. Each
// is shown modally; none means the user cancelled.
class IDocumentDialogs {
public:
    virtual ~IDocumentDialogs() = default;
    virtual std::optional<TNewIconChoice> NewIcon() = 0;
    // ShowImages shows the dialog's source-image group.
    virtual std::optional<TNewCursorChoice> NewCursor(bool ShowImages) = 0;
    virtual std::optional<TNewImageChoice> NewImage() = 0;
    virtual std::optional<TNewToolbarChoice> NewToolbar() = 0;
    // The capture frame of Width x Height screen pixels: where the user placed it on the
    // screen when confirmed. The frame is hidden and the screen settled when it returns.
    virtual std::optional<QRect> Capture(int Width, int Height) = 0;

    // The dialogs of the frame commands. Each answers Cancel here, so a dialog that does
    // not exist yet cancels its command.

    // New Icon in add-frame mode: Doc's frames listed, the first selected, and the
    // Macintosh sizes offered when Mac, else the Windows ones.
    virtual std::optional<TNewIconImageChoice> NewIconImage(const TVTMultiImage& Doc, bool Mac)
    {
        (void)Doc;
        (void)Mac;
        return std::nullopt;
    }
    // New Cursor in add-frame mode: Doc's frames listed, the first selected, the sides at
    // most MaxSide.
    virtual std::optional<TNewCursorImageChoice> NewCursorImage(const TVTMultiImage& Doc, int MaxSide)
    {
        (void)Doc;
        (void)MaxSide;
        return std::nullopt;
    }
    // New Icon and New Cursor in import mode: the type and source-image groups hidden.
    virtual std::optional<TNewIconChoice> NewIconFormat(bool Mac)
    {
        (void)Mac;
        return std::nullopt;
    }
    virtual std::optional<TNewCursorChoice> NewCursorFormat(int MaxSide)
    {
        (void)MaxSide;
        return std::nullopt;
    }
    // Delete Images over Doc's frames, none selected at first: the indexes chosen.
    virtual std::optional<std::vector<int>> DeleteImages(const TVTMultiImage& Doc)
    {
        (void)Doc;
        return std::nullopt;
    }
    // Cursor Hot Spot showing Current, X held to 0 .. Max.x() and Y to 0 .. Max.y(). Its
    // "Find Hot Spot" answers Cancel and then selects the hot-spot tool itself.
    virtual std::optional<QPoint> HotSpot(QPoint Current, QPoint Max)
    {
        (void)Current;
        (void)Max;
        return std::nullopt;
    }
    // Author and Name showing Current.
    virtual std::optional<TAuthorChoice> Author(const TAuthorChoice& Current)
    {
        (void)Current;
        return std::nullopt;
    }
    // Frame Rate over the animated cursor Ani's frames, StartFrame selected: each frame's
    // display time in seconds, in frame order, as the dialog holds them.
    virtual std::optional<std::vector<double>> FrameRates(const TVTMultiImage& Ani, int StartFrame)
    {
        (void)Ani;
        (void)StartFrame;
        return std::nullopt;
    }
    // The image strip's Transparent Color for its selected frame Frame, preset to Color
    // (ARGB): the colour chosen.
    virtual std::optional<uint32_t> ToolbarTransparentColor(const TVTImage& Frame, uint32_t Color)
    {
        (void)Frame;
        (void)Color;
        return std::nullopt;
    }
    // Snapshot of the open documents; nothing comes back.
    virtual void Snapshot() {}
    // Cursor Test with the cursor or animated-cursor file FileName, shown modally; the
    // caller deletes the file afterwards.
    virtual void CursorTest(const QString& FileName) { (void)FileName; }
};

} // namespace velto
