/*
 * Loads the input as an animated PNG and composes at most eight frames, and only if the picture
 * has no more than 4 << 20 (4,194,304) pixels.
 */
#include "Platform/ApngCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velto::TApngCodec apng;
    velto::TApngTiming timing;
    // The product is taken in 64 bits, so large dimensions cannot overflow int and slip under the
    // limit.
    if (apng.Load(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), timing) &&
        int64_t(apng.Width()) * apng.Height() <= 4 << 20)
        for (int i = 0; i < apng.FrameCount() && i < 8; ++i)
            apng.Composite(i);
    return 0;
}
