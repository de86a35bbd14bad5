/*
 * Sums output as 16-bit little-endian words while passing it to a device, so the checksum is ready
 * once the last byte is written, without reading the file back. Write and WriteZeros both go
 * through Add, which keeps the running sum, the length and a pending odd byte between calls.
 */
#pragma once

#include "Platform/peResLayout.h"

#include <QFileDevice>

namespace velto::peres {

// Adds the words of everything written and writes it on; the image checksum is the
// folded sum plus the length.
class TChecksumWriter {
public:
    explicit TChecksumWriter(QFileDevice* out) : FOut(out) {}

    bool Write(const char* data, qint64 count)
    {
        Add(reinterpret_cast<const uint8_t*>(data), size_t(count));
        return FOut->write(data, count) == count;
    }

    bool WriteZeros(uint64_t count)
    {
        const QByteArray zeros(qsizetype(std::min<uint64_t>(count, uint64_t(CopyBlockSize))), '\0');
        while (count > 0) {
            const qint64 part = qint64(std::min<uint64_t>(count, uint64_t(zeros.size())));
            if (!Write(zeros.constData(), part))
                return false;
            count -= uint64_t(part);
        }
        return true;
    }

    void Add(const uint8_t* p, size_t count)
    {
        FLength += count;
        size_t i = 0;
        // A word may be split between two calls: the byte left over earlier is the low half and
        // the first byte here the high half, so block sizes do not affect the sum.
        if (FHasOdd && count > 0) {
            FSum += uint32_t(FOdd) | (uint32_t(p[0]) << 8);
            FHasOdd = false;
            i = 1;
        }
        for (; i + 1 < count; i += 2)
            FSum += uint32_t(p[i]) | (uint32_t(p[i + 1]) << 8);
        if (i < count) {
            FOdd = p[i];
            FHasOdd = true;
        }
    }

    uint32_t Checksum() const
    {
        uint64_t sum = FSum + (FHasOdd ? FOdd : 0);
        // Folds the carries back in: 0x1FFFF becomes 0xFFFF + 1 = 0x10000, then 1.
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        return uint32_t(sum) + uint32_t(FLength);
    }

    uint64_t Length() const { return FLength; }

private:
    QFileDevice* FOut;
    uint64_t FSum = 0;
    uint64_t FLength = 0;
    uint8_t FOdd = 0;
    bool FHasOdd = false;
};

} // namespace velto::peres
