#pragma once

#include <QByteArray>

#include <png.h>

#include <cstdint>
#include <cstring>

namespace velto {

// libpng plumbing shared by the PNG readers and writers: streams in memory, and errors
// that jump back to the caller's setjmp instead of printing or aborting.
struct TPngReadState {
    const uint8_t* Data;
    size_t Size;
    size_t Pos;
};

// Never reads past the buffer: a short stream is a libpng error.
inline void PngReadFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* state = static_cast<TPngReadState*>(png_get_io_ptr(png));
    if (length > state->Size - state->Pos)
        png_error(png, "truncated");
    std::memcpy(out, state->Data + state->Pos, length);
    state->Pos += length;
}

inline void PngWriteToArray(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

inline void PngFlushNothing(png_structp) {}

// Whether data is long enough to hold the rows its header announces. Deflate packs at
// most 1032 bytes into one, so a shorter file cannot be that picture: readers refuse
// it before allocating pixels for it.
inline bool PngCouldHoldRows(const QByteArray& data, uint32_t width, uint32_t height)
{
    if (data.size() < 26)
        return false;
    const auto* ihdr = reinterpret_cast<const uint8_t*>(data.constData()) + 16;
    static constexpr uint8_t ChannelsByColorType[7] = {1, 1, 3, 1, 2, 1, 4};
    const uint64_t bits = uint64_t(ihdr[8]) * (ihdr[9] < 7 ? ChannelsByColorType[ihdr[9]] : 1);
    const uint64_t rows = uint64_t(height) * (1 + (uint64_t(width) * bits + 7) / 8);
    return uint64_t(data.size()) * 1032 >= rows;
}

inline void PngOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
inline void PngOnWarning(png_structp, png_const_charp) {}

} // namespace velto
