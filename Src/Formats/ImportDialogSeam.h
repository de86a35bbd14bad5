#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"
#include "Services/Core/Settings.h"

#include <cstdint>
#include <optional>

namespace velto {

// What the Import dialog chose for a picture larger than its canvas: the part to keep,
// the colour to make transparent, and whether the kept part is then resized or cropped.
struct TImportChoice {
    TGPRect Crop;
    std::optional<uint32_t> TransparentColor;
    TResizeAction Action = TResizeAction::raResize;
};

// The Import dialog, which lives above the formats layer.
class IImportDialog {
public:
    virtual ~IImportDialog() = default;
    // Shows the picture modally; none when the user cancelled.
    virtual std::optional<TImportChoice> Show(const TGPBitmap& Picture) = 0;
};

} // namespace velto
