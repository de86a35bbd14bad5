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

inline void PngOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
inline void PngOnWarning(png_structp, png_const_charp) {}

} // namespace velto
