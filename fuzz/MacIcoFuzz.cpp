#include "Formats/MacIcoIO.h"
#include "Model/VTIcon.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// An Apple icon file read into an icon document, as opening one does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    velto::TMacIcoIO io(false);
    velto::TVTIcon icon;
    io.LoadFromStream(buffer, icon);
    return 0;
}
