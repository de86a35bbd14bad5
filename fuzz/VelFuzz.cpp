/*
 * Reads the same bytes twice from one buffer, first for the layers, then for the preview.
 */
#include "Formats/VelIO.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    std::vector<velto::TVelLayer> layers;
    int selected = 0;
    velto::TVelIO::ReadLayers(buffer, layers, selected);
    // Reading the layers moved the position; the preview is tried from the start even if the
    // layers failed.
    buffer.seek(0);
    std::optional<velto::TGPBitmap> preview;
    velto::TVelIO::ReadPreview(buffer, preview);
    return 0;
}
