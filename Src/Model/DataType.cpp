/*
 * Brings a frame's pixels into line with its bit depth and palette. The window methods pass frames
 * to Process, which flattens alpha, tests the pixels against the palette and, where they differ,
 * asks for or works out an action. That action either has Change rebuild the palette from the
 * image or has NewPalette fit the pixels to the present one, by nearest match or by spreading the
 * error. Flattening must come first, because the later steps treat alpha 0 as a hole to leave
 * alone. The settings and the question callback are shared by all frames.
 */
#include "Model/DataType.h"

#include "Model/BlendModes.h"
#include "Model/ColorQuantizationLibrary.h"
#include "Model/GDIUtils.h"
#include "Model/ObserverBase.h"
#include "Platform/ParallelRows.h"
#include "Services/Core/Language.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace velto {

TDataType* DataTypeMngr = nullptr;

namespace {

// Holds the one callback that SetShowQuestion writes and GetPaletteOption calls. As a
// function-local static it is built on first use, so it can be set before this file's own globals
// are ready.
TDataType::TShowQuestion& ShowQuestion()
{
    static TDataType::TShowQuestion show;
    return show;
}

bool DitheringOn()
{
    return GlobalSetting().Dithering;
}

bool OptimizedFor4Bit()
{
    return GlobalSetting().UseOptimizedPaletteFor4Bit;
}

TPaletteAction StoredPaletteAction()
{
    return GlobalSetting().PaletteAction;
}

inline int R(uint32_t c)
{
    return int((c >> 16) & 0xFF);
}
inline int G(uint32_t c)
{
    return int((c >> 8) & 0xFF);
}
inline int B(uint32_t c)
{
    return int(c & 0xFF);
}

// A count other than 2, 16 or 256 leaves the palette as it was.
void FillWindows(TVTPalette& palette, int count)
{
    if (count == 2)
        palette.FillWin2();
    else if (count == 16)
        palette.FillWin16();
    else if (count == 256)
        palette.FillWin256();
}

void FillMacintosh(TVTPalette& palette, int count)
{
    if (count == 2)
        palette.FillMac2();
    else if (count == 16)
        palette.FillMac16();
    else if (count == 256)
        palette.FillMac256();
}

// The distinct colours of the frame as its 24-bit copy shows them (alpha dropped, so the
// pixels made transparent count as black), in scan order; none when there are more than
// limit.
std::optional<std::vector<uint32_t>> FewColors(const TGPBitmap& bitmap, int limit)
{
    std::vector<uint32_t> colors;
    std::unordered_set<uint32_t> seen;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const uint32_t rgb = row[x] & 0xFFFFFFu;
            if (seen.insert(rgb).second) {
                // Tested before the push, so exactly limit colours still succeed: with a limit of
                // 15, the sixteenth distinct colour ends the scan.
                if (int(colors.size()) == limit)
                    return std::nullopt;
                colors.push_back(rgb);
            }
        }
    }
    return colors;
}

// The octree's table for the 24-bit copy of the frame, fed bottom row first.
std::vector<uint32_t> QuantizedColors(const TGPBitmap& bitmap, int maxColors)
{
    TDIBitmap copy;
    TGDIBitmap::Convert4(bitmap, copy);
    TColorQuantizer quantizer(maxColors, 6);
    quantizer.ProcessImage(copy);
    std::vector<TRGBTriple> table;
    quantizer.GetColorTable(table);
    std::vector<uint32_t> colors;
    colors.reserve(table.size());
    // The packed values have a zero top byte; Change adds the opaque alpha.
    for (const TRGBTriple& c : table)
        colors.push_back(uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue);
    return colors;
}

} // namespace

void TDataType::SetShowQuestion(TShowQuestion Show)
{
    ShowQuestion() = std::move(Show);
}

// Leaves no partial transparency. Alpha 127 and below becomes 0 with the colour cleared as well,
// while 128 and above is blended over opaque white.
void TDataType::MakeImageOpaque(TVTImage& Frame)
{
    const TBitmapWriteView data = Frame.FBitmap.WriteView();
    for (int y = 0; y < data.Height(); ++y) {
        uint32_t* row = data.Row(y);
        for (int x = 0; x < data.Width(); ++x) {
            if ((row[x] >> 24) < 128) {
                row[x] = 0;
                continue;
            }
            uint32_t result = 0xFFFFFFFFu;
            uint32_t source = row[x];
            NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&result), reinterpret_cast<TRGBQuad*>(&source), 100);
            row[x] = result;
        }
    }
}

