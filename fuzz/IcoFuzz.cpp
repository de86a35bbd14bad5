#include "Formats/IcoIO.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// Reads an icon or cursor file the way the document reader walks it: header,
// directory, then every block at its offset.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    velto::TIcoHeader header;
    if (!velto::TIcoIO::ReadHeader(buffer, header))
        return 0;
    for (const velto::TIcoDirEntry& entry : velto::TIcoIO::ReadDirectory(buffer, header.Count)) {
        if (entry.ImageOffset >= size || !buffer.seek(entry.ImageOffset))
            continue;
        velto::TIcoImage image;
        velto::TIcoIO::ReadImageBlock(buffer, header.Type == 2 ? 0 : (entry.BitCount & 0xFF), image);
    }
    return 0;
}
