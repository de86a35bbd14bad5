#include "Model/VTToolbar.h"
#include "Platform/ImageCodecs.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

// A BMP or PNG picture read with its pixel format, then opened as an image strip.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    velto::TPictureFormat format;
    velto::TImageCodecs::Decode(bytes, format);

    static const QString path = QDir::tempPath() + QStringLiteral("/strip-fuzz-%1.bin").arg(getpid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    file.close();
    velto::TVTToolbar strip;
    strip.FVerbose = false;
    strip.LoadFromFile(path);
    return 0;
}
