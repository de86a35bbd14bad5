/*
 * Round-trips brushes through in-memory buffers. The result of the read is ignored, so whatever
 * the reader left in the vector goes on to the writer.
 */
#include "Processing/Brush.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// The bytes as a brush file, and what was read written back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    std::vector<std::unique_ptr<velto::TBrush>> brushes;
    velto::TBrushFile::Read(buffer, brushes);
    // The writer takes plain pointers; brushes keeps ownership and has to outlive the list.
    std::vector<const velto::TBrush*> list;
    for (const auto& brush : brushes)
        list.push_back(brush.get());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    velto::TBrushFile::Write(out, list);
    return 0;
}
