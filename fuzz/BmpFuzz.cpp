/*
 * Runs the same bytes through the BMP decoder and the size reader; both results are dropped.
 */
#include "Platform/BmpCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    velto::TBmpInfo info;
    velto::TBmpCodec::Decode(bytes, &info);
    velto::TBmpCodec::ReadSize(bytes);
    return 0;
}