// Compares all 32 bits, so a visible pixel must equal an entry in alpha as well as in colour.
// Pixels with alpha 0 fit any palette, and a frame without pixel data counts as matching. The
// entries are sorted in a copy for the binary search, leaving the palette's order alone.
bool TDataType::ImageMatchesPalette(const TVTImage& Frame) const
{
    const TBitmapReadView data = Frame.FBitmap.ReadView();
    if (!data)
        return true;
    std::vector<uint32_t> entries = Frame.FPalette->Entries();
    std::sort(entries.begin(), entries.end());
    for (int y = 0; y < data.Height(); ++y) {
        const uint32_t* row = data.Row(y);
        for (int x = 0; x < data.Width(); ++x) {
            if (row[x] > 0x00FFFFFFu && !std::binary_search(entries.begin(), entries.end(), row[x]))
                return false;
        }
    }
    return true;
}

void TDataType::DontDither(TVTImage& Frame)
{
    if (Frame.FPalette->Count() == 0)
        return;
    const TBitmapWriteView data = Frame.FBitmap.WriteView();
    const TVTPalette& palette = *Frame.FPalette;
    // Each pixel is matched on its own, so the rows go in bands on all the cores. Alpha
    // plays no part in the match, so the answer depends on red, green and blue only.
    ParallelRows(data.Height(), data.Width(), [&](int first, int last) {
        // Each band has its own cache, so the threads share no writable state but the bitmap,
        // where their rows are separate. A colour found in several bands is looked up once in
        // each.
        std::unordered_map<uint32_t, uint32_t> closest;
        for (int y = first; y < last; ++y) {
            uint32_t* row = data.Row(y);
            for (int x = 0; x < data.Width(); ++x) {
                if ((row[x] >> 24) == 0)
                    continue;
                const uint32_t rgb = row[x] & 0xFFFFFFu;
                auto it = closest.find(rgb);
                if (it == closest.end())
                    it = closest.emplace(rgb, palette.GetClosestColor(row[x])).first;
                row[x] = it->second;
            }
        }
    });
}

