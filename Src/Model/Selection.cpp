/*
 * Keeps a selection as a mask of the frame's size whose red channel is the selection level, 0 to
 * 255, and moves pixels between the frame and a floating bitmap. Mask edits such as EditMask,
 * MagicWand or InvertMask leave the derived data alone; CreateMaskRegion must follow them to renew
 * the region, bounding box, overlay and outline. GetSelection relies on that bounding box to lift
 * pixels into FSel. The floating pixels can then be given a new target size or be rotated, until
 * DropSelection draws them into the frame and frees them.
 */
#include "Model/Selection.h"

#include "Model/BlendModes.h"
#include "Model/Convert.h"
#include "Model/GDIUtils.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/Settings.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace velto {

namespace {

// One factory serves every selection; the local static is constructed at first use, whatever the
// order of start-up.
TMaskFloodFillFactory& FloodFillFactory()
{
    static TMaskFloodFillFactory factory;
    return factory;
}

inline int Red(uint32_t pixel)
{
    return int((pixel >> 16) & 0xFF);
}

// In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
inline int Round(double value)
{
    return int(std::nearbyint(value));
}

// The settings are read once per pass and kept here, so the pixel loops do not go back to them.
struct TQuickMask {
    uint32_t Rgb = 0;
    int Opacity = 0;
    bool ColIsMask = true;

    // ColIsMask decides which side gets the colour. At opacity 50 level 0 gives alpha 127 and
    // level 255 gives 0; with the flag off the two change places.
    uint32_t Pixel(int m) const
    {
        const int alpha = ColIsMask ? Opacity * (255 - m) / 100 : m * Opacity / 100;
        return uint32_t(alpha) << 24 | Rgb;
    }
};

TQuickMask ReadQuickMask()
{
    const TGlobalSetting& setting = GlobalSetting();
    TQuickMask quick;
    quick.Rgb = uint32_t(setting.QuickMaskColor) & 0xFFFFFFu;
    // A hand-edited settings file must not push alpha beyond a byte.
    quick.Opacity = std::clamp(int(setting.QuickMaskOpacity), 0, 100);
    quick.ColIsMask = setting.QuickMaskColIsMask;
    return quick;
}

// Only alpha carries the level, the colour bits stay: alpha 200 at level 128 becomes 100.
inline uint32_t ScaleAlpha(uint32_t pixel, int m)
{
    return (((pixel >> 24) * uint32_t(m) / 255) << 24) | (pixel & 0xFFFFFFu);
}

// The frame pixel as Delete leaves it: its alpha lowered by the selection level and the
// result composited over the background colour.
inline uint32_t Cleared(uint32_t pixel, int m, uint32_t background)
{
    // Level 255 leaves the source no alpha, so the background remains; level 128 on an opaque
    // pixel leaves alpha 127 to be blended over it.
    uint32_t source = (((pixel >> 24) * uint32_t(255 - m) / 255) << 24) | (pixel & 0xFFFFFFu);
    uint32_t result = background;
    NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&result), reinterpret_cast<TRGBQuad*>(&source), 100);
    return result;
}

