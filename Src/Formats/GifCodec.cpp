#include "Formats/GifCodec.h"

#include "Formats/DecodeLimits.h"

#include <algorithm>
#include <cstring>

#include <gif_lib.h>

namespace velto {

namespace {

struct TReadState {
    const uint8_t* Data;
    size_t Size;
    size_t Pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length)
{
    auto* state = static_cast<TReadState*>(gif->UserData);
    if (length <= 0)
        return 0;
    const size_t count = std::min(size_t(length), state->Size - state->Pos);
    std::memcpy(out, state->Data + state->Pos, count);
    state->Pos += count;
    return int(count);
}

std::vector<uint32_t> ToPalette(const ColorMapObject* map)
{
    std::vector<uint32_t> palette;
    if (!map || !map->Colors || map->ColorCount <= 0)
        return palette;
    palette.reserve(size_t(map->ColorCount));
    for (int i = 0; i < map->ColorCount && i < 256; ++i) {
        const GifColorType& c = map->Colors[i];
        palette.push_back(0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue);
    }
    return palette;
}

bool ReadIndices(GifFileType* gif, TGifAnimation::TFrame& frame, bool interlaced)
{
    frame.Indices.resize(size_t(frame.Width) * size_t(frame.Height));
    auto row = [&](int y) { return frame.Indices.data() + size_t(y) * size_t(frame.Width); };
    if (interlaced) {
        static const int starts[] = {0, 4, 2, 1};
        static const int steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < frame.Height; y += steps[pass])
                if (DGifGetLine(gif, row(y), frame.Width) != GIF_OK)
                    return false;
    } else {
        for (int y = 0; y < frame.Height; ++y)
            if (DGifGetLine(gif, row(y), frame.Width) != GIF_OK)
                return false;
    }
    return true;
}

} // namespace

bool TGifAnimation::IsGif(const QByteArray& data)
{
    return data.startsWith("GIF87a") || data.startsWith("GIF89a");
}

bool TGifAnimation::Load(const QByteArray& data)
{
    FFrames.clear();
    FCanvas = TGPBitmap();
    FUnder = TGPBitmap();
    FCanvasFrame = -1;
    FLoopCount = 0;
    if (!IsGif(data))
        return false;
    TReadState state{reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&state, ReadFromMemory, &error);
    if (!gif)
        return false;
    const std::vector<uint32_t> global = ToPalette(gif->SColorMap);
    int width = gif->SWidth;
    int height = gif->SHeight;
    int64_t indexBytes = 0;
    TFrame pending; // graphic control values for the next image
    bool done = false;
    while (!done) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            break;
        switch (record) {
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif) != GIF_OK) {
                done = true;
                break;
            }
            const GifImageDesc& desc = gif->Image;
            TFrame frame = pending;
            pending = TFrame();
            frame.Left = desc.Left;
            frame.Top = desc.Top;
            frame.Width = desc.Width;
            frame.Height = desc.Height;
            const int64_t pixels = int64_t(frame.Width) * frame.Height;
            // Every frame keeps its own colour table, which counts against the budget
            // too: many tiny frames would otherwise multiply the file's size in memory.
            const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            const int64_t paletteBytes = colors ? int64_t(colors->ColorCount) * 4 : 0;
            if (frame.Width <= 0 || frame.Height <= 0 || pixels > MaxImportPixels ||
                indexBytes + pixels + paletteBytes > MaxIndexBytes || !ReadIndices(gif, frame, desc.Interlace)) {
                done = true;
                break;
            }
            indexBytes += pixels + paletteBytes;
            frame.Palette = desc.ColorMap ? ToPalette(desc.ColorMap) : global;
            width = std::max(width, frame.Left + frame.Width);
            height = std::max(height, frame.Top + frame.Height);
            FFrames.push_back(std::move(frame));
            break;
        }
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
                done = true;
                break;
            }
            bool netscape = false;
            bool first = true;
            while (block) {
                const int length = block[0];
                if (first && code == GRAPHICS_EXT_FUNC_CODE && length >= 4) {
                    pending.Disposal = (block[1] >> 2) & 7;
                    pending.Transparent = (block[1] & 1) ? block[4] : -1;
                    pending.Delay = block[2] | (block[3] << 8);
                } else if (first && code == APPLICATION_EXT_FUNC_CODE && length >= 11) {
                    netscape = std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
                } else if (!first && netscape && length >= 3 && block[1] == 1) {
                    FLoopCount = block[2] | (block[3] << 8);
                    netscape = false;
                }
                first = false;
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
                    done = true;
                    break;
                }
            }
            break;
        }
        case TERMINATE_RECORD_TYPE:
        default:
            done = true;
            break;
        }
    }
    DGifCloseFile(gif, &error);
    if (FFrames.empty() || !IsImportableSize(width, height)) {
        FFrames.clear();
        return false;
    }
    FWidth = width;
    FHeight = height;
    return true;
}

void TGifAnimation::Dispose(const TFrame& frame)
{
    const int x0 = std::clamp(frame.Left, 0, FWidth);
    const int x1 = std::clamp(frame.Left + frame.Width, 0, FWidth);
    const int y0 = std::clamp(frame.Top, 0, FHeight);
    const int y1 = std::clamp(frame.Top + frame.Height, 0, FHeight);
    if (frame.Disposal == 2) {
        for (int y = y0; y < y1; ++y)
            std::fill(FCanvas.ScanLine(y) + x0, FCanvas.ScanLine(y) + x1, 0u);
    } else if (frame.Disposal == 3 && !FUnder.IsNull()) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(FCanvas.ScanLine(y) + x0, FUnder.ScanLine(y) + x0, size_t(x1 - x0) * 4);
    }
}

void TGifAnimation::Draw(const TFrame& frame)
{
    const int x0 = std::max(frame.Left, 0);
    const int x1 = std::min(frame.Left + frame.Width, FWidth);
    for (int fy = 0; fy < frame.Height; ++fy) {
        const int y = frame.Top + fy;
        if (y < 0 || y >= FHeight)
            continue;
        const uint8_t* src = frame.Indices.data() + size_t(fy) * size_t(frame.Width);
        uint32_t* dst = FCanvas.ScanLine(y);
        for (int x = x0; x < x1; ++x) {
            const int index = src[x - frame.Left];
            if (index == frame.Transparent)
                continue;
            if (frame.Palette.empty())
                dst[x] = 0xFF000000u | uint32_t(index) * 0x010101u;
            else
                dst[x] = size_t(index) < frame.Palette.size() ? frame.Palette[size_t(index)] : 0xFF000000u;
        }
    }
}

std::optional<TGPBitmap> TGifAnimation::Composite(int index)
{
    if (index < 0 || index >= FrameCount())
        return std::nullopt;
    if (FCanvas.IsNull() || index < FCanvasFrame) {
        FCanvas = TGPBitmap(FWidth, FHeight);
        if (FCanvas.IsNull())
            return std::nullopt;
        FCanvasFrame = -1;
    }
    while (FCanvasFrame < index) {
        if (FCanvasFrame >= 0)
            Dispose(FFrames[size_t(FCanvasFrame)]);
        const TFrame& next = FFrames[size_t(FCanvasFrame + 1)];
        if (next.Disposal == 3)
            FUnder = FCanvas.Clone();
        Draw(next);
        ++FCanvasFrame;
    }
    return FCanvas.Clone();
}

} // namespace velto
