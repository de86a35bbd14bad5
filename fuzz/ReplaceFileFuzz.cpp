#include "Processing/Adjustment.h"
#include "Processing/ReplaceFile.h"

#include <cstddef>
#include <cstdint>

// A replace list read as opening one does; whatever it accepts must encode back to the
// same bytes and replace the colours of a small frame without fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<velto::TArrayOfReplaceData> list = velto::TReplaceFile::Decode(bytes);
    if (!list)
        return 0;
    const QByteArray again = velto::TReplaceFile::Encode(*list);
    if (!bytes.startsWith(again))
        __builtin_trap();
    velto::TGPBitmap bitmap(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            bitmap.SetPixel(x, y, uint32_t(x * 0x2F3B4C5Du + y * 0x91A2B3C4u));
    velto::TAdjustment::ExactReplaceColor(bitmap, nullptr, *list);
    return 0;
}