// Joins the ends of the horizontal outline segments (the first Count entries of Lines)
// by vertical segments. Each end looks for the first later segment whose start, or failing
// that its end, lies at the same X and is still free. The ends are grouped by X in
// segment order, and each group keeps a cursor past the entries that can never match
// again (joined, or of a segment not later than the one searching), so the whole join is
// one sort plus a linear walk.
void JoinSegments(TLines& lines)
{
    // Taken before the vertical segments are appended, so those are never searched or joined
    // themselves.
    const int count = int(lines.size());
    if (count < 2)
        return;
    struct TEnd {
        int X;
        int Segment;
        int Side; // 0 start, 1 end
    };
    std::vector<TEnd> ends;
    ends.reserve(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        ends.push_back({lines[size_t(i)].X1, i, 0});
        ends.push_back({lines[size_t(i)].X2, i, 1});
    }
    // Within one X the earlier segment comes first, and its start before its end. The first free
    // entry at a cursor is therefore the wanted partner without further comparison.
    std::sort(ends.begin(), ends.end(), [](const TEnd& a, const TEnd& b) {
        if (a.X != b.X)
            return a.X < b.X;
        if (a.Segment != b.Segment)
            return a.Segment < b.Segment;
        return a.Side < b.Side;
    });
    // Group of each X: [first, last) in ends, with its cursor.
    std::vector<int> groupStart;
    for (int k = 0; k < int(ends.size()); ++k) {
        if (k == 0 || ends[size_t(k)].X != ends[size_t(k - 1)].X)
            groupStart.push_back(k);
    }
    // The closing entry lets the last group find its end in the same way as the others.
    groupStart.push_back(int(ends.size()));
    std::vector<int> cursor(groupStart.begin(), groupStart.end() - 1);
    std::vector<LineCheck> checks(static_cast<size_t>(count));
    auto joined = [&](const TEnd& e) -> bool {
        return e.Side == 0 ? checks[size_t(e.Segment)].Start : checks[size_t(e.Segment)].End;
    };
    // Binary search over the groups, which are sorted by X. The X asked for comes from a segment
    // end, so its group exists.
    auto findGroup = [&](int x) -> int {
        int lo = 0;
        int hi = int(groupStart.size()) - 1;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (ends[size_t(groupStart[size_t(mid)])].X < x)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };

    // For segments (0,0)-(10,0) and (0,5)-(10,5) the first one's start finds the second's start
    // and adds (0,0)-(0,5); its end then adds (10,0)-(10,5). The last segment has no later partner
    // and is left out.
    for (int i = 0; i < count - 1; ++i) {
        for (int side = 0; side < 2; ++side) {
            const bool done = side == 0 ? checks[size_t(i)].Start : checks[size_t(i)].End;
            if (done)
                continue;
            // A copy, because appending to lines below may move the elements.
            const TLine here = lines[size_t(i)];
            const int x = side == 0 ? here.X1 : here.X2;
            const int y = side == 0 ? here.Y1 : here.Y2;
            const int group = findGroup(x);
            const int last = groupStart[size_t(group) + 1];
            int& at = cursor[size_t(group)];
            // Skipped entries stay useless: a joined end is never freed and i only grows. So the
            // cursor need not go back.
            while (at < last && (joined(ends[size_t(at)]) || ends[size_t(at)].Segment <= i))
                ++at;
            if (at >= last)
                continue;
            const TEnd found = ends[size_t(at)];
            (side == 0 ? checks[size_t(i)].Start : checks[size_t(i)].End) = true;
            (found.Side == 0 ? checks[size_t(found.Segment)].Start : checks[size_t(found.Segment)].End) = true;
            const TLine& other = lines[size_t(found.Segment)];
            const int foundY = found.Side == 0 ? other.Y1 : other.Y2;
            // Ends that already meet are marked as joined but get no segment of zero length.
            if (y != foundY)
                lines.push_back({x, y, x, foundY});
        }
    }
}

} // namespace

void TSelection::SetFloodFillFactory(TMaskFloodFillFactory Factory)
{
    FloodFillFactory() = std::move(Factory);
}

void TSelection::NewMask(int W, int H, uint32_t Color)
{
    FMask = TGPBitmap(W, H);
    FMask.Fill(Color);
}

void TSelection::Copy(const TSelection& Sel)
{
    if (&Sel == this)
        return;
    FGCol = Sel.FGCol;
    BGCol = Sel.BGCol;
    FSelOffset = Sel.FSelOffset;
    FSelForeground = Sel.FSelForeground;
    FBRect = Sel.FBRect;
    FZoomedBRect = Sel.FZoomedBRect;
    FSelRect = Sel.FSelRect;
    // The bitmaps are cloned so that painting in one selection cannot show in the other.
    FOrigMask = Sel.FOrigMask.Clone();
    FMask = Sel.FMask.Clone();
    FSel = Sel.FSel.Clone();
    FOverlay = Sel.FOverlay.Clone();
    FRgn = Sel.FRgn;
}

// W and H count only when there is no mask yet; an existing one keeps its size and is merely
// refilled.
void TSelection::CreateEmptyMask(int W, int H)
{
    if (!HasMask())
        FMask = TGPBitmap(W, H);
    FMask.Fill(BGCol);
    FSelRect = FBRect = FZoomedBRect = TGPRect();
}

void TSelection::SelectAll(int W, int H)
{
    if (!HasMask())
        FMask = TGPBitmap(W, H);
    FMask.Fill(FGCol);
}

void TSelection::SetMask(const TGPBitmap& Mask)
{
    // A null mask leaves the current one in place.
    if (Mask.IsNull())
        return;
    if (!HasMask() || FMask.GetWidth() != Mask.GetWidth() || FMask.GetHeight() != Mask.GetHeight())
        FMask = TGPBitmap(Mask.GetWidth(), Mask.GetHeight());
    for (int y = 0; y < Mask.GetHeight(); ++y)
        std::memcpy(FMask.ScanLine(y), Mask.ScanLine(y), size_t(Mask.GetWidth()) * 4);
}

