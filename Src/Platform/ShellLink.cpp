#include "Platform/ShellLink.h"

#include "Platform/CodePage.h"

#include <cstring>

namespace velto {

namespace {

constexpr uint32_t HeaderSize = 0x4C;
const uint8_t LinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum : uint32_t {
    HasLinkTargetIDList = 0x1,
    HasLinkInfo = 0x2,
    HasName = 0x4,
    HasRelativePath = 0x8,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
    HasExpIcon = 0x4000,
};

constexpr uint32_t VolumeIDAndLocalBasePath = 0x1;
constexpr uint32_t EnvironmentBlock = 0xA0000001u;
constexpr uint32_t IconEnvironmentBlock = 0xA0000007u;
constexpr uint32_t EnvironmentBlockSize = 0x314;

class TReader {
public:
    explicit TReader(const QByteArray& data)
        : FData(reinterpret_cast<const uint8_t*>(data.constData())), FSize(data.size())
    {
    }

    qsizetype Size() const { return FSize; }
    bool Has(qsizetype pos, qsizetype count) const { return pos >= 0 && count >= 0 && count <= FSize - pos; }
    uint16_t U16(qsizetype pos) const { return uint16_t(FData[pos] | (FData[pos + 1] << 8)); }
    uint32_t U32(qsizetype pos) const
    {
        return uint32_t(FData[pos]) | (uint32_t(FData[pos + 1]) << 8) | (uint32_t(FData[pos + 2]) << 16) |
               (uint32_t(FData[pos + 3]) << 24);
    }
    const uint8_t* At(qsizetype pos) const { return FData + pos; }

    // A zero-terminated string inside [pos, end): Windows-1252 or UTF-16LE.
    std::optional<QString> AnsiZ(qsizetype pos, qsizetype end) const
    {
        if (pos < 0 || end > FSize || pos >= end)
            return std::nullopt;
        qsizetype length = 0;
        while (pos + length < end && FData[pos + length] != 0)
            ++length;
        if (pos + length >= end)
            return std::nullopt;
        return Ansi(pos, length);
    }
    std::optional<QString> UnicodeZ(qsizetype pos, qsizetype end) const
    {
        if (pos < 0 || end > FSize || pos >= end)
            return std::nullopt;
        qsizetype units = 0;
        while (pos + 2 * units + 1 < end && U16(pos + 2 * units) != 0)
            ++units;
        if (pos + 2 * units + 1 >= end)
            return std::nullopt;
        return Unicode(pos, units);
    }
    QString Ansi(qsizetype pos, qsizetype length) const
    {
        return TCodePage::FromWindows1252(QByteArrayView(FData + pos, length));
    }
    QString Unicode(qsizetype pos, qsizetype units) const
    {
        QString text(units, Qt::Uninitialized);
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(char16_t(U16(pos + 2 * i)));
        return text;
    }

private:
    const uint8_t* FData;
    qsizetype FSize;
};

std::optional<QString> ReadLinkInfoPath(const TReader& r, qsizetype pos)
{
    if (!r.Has(pos, 0x1C))
        return std::nullopt;
    const uint32_t size = r.U32(pos);
    const uint32_t headerSize = r.U32(pos + 4);
    if (size < 0x1C || !r.Has(pos, size) || headerSize < 0x1C || headerSize > size)
        return std::nullopt;
    const qsizetype end = pos + size;
    if (!(r.U32(pos + 8) & VolumeIDAndLocalBasePath))
        return QString();
    if (headerSize >= 0x24) {
        const uint32_t baseUnicode = r.U32(pos + 0x1C);
        const uint32_t suffixUnicode = r.U32(pos + 0x20);
        const auto base = r.UnicodeZ(pos + baseUnicode, end);
        const auto suffix = r.UnicodeZ(pos + suffixUnicode, end);
        if (base && suffix)
            return *base + *suffix;
    }
    const auto base = r.AnsiZ(pos + r.U32(pos + 0x10), end);
    const auto suffix = r.AnsiZ(pos + r.U32(pos + 0x18), end);
    if (!base || !suffix)
        return std::nullopt;
    return *base + *suffix;
}

// The Unicode half of an environment block when it holds text, else its ANSI half.
QString ReadEnvironmentPath(const TReader& r, qsizetype pos)
{
    const qsizetype ansi = pos + 8;
    const qsizetype unicode = ansi + 260;
    if (const auto text = r.UnicodeZ(unicode, unicode + 520); text && !text->isEmpty())
        return *text;
    return r.AnsiZ(ansi, ansi + 260).value_or(QString());
}

} // namespace

std::optional<TShellLinkInfo> TShellLink::Read(const QByteArray& data)
{
    const TReader r(data);
    if (data.size() > MaxSize || !r.Has(0, HeaderSize) || r.U32(0) != HeaderSize ||
        std::memcmp(r.At(4), LinkClsid, sizeof LinkClsid) != 0)
        return std::nullopt;
    const uint32_t flags = r.U32(0x14);
    qsizetype pos = HeaderSize;
    if (flags & HasLinkTargetIDList) {
        if (!r.Has(pos, 2))
            return std::nullopt;
        const uint16_t idListSize = r.U16(pos);
        pos += 2;
        if (!r.Has(pos, idListSize))
            return std::nullopt;
        pos += idListSize;
    }
    TShellLinkInfo info;
    if (flags & HasLinkInfo) {
        const auto path = ReadLinkInfoPath(r, pos);
        if (!path)
            return std::nullopt;
        info.Target = *path;
        pos += r.U32(pos);
    }
    // The string data, in this fixed order.
    const uint32_t stringFlags[] = {HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation};
    const qsizetype unitSize = (flags & IsUnicode) ? 2 : 1;
    for (uint32_t stringFlag : stringFlags) {
        if (!(flags & stringFlag))
            continue;
        if (!r.Has(pos, 2))
            return std::nullopt;
        const qsizetype count = r.U16(pos);
        pos += 2;
        if (!r.Has(pos, count * unitSize))
            return std::nullopt;
        const QString text = unitSize == 2 ? r.Unicode(pos, count) : r.Ansi(pos, count);
        pos += count * unitSize;
        if (stringFlag == HasRelativePath)
            info.RelativePath = text;
        else if (stringFlag == HasIconLocation)
            info.IconLocation = text;
    }
    // Extra data blocks end with a block of size below 4 or at the end of the data.
    QString environmentTarget, iconEnvironment;
    while (r.Has(pos, 8)) {
        const uint32_t size = r.U32(pos);
        if (size < 8 || !r.Has(pos, size))
            break;
        const uint32_t signature = r.U32(pos + 4);
        if (size >= EnvironmentBlockSize && signature == EnvironmentBlock)
            environmentTarget = ReadEnvironmentPath(r, pos);
        else if (size >= EnvironmentBlockSize && signature == IconEnvironmentBlock)
            iconEnvironment = ReadEnvironmentPath(r, pos);
        pos += size;
    }
    if (info.Target.isEmpty())
        info.Target = environmentTarget;
    if ((flags & HasExpIcon) && !iconEnvironment.isEmpty())
        info.IconLocation = iconEnvironment;
    return info;
}

} // namespace velto
