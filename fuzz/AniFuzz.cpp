#include "Formats/AniIO.h"
#include "Model/VTAni.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// An animated-cursor file read into an animated-cursor document, as opening one does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    velto::TAniIO io(false);
    velto::TVTAni ani;
    io.LoadFromStream(buffer, ani);
    return 0;
}