void TSelection::InvertMask()
{
    if (!HasMask())
        return;
    for (int y = 0; y < FMask.GetHeight(); ++y) {
        uint32_t* row = FMask.ScanLine(y);
        for (int x = 0; x < FMask.GetWidth(); ++x) {
            // The new level goes into red, green and blue alike, and alpha is kept: level 200
            // becomes 55.
            const uint32_t inverse = uint32_t(255 - Red(row[x]));
            row[x] = (row[x] & 0xFF000000u) | inverse << 16 | inverse << 8 | inverse;
        }
    }
}

void TSelection::ShiftMask(int X, int Y)
{
    if (!HasMask())
        return;
    // Source and target rows overlap, so the move reads from a copy while the mask is first reset
    // to unselected.
    const TGPBitmap copy = FMask.Clone();
    FMask.Fill(BGCol);
    const int w = FMask.GetWidth();
    const int h = FMask.GetHeight();
    // 64-bit sums keep a large offset from overflowing. At width 100, X 30 fills columns 30 to 99
    // from source column 0; X -30 fills columns 0 to 69 from source column 30.
    const int64_t left = std::max<int64_t>(0, X);
    const int64_t right = std::min<int64_t>(w, int64_t(X) + w);
    const int64_t top = std::max<int64_t>(0, Y);
    const int64_t bottom = std::min<int64_t>(h, int64_t(Y) + h);
    // A shift past the side would make the byte count negative, hence huge as size_t. A shift past
    // the top or bottom needs no test, as the loop then runs zero times.
    if (right <= left)
        return;
    for (int64_t y = top; y < bottom; ++y)
        std::memcpy(FMask.ScanLine(int(y)) + left, copy.ScanLine(int(y - Y)) + (left - X), size_t(right - left) * 4);
}

void TSelection::EditMask(const TGPGraphicsPath& Shape, TSelectionType SelType, bool Antialiased, int W, int H)
{
    // A new selection starts from an unselected mask; the other types paint over the mask that is
    // there.
    if (!HasMask() || SelType == stNew)
        NewMask(W, H, BGCol);
    if (!HasMask())
        return;
    TGPGraphics graphics(FMask);
    if (Antialiased)
        graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
    // Subtracting is painting with the unselected colour. Antialiasing leaves levels between the
    // two colours along the edge.
    graphics.FillPath(TGPSolidBrush(SelType == stSubtract ? BGCol : FGCol), Shape);
}

void TSelection::MagicWand(const TGPBitmap& Img, int X, int Y, int Tolerance, TSelectionType SelType, int W, int H)
{
    if (!HasMask() || SelType == stNew)
        NewMask(W, H, BGCol);
    // Without a factory the mask stays as prepared above, which for a new selection means nothing
    // is selected.
    if (!FloodFillFactory())
        return;
    std::unique_ptr<IMaskFloodFill> fill = FloodFillFactory()();
    if (fill)
        fill->MaskFloodFill(Img, FMask, X, Y, Tolerance, SelType == stSubtract ? BGCol : FGCol);
}

