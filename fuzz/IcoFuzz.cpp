#include "Formats/IcoIO.h"
#include "Model/VTIcon.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// An icon or cursor file read into icon and cursor documents, as opening one does, and
// each document written again as saving it does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    velto::TIcoIO io(false);
    velto::TVTIcon icon;
    velto::TVTCursor cursor;
    for (velto::TVTMultiImage* doc :
         {static_cast<velto::TVTMultiImage*>(&icon), static_cast<velto::TVTMultiImage*>(&cursor)}) {
        buffer.seek(0);
        if (!io.LoadFromStream(buffer, *doc))
            continue;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        io.SaveToStream(*doc, out);
    }
    return 0;
}