// Floyd-Steinberg error diffusion, each row from left to right. Rows can't run in parallel as in
// DontDither, since each needs the errors left by the one above. With SkipTransparent, pixels of
// alpha 0 neither use nor pass on error; without it they pass error on but keep their own value.
void TDataType::DitherImage(TVTImage& Frame, bool SkipTransparent)
{
    const int count = Frame.FPalette->Count();
    if (count == 0)
        return;
    const TBitmapWriteView data = Frame.FBitmap.WriteView();
    if (!data)
        return;
    const size_t entries = static_cast<size_t>(count);
    std::vector<int> pr(entries), pg(entries), pb(entries);
    for (int i = 0; i < count; ++i) {
        const uint32_t c = Frame.FPalette->GetPalette(i);
        pr[size_t(i)] = R(c);
        pg[size_t(i)] = G(c);
        pb[size_t(i)] = B(c);
    }
    // The colour cube in 16 x 16 x 16 cells, each with the entries that can be nearest to
    // some point inside it: those whose least distance to the cell does not exceed the
    // smallest greatest distance of any entry. The nearest entry, and every entry as
    // near, is always among them, so scanning them in index order with a strict test
    // gives what a scan of the whole palette gives. Cells are filled when first met.
    constexpr int CellBits = 4;
    constexpr int Cells = 1 << CellBits;
    constexpr float CellSize = 256.0f / Cells;
    std::vector<std::vector<int>> candidates(size_t(Cells) * Cells * Cells);
    std::vector<uint8_t> filled(candidates.size());
    // The returned reference stays valid because the outer vector is sized once and never grows. A
    // list is never empty: the entry that set the bound has a least distance no greater than its
    // own greatest one.
    auto cellCandidates = [&](int cr, int cg, int cb) -> const std::vector<int>& {
        // Red is the most significant part of the index: cell (1, 2, 3) gives (1 * 16 + 2) * 16 +
        // 3 = 291.
        const size_t cell = (size_t(cr) * Cells + size_t(cg)) * Cells + size_t(cb);
        if (filled[cell])
            return candidates[cell];
        const float low[3] = {cr * CellSize, cg * CellSize, cb * CellSize};
        std::vector<float> nearestPart(entries);
        float bound = 0;
        for (int i = 0; i < count; ++i) {
            const int channel[3] = {pr[size_t(i)], pg[size_t(i)], pb[size_t(i)]};
            float least = 0;
            float most = 0;
            for (int c = 0; c < 3; ++c) {
                const float v = float(channel[c]);
                const float lo = low[c];
                const float hi = low[c] + CellSize;
                // Distance along one axis, 0 when the entry lies within the cell's range. For a
                // cell from 16 to 32 and a channel of 40, below is 8 and far is 24, adding 64 and
                // 576 to the squared sums.
                const float below = v < lo ? lo - v : (v > hi ? v - hi : 0.0f);
                const float far = std::max(std::abs(v - lo), std::abs(v - hi));
                least += below * below;
                most += far * far;
            }
            nearestPart[size_t(i)] = least;
            if (i == 0 || most < bound)
                bound = most;
        }
        std::vector<int>& list = candidates[cell];
        for (int i = 0; i < count; ++i) {
            if (nearestPart[size_t(i)] <= bound)
                list.push_back(i);
        }
        filled[cell] = 1;
        return list;
    };
    auto nearest = [&](float r, float g, float b) {
        const auto cellOf = [](float v) { return std::min(Cells - 1, int(v / CellSize)); };
        int best = 0;
        // Squared distances can't be negative, so -1 marks that no entry has been tried yet.
        float bestDistance = -1;
        for (int index : cellCandidates(cellOf(r), cellOf(g), cellOf(b))) {
            const float dr = r - float(pr[size_t(index)]);
            const float dg = g - float(pg[size_t(index)]);
            const float db = b - float(pb[size_t(index)]);
            const float distance = dr * dr + dg * dg + db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                best = index;
                bestDistance = distance;
            }
        }
        return best;
    };
    // Errors carried to the current and the next row; one spare column on each side.
    const int w = data.Width();
    // Three floats per column, with pixel x kept in column x + 1. The writes to the left and right
    // neighbours then stay in range at both ends of a row; what lands in the spare columns is
    // never read.
    std::vector<float> current(size_t(w + 2) * 3), next(size_t(w + 2) * 3);
    for (int y = 0; y < data.Height(); ++y) {
        uint32_t* row = data.Row(y);
        // After the swap this buffer still holds the errors of a row already done, which must not
        // be added in again.
        std::fill(next.begin(), next.end(), 0.0f);
        for (int x = 0; x < w; ++x) {
            if (SkipTransparent && (row[x] >> 24) == 0)
                continue;
            float* error = &current[size_t(x + 1) * 3];
            // Clamping before the match keeps the error from building up beyond the channel's
            // range. A value of 250 with an error of 20 becomes 255, so against an entry of 240
            // the error passed on is 15, not 30.
            const float r = std::clamp(float(R(row[x])) + error[0], 0.0f, 255.0f);
            const float g = std::clamp(float(G(row[x])) + error[1], 0.0f, 255.0f);
            const float b = std::clamp(float(B(row[x])) + error[2], 0.0f, 255.0f);
            const int index = nearest(r, g, b);
            const float er = r - float(pr[size_t(index)]);
            const float eg = g - float(pg[size_t(index)]);
            const float eb = b - float(pb[size_t(index)]);
            const float spread[3] = {er, eg, eb};
            // The weights add up to 16/16, so the whole error is handed on. An error of 16 gives 7
            // to the right, then 3, 5 and 1 to the lower left, below and lower right.
            for (int c = 0; c < 3; ++c) {
                current[size_t(x + 2) * 3 + size_t(c)] += spread[c] * 7.0f / 16.0f;
                next[size_t(x) * 3 + size_t(c)] += spread[c] * 3.0f / 16.0f;
                next[size_t(x + 1) * 3 + size_t(c)] += spread[c] * 5.0f / 16.0f;
                next[size_t(x + 2) * 3 + size_t(c)] += spread[c] * 1.0f / 16.0f;
            }
            if ((row[x] >> 24) != 0)
                row[x] = 0xFF000000u | uint32_t(pr[size_t(index)]) << 16 | uint32_t(pg[size_t(index)]) << 8 |
                         uint32_t(pb[size_t(index)]);
        }
        std::swap(current, next);
    }
}

// Creates no palette: it maps the pixels to the one the frame holds now, so the palette must be
// filled before the call.
void TDataType::NewPalette(TVTImage& Frame)
{
    if (DitheringOn())
        DitherImage(Frame);
    else
        DontDither(Frame);
}

