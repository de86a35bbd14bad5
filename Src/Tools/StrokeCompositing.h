#pragma once

#include "Model/BlendModes.h"
#include "Platform/GPBitmap.h"

#include <limits>
#include <vector>

namespace velto {

// The pixel loops of the painting tools' strokes. Stroke (the stroke layer or the
// pencil's marker layer) and Orig (the target at the stroke's start) have the target's
// size; a mask, read by its red byte, has it too. The dab or stamp is clipped to the
// target; bitmaps of another size change nothing.

// The pixels a stroke's dabs touched since they were last composed: for each touched row
// the span from its leftmost to its rightmost touched pixel.
class TStrokeSpans {
public:
    // Notes pixels Left .. Right - 1 of row Y (Y >= 0).
    void Add(int Y, int Left, int Right);
    bool IsEmpty() const { return FBottom < FTop; }
    // Calls Row(Y, Left, Right) for every noted row, top first, and forgets them all.
    template <class F> void Take(F Row)
    {
        for (int y = FTop; y <= FBottom; ++y)
            if (FLeft[size_t(y)] < FRight[size_t(y)]) {
                Row(y, FLeft[size_t(y)], FRight[size_t(y)]);
                FLeft[size_t(y)] = std::numeric_limits<int>::max();
                FRight[size_t(y)] = std::numeric_limits<int>::min();
            }
        FTop = std::numeric_limits<int>::max();
        FBottom = -1;
    }

private:
    std::vector<int> FLeft, FRight;
    int FTop = std::numeric_limits<int>::max();
    int FBottom = -1;
};

// Where the dab's alpha is not 0 the stroke pixel takes the dab by normal blending; the
// pixels are noted in Spans. The dab is clipped to the stroke layer.
void LayStrokeDab(const TGPBitmap& Dab, int X, int Y, TGPBitmap& Stroke, TStrokeSpans& Spans);

// Every noted pixel whose stroke pixel is not transparent becomes the stroke-start pixel
// with the stroke pixel blended on, its alpha first scaled by the mask where there is
// one; Spans is emptied. A stroke pixel stays transparent until a dab touches it, and a
// pixel that no dab touched since it was last composed gets the same result again, so
// composing once after any number of dabs equals composing after each.
void ComposeStroke(TStrokeSpans& Spans, const TGPBitmap& Stroke, const TGPBitmap& Orig, TGPBitmap& Target,
                   const TGPBitmap* Mask, const TBlend& Blend);

// Where the stamp's alpha is not 0 and the marker is still clear: the colour, its
// alpha scaled by the mask where there is one, is blended onto the stroke-start pixel
// into the target, and the marker is set; a pixel is painted once per stroke.
void ComposePencilStamp(const TGPBitmap& Stamp, int X, int Y, uint32_t Color, TGPBitmap& Marker, const TGPBitmap& Orig,
                        TGPBitmap& Target, const TGPBitmap* Mask, const TBlend& Blend);

} // namespace velto
