#include "Formats/VelIO.h"
#include "Model/VTLayeredImage.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    velto::TVelIO io(false);
    velto::TVTLayeredImage doc;
    doc.FAllowPreRender = false;
    io.LoadFromStream(buffer, doc);
    buffer.seek(0);
    std::optional<velto::TGPBitmap> preview;
    velto::TVelIO::ReadPreview(buffer, preview);
    return 0;
}