// Converts the frame to Bits and fills its palette anew. An invalid depth changes nothing, and a
// depth without a palette ends after SetDataType, with no remapping and no notification.
void TDataType::Change(TVTImage& Frame, TBitCount Bits, TPaletteMode PaletteMode)
{
    if (!IsValidBitCount(int(Bits)))
        return;
    const int n = PaletteCountOf(Bits);
    if (Bits != bc32Bits)
        MakeImageOpaque(Frame);
    Frame.SetDataType(Bits);
    if (n == 0)
        return;
    TVTPalette& palette = *Frame.FPalette;
    // Also the base for the optimized mode, where entries beyond the image's own colours keep
    // their Windows values.
    FillWindows(palette, n);
    if (PaletteMode == pmMacintosh)
        FillMacintosh(palette, n);
    if (PaletteMode == pmOptimized) {
        // A frame that already fits the palette keeps its colours exactly; the octree,
        // which works on six bits per channel, would merge close ones.
        std::vector<uint32_t> colors;
        // One entry is held back for black. At 16 entries the image gets at most 15, so k is at
        // most 15 and the slot written for a missing black always exists.
        if (auto few = FewColors(Frame.FBitmap, n - 1))
            colors = std::move(*few);
        else
            colors = QuantizedColors(Frame.FBitmap, n - 1);
        const int k = std::min(int(colors.size()), n - 1);
        for (int i = 0; i < k; ++i)
            palette.SetPalette(i, 0xFF000000u | colors[size_t(i)]);
        if (palette.GetPaletteIndex(0xFF000000u) < 0)
            palette.SetPalette(k, 0xFF000000u);
    }
    NewPalette(Frame);
    if (SubjectMngr)
        SubjectMngr->FPaletteChanged->Notify();
}

TPaletteAction TDataType::GetPaletteOption()
{
    const TPaletteAction stored = StoredPaletteAction();
    if (stored != TPaletteAction::paPrompt)
        return stored;

    TQuestionRequest request;
    request.Caption = Lang.ReadMessage("msgPalette", "Palette Change");
    request.Message = Lang.ReadMessage("msgPaletteMsg", "The palette is about to be changed!");
    // The index of the answer is cast straight to TPaletteAction, so these choices must stay in
    // the order of that enum's values.
    request.Choices << Lang.ReadMessage("msgPalOp1", "Change the palette (recommended for 8 bit images)")
                    << Lang.ReadMessage("msgPalOp2", "Don't change the palette (recommended for 4 or 1 bit images)")
                    << Lang.ReadMessage("msgPalOp3", "Automatic");
    // Without a dialog service the callback is called directly; without a callback a default
    // answer is used.
    const auto show = [&request] { return ShowQuestion() ? ShowQuestion()(request) : TQuestionAnswer(); };
    IDialogService* service = DialogService();
    const TQuestionAnswer answer = service ? service->AskQuestion(request, show) : show();
    // An option outside 0..2 counts as the first choice.
    const int option = answer.Option >= 0 && answer.Option <= 2 ? answer.Option : 0;
    const auto action = TPaletteAction(option);
    // Closing the question without a choice never becomes the default.
    if (answer.Chosen && answer.UseAsDefault && Setting)
        Setting->PaletteAction = action;
    return action;
}

// Returns false only for 32-bit frames, which are left untouched. True doesn't prove that pixels
// changed: a frame that already fits its palette returns it too, without a question.
bool TDataType::Process(TVTImage& Frame, bool Ask)
{
    if (Frame.FDataType == bc32Bits)
        return false;
    MakeImageOpaque(Frame);
    if (!Frame.HasPalette() || ImageMatchesPalette(Frame))
        return true;
    const bool optimise = Frame.FDataType == bc8Bits || (Frame.FDataType == bc4Bits && OptimizedFor4Bit());
    // Without Ask even a stored action is passed over. Automatic then rebuilds the palette for
    // 8-bit frames, and for 4-bit ones if the setting allows; a 1-bit frame keeps its palette and
    // has its pixels remapped.
    TPaletteAction action = Ask ? GetPaletteOption() : TPaletteAction::paAutomatic;
    if (action == TPaletteAction::paAutomatic || action == TPaletteAction::paPrompt)
        action = optimise ? TPaletteAction::paChange : TPaletteAction::paNoChange;
    if (action == TPaletteAction::paChange)
        Change(Frame, Frame.FDataType, pmOptimized);
    else
        NewPalette(Frame);
    return true;
}

bool TDataType::ProcessImage(TVTImage& Frame)
{
    return Process(Frame, true);
}

bool TDataType::ProcessImageWithoutAsk(TVTImage& Frame)
{
    return Process(Frame, false);
}

void TDataType::ProcessWindowImage(IImageWindow& Window)
{
    TVTImage* frame = Window.SelectedImage();
    if (!frame || !ProcessImage(*frame))
        return;
    Window.Render();
    if (SubjectMngr)
        SubjectMngr->FImageChanged->Notify();
}

// Each frame goes through ProcessImage separately, so the question can come up more than once.
// Rendering and the notification wait until all frames are done and happen once.
void TDataType::ProcessWindowImageAll(IImageWindow& Window)
{
    bool changed = false;
    for (TVTImage* frame : Window.Images()) {
        if (frame && ProcessImage(*frame))
            changed = true;
    }
    if (!changed)
        return;
    Window.Render();
    if (SubjectMngr)
        SubjectMngr->FImageChanged->Notify();
}

} // namespace velto
