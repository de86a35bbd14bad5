/*
 * Round-trips gradients through in-memory buffers. The result of the read is ignored, so whatever
 * the reader left in the vector goes on to the writer.
 */
#include "Processing/Gradient.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// The bytes as a gradient file, and what was read written back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    std::vector<std::unique_ptr<velto::TGradient>> gradients;
    velto::TGradientFile::Read(buffer, gradients);
    // The writer takes plain pointers; gradients keeps ownership and has to outlive the list.
    std::vector<const velto::TGradient*> list;
    for (const auto& gradient : gradients)
        list.push_back(gradient.get());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    velto::TGradientFile::Write(out, list);
    return 0;
}
