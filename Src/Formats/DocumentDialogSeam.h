#pragma once

#include "Model/CommonTypes.h"
#include "Model/VTPalette.h"

#include <QRect>

#include <cstdint>
#include <optional>

namespace velto {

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
};

} // namespace velto
