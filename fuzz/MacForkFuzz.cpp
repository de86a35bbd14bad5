#include "Batch/Extractors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Macintosh containers (MacBinary, AppleSingle, AppleDouble, resource forks) are read
// from files, so each input is written to one file of this process first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::tempPath() + QString("/mac-fork-fuzz-%1").arg(QCoreApplication::applicationPid());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            return 0;
    }
    velto::TMacIcoExtract extractor(path, false);
    for (const velto::TResourceData& icon : extractor.GetIcons())
        if (icon.Offset + icon.Size > size)
            std::abort();
    return 0;
}
