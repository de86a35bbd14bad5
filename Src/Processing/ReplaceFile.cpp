/*
 * Turns a list of colour replacements into a compact block of bytes and back, and carries that
 * block to and from disk. Loading passes a bounded read through the decoder and hands the list
 * over only once it has been accepted; saving encodes the list and leaves the writing to
 * WriteFileAtomically. Both directions spell out the same byte order by hand, so a change to one
 * must be made in the other.
 */
#include "Processing/ReplaceFile.h"

#include "Platform/ByteOrder.h"
#include "Platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

namespace velto {

namespace {

// The array also holds a terminating zero, so both uses pass the length 4 explicitly.
constexpr char Magic[] = "VTRC";

} // namespace

std::optional<TArrayOfReplaceData> TReplaceFile::Decode(const QByteArray& Data)
{
    if (Data.size() < HeaderSize || !Data.startsWith(QByteArray(Magic, 4)))
        return std::nullopt;
    const int32_t count = int32_t(Le32(Data.constData() + 4));
    // Every entry must be there before any is read: a count of 2 needs 8 + 2 * 7 = 22 bytes, and
    // 21 are refused.
    if (count < 0 || count > MaxEntries || Data.size() < qsizetype(HeaderSize) + qsizetype(count) * EntrySize)
        return std::nullopt;
    TArrayOfReplaceData list;
    list.resize(size_t(count));
    const auto* bytes = reinterpret_cast<const uint8_t*>(Data.constData()) + HeaderSize;
    for (TReplaceData& entry : list) {
        entry.OldR = bytes[0];
        entry.OldG = bytes[1];
        entry.OldB = bytes[2];
        entry.NewR = bytes[3];
        entry.NewG = bytes[4];
        entry.NewB = bytes[5];
        entry.Tolerance = bytes[6];
        bytes += EntrySize;
    }
    return list;
}

QByteArray TReplaceFile::Encode(const TArrayOfReplaceData& List)
{
    QByteArray data(Magic, 4);
    PutLe32(data, uint32_t(List.size()));
    for (const TReplaceData& entry : List) {
        const char bytes[EntrySize] = {char(entry.OldR), char(entry.OldG), char(entry.OldB),     char(entry.NewR),
                                       char(entry.NewG), char(entry.NewB), char(entry.Tolerance)};
        data.append(bytes, EntrySize);
    }
    return data;
}

TReplaceFile::TReadResult TReplaceFile::Load(const QString& FileName, TArrayOfReplaceData& List)
{
    // A folder or a pipe of that name is not opened: reading a pipe could wait forever.
    if (!QFileInfo(FileName).isFile())
        return TReadResult::rrCannotOpen;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return TReadResult::rrCannotOpen;
    // The read stops at the largest valid size, 8 + 4096 * 7 = 28680 bytes, however long the file
    // is. A failed read yields an empty array, which Decode refuses.
    std::optional<TArrayOfReplaceData> list = Decode(file.read(HeaderSize + qint64(MaxEntries) * EntrySize));
    if (!list)
        return TReadResult::rrInvalid;
    List = std::move(*list);
    return TReadResult::rrOK;
}

bool TReplaceFile::Save(const QString& FileName, const TArrayOfReplaceData& List)
{
    // Decode refuses a longer list, so writing one would leave a file that cannot be loaded again.
    if (List.size() > size_t(MaxEntries))
        return false;
    return WriteFileAtomically(FileName, Encode(List));
}

} // namespace velto
