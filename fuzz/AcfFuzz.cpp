#include "Processing/Filters.h"

#include <cstddef>
#include <cstdint>

// A custom filter file is 54 bytes of kernel: whatever it holds must filter a small
// frame, transparent pixels and borders included, without fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velto::TFilterRecord record;
    if (!velto::TFilter::Decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), record))
        return 0;
    velto::TGPBitmap bitmap(7, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x)
            bitmap.SetPixel(x, y, uint32_t(x * 0x2F3B4C5Du + y * 0x91A2B3C4u));
    velto::TProcessFilter engine;
    engine.Process(bitmap, record, true);
    engine.Process(bitmap, record, false);
    engine.ProcessPixel(3, 2, bitmap, record, true);
    return 0;
}
