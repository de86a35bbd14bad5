/*
 * Hands the input to the preview reader in memory and drops the result.
 */
#include "VELHandler.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velto::TVELHandler::PreviewFromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
