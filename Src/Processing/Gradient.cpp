/*
 * Keeps a gradient's stops in ascending order and converts them to and from the byte records of
 * gradient files. New stops and stops read from a stream go through the same sorted insertion, so
 * a record's own order need not be ascending. Loading builds a separate gradient and moves it in
 * only at the end. The file class adds just the magic and the size limit and hands the rest to the
 * library template.
 */
#include "Processing/Gradient.h"
#include "Processing/LibraryFile.h"

#include "Platform/ByteCursor.h"
#include "Platform/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velto {

namespace {

constexpr char Magic[4] = {'V', 'T', 'G', 'R'};
constexpr qint64 StopBytes = 16;

} // namespace

TGradientColor* TGradient::Add(Gradient::TColorType ColorType, uint32_t Color, double Position)
{
    auto item = std::make_unique<TGradientColor>();
    item->ColorType = ColorType;
    item->Color = Color;
    item->Position = Position;
    return Add(std::move(item));
}

TGradientColor* TGradient::Add(std::unique_ptr<TGradientColor> Item)
{
    if (!Item)
        return nullptr;
    // With stops at 0, 0.5 and 1, another 0.5 stops the search at index 2 and goes in before the
    // 1. If no stop is greater, it goes to the end.
    const auto at =
        std::find_if(FItems.begin(), FItems.end(), [&](const auto& stop) { return stop->Position > Item->Position; });
    return FItems.insert(at, std::move(Item))->get();
}

bool TGradient::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return false;
    FItems.erase(FItems.begin() + Index);
    return true;
}

TGradientColor* TGradient::GetItem(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
}

bool TGradient::SetItem(int Index, std::unique_ptr<TGradientColor> Item)
{
    if (!Item || Index < 0 || Index >= Count())
        return false;
    // The old stop is destroyed here, so pointers to it from Add or GetItem become invalid. The
    // new position is not compared with its neighbours; keeping the list ascending is up to the
    // caller.
    FItems[size_t(Index)] = std::move(Item);
    return true;
}

void TGradient::Copy(const TGradient* From)
{
    // Without this check, copying a gradient onto itself would clear the very stops it is about to
    // read.
    if (From == this)
        return;
    Clear();
    if (!From) {
        Add(ctCustom, 0xFF000000u, 0);
        Add(ctCustom, 0xFFFFFFFFu, 1);
        return;
    }
    FName = From->FName;
    for (const auto& stop : *From)
        FItems.push_back(std::make_unique<TGradientColor>(*stop));
}

void TGradient::Reverse()
{
    // Both steps are needed to stay ascending: 0, 0.2, 1 becomes 1, 0.2, 0 and then 0, 0.8, 1.
    std::reverse(FItems.begin(), FItems.end());
    for (auto& stop : FItems)
        stop->Position = 1 - stop->Position;
}

bool TGradient::SaveToStream(QIODevice& Stream) const
{
    QByteArray bytes;
    PutLe32(bytes, uint32_t(FName.size()));
    for (QChar unit : FName)
        PutBe16(bytes, unit.unicode());
    PutLe32(bytes, uint32_t(FItems.size()));
    for (const auto& stop : FItems) {
        PutLe32(bytes, stop->ColorType);
        PutLe32(bytes, stop->Color);
        const uint64_t position = std::bit_cast<uint64_t>(stop->Position);
        PutLe32(bytes, uint32_t(position));
        PutLe32(bytes, uint32_t(position >> 32));
    }
    return Stream.write(bytes) == bytes.size();
}

bool TGradient::LoadFromStream(QIODevice& Stream)
{
    int32_t nameLength = 0;
    // The name and the stop count after it must fit in what is left, which is checked before the
    // name is read. The 64-bit product keeps a huge length from overflowing.
    if (!ReadLibraryInt32(Stream, nameLength) || nameLength < 0 || 2 * qint64(nameLength) + 4 > StreamRemaining(Stream))
        return false;
    QByteArray nameBytes;
    if (!ReadExact(Stream, 2 * qint64(nameLength), nameBytes))
        return false;
    int32_t stopCount = 0;
    if (!ReadLibraryInt32(Stream, stopCount) || stopCount < 1 || stopCount > MaxStops ||
        StopBytes * stopCount > StreamRemaining(Stream))
        return false;
    QByteArray stopBytes;
    if (!ReadExact(Stream, StopBytes * stopCount, stopBytes))
        return false;

    TGradient parsed;
    parsed.FName.resize(nameLength);
    for (int32_t i = 0; i < nameLength; ++i)
        parsed.FName[i] = QChar(Be16(nameBytes.constData() + 2 * i));
    for (int32_t i = 0; i < stopCount; ++i) {
        const char* at = stopBytes.constData() + StopBytes * i;
        const uint8_t type = uint8_t(Le32(at));
        // The low half of the double comes first, as SaveToStream writes it: 1.0 is stored as 0
        // and then 0x3FF00000.
        const double position = std::bit_cast<double>(uint64_t(Le32(at + 8)) | (uint64_t(Le32(at + 12)) << 32));
        // Clamping would let a NaN through, so finiteness is tested first.
        if (type > ctBackground || !std::isfinite(position))
            return false;
        parsed.Add(Gradient::TColorType(type), Le32(at + 4), std::clamp(position, 0.0, 1.0));
    }
    FName = parsed.FName;
    FItems = std::move(parsed.FItems);
    return true;
}

bool TGradientFile::Read(QIODevice& Stream, std::vector<std::unique_ptr<TGradient>>& Gradients)
{
    return TLibraryFile<TGradient>::Read(Stream, Magic, Gradients);
}

bool TGradientFile::Load(const QString& FileName, std::vector<std::unique_ptr<TGradient>>& Gradients)
{
    return TLibraryFile<TGradient>::Load(FileName, MaxFileSize, Magic, Gradients);
}

bool TGradientFile::Write(QIODevice& Stream, const std::vector<const TGradient*>& Gradients)
{
    return TLibraryFile<TGradient>::Write(Stream, Magic, Gradients);
}

bool TGradientFile::Save(const QString& FileName, const std::vector<const TGradient*>& Gradients)
{
    return TLibraryFile<TGradient>::Save(FileName, Magic, Gradients);
}

} // namespace velto