// One pass over the mask yields the zoomed region, the overlay and the bounding box; the outline
// follows from GetMaskFrame. An empty mask still clears the old region and lines.
void TSelection::CreateMaskRegion(int Zoom, bool)
{
    Lines.clear();
    const TQuickMask quick = ReadQuickMask();
    FRgn = TRegion();
    if (!HasMask())
        return;
    // A zoom of zero or less would collapse the region, so 1 percent is the least.
    Zoom = std::max(Zoom, 1);
    const int w = FMask.GetWidth();
    const int h = FMask.GetHeight();
    const double sx = (double(w) * Zoom / 100) / w;
    const double sy = (double(h) * Zoom / 100) / h;
    FOverlay = TGPBitmap(w, h);

    std::vector<TRect> rects;
    rects.reserve(100);
    int leastX = INT_MAX, greatestX = -1, leastY = INT_MAX, greatestY = -1;
    double fy = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* mask = FMask.ScanLine(y);
        uint32_t* overlay = FOverlay.ScanLine(y);
        bool marked = false;
        double fx = 0;
        int x = 0;
        while (x < w) {
            // The row is taken as alternating unselected and selected runs. The zoomed position fx
            // advances with x in both, so it stays in step with the column.
            while (x < w && Red(mask[x]) == 0) {
                overlay[x] = quick.Pixel(0);
                fx += sx;
                ++x;
            }
            const double start = fx;
            const int first = x;
            while (x < w && Red(mask[x]) > 0) {
                overlay[x] = quick.Pixel(Red(mask[x]));
                fx += sx;
                ++x;
            }
            if (x > first) {
                leastX = std::min(leastX, first);
                greatestX = std::max(greatestX, x - 1);
                marked = true;
                // Edges are rounded from running positions, not from a rounded size, so
                // neighbouring rows meet without a gap: at 150 percent row 0 covers 0 to 2 and row
                // 1 covers 2 to 3.
                rects.push_back({Round(start), Round(fy), Round(fx), Round(fy + sy)});
            }
        }
        if (marked) {
            leastY = std::min(leastY, y);
            greatestY = std::max(greatestY, y);
        }
        fy += sy;
    }
    FRgn = TRegion(std::move(rects));
    // The greatest column is still -1 when no pixel was selected.
    if (greatestX < 0)
        FBRect = TGPRect();
    else
        FBRect = {leastX, leastY, greatestX - leastX + 1, greatestY - leastY + 1};
    // FBRect counts in mask pixels, while this one counts in zoomed pixels.
    FZoomedBRect = ToGPRect(FRgn.Bounds());
    GetMaskFrame(Zoom);
}

