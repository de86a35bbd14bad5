/*
 * Gives the tests their input data and some control over the process they run in. One part makes
 * and compares bitmaps, handles files and runs outside programs; two guard classes change a limit
 * or a locale and put it back on destruction; the rest builds binary files byte by byte. Those
 * builders work out offsets before writing, or reserve fields and patch them once the data has its
 * place, so a change to the size of one part must be carried into these sums.
 */
#include "Support/TestSupport.h"

#include "Platform/ByteOrder.h"
#include "Platform/PEResourceReader.h"
#include "Platform/ParallelRows.h"
#include "Platform/TemplateLibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

#include <clocale>
#include <csignal>
#include <sys/resource.h>

namespace velto::test {

bool SameOnOneThreadAndAll(const TGPBitmap& bitmap, const std::function<void(TGPBitmap&)>& work)
{
    // The clones leave the caller's bitmap alone. Work runs twice, so it must not carry state from
    // one run into the next, and the thread setting ends at 0 whatever it was before.
    TGPBitmap serial = bitmap.Clone(), banded = bitmap.Clone();
    SetParallelRowsThreads(1);
    work(serial);
    SetParallelRowsThreads(0);
    work(banded);
    return SameArgb(serial, banded);
}

TGPBitmap RandomBitmap(int width, int height, uint32_t seed)
{
    TGPBitmap bitmap(width, height);
    std::mt19937 random(seed);
    // Alpha counts on across row ends, so it takes 256 pixels to show all its values: a 16 x 16
    // bitmap has them, a 10 x 10 one stops at 99.
    int alpha = 0;
    for (int y = 0; y < height; ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = random() & 0xFFFFFFu;
            row[x] = (uint32_t(alpha) << 24) | rgb;
            alpha = (alpha + 1) & 0xFF;
        }
    }
    return bitmap;
}

bool SameArgb(const TGPBitmap& a, const TGPBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y) {
        const uint32_t* ra = a.ScanLine(y);
        const uint32_t* rb = b.ScanLine(y);
        for (int x = 0; x < a.GetWidth(); ++x)
            if (ra[x] != rb[x])
                return false;
    }
    return true;
}

QString NewTempFolder()
{
    QTemporaryDir dir(QDir::tempPath() + "/fixture-XXXXXX");
    // Without this the folder would be deleted as dir goes out of scope; it stays until the test
    // process removes its own temporary root.
    dir.setAutoRemove(false);
    return dir.path();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

int RunTool(const QString& program, const QStringList& arguments, QByteArray* out)
{
    QProcess process;
    process.start(program, arguments);
    // A program still running after 120 seconds also gives -1, and the QProcess destructor then
    // kills it.
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool HaveTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

FileSizeLimit::FileSizeLimit(long long bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    FOldSoft = (long long)limit.rlim_cur;
    // The signal has to be ignored before the limit drops, since its default action ends the
    // process instead of letting the write fail. The hard limit stays as it was, so the destructor
    // may raise the soft one again.
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(FOldSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, FOldHandler);
}

CommaDecimalLocale::CommaDecimalLocale()
{
    const char* current = std::setlocale(LC_ALL, nullptr);
    FOldCLocale = current ? current : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_ALL, name))
            break;
    // FOldDefault was constructed before this body ran, so it already holds the earlier default
    // for the destructor.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    std::setlocale(LC_ALL, FOldCLocale.constData());
    QLocale::setDefault(FOldDefault);
}

QString BuildResourceDll(const QString& folder, const QString& name, const QString& script, bool is64)
{
    const QString prefix = is64 ? "x86_64-w64-mingw32-" : "i686-w64-mingw32-";
    const QString rc = folder + "/" + name + ".rc";
    const QString object = folder + "/" + name + ".o";
    const QString dll = folder + "/" + name + ".dll";
    if (!WriteAll(rc, script.toUtf8()))
        return {};
    if (RunTool(prefix + "windres", {rc, "-O", "coff", "-o", object}) != 0)
        return {};
    // With no code and no C runtime there is no start routine, so the linker is told to set the
    // entry point to 0.
    if (RunTool(prefix + "gcc", {"-shared", "-nostdlib", "-Wl,-e,0", "-o", dll, object}) != 0)
        return {};
    return dll;
}

