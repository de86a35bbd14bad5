/*
 * Parses the input as a shell link and drops the result.
 */
#include "Platform/ShellLink.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velto::TShellLink::Read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
