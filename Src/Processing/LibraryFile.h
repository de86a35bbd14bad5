#pragma once

#include "Platform/ByteCursor.h"
#include "Platform/ByteOrder.h"
#include "Platform/SafeFile.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace velto {

// A little-endian int32 of a library stream; false at the end of the data.
inline bool ReadLibraryInt32(QIODevice& Stream, int32_t& Value)
{
    QByteArray bytes;
    if (!ReadExact(Stream, 4, bytes))
        return false;
    Value = int32_t(Le32(bytes.constData()));
    return true;
}

// The frame of the program's library files: four magic bytes, an int32 count and that many
// records, each read and written by the item's own LoadFromStream and SaveToStream.
template <class TItem> struct TLibraryFile {
    using TMagic = char[4];

    // Appends the items of the stream up to the first bad record. True when the magic is
    // right and every record is whole; a count of 0 is an empty library.
    static bool Read(QIODevice& Stream, const TMagic& Magic, std::vector<std::unique_ptr<TItem>>& Items)
    {
        QByteArray magic;
        if (!ReadExact(Stream, 4, magic) || magic != QByteArray(Magic, 4))
            return false;
        int32_t count = 0;
        if (!ReadLibraryInt32(Stream, count) || count < 0)
            return false;
        // Every record needs its own bytes, so a count past the data stops at the end.
        for (int32_t i = 0; i < count; ++i) {
            auto item = std::make_unique<TItem>();
            if (!item->LoadFromStream(Stream))
                return false;
            Items.push_back(std::move(item));
        }
        return true;
    }

    // The same for a file; false for a file that cannot be opened or is past MaxFileSize.
    static bool Load(const QString& FileName, qint64 MaxFileSize, const TMagic& Magic,
                     std::vector<std::unique_ptr<TItem>>& Items)
    {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
            return false;
        return Read(file, Magic, Items);
    }

    static bool Write(QIODevice& Stream, const TMagic& Magic, const std::vector<const TItem*>& Items)
    {
        QByteArray header(Magic, 4);
        PutLe32(header, uint32_t(Items.size()));
        if (Stream.write(header) != header.size())
            return false;
        for (const TItem* item : Items)
            if (!item || !item->SaveToStream(Stream))
                return false;
        return true;
    }

    // Through a temporary file renamed over the target: a failure leaves the old file.
    static bool Save(const QString& FileName, const TMagic& Magic, const std::vector<const TItem*>& Items)
    {
        QSaveFile file(FileName);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (!Write(file, Magic, Items)) {
            file.cancelWriting();
            return false;
        }
        return CommitSaveFile(file);
    }
};

} // namespace velto