QByteArray BuildNEFile(const std::vector<TNEResource>& resources, const QList<QByteArray>& extraStrings, int alignShift)
{
    // Types in first-seen order, each with the indexes of its resources.
    std::vector<std::pair<QByteArray, std::vector<size_t>>> types;
    for (size_t i = 0; i < resources.size(); ++i) {
        const TNEResource& resource = resources[i];
        const QByteArray key = resource.TypeName.isEmpty() ? QByteArray::number(resource.Type) : resource.TypeName;
        auto it = std::find_if(types.begin(), types.end(), [&](const auto& type) { return type.first == key; });
        if (it == types.end()) {
            types.push_back({key, {}});
            it = types.end() - 1;
        }
        it->second.push_back(i);
    }

    QByteArray table;
    PutLe16(table, uint16_t(alignShift));
    QByteArray strings;
    for (const QByteArray& text : extraStrings)
        strings += char(text.size()) + text;
    // Strings follow the fixed-size records, so their offsets need the size of these: 2 bytes for
    // the shift, 8 per type, 12 per resource and 2 for the end mark. One type with two resources
    // makes 2 + 8 + 24 + 2 = 36, the offset of the first string.
    const int recordsSize = 2 + int(types.size()) * 8 + int(resources.size()) * 12 + 2;
    auto stringId = [&](const QByteArray& text) {
        const int offset = recordsSize + int(strings.size());
        strings += char(text.size()) + text;
        return uint16_t(offset);
    };
    std::vector<int> nameInfoAt(resources.size());
    for (const auto& type : types) {
        const TNEResource& first = resources[type.second.front()];
        // The high bit marks a number; without it the value is the offset of a string from the
        // start of the table.
        PutLe16(table, first.TypeName.isEmpty() ? uint16_t(0x8000 | first.Type) : stringId(first.TypeName));
        PutLe16(table, uint16_t(type.second.size()));
        table.append(4, '\0');
        for (size_t index : type.second) {
            const TNEResource& resource = resources[index];
            // Remembered so that offset and length can be filled in once the data is placed.
            nameInfoAt[index] = int(table.size());
            table.append(4, '\0');
            PutLe16(table, 0x0030);
            PutLe16(table, resource.Name.isEmpty() ? uint16_t(0x8000 | resource.Id) : stringId(resource.Name));
            table.append(4, '\0');
        }
    }
    PutLe16(table, 0);
    table += strings;
    table.append('\0');

    QByteArray file(64, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    file[60] = 64;
    QByteArray header(64, '\0');
    header[0] = 'N';
    header[1] = 'E';
    SetLe16(header.data() + 36, 64);
    SetLe16(header.data() + 38, uint16_t(64 + table.size()));
    const int tableAt = int(file.size() + header.size());
    file += header;
    file += table;
    file.append('\0');
    const int unit = 1 << alignShift;
    for (size_t i = 0; i < resources.size(); ++i) {
        while (file.size() % unit)
            file.append('\0');
        const int offset = int(file.size());
        file += resources[i].Data;
        // Both fields count units, not bytes. With a shift of 4, 20 bytes of data at offset 144
        // are recorded as offset 9 and length (20 + 15) / 16 = 2, and the 16-bit offset reaches
        // just under 1 MiB.
        const int units = int((resources[i].Data.size() + unit - 1) / unit);
        while (file.size() % unit)
            file.append('\0');
        SetLe16(file.data() + tableAt + nameInfoAt[i], uint16_t(offset >> alignShift));
        SetLe16(file.data() + tableAt + nameInfoAt[i] + 2, uint16_t(units));
    }
    return file;
}

void AddFuzzSeed(const QString& reader, const QByteArray& data)
{
    const QString root = qEnvironmentVariable("VELTO_FUZZ_CORPUS");
    if (root.isEmpty())
        return;
    const QString folder = root + "/" + reader;
    QDir().mkpath(folder);
    WriteAll(folder + "/" + QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex(), data);
}

namespace {

QByteArray Utf16(const QString& text, bool terminate)
{
    QByteArray out;
    for (QChar c : text)
        PutLe16(out, c.unicode());
    if (terminate)
        PutLe16(out, 0);
    return out;
}

QByteArray EnvironmentBlock(uint32_t signature, const QString& path)
{
    // The block has a fixed size: 4 + 4 + 260 + 520 = 788 bytes, the 0x314 in its first field.
    // Cutting the path at 259 characters keeps room for a closing zero in both the narrow and the
    // wide copy.
    QByteArray block;
    PutLe32(block, 0x314);
    PutLe32(block, signature);
    QByteArray ansi = path.toLatin1().left(259);
    ansi.resize(260, '\0');
    QByteArray wide = Utf16(path.left(259), false);
    wide.resize(520, '\0');
    return block + ansi + wide;
}

} // namespace

QByteArray MakeShellLink(const ShellLinkFixture& link)
{
    // The flags tell a reader which parts follow, so a bit set here has to match a part written
    // further down.
    uint32_t flags = 0x80; // IsUnicode
    if (link.WithIdList)
        flags |= 0x1;
    if (!link.LocalPath.isEmpty())
        flags |= 0x2;
    if (!link.RelativePath.isEmpty())
        flags |= 0x8;
    if (!link.IconLocation.isEmpty())
        flags |= 0x40;
    if (!link.IconEnvironment.isEmpty())
        flags |= 0x4000;
    QByteArray out;
    PutLe32(out, 0x4C);
    out.append(QByteArray::fromHex("0114020000000000c000000000000046"));
    PutLe32(out, flags);
    out.append(QByteArray(0x4C - out.size(), '\0'));
    if (link.WithIdList) {
        const QByteArray items = QByteArray::fromHex("1400"
                                                     "1f50e04fd020ea3a6910a2d808002b30309d"
                                                     "0000");
        PutLe16(out, uint16_t(items.size()));
        out.append(items);
    }
    if (!link.LocalPath.isEmpty()) {
        const uint32_t headerSize = link.UnicodeLinkInfo ? 0x24 : 0x1C;
        QByteArray volume;
        PutLe32(volume, 0x11);
        PutLe32(volume, 3);
        PutLe32(volume, 0x12345678);
        PutLe32(volume, 0x10);
        volume.append(char(0));
        const QByteArray base = link.LocalPath.toLatin1() + '\0';
        const QByteArray suffix(1, '\0');
        const QByteArray baseWide = Utf16(link.LocalPath, true);
        const QByteArray suffixWide = Utf16(QString(), true);
        // Offsets count from the block's own size field. For "C:\a" without Unicode the header
        // ends at 28, the 17 volume bytes put the path at 45, its 5 bytes put the suffix at 50,
        // and the block is 51 bytes long.
        const uint32_t volumeAt = headerSize;
        const uint32_t baseAt = volumeAt + uint32_t(volume.size());
        const uint32_t suffixAt = baseAt + uint32_t(base.size());
        const uint32_t baseWideAt = suffixAt + uint32_t(suffix.size());
        const uint32_t suffixWideAt = baseWideAt + uint32_t(baseWide.size());
        const uint32_t size = link.UnicodeLinkInfo ? suffixWideAt + uint32_t(suffixWide.size()) : baseWideAt;
        PutLe32(out, size);
        PutLe32(out, headerSize);
        PutLe32(out, 1); // volume and local base path
        PutLe32(out, volumeAt);
        PutLe32(out, baseAt);
        PutLe32(out, 0);
        PutLe32(out, suffixAt);
        if (link.UnicodeLinkInfo) {
            PutLe32(out, baseWideAt);
            PutLe32(out, suffixWideAt);
        }
        out += volume + base + suffix;
        if (link.UnicodeLinkInfo)
            out += baseWide + suffixWide;
    }
    for (const QString& text : {link.RelativePath, link.IconLocation})
        if (!text.isEmpty()) {
            // The count is in UTF-16 units, not bytes, and no closing zero follows. The relative
            // path must come before the icon location.
            PutLe16(out, uint16_t(text.size()));
            out += Utf16(text, false);
        }
    if (!link.EnvironmentTarget.isEmpty())
        out += EnvironmentBlock(0xA0000001u, link.EnvironmentTarget);
    if (!link.IconEnvironment.isEmpty())
        out += EnvironmentBlock(0xA0000007u, link.IconEnvironment);
    PutLe32(out, 0); // terminal block
    return out;
}

QByteArray MakeIconFile(bool isCursor, const std::vector<TIconFileImage>& images)
{
    QByteArray file;
    PutLe16(file, 0);
    PutLe16(file, isCursor ? 2 : 1);
    PutLe16(file, uint16_t(images.size()));
    // Image data begins after the 6-byte header and 16 bytes per entry: two images of 40 and 10
    // bytes lie at offsets 38 and 78.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const TIconFileImage& image : images) {
        file.append(char(image.Width));
        file.append(char(image.Height));
        file.append(2, '\0');
        PutLe16(file, image.Word1);
        PutLe16(file, image.Word2);
        PutLe16(file, uint16_t(image.Data.size() & 0xFFFF));
        PutLe16(file, uint16_t(image.Data.size() >> 16));
        PutLe16(file, uint16_t(offset & 0xFFFF));
        PutLe16(file, uint16_t(offset >> 16));
        offset += uint32_t(image.Data.size());
    }
    for (const TIconFileImage& image : images)
        file += image.Data;
    return file;
}

