#pragma once

#include "Model/GDIUtils.h"
#include "Processing/Filters.h"
#include "Tools/PaintTool.h"

#include <vector>

namespace velto {

class TfrmToolBlur;

// Blurs under the dab where its alpha is above 128, every pixel computed from the
// stroke-start copy, so passing over a spot again in one stroke changes nothing more
// and a new stroke does. The panel's level picks one of three kernels.
class TToolBlur : public TPaintTool {
    Q_OBJECT
public:
    TToolBlur();

    void DrawBrush(int& X, int& Y, bool Dynamic, bool Show) override;
    // The kernel of a level; any level other than 1 and 3 gives level 2's.
    virtual TFilterRecord GetFilter(int Level) const;

    TfrmToolBlur* Panel() const;

protected:
    bool IsBrushReady() const override;
    const TGPBitmap* OverlayDab() override;
    int DabSize() const override;
    int PathSpacing() const override;
    void ClosePanel() override;
    void FreeStroke() override;

private:
    // The kernel of the running stroke over its stroke-start copy, prepared at its
    // first dab, and a mark for each pixel it already filtered.
    TGDIBitmap::TPixelFilter FStrokeFilter;
    std::vector<uint8_t> FFiltered;
};

// Sharpens under the dab the same way, with its own three kernels.
class TToolSharpen : public TToolBlur {
    Q_OBJECT
public:
    TToolSharpen();

    TFilterRecord GetFilter(int Level) const override;
};

} // namespace velto
