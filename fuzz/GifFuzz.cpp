/*
 * Loads the input as a GIF and composes at most eight frames, which bounds the work per input.
 */
#include "Formats/GifCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velto::TGifAnimation gif;
    if (gif.Load(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        for (int i = 0; i < gif.FrameCount() && i < 8; ++i)
            gif.Composite(i);
    return 0;
}
