#include "Formats/IcoIO.h"
#include "Model/VTIcon.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// An icon or cursor file read into icon and cursor documents, as opening one does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    velto::TIcoIO io(false);
    velto::TVTIcon icon;
    io.LoadFromStream(buffer, icon);
    buffer.seek(0);
    velto::TVTCursor cursor;
    io.LoadFromStream(buffer, cursor);
    return 0;
}
