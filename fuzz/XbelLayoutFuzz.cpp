#include "Platform/XbelLayout.h"

#include <cstddef>
#include <cstdint>

// A desktop bookmark list scanned for an entry: whatever the bytes, every part found
// lies inside the list in its order, so the splice that rewrites the entry stays in it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView list(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<velto::TXbelLayout> layout = velto::TXbelLayout::Scan(list, "file:///a");
    if (!layout)
        return 0;
    const qsizetype end = layout->RootEmpty ? layout->RootTo : layout->RootEnd;
    if (layout->RootFrom < 0 || layout->RootTo <= layout->RootFrom || end < layout->RootTo || end > list.size())
        __builtin_trap();
    if (layout->RootEmpty != (layout->RootEnd < 0))
        __builtin_trap();
    if (layout->EntryFrom >= 0 &&
        (layout->EntryFrom < layout->RootTo || layout->EntryTo <= layout->EntryFrom || layout->EntryTo > end))
        __builtin_trap();
    return 0;
}
