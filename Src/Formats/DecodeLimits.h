#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <optional>

namespace velto {

// Pictures are refused by the size their header announces, before any pixel is
// decoded, so a hostile header never causes a huge allocation.
constexpr int64_t MaxImportPixels = 64'000'000;

// Largest file the importers read into memory.
constexpr int64_t MaxImportFileBytes = int64_t(1) << 30;

inline bool IsImportableSize(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= TGPBitmap::MaxSide && height <= TGPBitmap::MaxSide &&
           width * height <= MaxImportPixels;
}

// The whole file, or nothing when it cannot be opened or exceeds the cap.
inline std::optional<QByteArray> ReadImportFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxImportFileBytes)
        return std::nullopt;
    QByteArray data = file.readAll();
    if (data.size() != file.size())
        return std::nullopt;
    return data;
}

} // namespace velto