void TSelection::GetMaskFrame(int Zoom)
{
    Lines.clear();
    if (!HasMask())
        return;
    TGPBitmap scaled;
    int z = Zoom;
    // Below 100 percent several mask pixels share one view pixel, so the mask is scaled down first
    // and then traced at 100 percent. From 100 percent up the mask itself is traced with larger
    // steps.
    if (Zoom < 100) {
        // A tiny mask must keep at least one pixel a side, or there would be nothing to trace.
        const int w = std::max(1, Round(double(FMask.GetWidth()) * Zoom / 100));
        const int h = std::max(1, int(int64_t(FMask.GetHeight()) * Zoom / 100));
        scaled = TGPBitmap(FMask.Image().scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        if (scaled.IsNull())
            return;
        z = 100;
    }
    const TGPBitmap& source = Zoom < 100 ? scaled : FMask;
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    const double sx = (double(w) * z / 100) / w;
    const double sy = (double(h) * z / 100) / h;

    double fy = 0;
    // The loop visits the borders between rows, one more than there are rows. Beyond the mask
    // counts as unselected, so a selection touching the top or bottom still gets its edge there.
    for (int y = 0; y <= h; ++y) {
        const uint32_t* above = y > 0 ? source.ScanLine(y - 1) : nullptr;
        const uint32_t* below = y < h ? source.ScanLine(y) : nullptr;
        bool open = false;
        bool lowerSelected = false;
        double start = 0;
        double fx = 0;
        for (int x = 0; x < w; ++x) {
            const bool up = above && Red(above[x]) > 0;
            const bool down = below && Red(below[x]) > 0;
            // An outline piece runs as long as exactly one of the two rows is selected.
            if (up != down) {
                if (!open) {
                    open = true;
                    start = fx;
                }
            } else if (open) {
                // The line is drawn on the selected side of the border: for rows 2 to 4 at 100
                // percent the top edge lies at 2 and the bottom edge at 5 - 1 = 4.
                const int lineY = lowerSelected ? Round(fy) : Round(fy - 1);
                Lines.push_back({Round(start), lineY, Round(fx), lineY});
                open = false;
            }
            // A run is closed one column after it ended, so the side must be remembered from the
            // column before; updating it earlier would misplace the line.
            lowerSelected = down;
            fx += sx;
        }
        if (open) {
            const int lineY = lowerSelected ? Round(fy) : Round(fy - 1);
            // At the right border fx is already past the last pixel, so one is taken off to stay
            // inside the mask's width.
            Lines.push_back({Round(start), lineY, Round(fx - 1), lineY});
        }
        fy += sy;
    }
    JoinSegments(Lines);
}

void TSelection::CreateMaskOverlay(const TGPRect& Rect, bool Recreate)
{
    if (!HasMask())
        return;
    const TGPRect area = TConvertCoordinate::GetNormalizeDrawingRect(FMask.Bounds(), Rect);
    // Without a new bitmap the overlay outside the area keeps its earlier pixels, which allows
    // refreshing only the part where the mask changed.
    if (Recreate || FOverlay.IsNull() || FOverlay.GetWidth() != FMask.GetWidth() ||
        FOverlay.GetHeight() != FMask.GetHeight())
        FOverlay = TGPBitmap(FMask.GetWidth(), FMask.GetHeight());
    if (area.IsEmpty())
        return;
    const TQuickMask quick = ReadQuickMask();
    for (int y = area.Y; y < area.Y + area.Height; ++y) {
        const uint32_t* mask = FMask.ScanLine(y);
        uint32_t* overlay = FOverlay.ScanLine(y);
        for (int x = area.X; x < area.X + area.Width; ++x)
            overlay[x] = quick.Pixel(Red(mask[x]));
    }
}

void TSelection::CreateMaskOverlay(bool Recreate)
{
    if (HasMask())
        CreateMaskOverlay(FMask.Bounds(), Recreate);
}

// Any level above zero counts as inside, even a faint antialiased edge.
bool TSelection::IsPTInRgn(int X, int Y) const
{
    return HasMask() && Red(FMask.GetPixel(X, Y)) > 0;
}

void TSelection::GetSelection(TGPBitmap& Img, bool Cut, uint32_t BGColor)
{
    // The bounding box must lie inside both the frame and the mask, as a lock demands.
    if (FBRect.IsEmpty() || !HasMask())
        return;
    const TBitmapWriteView frame = Img.WriteView(FBRect);
    const TBitmapReadView mask = FMask.ReadView(FBRect);
    if (!frame || !mask)
        return;
    FSelOffset = {0, 0};
    FSel = TGPBitmap(FBRect.Width, FBRect.Height);
    for (int y = 0; y < FBRect.Height; ++y) {
        uint32_t* source = frame.Row(y);
        const uint32_t* level = mask.Row(y);
        uint32_t* floating = FSel.ScanLine(y);
        for (int x = 0; x < FBRect.Width; ++x) {
            const int m = Red(level[x]);
            // The floating pixel must be taken before the cut, which overwrites the frame pixel it
            // is made from.
            floating[x] = ScaleAlpha(source[x], m);
            if (Cut && m > 0)
                source[x] = Cleared(source[x], m, BGColor);
        }
    }
    // The target rectangle starts out equal to the lifted area, so a drop without resizing keeps
    // the size.
    FSelRect = FBRect;
}

// Gives the same pixels as GetSelection, but leaves both the frame and the floating selection as
// they are.
TGPBitmap TSelection::GetSelectionAsBmp(const TGPBitmap& Img) const
{
    if (FBRect.IsEmpty() || !HasMask())
        return TGPBitmap();
    const TBitmapReadView frame = Img.ReadView(FBRect);
    const TBitmapReadView mask = FMask.ReadView(FBRect);
    if (!frame || !mask)
        return TGPBitmap();
    TGPBitmap result(FBRect.Width, FBRect.Height);
    for (int y = 0; y < FBRect.Height; ++y) {
        const uint32_t* source = frame.Row(y);
        const uint32_t* level = mask.Row(y);
        uint32_t* target = result.ScanLine(y);
        for (int x = 0; x < FBRect.Width; ++x)
            target[x] = ScaleAlpha(source[x], Red(level[x]));
    }
    return result;
}

// Cut to the bounding box, the stored mask has the size of the pixels GetSelection lifts, which
// Rotate needs to crop both alike.
void TSelection::StoreOrigMask()
{
    if (!FBRect.IsEmpty() && HasMask())
        FOrigMask = FMask.Clone(FBRect);
}

void TSelection::SetSelection(const TGPBitmap& Img, const TGPBitmap& Sel, int Zoom, int XOffset, int YOffset)
{
    if (Sel.IsNull() || Img.IsNull())
        return;
    FSel = Sel.Clone();
    // The new mask is fully selected over the pasted rectangle, even where the pasted pixels are
    // transparent.
    NewMask(Img.GetWidth(), Img.GetHeight(), BGCol);
    const TGPRect area = TConvertCoordinate::GetNormalizeDrawingRect(
        FMask.Bounds(), {XOffset, YOffset, Sel.GetWidth(), Sel.GetHeight()});
    for (int y = area.Y; y < area.Y + area.Height; ++y)
        std::fill_n(FMask.ScanLine(y) + area.X, area.Width, FGCol);
    // This must come before the next line, as it computes the bounding box that becomes the target
    // rectangle.
    CreateMaskRegion(Zoom);
    FSelRect = FBRect;
}

// Only the target rectangle changes. The floating pixels keep their resolution until DropSelection
// scales them, so repeated resizing does not degrade them.
void TSelection::ResizeSelRect(int W, int H, bool AllowMove)
{
    FSelRect.Width = W;
    FSelRect.Height = H;
    if (AllowMove) {
        FSelRect.X = 0;
        FSelRect.Y = 0;
        FSelOffset = {0, 0};
    }
}

// Floating pixels and stored mask turn by the same values and are cropped to the same rectangle,
// so they keep covering each other.
void TSelection::Rotate(double Angle, int X, int Y, bool Reverse)
{
    if (HasSelection())
        TGDIBitmap::RotateResize(FSel, Angle, X, Y, Reverse);
    if (FOrigMask.IsNull())
        return;
    TGDIBitmap::RotateResize(FOrigMask, Angle, X, Y, Reverse);
    // The enlarged canvas is transparent white, whose red counts as covered.
    const TGPRect content = TGDIBitmap::CropTransparent(FOrigMask, false);
    if (content.IsEmpty())
        return;
    if (content.Width < FOrigMask.GetWidth() || content.Height < FOrigMask.GetHeight()) {
        TGDIBitmap::Crop(FSel, content);
        TGDIBitmap::Crop(FOrigMask, content);
    }
}

// Only the floating part goes; the mask and its outline remain, unlike after Deselect.
void TSelection::DeleteSelection()
{
    FSel = TGPBitmap();
    FOrigMask = TGPBitmap();
    FSelOffset = {0, 0};
    FSelForeground = true;
}

// Works from the whole mask, not the bounding box, so frame and mask must have equal size;
// otherwise no pixel changes.
void TSelection::Delete(TGPBitmap& Img, uint32_t BGColor)
{
    FSelOffset = {0, 0};
    if (!HasMask() || Img.GetWidth() != FMask.GetWidth() || Img.GetHeight() != FMask.GetHeight())
        return;
    for (int y = 0; y < Img.GetHeight(); ++y) {
        uint32_t* row = Img.ScanLine(y);
        const uint32_t* level = FMask.ScanLine(y);
        for (int x = 0; x < Img.GetWidth(); ++x) {
            const int m = Red(level[x]);
            if (m > 0)
                row[x] = Cleared(row[x], m, BGColor);
        }
    }
}

void TSelection::Crop(const TGPRect& Rect)
{
    if (HasMask())
        TGDIBitmap::Crop(FMask, Rect);
}

void TSelection::DropSelection(TGPBitmap& Img, int)
{
    if (!HasSelection())
        return;
    if (!FSelRect.IsEmpty()) {
        TGPBitmap scaled(FSelRect.Width, FSelRect.Height);
        if (!scaled.IsNull()) {
            scaled.Fill(0x00FFFFFFu);
            TGPGraphics resize(scaled);
            // Copying stores the floating alpha as it is instead of blending it with the fill.
            resize.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
            resize.SetInterpolationMode(InterpolationSetting());
            resize.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
            resize.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
            resize.DrawImage(FSel, TGPRectF{0, 0, float(FSelRect.Width), float(FSelRect.Height)});
            FSel = scaled;
            if (FSelForeground) {
                TGPGraphics graphics(Img);
                // Without TransSel the floating pixels replace the frame's, transparency included.
                const bool transparent = GlobalSetting().TransSel;
                graphics.SetCompositingMode(transparent ? TCompositingMode::CompositingModeSourceOver
                                                        : TCompositingMode::CompositingModeSourceCopy);
                graphics.DrawImage(FSel, FSelRect.X, FSelRect.Y);
            } else {
                const TBlendBack behind;
                TGDIBitmap::Blend(FSel, Img, FSelRect.X, FSelRect.Y, behind, 100);
            }
        }
    }
    // The floating pixels are given up even when the target rectangle was empty and nothing was
    // drawn.
    DeleteSelection();
}

// Frees the mask together with what was derived from it. FBRect keeps its last value, so code
// using it must also test HasMask, as GetSelection does.
void TSelection::Deselect()
{
    FRgn = TRegion();
    FMask = TGPBitmap();
    FOrigMask = TGPBitmap();
    FSel = TGPBitmap();
    FOverlay = TGPBitmap();
    Lines.clear();
    FZoomedBRect.Width = 0;
    FZoomedBRect.Height = 0;
}

} // namespace velto
