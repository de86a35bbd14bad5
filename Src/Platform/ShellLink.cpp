/*
 * Decodes a shell link front to back with one cursor: the fixed header, the optional ID list, the
 * link information, the counted strings and then the extra blocks. Where a part starts depends on
 * the sizes of those before it, so parts whose content is not wanted still have to be stepped
 * over. A fault up to the strings rejects the link, while a bad extra block just ends the scan.
 * The environment blocks come last and fill in a missing target or replace the icon location.
 */
#include "Platform/ShellLink.h"

#include "Platform/ByteCursor.h"
#include "Platform/CodePage.h"

#include <cstring>

namespace velto {

namespace {

constexpr uint32_t HeaderSize = 0x4C;
const uint8_t LinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Each part's bit tells whether the part is present; a part whose bit is clear takes no bytes at
// all.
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

QString Ansi(const uint8_t* at, size_t length)
{
    return TCodePage::FromWindows1252(QByteArrayView(at, qsizetype(length)));
}

// The count is in 16-bit units, so 2 * units bytes must be readable; both callers check this
// first.
QString Unicode(const uint8_t* at, size_t units)
{
    QString text(qsizetype(units), Qt::Uninitialized);
    for (size_t i = 0; i < units; ++i)
        text[qsizetype(i)] = QChar(char16_t(Le16(at + 2 * i)));
    return text;
}

// A zero-terminated string from offset to the end of the span: Windows-1252 or
// UTF-16LE. The terminator must lie inside the span.
std::optional<QString> AnsiZ(const TByteCursor& span, uint64_t offset)
{
    // An offset equal to the size is refused too, as not even a terminator fits there.
    if (offset >= span.Size())
        return std::nullopt;
    const uint8_t* at = span.Begin() + offset;
    const auto* end = static_cast<const uint8_t*>(std::memchr(at, 0, span.Size() - size_t(offset)));
    if (!end)
        return std::nullopt;
    return Ansi(at, size_t(end - at));
}

std::optional<QString> UnicodeZ(const TByteCursor& span, uint64_t offset)
{
    if (offset >= span.Size())
        return std::nullopt;
    const uint8_t* at = span.Begin() + offset;
    // The division drops an odd last byte: 7 bytes left give 3 units, so no read crosses the end.
    const size_t units = (span.Size() - size_t(offset)) / 2;
    for (size_t i = 0; i < units; ++i)
        if (Le16(at + 2 * i) == 0)
            return Unicode(at, i);
    return std::nullopt;
}

// Gives nothing for a malformed block but an empty string for a sound one without a local path, so
// that Read can still turn to the environment block. The caller's cursor stays at the block's
// start.
std::optional<QString> ReadLinkInfoPath(const TByteCursor& r)
{
    TByteCursor header = r;
    uint32_t size = 0, headerSize = 0, flags = 0;
    if (!r.Has(0x1C) || !header.Le32(size) || !header.Le32(headerSize) || !header.Le32(flags))
        return std::nullopt;
    if (size < 0x1C || !r.Has(size) || headerSize < 0x1C || headerSize > size)
        return std::nullopt;
    const TByteCursor info(r.Here(), size);
    if (!(flags & VolumeIDAndLocalBasePath))
        return QString();
    const uint8_t* p = info.Begin();
    // The Unicode offsets at 0x1C and 0x20 exist only in a header of at least 0x24 bytes. If
    // either string is unusable, the ANSI pair decides.
    if (headerSize >= 0x24) {
        const auto base = UnicodeZ(info, Le32(p + 0x1C));
        const auto suffix = UnicodeZ(info, Le32(p + 0x20));
        if (base && suffix)
            return *base + *suffix;
    }
    const auto base = AnsiZ(info, Le32(p + 0x10));
    const auto suffix = AnsiZ(info, Le32(p + 0x18));
    if (!base || !suffix)
        return std::nullopt;
    return *base + *suffix;
}

// The Unicode half of an environment block when it holds text, else its ANSI half.
QString ReadEnvironmentPath(const TByteCursor& block)
{
    // After 8 bytes of size and signature come 260 ANSI bytes and 260 UTF-16 units: 8 + 260 + 520
    // = 788 = 0x314, the size Read demands before it calls this.
    const TByteCursor ansi(block.Begin() + 8, 260);
    const TByteCursor unicode(block.Begin() + 8 + 260, 520);
    if (const auto text = UnicodeZ(unicode, 0); text && !text->isEmpty())
        return *text;
    return AnsiZ(ansi, 0).value_or(QString());
}

} // namespace

std::optional<TShellLinkInfo> TShellLink::Read(const QByteArray& data)
{
    TByteCursor r(data);
    uint32_t headerSize = 0;
    if (data.size() > MaxSize || !r.Has(HeaderSize) || !r.Le32(headerSize) || headerSize != HeaderSize ||
        std::memcmp(r.Here(), LinkClsid, sizeof LinkClsid) != 0)
        return std::nullopt;
    const uint32_t flags = Le32(r.Begin() + 0x14);
    r.Seek(HeaderSize);
    if (flags & HasLinkTargetIDList) {
        uint16_t idListSize = 0;
        if (!r.Le16(idListSize) || !r.Skip(idListSize))
            return std::nullopt;
    }
    TShellLinkInfo info;
    if (flags & HasLinkInfo) {
        const auto path = ReadLinkInfoPath(r);
        if (!path)
            return std::nullopt;
        info.Target = *path;
        // The cursor still stands on the block's size field, which ReadLinkInfoPath has checked
        // against the data.
        r.Skip(Le32(r.Here()));
    }
    // The string data, in this fixed order.
    const uint32_t stringFlags[] = {HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation};
    const size_t unitSize = (flags & IsUnicode) ? 2 : 1;
    for (uint32_t stringFlag : stringFlags) {
        if (!(flags & stringFlag))
            continue;
        // The count is in characters: 5 of them take 10 bytes in a Unicode link and 5 otherwise.
        uint16_t count = 0;
        if (!r.Le16(count) || !r.Has(count * unitSize))
            return std::nullopt;
        const QString text = unitSize == 2 ? Unicode(r.Here(), count) : Ansi(r.Here(), count);
        r.Skip(count * unitSize);
        if (stringFlag == HasRelativePath)
            info.RelativePath = text;
        else if (stringFlag == HasIconLocation)
            info.IconLocation = text;
    }
    // Extra data blocks end with a block of size below 4 or at the end of the data.
    QString environmentTarget, iconEnvironment;
    while (r.Has(8)) {
        const uint32_t size = Le32(r.Here());
        const uint32_t signature = Le32(r.Here() + 4);
        // A size below 8 could not even cover the two words just read. It ends the scan, and what
        // was found so far is kept.
        const auto block = size < 8 ? std::nullopt : r.Sub(size);
        if (!block)
            break;
        if (size >= EnvironmentBlockSize && signature == EnvironmentBlock)
            environmentTarget = ReadEnvironmentPath(*block);
        else if (size >= EnvironmentBlockSize && signature == IconEnvironmentBlock)
            iconEnvironment = ReadEnvironmentPath(*block);
    }
    if (info.Target.isEmpty())
        info.Target = environmentTarget;
    if ((flags & HasExpIcon) && !iconEnvironment.isEmpty())
        info.IconLocation = iconEnvironment;
    return info;
}

} // namespace velto
