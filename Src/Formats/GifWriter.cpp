/*
 * Turns indexed frames into GIF bytes in a QByteArray by way of giflib. Write checks all frames
 * before it opens the encoder, then puts out the screen descriptor, the optional loop block and
 * the frames in that order. giflib passes the encoded bytes to WriteToArray, which appends them to
 * the caller's array. A failure at any of these steps leaves that array empty. OptimizePalette is
 * a separate step on one frame, which Write does not run by itself.
 */
#include "Formats/GifWriter.h"

#include <gif_lib.h>

#include <array>
#include <bit>
#include <memory>

namespace velto {

namespace {

// UserData is the array Write passed to EGifOpen. Returning the full length tells giflib that
// nothing was cut short.
int WriteToArray(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

struct TMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using TColorMap = std::unique_ptr<ColorMapObject, TMapDeleter>;

// giflib wants a power-of-two table of 2 to 256 entries; the rest is padded with black.
TColorMap MakeMap(const std::vector<uint32_t>& palette)
{
    // Five colours give a table of 8; a single colour gives 1, which is raised to 2. The palette
    // must not exceed 256 entries, which IsValid has checked by then.
    const int size = std::max(2, int(std::bit_ceil(palette.size())));
    std::array<GifColorType, 256> colors{};
    for (size_t i = 0; i < palette.size(); ++i)
        colors[i] = {GifByteType(palette[i] >> 16), GifByteType(palette[i] >> 8), GifByteType(palette[i])};
    return TColorMap(GifMakeMapObject(size, colors.data()));
}

// PutFrame and MakeMap do no bounds checks of their own and rely on this one. A negative
// Transparent passes and means that no colour is transparent.
bool IsValid(const TGifImage& frame, const TGifImage& first)
{
    if (frame.Width != first.Width || frame.Height != first.Height || frame.Palette.empty() ||
        frame.Palette.size() > 256 || frame.Indices.size() != size_t(frame.Width) * size_t(frame.Height) ||
        frame.Transparent >= int(frame.Palette.size()))
        return false;
    if (frame.Delay && (*frame.Delay < 0 || *frame.Delay > 65535))
        return false;
    for (uint8_t index : frame.Indices)
        if (index >= frame.Palette.size())
            return false;
    return true;
}

bool PutLoop(GifFileType* gif)
{
    static const GifByteType name[] = "NETSCAPE2.0";
    const GifByteType repeat[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, name) == GIF_OK && EGifPutExtensionBlock(gif, 3, repeat) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool PutFrame(GifFileType* gif, const TGifImage& frame, bool localTable)
{
    if (frame.Delay || frame.Transparent >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = frame.Disposal;
        control.UserInputFlag = false;
        control.DelayTime = frame.Delay.value_or(0);
        control.TransparentColor = frame.Transparent >= 0 ? frame.Transparent : NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK)
            return false;
    }
    // Without a local table the map stays null, and the frame is drawn with the global one.
    TColorMap map = localTable ? MakeMap(frame.Palette) : nullptr;
    if (localTable && !map)
        return false;
    if (EGifPutImageDesc(gif, 0, 0, frame.Width, frame.Height, false, map.get()) != GIF_OK)
        return false;
    for (int y = 0; y < frame.Height; ++y) {
        auto* row = const_cast<GifPixelType*>(frame.Indices.data() + size_t(y) * size_t(frame.Width));
        if (EGifPutLine(gif, row, frame.Width) != GIF_OK)
            return false;
    }
    return true;
}

} // namespace

bool TGifWriter::Write(const std::vector<TGifImage>& frames, bool Loop, QByteArray& out)
{
    out.clear();
    if (frames.empty())
        return false;
    const TGifImage& first = frames.front();
    if (first.Width < 1 || first.Height < 1 || first.Width > MaxSide || first.Height > MaxSide)
        return false;
    for (const TGifImage& frame : frames)
        if (!IsValid(frame, first))
            return false;

    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToArray, &error);
    if (!gif)
        return false;
    // The version goes out with the screen descriptor, so it must be chosen before that call.
    EGifSetGifVersion(gif, true);
    const bool single = frames.size() == 1;
    TColorMap global = single ? MakeMap(first.Palette) : nullptr;
    bool ok = (!single || global) && EGifPutScreenDesc(gif, first.Width, first.Height, 8, 0, global.get()) == GIF_OK;
    if (ok && Loop)
        ok = PutLoop(gif);
    for (size_t i = 0; ok && i < frames.size(); ++i)
        ok = PutFrame(gif, frames[i], !single);
    // Closing also frees the encoder, so it runs even after a failed step.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    if (!ok)
        out.clear();
    return ok;
}

void TGifWriter::OptimizePalette(TGifImage& frame)
{
    // Maps an old index to its new one, with -1 for an entry not met yet. Indices 5, 2, 5 become
    // 0, 1, 0, and the new table starts with old entries 5 and 2.
    std::array<int, 256> newIndex;
    newIndex.fill(-1);
    std::vector<uint32_t> palette;
    for (uint8_t& index : frame.Indices) {
        if (index >= frame.Palette.size())
            continue;
        if (newIndex[index] < 0) {
            newIndex[index] = int(palette.size());
            palette.push_back(frame.Palette[index]);
        }
        index = uint8_t(newIndex[index]);
    }
    // A transparent entry that no pixel uses is still -1 in the map, so the frame ends up without
    // one.
    if (frame.Transparent >= 0 && frame.Transparent < int(frame.Palette.size()))
        frame.Transparent = newIndex[size_t(frame.Transparent)];
    else
        frame.Transparent = -1;
    if (palette.empty())
        palette.push_back(0);
    palette.resize(std::max<size_t>(2, std::bit_ceil(palette.size())), 0);
    frame.Palette = std::move(palette);
}

} // namespace velto