QByteArray MakeBitmapImage(int side, uint32_t seed)
{
    QByteArray bytes;
    auto put32 = [&bytes](uint32_t value) {
        PutLe16(bytes, uint16_t(value & 0xFFFF));
        PutLe16(bytes, uint16_t(value >> 16));
    };
    put32(40);
    put32(uint32_t(side));
    // The height is doubled because the header counts the colour rows and the mask rows together.
    put32(uint32_t(side * 2));
    PutLe16(bytes, 1);
    PutLe16(bytes, 32);
    bytes.append(24, '\0');
    uint32_t value = seed;
    for (int i = 0; i < side * side; ++i) {
        value = value * 1664525u + 1013904223u;
        put32(value);
    }
    // One mask bit per pixel, with rows padded to 32 bits: side 48 needs (48 + 31) / 32 = 2 words,
    // so 8 bytes a row and 384 in all.
    bytes.append(((side + 31) / 32) * 4 * side, '\0');
    return bytes;
}

QByteArray SharedBlockIconLibrary(uint32_t groups, uint32_t blockSize)
{
    // The root directory takes 24 bytes, the group list 16 plus 8 per group, and a group's own
    // directory 24, all of these leading to one common data entry. With two groups and a block of
    // 100 bytes, the group directories start at 56, the entry at 104 and the data at 120, and the
    // section rounds up to 512.
    const uint32_t nameDirectories = 24 + 16 + 8 * groups;
    const uint32_t dataEntry = nameDirectories + 24 * groups;
    const uint32_t dataAt = dataEntry + 16;
    const uint32_t sectionSize = (dataAt + blockSize + 0x1FF) / 0x200 * 0x200;
    QByteArray section(qsizetype(sectionSize), '\0');
    auto* p = reinterpret_cast<uint8_t*>(section.data());
    SetLe16(p + 14, 1);
    SetLe32(p + 16, RT_GROUP_ICON);
    SetLe32(p + 20, 0x80000000u | 24);
    SetLe16(p + 24 + 14, groups);
    for (uint32_t i = 0; i < groups; ++i) {
        SetLe32(p + 24 + 16 + 8 * i, i + 1);
        SetLe32(p + 24 + 16 + 8 * i + 4, 0x80000000u | (nameDirectories + 24 * i));
        SetLe16(p + nameDirectories + 24 * i + 14, 1);
        SetLe32(p + nameDirectories + 24 * i + 20, dataEntry);
    }
    // This is an address in the loaded image, unlike the directory offsets, which count from the
    // section's start. It counts on the template's section loading at 0x1000.
    SetLe32(p + dataEntry, 0x1000 + dataAt);
    SetLe32(p + dataEntry + 4, blockSize);
    SetLe16(p + dataAt + 2, 1);
    SetLe16(p + dataAt + 4, 1);
    SetLe16(p + dataAt + 6 + 12, 7);

    QByteArray file = TemplateLibraryBytes().left(0x200);
    auto* f = reinterpret_cast<uint8_t*>(file.data());
    const uint32_t nt = Le32(f + 60);
    const uint32_t table = nt + 24 + 224;
    // The header fields that depend on the section's length are brought in line: its virtual and
    // raw size, the size of the resource directory, and the image size, which is 0x1000 plus the
    // section rounded up to 0x1000. A section of 512 bytes gives 0x2000.
    SetLe32(f + table + 8, sectionSize);
    SetLe32(f + table + 16, sectionSize);
    SetLe32(f + nt + 24 + 96 + 8 * 2 + 4, sectionSize);
    SetLe32(f + nt + 24 + 56, 0x1000 + (sectionSize + 0xFFF) / 0x1000 * 0x1000);
    return file + section;
}

} // namespace velto::test
