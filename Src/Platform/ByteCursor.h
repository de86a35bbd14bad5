#pragma once

#include "Platform/ByteOrder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace velto {

// A read position inside bytes held elsewhere (the bytes must outlive the cursor).
// Every read checks that the bytes are there: past the end it fails and leaves the
// position where it was, so a reader never invents bytes or reads beyond its span.
class TByteCursor {
public:
    TByteCursor() = default;
    TByteCursor(const uint8_t* data, size_t size) : FData(data), FSize(data ? size : 0) {}
    explicit TByteCursor(QByteArrayView bytes)
        : TByteCursor(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size()))
    {
    }

    size_t Pos() const { return FPos; }
    size_t Size() const { return FSize; }
    size_t Remaining() const { return FSize - FPos; }
    bool AtEnd() const { return FPos == FSize; }
    bool Has(size_t count) const { return count <= FSize - FPos; }
    // Whether [offset, offset + count) lies inside the span.
    bool Contains(uint64_t offset, uint64_t count) const { return offset <= FSize && count <= FSize - offset; }

    // The bytes from the current position on.
    const uint8_t* Here() const { return FData + FPos; }
    const uint8_t* Begin() const { return FData; }

    bool Seek(uint64_t pos)
    {
        if (pos > FSize)
            return false;
        FPos = size_t(pos);
        return true;
    }
    bool Skip(uint64_t count)
    {
        if (count > Remaining())
            return false;
        FPos += size_t(count);
        return true;
    }

    bool U8(uint8_t& value)
    {
        return Take(1, [&](const uint8_t* p) { value = p[0]; });
    }
    bool Le16(uint16_t& value)
    {
        return Take(2, [&](const uint8_t* p) { value = velto::Le16(p); });
    }
    bool Le32(uint32_t& value)
    {
        return Take(4, [&](const uint8_t* p) { value = velto::Le32(p); });
    }
    bool Be16(uint16_t& value)
    {
        return Take(2, [&](const uint8_t* p) { value = velto::Be16(p); });
    }
    bool Be32(uint32_t& value)
    {
        return Take(4, [&](const uint8_t* p) { value = velto::Be32(p); });
    }
    bool Bytes(void* out, size_t count)
    {
        return Take(count, [&](const uint8_t* p) {
            if (count > 0)
                std::memcpy(out, p, count);
        });
    }
    // The next count bytes, copied.
    std::optional<QByteArray> Copy(size_t count)
    {
        if (!Has(count))
            return std::nullopt;
        QByteArray bytes(reinterpret_cast<const char*>(Here()), qsizetype(count));
        FPos += count;
        return bytes;
    }
    // The next count bytes as a span of their own; the position moves past them.
    std::optional<TByteCursor> Sub(size_t count)
    {
        if (!Has(count))
            return std::nullopt;
        TByteCursor sub(Here(), count);
        FPos += count;
        return sub;
    }
    // The bytes [offset, offset + count) of this span, wherever the position is.
    std::optional<TByteCursor> Span(uint64_t offset, uint64_t count) const
    {
        if (!Contains(offset, count))
            return std::nullopt;
        return TByteCursor(FData + offset, size_t(count));
    }

private:
    template <typename F> bool Take(size_t count, F&& read)
    {
        if (!Has(count))
            return false;
        read(Here());
        FPos += count;
        return true;
    }

    const uint8_t* FData = nullptr;
    size_t FSize = 0;
    size_t FPos = 0;
};

// Bytes left between a device's position and its end.
inline qint64 StreamRemaining(const QIODevice& stream)
{
    return stream.size() - stream.pos();
}

// Reads exactly count bytes, or nothing when the device holds fewer.
inline bool ReadExact(QIODevice& stream, qint64 count, QByteArray& out)
{
    if (count < 0 || count > StreamRemaining(stream))
        return false;
    out = stream.read(count);
    return out.size() == count;
}

} // namespace velto
