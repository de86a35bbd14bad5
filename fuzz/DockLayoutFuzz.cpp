#include "Services/Widgets/DockLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Parses any bytes; a layout that is taken is written, and what the writer makes of it
// reads back to the same text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto layout = velto::TDockLayoutFile::Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!layout)
        return 0;
    const QByteArray written = velto::TDockLayoutFile::Write(*layout);
    const auto again = velto::TDockLayoutFile::Parse(written);
    if (!again || velto::TDockLayoutFile::Write(*again) != written)
        std::abort();
    return 0;
}
