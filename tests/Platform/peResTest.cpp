/*
 * Checks the rewriting of resources inside PE files through the handle functions: begin an update,
 * put or delete resources, then commit or discard. Small helpers parse the headers and compute the
 * checksum on their own, so that the results are not judged by the code under test alone;
 * wrestool, objdump and the resource reader give further views. The tests compare a file before
 * and after an edit, and look for leftovers and unchanged bytes when an update must fail. Tests
 * that need an installed tool or an NSIS stub skip themselves when it is missing.
 */
#include "Platform/peRes.h"
#include "Platform/ByteOrder.h"
#include "Platform/PEResourceReader.h"
#include "Platform/TemplateLibrary.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

// The image checksum word by word, the carry folded back after every addition.
uint32_t ReferenceChecksum(const QByteArray& file)
{
    // The checksum field lies 64 bytes into the optional header, which follows the 4-byte
    // signature and the 20-byte file header: 4 + 20 + 64 = 88. This holds for 32-bit and 64-bit
    // images.
    const qsizetype field = Le32(file.constData() + 60) + 88;
    uint32_t sum = 0;
    for (qsizetype i = 0; i < file.size(); i += 2) {
        uint32_t word = uint8_t(file[i]);
        // In a file of odd length the last byte counts as a word with a zero high byte.
        if (i + 1 < file.size())
            word |= uint32_t(uint8_t(file[i + 1])) << 8;
        // The field counts as zero, otherwise the sum would depend on the value it is about to
        // produce.
        if (i >= field && i < field + 4)
            word = 0;
        sum += word;
        // One fold is enough: two values of at most 0xFFFF add up to at most 0x1FFFE, which folds
        // to 0xFFFF. For example 0xFFFF + 2 = 0x10001 folds to 2.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // The file length is added in full, after the folding, so the result may need more than 16
    // bits.
    return sum + uint32_t(file.size());
}

// One section header. The name is kept as its eight raw bytes, zero padding included, and the
// numbers are in the order in which the header stores them, apart from the fields skipped before
// Characteristics.
struct TSection {
    QByteArray Name;
    uint32_t VirtualSize, VirtualAddress, RawSize, RawPointer, Characteristics;
};

// Nt and DataDirectories are offsets into the file, while SizeOfImage and SymbolTable are values
// read from it. The file's bytes are not kept, so the two directory functions take them as an
// argument and can read another version of the file whose headers lie at the same place.
struct THeaders {
    uint32_t Nt = 0;
    uint32_t DataDirectories = 0;
    uint32_t SizeOfImage = 0;
    uint32_t SymbolTable = 0;
    std::vector<TSection> Sections;
    uint32_t DirectoryAddress(int i, const QByteArray& f) const
    {
        // Each directory takes eight bytes, the address first and the size after it.
        return Le32(f.constData() + DataDirectories + 8 * i);
    }
    uint32_t DirectorySize(int i, const QByteArray& f) const
    {
        return Le32(f.constData() + DataDirectories + 8 * i + 4);
    }
};

// Offsets are used as they are found, so the caller must pass a file with complete headers.
THeaders ReadHeaders(const QByteArray& f)
{
    THeaders h;
    h.Nt = Le32(f.constData() + 60);
    const bool pe64 = Le16(f.constData() + h.Nt + 24) == 0x20B;
    // The fields before the directories take 112 bytes in a 64-bit image and 96 in a 32-bit one,
    // because some sizes and addresses are wider there. SizeOfImage, read next, lies at the same
    // place in both.
    h.DataDirectories = h.Nt + 24 + (pe64 ? 112 : 96);
    h.SizeOfImage = Le32(f.constData() + h.Nt + 24 + 56);
    h.SymbolTable = Le32(f.constData() + h.Nt + 12);
    // The section table starts after the optional header, whose length is read from the file
    // header and not assumed.
    const uint32_t table = h.Nt + 24 + Le16(f.constData() + h.Nt + 20);
    for (int i = 0; i < Le16(f.constData() + h.Nt + 6); ++i) {
        const qsizetype at = table + 40 * i;
        h.Sections.push_back({f.mid(at, 8), Le32(f.constData() + at + 8), Le32(f.constData() + at + 12),
                              Le32(f.constData() + at + 16), Le32(f.constData() + at + 20),
                              Le32(f.constData() + at + 36)});
    }
    return h;
}

using TResourceKey = std::tuple<QString, QString, uint16_t>;

// Maps type, name and language to the data, so two files can be compared as a whole whatever their
// layout. Numbers appear as text such as "#14". A file that cannot be opened gives an empty map,
// and data that cannot be read gives an empty array.
std::map<TResourceKey, QByteArray> AllResources(const QString& file)
{
    std::map<TResourceKey, QByteArray> all;
    TPEResourceReader reader;
    if (!reader.Open(file))
        return all;
    for (const TResourceType& type : reader.GetTypes())
        for (const TResourceName& name : type.Names)
            for (const TResourceLanguage& language : name.Languages)
                all[{type.Type.ToText(), name.Name.ToText(), language.Language}] =
                    reader.ReadData(language.Data).value_or(QByteArray());
    return all;
}

// wrestool's listing without the file offsets, which move.
QStringList WrestoolListing(const QString& file)
{
    QByteArray out;
    // The marker takes the place of the listing, so a failed run shows up in the comparison's
    // message.
    if (test::RunTool("wrestool", {"-l", file}, &out) != 0)
        return {"wrestool failed"};
    QString text = QString::fromUtf8(out);
    text.remove(QRegularExpression(" offset=0x[0-9a-f]+"));
    return text.split('\n', Qt::SkipEmptyParts);
}

QStringList SectionNames(const QString& file)
{
    QByteArray out;
    if (test::RunTool("objdump", {"-h", file}, &out) != 0)
        return {"objdump failed"};
    QStringList names;
    // Only rows that start with a section number match, which leaves out the flag rows between
    // them. The names keep the order of the section table, so a position in the list also serves
    // as an index into THeaders::Sections.
    static const QRegularExpression line("^\\s+\\d+ (\\S+)\\s");
    for (const QString& row : QString::fromUtf8(out).split('\n')) {
        const auto match = line.match(row);
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

bool ObjdumpReadsHeaders(const QString& file)
{
    QByteArray out;
    // A zero exit code alone is not enough; the printed directory list must have been reached as
    // well.
    return test::RunTool("objdump", {"-h", "-p", file}, &out) == 0 && out.contains("Resource Directory");
}

QString Copy(const QString& source, const QString& folder, const QString& name)
{
    const QString target = folder + "/" + name;
    // QFile::copy does not overwrite, so an earlier copy has to go first. A failed copy gives an
    // empty string.
    QFile::remove(target);
    return QFile::copy(source, target) ? target : QString();
}

const QString StubFolder = "/usr/share/nsis/Stubs/";

// The checks every rewritten file passes.
void ExpectSoundFile(const QString& file)
{
    const QByteArray bytes = test::ReadAll(file);
    // The rewritten file is kept as a fuzz seed as well, before anything is checked.
    test::AddFuzzSeed("PERes", bytes);
    const THeaders headers = ReadHeaders(bytes);
    EXPECT_EQ(Le32(bytes.constData() + headers.Nt + 88), ReferenceChecksum(bytes)) << file.toStdString();
    EXPECT_TRUE(ObjdumpReadsHeaders(file)) << file.toStdString();
}

// Runs one complete update. The edit reports whether all its calls succeeded; if not, the update
// is ended with discard set, so the handle is released and the file stays as it was. True means
// that both the edit and the write succeeded.
bool Update(const QString& file, const std::function<bool(TResourceUpdateHandle)>& edit)
{
    TResourceUpdateHandle handle = BeginUpdateResourceW(file, false);
    if (!handle)
        return false;
    if (!edit(handle)) {
        EndUpdateResourceW(handle, true);
        return false;
    }
    return EndUpdateResourceW(handle, false);
}

bool Put(TResourceUpdateHandle h, uint16_t type, const TResId& name, uint16_t language, const QByteArray& data)
{
    return UpdateResourceW(h, TResId::Number(type), name, language, data.constData(), uint32_t(data.size()));
}

// Null data of size zero is the request to delete.
bool Drop(TResourceUpdateHandle h, uint16_t type, const TResId& name, uint16_t language)
{
    return UpdateResourceW(h, TResId::Number(type), name, language, nullptr, 0);
}

// Gives the same bytes for the same size and seed, so a test can build the expected data again
// when it needs it. Different seeds keep the resources of one test distinguishable.
QByteArray Pattern(int size, uint32_t seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after a short
        // while: the lowest byte has a period of at most 256.
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

// An icon group of the given member identifiers, each said to hold size bytes.
QByteArray IconGroup(const std::vector<uint16_t>& ids, uint32_t size)
{
    QByteArray group;
    // The length is given because the text contains zero bytes. The six header bytes are a
    // reserved word, the type (1 for icons) and the count, whose high byte stays zero here.
    group.append("\0\0\1\0", 4);
    group.append(char(ids.size()));
    group.append('\0');
    for (uint16_t id : ids) {
        // Group entries in a resource take 14 bytes and end in a 16-bit identifier, so a group of
        // two is 6 + 2 * 14 = 34 bytes long. The fields set are width, height, planes, bits per
        // pixel, data size and identifier.
        QByteArray entry(14, '\0');
        entry[0] = 32;
        entry[1] = 32;
        entry[4] = 1;
        entry[6] = 32;
        SetLe32(entry.data() + 8, size);
        entry[12] = char(id & 0xFF);
        entry[13] = char(id >> 8);
        group += entry;
    }
    return group;
}

// Appends a section after the last one (the header table must have room for it).
QByteArray AppendSection(QByteArray file, const QByteArray& name, const QByteArray& data, uint32_t characteristics)
{
    THeaders h = ReadHeaders(file);
    const uint32_t table = h.Nt + 24 + Le16(file.constData() + h.Nt + 20);
    const uint32_t count = Le16(file.constData() + h.Nt + 6);
    const TSection& last = h.Sections.back();
    // The new address is the next 0x1000 boundary after the last section, measured by the larger
    // of its two sizes. This relies on the last header also having the highest address.
    const uint32_t va = (last.VirtualAddress + std::max(last.VirtualSize, last.RawSize) + 0xFFF) & ~0xFFFu;
    // File positions are rounded up to 0x200 instead, and both the gap before the section and its
    // own tail are filled with zeros. 100 bytes of data therefore take 512 in the file.
    const uint32_t raw = uint32_t(file.size() + 0x1FF) & ~0x1FFu;
    file.append(QByteArray(raw - file.size(), '\0'));
    QByteArray padded = data;
    padded.append(QByteArray(((data.size() + 0x1FF) & ~0x1FF) - data.size(), '\0'));
    file += padded;
    QByteArray header(40, '\0');
    header.replace(0, name.size(), name);
    // The virtual size is the true length of the data; only the raw size includes the padding.
    SetLe32(header.data() + 8, uint32_t(data.size()));
    SetLe32(header.data() + 12, va);
    SetLe32(header.data() + 16, uint32_t(padded.size()));
    SetLe32(header.data() + 20, raw);
    SetLe32(header.data() + 36, characteristics);
    // Equal lengths are exchanged, so the spare header bytes are overwritten and nothing behind
    // them moves.
    file.replace(table + 40 * count, 40, header);
    file[h.Nt + 6] = char(count + 1);
    // The image now ends after the new section, rounded up to whole pages. The checksum is left
    // alone; the update under test has to write it.
    SetLe32(file.data() + h.Nt + 24 + 56, va + ((data.size() + 0xFFF) & ~0xFFF));
    return file;
}

// Used to show that an update leaves no extra files in a folder.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

// Takes each stub through a full circle: edit, grow, then undo everything, after which the
// resources must equal those recorded at the start.
TEST(peRes, NsisStubsAddReplaceDeleteGrowAndShrink)
{
    if (!test::HaveTool("wrestool") || !test::HaveTool("objdump") || !QFileInfo::exists(StubFolder))
        GTEST_SKIP() << "wrestool, objdump or the nsis stubs missing";
    const QString folder = test::NewTempFolder();
    for (const QString installer : {"zlib-x86-ansi", "lzma-amd64-unicode", "bzip2-x86-unicode"}) {
        SCOPED_TRACE(installer.toStdString());
        const QString file = Copy(StubFolder + installer, folder, installer + ".exe");
        ASSERT_FALSE(file.isEmpty());
        const auto before = AllResources(file);
        const QStringList listing = WrestoolListing(file);
        const qint64 size = QFileInfo(file).size();

        // Add a group with two members, replace the icon, delete the old group.
        const QByteArray icon = Pattern(1128, 1);
        const QByteArray second = Pattern(4000, 2);
        const QByteArray replaced = Pattern(744, 3);
        // The first four bytes are the hot spot, 7 and 9, which precedes the image in a cursor
        // resource. With 300 bytes of pattern that makes the 304 stated in the group.
        const QByteArray cursor = QByteArray("\7\0\x9\0", 4) + Pattern(300, 8);
        QByteArray cursorGroup = IconGroup({60}, 304);
        // Type 2 turns the icon group into a cursor group.
        cursorGroup[2] = 2;
        // The calls are chained, so the first failure ends the edit. Icon 1 is replaced before its
        // group 103 is deleted, to show that the deletion also takes data set in the same update.
        // The new group states 1128 bytes for both members although the second has 4000, and that
        // one must still come back whole.
        ASSERT_TRUE(Update(file, [&](TResourceUpdateHandle h) {
            return Put(h, RT_ICON, TResId::Number(50), 1033, icon) &&
                   Put(h, RT_ICON, TResId::Number(51), 1033, second) &&
                   Put(h, RT_GROUP_ICON, TResId::Name("MAIN"), 1033, IconGroup({50, 51}, 1128)) &&
                   Put(h, RT_ICON, TResId::Number(1), 1033, replaced) &&
                   DeleteIconGroupResourceW(h, TResId::Number(103), 1033) &&
                   Put(h, RT_CURSOR, TResId::Number(60), 0, cursor) &&
                   Put(h, RT_GROUP_CURSOR, TResId::Name("ARROW"), 0, cursorGroup);
        }));
        ExpectSoundFile(file);
        auto after = AllResources(file);
        for (const auto& [key, data] : before) {
            const QString type = std::get<0>(key);
            // Icon groups and icons are what the edit changes; resources of other types must keep
            // their bytes.
            if (type == "#14" || type == "#3")
                continue;
            EXPECT_EQ(after[key], data) << std::get<0>(key).toStdString() << std::get<1>(key).toStdString();
        }
        // The deleted group took its member, replaced or not, with it.
        EXPECT_EQ(after.count({"#3", "#1", 1033}), 0u);
        EXPECT_EQ(after.count({"#14", "#103", 1033}), 0u);
        EXPECT_EQ((after[{"#3", "#50", 1033}]), icon);
        EXPECT_EQ((after[{"#3", "#51", 1033}]), second);
        const QStringList now = WrestoolListing(file);
        // 34 is the six-byte header and two entries of 14 bytes; the cursor group below has one
        // entry and so 20.
        EXPECT_TRUE(now.contains("--type=14 --name='MAIN' --language=1033 [type=group_icon size=34]"))
            << now.join('\n').toStdString();
        EXPECT_FALSE(now.join('\n').contains("--type=14 --name=103"));
        EXPECT_TRUE(now.contains("--type=12 --name='ARROW' --language=0 [type=group_cursor size=20]"));
        EXPECT_EQ((after[{"#1", "#60", 0}]), cursor);

        // Grow by a spilled resource of 200 KB, then shrink back.
        const QByteArray big = Pattern(200000, 4);
        ASSERT_TRUE(
            Update(file, [&](TResourceUpdateHandle h) { return Put(h, RT_RCDATA, TResId::Number(9), 0, big); }));
        ExpectSoundFile(file);
        EXPECT_GT(QFileInfo(file).size(), size + 200000);
        EXPECT_EQ((AllResources(file)[{"#10", "#9", 0}]), big);
        // Undoes the edits one by one. Deleting MAIN takes icons 50 and 51 with it and deleting
        // ARROW takes cursor 60, so only the old icon and its group have to be put back from the
        // recorded data.
        ASSERT_TRUE(Update(file, [&](TResourceUpdateHandle h) {
            return Drop(h, RT_RCDATA, TResId::Number(9), 0) &&
                   DeleteIconGroupResourceW(h, TResId::Name("MAIN"), 1033) &&
                   DeleteCursorGroupResourceW(h, TResId::Name("ARROW"), 0) &&
                   Put(h, RT_ICON, TResId::Number(1), 1033, before.at({"#3", "#1", 1033})) &&
                   Put(h, RT_GROUP_ICON, TResId::Number(103), 1033, before.at({"#14", "#103", 1033}));
        }));
        ExpectSoundFile(file);
        EXPECT_EQ(AllResources(file), before);
        EXPECT_EQ(WrestoolListing(file), listing);
        // The file may end up smaller than the stub, but the added data must leave no growth
        // behind.
        EXPECT_LE(QFileInfo(file).size(), size);
    }
}

// Grows the resources of a real library, where sections, a symbol table and a debug record lie
// behind them, and checks that everything there moves by the right distance and still reads the
// same.
TEST(peRes, MingwLibrariesWithSymbolsRelocationsAndLongSectionNames)
{
    if (!test::HaveTool("x86_64-w64-mingw32-gcc") || !test::HaveTool("i686-w64-mingw32-gcc") ||
        !test::HaveTool("wrestool"))
        GTEST_SKIP() << "mingw-w64 or wrestool missing";
    const QString folder = test::NewTempFolder();
    const QString source = folder + "/code.c";
    // The pointer initialised with an address needs a base relocation, which gives the library a
    // .reloc section.
    test::WriteAll(source, "int value = 42;\nint *pointer = &value;\n"
                           "__declspec(dllexport) int get(void) { return *pointer; }\n");
    test::WriteAll(folder + "/data.bin", Pattern(3000, 9));
    test::WriteAll(folder + "/icon.ico", test::MakeIconFile(false, {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32},
                                                                    {test::MakeBitmapImage(32, 2), 32, 32, 1, 32}}));
    test::WriteAll(folder + "/arrow.cur", test::MakeIconFile(true, {{test::MakeBitmapImage(32, 3), 32, 32, 3, 4}}));
    for (const bool is64 : {false, true}) {
        SCOPED_TRACE(is64 ? "64-bit" : "32-bit");
        const QString prefix = is64 ? "x86_64-w64-mingw32-" : "i686-w64-mingw32-";
        const QString rc = folder + "/res.rc";
        const QString object = folder + "/res.o";
        const QString dll = folder + (is64 ? "/lib64.dll" : "/lib32.dll");
        test::WriteAll(rc, ("7 RCDATA \"" + folder + "/data.bin\"\nTEXT RCDATA { \"hello\" }\n1 ICON \"" + folder +
                            "/icon.ico\"\n2 CURSOR \"" + folder + "/arrow.cur\"\n")
                               .toUtf8());
        ASSERT_EQ(test::RunTool(prefix + "windres", {rc, "-O", "coff", "-o", object}), 0);
        // Debug information brings the symbol table and section names of more than eight
        // characters, which are stored in the string table behind the symbols. The build
        // identifier adds a debug directory with a CodeView record.
        ASSERT_EQ(test::RunTool(prefix + "gcc", {"-g", "-shared", "-Wl,--build-id", "-o", dll, source, object}), 0);

        const QByteArray original = test::ReadAll(dll);
        const THeaders old = ReadHeaders(original);
        // Without a symbol table the later check of its position would prove nothing.
        ASSERT_NE(old.SymbolTable, 0u);
        const QStringList names = SectionNames(dll);
        ASSERT_TRUE(names.contains(".debug_info"));
        const int rsrc = int(names.indexOf(".rsrc"));
        // The test needs a section directly behind the resources that has to move when they grow.
        ASSERT_EQ(names.value(rsrc + 1), ".reloc");
        QByteArray symbols;
        ASSERT_EQ(test::RunTool("objdump", {"-t", dll}, &symbols), 0);
        QByteArray debugBefore;
        test::RunTool("objdump", {"-p", dll}, &debugBefore);
        const auto before = AllResources(dll);

        const QByteArray big = Pattern(70000, 5);
        ASSERT_TRUE(Update(dll, [&](TResourceUpdateHandle h) { return Put(h, RT_RCDATA, TResId::Number(8), 0, big); }));
        ExpectSoundFile(dll);
        const QByteArray grown = test::ReadAll(dll);
        const THeaders now = ReadHeaders(grown);
        const TSection& res = now.Sections[size_t(rsrc)];
        // Two distances matter: l is how far file positions move and D how far addresses move. D
        // is counted in whole pages: a virtual size going from 0x1800 to 0x13000 would give
        // 0x13000 - 0x2000 = 0x11000.
        const int64_t l = int64_t(res.RawSize) - old.Sections[size_t(rsrc)].RawSize;
        const int64_t D = int64_t((res.VirtualSize + 0xFFF) & ~0xFFFu) -
                          int64_t((old.Sections[size_t(rsrc)].VirtualSize + 0xFFF) & ~0xFFFu);
        EXPECT_GT(l, 0);
        EXPECT_GT(D, 0);
        // Sections behind the resources change their place but not their bytes.
        for (size_t i = size_t(rsrc) + 1; i < now.Sections.size(); ++i) {
            EXPECT_EQ(int64_t(now.Sections[i].VirtualAddress), int64_t(old.Sections[i].VirtualAddress) + D);
            EXPECT_EQ(int64_t(now.Sections[i].RawPointer), int64_t(old.Sections[i].RawPointer) + l);
            EXPECT_EQ(grown.mid(now.Sections[i].RawPointer, now.Sections[i].RawSize),
                      original.mid(old.Sections[i].RawPointer, old.Sections[i].RawSize));
        }
        // Directory 5 is the relocation table. It lies behind the resources, so its address has to
        // follow.
        EXPECT_EQ(int64_t(now.DirectoryAddress(5, grown)), int64_t(old.DirectoryAddress(5, original)) + D);
        EXPECT_EQ(int64_t(now.SizeOfImage), int64_t(old.SizeOfImage) + D);
        EXPECT_EQ(int64_t(now.SymbolTable), int64_t(old.SymbolTable) + l);
        // Long names are found through the symbol table's position, so this also fails if that
        // position was not updated.
        EXPECT_EQ(SectionNames(dll), names);
        QByteArray symbolsAfter;
        ASSERT_EQ(test::RunTool("objdump", {"-t", dll}, &symbolsAfter), 0);
        EXPECT_EQ(symbolsAfter.mid(symbolsAfter.indexOf("SYMBOL TABLE")), symbols.mid(symbols.indexOf("SYMBOL TABLE")));
        QByteArray debugAfter;
        test::RunTool("objdump", {"-p", dll}, &debugAfter);
        // The record is compared from its format mark to the end of its line, because the rest of
        // objdump's output holds addresses that have moved.
        const qsizetype codeView = debugBefore.indexOf("(format RSDS");
        ASSERT_GE(codeView, 0);
        EXPECT_TRUE(debugAfter.contains(debugBefore.mid(codeView, debugBefore.indexOf('\n', codeView) - codeView)));
        auto after = AllResources(dll);
        EXPECT_EQ((after[{"#10", "#8", 0}]), big);
        // With the added resource taken out, the rest must equal the original map exactly.
        after.erase({"#10", "#8", 0});
        EXPECT_EQ(after, before);

        // Shrinking back gives the original layout again.
        ASSERT_TRUE(Update(dll, [&](TResourceUpdateHandle h) { return Drop(h, RT_RCDATA, TResId::Number(8), 0); }));
        ExpectSoundFile(dll);
        const THeaders back = ReadHeaders(test::ReadAll(dll));
        // Starts at the resource section itself, so its own place is checked together with those
        // behind it.
        for (size_t i = size_t(rsrc); i < back.Sections.size(); ++i) {
            EXPECT_EQ(back.Sections[i].VirtualAddress, old.Sections[i].VirtualAddress);
            EXPECT_EQ(back.Sections[i].RawPointer, old.Sections[i].RawPointer);
        }
        EXPECT_EQ(QFileInfo(dll).size(), original.size());
        EXPECT_EQ(AllResources(dll), before);

        // The cursor group goes with its member, the icon group is replaced.
        const QByteArray icon = Pattern(2000, 6);
        // The old icon group is deleted before the new one is stored under the same number; the
        // other way round the deletion would take the new group. Both old icons go with it, which
        // is why exactly one icon is listed afterwards.
        ASSERT_TRUE(Update(dll, [&](TResourceUpdateHandle h) {
            return DeleteCursorGroupResourceW(h, TResId::Number(2), 1033) &&
                   DeleteIconGroupResourceW(h, TResId::Number(1), 1033) &&
                   Put(h, RT_ICON, TResId::Number(1), 1033, icon) &&
                   Put(h, RT_GROUP_ICON, TResId::Number(1), 1033, IconGroup({1}, 2000));
        }));
        ExpectSoundFile(dll);
        const QStringList listing = WrestoolListing(dll);
        EXPECT_TRUE(listing.filter("--type=12 ").isEmpty());
        EXPECT_TRUE(listing.filter("--type=1 ").isEmpty());
        EXPECT_EQ(listing.filter("--type=3 ").size(), 1);
        EXPECT_TRUE(listing.contains("--type=14 --name=1 --language=1033 [type=group_icon size=20]"));
        EXPECT_EQ(SectionNames(dll), names);
        auto edited = AllResources(dll);
        EXPECT_EQ((edited[{"#10", "#7", 1033}]), (before.at({"#10", "#7", 1033})));
        EXPECT_EQ((edited[{"#10", "TEXT", 1033}]), (before.at({"#10", "TEXT", 1033})));
    }
}

// Code may refer by address to a data section behind the resources, so an update that would have
// to move it must fail and leave the file alone.
TEST(peRes, SectionAfterResourcesThatOthersReferToBlocksGrowth)
{
    if (!test::HaveTool("objdump"))
        GTEST_SKIP() << "objdump missing";
    const QString folder = test::NewTempFolder();
    const QString file = folder + "/lib.dll";
    ASSERT_TRUE(CreateTemplateLibrary(file));
    ASSERT_TRUE(
        Update(file, [&](TResourceUpdateHandle h) { return Put(h, RT_RCDATA, TResId::Number(1), 0, "small"); }));
    test::WriteAll(file, AppendSection(test::ReadAll(file), ".data", Pattern(100, 1), 0xC0000040));
    const QByteArray original = test::ReadAll(file);

    // 9000 bytes need more than the one page the resource section has, so .data would have to
    // move. The folder listing shows that no temporary file stays behind.
    EXPECT_FALSE(Update(
        file, [&](TResourceUpdateHandle h) { return Put(h, RT_RCDATA, TResId::Number(2), 0, Pattern(9000, 2)); }));
    EXPECT_EQ(test::ReadAll(file), original);
    EXPECT_EQ(FilesIn(folder), QStringList{"lib.dll"});

    // A change that keeps the virtual size moves nothing that others refer to.
    ASSERT_TRUE(
        Update(file, [&](TResourceUpdateHandle h) { return Put(h, RT_RCDATA, TResId::Number(1), 0, "other"); }));
    ExpectSoundFile(file);
    EXPECT_EQ(SectionNames(file), (QStringList{".rsrc", ".data"}));
}

// A debug directory behind the resources holds both addresses and file positions, so its entries
// must be adjusted when the section moves.
TEST(peRes, DebugDirectoryAfterResourcesMovesWithIt)
{
    struct TCase {
        uint32_t SizeField;
        int Moved; // entries whose positions follow the tail
    };
    // The size field decides how many entries count, with a started entry counting as one: 56
    // bytes are two entries of 28, while 28 bytes and 1 byte are one each.
    for (const TCase c : {TCase{56, 2}, TCase{1, 1}, TCase{28, 1}}) {
        SCOPED_TRACE(c.SizeField);
        const QString folder = test::NewTempFolder();
        const QString file = folder + "/lib.dll";
        ASSERT_TRUE(CreateTemplateLibrary(file));
        QByteArray bytes = test::ReadAll(file);
        const uint32_t debugVa = 0x2000;
        const uint32_t debugRaw = 0x400;
        // Two entries of 28 bytes, followed by two data blocks of 32 bytes.
        QByteArray section(2 * 28 + 64, '\0');
        for (int i = 0; i < 2; ++i) {
            // Each entry gets its type (2, CodeView), the size of its data, the address and the
            // file position. For the second entry these are 0x2000 + 56 + 32 = 0x2058 and 0x458.
            SetLe32(section.data() + i * 28 + 12, 2);
            SetLe32(section.data() + i * 28 + 16, 32);
            SetLe32(section.data() + i * 28 + 20, debugVa + 56 + 32 * uint32_t(i));
            SetLe32(section.data() + i * 28 + 24, debugRaw + 56 + 32 * uint32_t(i));
        }
        bytes = AppendSection(bytes, ".debug", section, 0x42000040);
        const THeaders h = ReadHeaders(bytes);
        ASSERT_EQ(h.Sections.back().VirtualAddress, debugVa);
        ASSERT_EQ(h.Sections.back().RawPointer, debugRaw);
        // Directory 6 is the debug directory.
        SetLe32(bytes.data() + h.DataDirectories + 8 * 6, debugVa);
        SetLe32(bytes.data() + h.DataDirectories + 8 * 6 + 4, c.SizeField);
        test::WriteAll(file, bytes);

        ASSERT_TRUE(Update(
            file, [&](TResourceUpdateHandle h) { return Put(h, RT_RCDATA, TResId::Number(1), 0, Pattern(10000, 1)); }));
        ExpectSoundFile(file);
        const QByteArray grown = test::ReadAll(file);
        const THeaders now = ReadHeaders(grown);
        const uint32_t D = now.Sections.back().VirtualAddress - debugVa;
        const uint32_t l = now.Sections.back().RawPointer - debugRaw;
        // The directories, one data entry and the 10000 bytes take 10088 bytes. That is three
        // pages instead of one, so addresses move by 0x2000, and 0x2800 bytes in the file instead
        // of 0x200, so positions move by 0x2600.
        EXPECT_EQ(D, 0x2000u);
        EXPECT_EQ(l, 0x2600u);
        EXPECT_EQ(now.DirectoryAddress(6, grown), debugVa + D);
        EXPECT_EQ(now.DirectorySize(6, grown), c.SizeField);
        for (int i = 0; i < 2; ++i) {
            const qsizetype at = now.Sections.back().RawPointer + 28 * i;
            // An entry outside the stated size keeps its old values. The first one is shifted, for
            // example from address 0x2038 to 0x4038.
            const uint32_t shift = i < c.Moved ? 1 : 0;
            EXPECT_EQ(Le32(grown.constData() + at + 20), debugVa + 56 + 32 * uint32_t(i) + shift * D) << i;
            EXPECT_EQ(Le32(grown.constData() + at + 24), debugRaw + 56 + 32 * uint32_t(i) + shift * l) << i;
        }
    }
}

// A signature no longer fits a file whose bytes have changed, so the update drops the table and
// clears its directory.
TEST(peRes, SignatureTableIsRemoved)
{
    if (!QFileInfo::exists(StubFolder + "zlib-x86-ansi"))
        GTEST_SKIP() << "nsis stubs missing";
    const QString folder = test::NewTempFolder();
    const QString file = folder + "/signed.exe";
    QByteArray bytes = test::ReadAll(StubFolder + "zlib-x86-ansi");
    const uint32_t certAt = uint32_t(bytes.size());
    QByteArray certificate(1024, '\x5A');
    // A certificate starts with its length, then the revision 0x0200 and the type 2, both 16 bits
    // with the low byte first.
    SetLe32(certificate.data() + 0, 1024);
    certificate[4] = 0;
    certificate[5] = 2;
    certificate[6] = 2;
    certificate[7] = 0;
    bytes += certificate;
    const THeaders h = ReadHeaders(bytes);
    // Directory 4 differs from the others in that it holds a file position and not an address.
    SetLe32(bytes.data() + h.DataDirectories + 8 * 4, certAt);
    SetLe32(bytes.data() + h.DataDirectories + 8 * 4 + 4, 1024);
    test::WriteAll(file, bytes);
    const auto before = AllResources(file);

    ASSERT_TRUE(Update(file, [&](TResourceUpdateHandle h) { return Put(h, RT_RCDATA, TResId::Number(1), 0, "x"); }));
    ExpectSoundFile(file);
    const QByteArray after = test::ReadAll(file);
    // The offsets from the old headers still hold, because the directories stay where they were.
    EXPECT_EQ(h.DirectoryAddress(4, after), 0u);
    EXPECT_EQ(h.DirectorySize(4, after), 0u);
    EXPECT_FALSE(after.contains(certificate.mid(8, 64)));
    // The one-byte resource adds nothing to the file's length, so the file ends exactly where the
    // table began.
    EXPECT_EQ(after.size(), certAt);
    auto now = AllResources(file);
    now.erase({"#10", "#1", 0});
    EXPECT_EQ(now, before);
}

TEST(peRes, FailureAtAnyStepLeavesTheOriginal)
{
    if (!QFileInfo::exists(StubFolder + "lzma-x86-ansi"))
        GTEST_SKIP() << "nsis stubs missing";
    const QString folder = test::NewTempFolder();
    const QString file = Copy(StubFolder + "lzma-x86-ansi", folder, "setup.exe");
    const QByteArray original = test::ReadAll(file);
    const QByteArray big = Pattern(100000, 7);
    // The last call names resource 0 in language 0, which asks for the whole type to be deleted.
    // Together the three calls add, replace and delete in one update.
    auto edit = [&](TResourceUpdateHandle h) {
        return Put(h, RT_RCDATA, TResId::Number(5), 0, big) && Put(h, RT_ICON, TResId::Number(1), 1033, "tiny") &&
               Drop(h, 5, TResId::Number(0), 0);
    };
    // Writes fail once the new file reaches the limit: in the copied head, the new
    // section, its padding and the last bytes.
    const qint64 finalSize = [&] {
        const QString probe = Copy(file, folder, "probe.exe");
        EXPECT_TRUE(Update(probe, edit));
        const qint64 size = QFileInfo(probe).size();
        QFile::remove(probe);
        return size;
    }();
    // The last limit is one byte short of the finished file, so even a failure on the final byte
    // must be noticed.
    for (const qint64 limit : {qint64(0), qint64(100), qint64(4096), qint64(0x16800), qint64(0x16900), qint64(0x20000),
                               finalSize - 600, finalSize - 1}) {
        SCOPED_TRACE(limit);
        {
            // The limit lasts only for this block, so the checks after it run without it.
            test::FileSizeLimit cap(limit);
            EXPECT_FALSE(Update(file, edit));
        }
        EXPECT_EQ(test::ReadAll(file), original);
        EXPECT_EQ(FilesIn(folder), QStringList{"setup.exe"});
    }

    // Spill data that cannot be kept fails the update, leaving the tree as it was.
    TResourceUpdateHandle handle = BeginUpdateResourceW(file, false);
    ASSERT_NE(handle, nullptr);
    {
        test::FileSizeLimit cap(1000);
        EXPECT_FALSE(Put(handle, RT_RCDATA, TResId::Number(5), 0, big));
    }
    QByteArray data;
    // The failed call must not leave an empty or partial resource in the tree. The handle stays
    // usable, as the smaller resource put next shows.
    EXPECT_FALSE(GetResourceW(handle, TResId::Number(RT_RCDATA), TResId::Number(5), 0, data));
    EXPECT_TRUE(Put(handle, RT_RCDATA, TResId::Number(5), 0, Pattern(100, 1)));

    // While one update is open the file cannot be opened for another.
    EXPECT_EQ(BeginUpdateResourceW(file, false), nullptr);
    EXPECT_EQ(GetResourceUpdateError(), ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(EndUpdateResourceW(handle, true));
    EXPECT_EQ(test::ReadAll(file), original);

    // A file that changed under an open update is not overwritten with stale data.
    handle = BeginUpdateResourceW(file, false);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(Put(handle, RT_RCDATA, TResId::Number(5), 0, Pattern(100, 1)));
    const QByteArray changed = original + QByteArray(512, 'z');
    // The content is changed behind the open update, so the commit has to refuse. The file must
    // then hold the foreign change, neither the update's result nor the old bytes.
    ASSERT_TRUE(test::WriteAll(file, changed));
    EXPECT_FALSE(EndUpdateResourceW(handle, false));
    EXPECT_EQ(test::ReadAll(file), changed);
    ASSERT_TRUE(test::WriteAll(file, original));
    handle = BeginUpdateResourceW(file, false);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(Put(handle, RT_RCDATA, TResId::Number(5), 0, Pattern(100, 1)));
    const QString other = Copy(file, folder, "other.exe");
    // This time another file with the same bytes takes over the path. Content and length cannot
    // reveal it, so the commit has to notice that the path leads to a different file.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
    EXPECT_FALSE(EndUpdateResourceW(handle, false));
    EXPECT_EQ(test::ReadAll(file), original);
    EXPECT_EQ(FilesIn(folder), QStringList{"setup.exe"});

    // Calls without a handle do nothing and fail.
    EXPECT_FALSE(UpdateResourceW(nullptr, TResId::Number(1), TResId::Number(1), 0, "x", 1));
    EXPECT_FALSE(EndUpdateResourceW(nullptr, false));
    EXPECT_FALSE(DeleteIconGroupResourceW(nullptr, TResId::Number(1), 0));
    // The handle was ended by the failed commit above, so ending it again must fail and not act a
    // second time.
    EXPECT_FALSE(EndUpdateResourceW(handle, false));
}

// The result is written to a new file, so mode and owner have to be carried over from the old one.
TEST(peRes, KeepsPermissionsAndOwner)
{
    const QString folder = test::NewTempFolder();
    const QString file = folder + "/lib.icl";
    ASSERT_TRUE(CreateTemplateLibrary(file));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    // Only root may give a file to another user, so the owner is checked only then. The numbers
    // need no matching accounts.
    const bool canChown = ::geteuid() == 0;
    if (canChown) {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 1234, 2345), 0);
    }
    ASSERT_TRUE(Update(file, [&](TResourceUpdateHandle h) { return Put(h, RT_RCDATA, TResId::Number(1), 0, "x"); }));
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    // The mask drops the file type and leaves the permission and special bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (canChown) {
        EXPECT_EQ(status.st_uid, 1234u);
        EXPECT_EQ(status.st_gid, 2345u);
    }
}

TEST(peRes, RefusesWhatItCannotRewrite)
{
    const QString folder = test::NewTempFolder();
    const QByteArray library = TemplateLibraryBytes();
    const THeaders h = ReadHeaders(library);
    // 224 is the length of the 32-bit optional header: 96 bytes of fields and 16 directories of
    // eight bytes.
    const uint32_t table = h.Nt + 24 + 224;
    // The file position of the root resource directory, from which the damaged trees below are
    // built. Its section has the address 0x1000.
    const uint32_t root = 0x200;

    // Damage must be found when the update begins, with the given error and without touching the
    // file.
    auto refused = [&](const QByteArray& bytes, uint32_t error) {
        const QString file = folder + "/case.dll";
        test::WriteAll(file, bytes);
        test::AddFuzzSeed("PERes", bytes);
        EXPECT_EQ(BeginUpdateResourceW(file, false), nullptr);
        EXPECT_EQ(GetResourceUpdateError(), error);
        EXPECT_EQ(test::ReadAll(file), bytes);
    };
    QByteArray upx = library;
    // Five bytes replace five, so only the section's name changes and everything else stays in
    // place.
    upx.replace(table, 5, QByteArray("UPX0\0", 5));
    refused(upx, ERROR_FILE_NOT_FOUND);
    QByteArray noResources = library;
    // Offset 16 is directory 2, the resource table; an address of zero means that the file has
    // none.
    SetLe32(noResources.data() + h.DataDirectories + 16, 0);
    refused(noResources, ERROR_FILE_NOT_FOUND);
    QByteArray notPE = library;
    notPE[h.Nt] = 'X';
    refused(notPE, ERROR_BAD_EXE_FORMAT);
    refused(library.left(200), ERROR_BAD_EXE_FORMAT);

    // A directory whose entry leads back to itself, entries past the section and a
    // fourth directory level.
    QByteArray loop = library;
    // A directory is 16 bytes long and has its count of numbered entries at offset 14. The high
    // bit in an entry's second field marks a subdirectory and the rest is its offset, here 0, the
    // root itself.
    loop[root + 14] = 1;
    SetLe32(loop.data() + root + 16, 1);
    SetLe32(loop.data() + root + 20, 0x80000000u);
    refused(loop, ERROR_INVALID_DATA);
    QByteArray outside = library;
    // 100 entries would need 16 + 100 * 8 = 816 bytes, more than the 512 of the section.
    outside[root + 14] = 100;
    refused(outside, ERROR_INVALID_DATA);
    QByteArray deep = library;
    // Each directory with one entry takes 24 bytes, so they lie at 0, 24, 48 and 72. The tree may
    // have only the levels type, name and language, but here the third still leads to another
    // directory.
    for (uint32_t level = 0; level < 4; ++level) {
        const uint32_t at = root + level * 24;
        deep[at + 14] = 1;
        SetLe32(deep.data() + at + 16, 1);
        SetLe32(deep.data() + at + 20, 0x80000000u | ((level + 1) * 24));
    }
    refused(deep, ERROR_INVALID_DATA);
    QByteArray badData = library;
    badData[root + 14] = 1;
    SetLe32(badData.data() + root + 16, 1);
    // Without the high bit the offset leads to a data entry, here directly below the root. It
    // claims 0x1000 bytes from address 0x1100, which ends at 0x2100, beyond the section.
    SetLe32(badData.data() + root + 20, 24);
    SetLe32(badData.data() + root + 24, 0x1000 + 0x100);
    SetLe32(badData.data() + root + 28, 0x1000);
    refused(badData, ERROR_INVALID_DATA);

    EXPECT_EQ(BeginUpdateResourceW(folder + "/missing.dll", false), nullptr);
    EXPECT_EQ(GetResourceUpdateError(), ERROR_FILE_NOT_FOUND);
}

TEST(peRes, RefusesNamesThatCostFarMoreThanTheFileHolds)
{
    // One 65535-character name that a hundred type entries all point at: a few
    // hundred kilobytes of file that would be read as megabytes of names, and far
    // more with more entries.
    const uint32_t entries = 100;
    // The section holds the root with its entries, then one empty 16-byte directory for each
    // entry, then the name. That puts the directories at 16 + 800 = 816 and the name at 816 + 1600
    // = 2416.
    const uint32_t subdirectories = 16 + 8 * entries;
    const uint32_t nameAt = subdirectories + 16 * entries;
    // Rounded up to whole blocks of 0x200: 2418 + 131070 = 133488 bytes become 133632. Read once
    // for each entry, the name would come to about 13 MB.
    const uint32_t sectionSize = (nameAt + 2 + 2 * 65535 + 0x1FF) / 0x200 * 0x200;
    // Only the headers are kept; the section built below takes the place of the template's own.
    QByteArray file = TemplateLibraryBytes().left(0x200);
    const THeaders h = ReadHeaders(file);
    const uint32_t table = h.Nt + 24 + 224;
    QByteArray section(qsizetype(sectionSize), '\0');
    section[14] = char(entries & 0xFF);
    for (uint32_t i = 0; i < entries; ++i) {
        // The high bit in the first field marks a name given by offset. All entries share one
        // offset, while each has its own subdirectory.
        SetLe32(section.data() + 16 + 8 * i, 0x80000000u | nameAt);
        SetLe32(section.data() + 16 + 8 * i + 4, 0x80000000u | (subdirectories + 16 * i));
    }
    // The name starts with its length in characters, 0xFFFF. The characters are 16 bits wide, so
    // only every second byte is set below and the others stay zero.
    section[nameAt] = char(0xFF);
    section[nameAt + 1] = char(0xFF);
    for (uint32_t c = 0; c < 65535; ++c)
        section[nameAt + 2 + 2 * c] = 'A';
    file += section;
    // The larger section has to be stated in its header, in the resource directory and in the size
    // of the image, so that the names remain the only reason to refuse the file.
    SetLe32(file.data() + table + 8, sectionSize);
    SetLe32(file.data() + table + 16, sectionSize);
    SetLe32(file.data() + h.DataDirectories + 16 + 4, sectionSize);
    SetLe32(file.data() + h.Nt + 24 + 56, 0x1000 + (sectionSize + 0xFFF) / 0x1000 * 0x1000);

    const QString path = test::NewTempFolder() + "/names.dll";
    test::WriteAll(path, file);
    const TResourceUpdateHandle handle = BeginUpdateResourceW(path, false);
    EXPECT_EQ(handle, nullptr);
    // If the file is accepted after all, the test has failed, but the update still has to be
    // ended.
    if (handle)
        EndUpdateResourceW(handle, true);
    else
        EXPECT_EQ(GetResourceUpdateError(), ERROR_INVALID_DATA);
    EXPECT_EQ(test::ReadAll(path), file);
}

TEST(peRes, GroupDeletionReadsOnlyTheGroupEntries)
{
    // Two thousand icon groups whose entries all name one 16 MB block: deleting one
    // looks at the entries of the others, not at the whole block each time.
    const QByteArray file = test::SharedBlockIconLibrary(2000, 16u << 20);
    const QString path = test::NewTempFolder() + "/shared.dll";
    ASSERT_TRUE(test::WriteAll(path, file));

    const TResourceUpdateHandle handle = BeginUpdateResourceW(path, false);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(DeleteIconGroupResourceW(handle, TResId::Number(1), 0));
    QByteArray group;
    EXPECT_FALSE(GetIconGroupResourceW(handle, TResId::Number(1), 0, group));
    EXPECT_TRUE(GetIconGroupResourceW(handle, TResId::Number(2), 0, group));
    // Discarded on purpose: the deletion is what is tested here, not the writing of the file.
    EXPECT_TRUE(EndUpdateResourceW(handle, true));
}

// Follows one library through several updates to check the order of the tree, the handling of
// large data and the rules for deleting languages, groups and whole types.
TEST(peRes, TreeOrderSpillFilesAndDeletion)
{
    if (!test::HaveTool("wrestool"))
        GTEST_SKIP() << "wrestool missing";
    const QString folder = test::NewTempFolder();
    const QString file = folder + "/lib.dll";
    ASSERT_TRUE(CreateTemplateLibrary(file));
    const QString tmp = QDir::tempPath();
    // Taken before the update begins, so that any file it leaves in the temporary folder shows up
    // in the later comparison.
    const QStringList tmpBefore = FilesIn(tmp);

    TResourceUpdateHandle h = BeginUpdateResourceW(file, false);
    ASSERT_NE(h, nullptr);
    // Identifiers and names are put in out of order, and 15 follows after the names, so the order
    // read back must come from sorting.
    for (const uint16_t id : {30, 10, 20})
        ASSERT_TRUE(Put(h, RT_GROUP_ICON, TResId::Number(id), 0, IconGroup({id}, 4)));
    for (const char* name : {"ZETA", "ALPHA", "Mid"})
        ASSERT_TRUE(Put(h, RT_GROUP_ICON, TResId::Name(name), 0, IconGroup({1}, 4)));
    ASSERT_TRUE(Put(h, RT_GROUP_ICON, TResId::Number(15), 0, IconGroup({15}, 4)));
    // Data above 32768 bytes goes to a private temporary file, gone after the update.
    ASSERT_TRUE(Put(h, RT_RCDATA, TResId::Number(1), 0, Pattern(32768, 1)));
    ASSERT_TRUE(Put(h, RT_RCDATA, TResId::Number(2), 0, Pattern(32769, 2)));
    QByteArray data;
    // Read back while the update is still open, so the data has to come from the temporary file.
    ASSERT_TRUE(GetResourceW(h, TResId::Number(RT_RCDATA), TResId::Number(2), 0, data));
    EXPECT_EQ(data, Pattern(32769, 2));
    for (const uint16_t language : {1033, 0, 1031})
        ASSERT_TRUE(Put(h, RT_RCDATA, TResId::Name("LANGS"), language, QByteArray::number(language)));
    ASSERT_TRUE(EndUpdateResourceW(h, false));
    EXPECT_EQ(FilesIn(tmp), tmpBefore);
    ExpectSoundFile(file);

    TPEResourceReader reader;
    ASSERT_TRUE(reader.Open(file));
    QStringList order;
    for (const TResId& name : reader.GetNames(TResId::Number(RT_GROUP_ICON)))
        order << name.ToText();
    // Names come before numbers, and each kind is in ascending order.
    EXPECT_EQ(order, (QStringList{"ALPHA", "Mid", "ZETA", "#10", "#15", "#20", "#30"}));
    EXPECT_EQ(reader.GetLanguages(TResId::Number(RT_RCDATA), TResId::Name("LANGS")),
              (std::vector<uint16_t>{0, 1031, 1033}));
    EXPECT_EQ(reader.Load(TResId::Number(RT_RCDATA), TResId::Number(1)), Pattern(32768, 1));
    EXPECT_EQ(reader.Load(TResId::Number(RT_RCDATA), TResId::Number(2)), Pattern(32769, 2));
    reader.Close();
    // Seven groups, two numbered data resources and three languages of LANGS make twelve rows.
    EXPECT_EQ(WrestoolListing(file).size(), 12);

    // Language 0 with no leaf of that language deletes every language of the name; a
    // group's member that another group lists stays.
    ASSERT_TRUE(Update(file, [&](TResourceUpdateHandle h) {
        // LANGS still has a leaf of language 0, so only that one goes. Icon 1 stays because Mid
        // and ZETA list it too, while icon 10 goes with its only group. Deleting group 99, which
        // does not exist, still counts as success.
        return Put(h, RT_ICON, TResId::Number(1), 0, "one") && Put(h, RT_ICON, TResId::Number(10), 0, "ten") &&
               Drop(h, RT_RCDATA, TResId::Name("LANGS"), 0) && DeleteIconGroupResourceW(h, TResId::Name("ALPHA"), 0) &&
               DeleteIconGroupResourceW(h, TResId::Number(10), 0) && DeleteIconGroupResourceW(h, TResId::Number(99), 0);
    }));
    ASSERT_TRUE(Update(file, [&](TResourceUpdateHandle h) {
        // Language 7 does not exist, so this call succeeds and removes nothing; 1031 and 1033 are
        // still there afterwards.
        return Drop(h, RT_RCDATA, TResId::Name("LANGS"), 7) && Drop(h, RT_RCDATA, TResId::Number(2), 0);
    }));
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.GetLanguages(TResId::Number(RT_RCDATA), TResId::Name("LANGS")),
              (std::vector<uint16_t>{1031, 1033}));
    EXPECT_TRUE(reader.Find(TResId::Number(RT_ICON), TResId::Number(1), 0).has_value());
    EXPECT_FALSE(reader.Find(TResId::Number(RT_ICON), TResId::Number(10), 0).has_value());
    EXPECT_FALSE(reader.Find(TResId::Number(RT_GROUP_ICON), TResId::Name("ALPHA")).has_value());
    reader.Close();
    ASSERT_TRUE(Update(file, [&](TResourceUpdateHandle h) {
        // Language 0 is gone by now, so the same call as before now removes every language of
        // LANGS. Name 0 with language 0 removes all remaining groups and with them the type.
        return Drop(h, RT_RCDATA, TResId::Name("LANGS"), 0) && Drop(h, RT_GROUP_ICON, TResId::Number(0), 0);
    }));
    ASSERT_TRUE(reader.Open(file));
    EXPECT_FALSE(reader.FindType(TResId::Number(RT_GROUP_ICON)));
    EXPECT_TRUE(reader.GetNames(TResId::Number(RT_RCDATA)) == std::vector<TResId>{TResId::Number(1)});
    ExpectSoundFile(file);
}

TEST(peRes, ChecksumMatchesTheStandardAlgorithm)
{
    // The template is 0x400 bytes long, so the three sizes add nothing, one byte, and a word with
    // a single byte after it. The last two make the length odd.
    for (const int size : {0x400, 0x401, 0x403}) {
        QByteArray bytes = TemplateLibraryBytes();
        bytes.append(Pattern(size - 0x400, uint32_t(size)));
        const uint32_t field = Le32(bytes.constData() + 60) + 88;
        EXPECT_EQ(ComputePEChecksum(bytes, field), ReferenceChecksum(bytes));
    }
}

// With the second argument set, the update starts without the old resources, and what is put in
// becomes the whole content.
TEST(peRes, DeleteExistingStartsFromAnEmptyDirectory)
{
    if (!QFileInfo::exists(StubFolder + "zlib-x86-ansi"))
        GTEST_SKIP() << "nsis stubs missing";
    const QString folder = test::NewTempFolder();
    const QString file = Copy(StubFolder + "zlib-x86-ansi", folder, "setup.exe");
    TResourceUpdateHandle h = BeginUpdateResourceW(file, true);
    ASSERT_NE(h, nullptr);
    QByteArray data;
    // The stub does have group 103, so this fails only because the tree starts empty.
    EXPECT_FALSE(GetIconGroupResourceW(h, TResId::Number(103), 1033, data));
    ASSERT_TRUE(Put(h, RT_RCDATA, TResId::Number(1), 0, "only"));
    ASSERT_TRUE(EndUpdateResourceW(h, false));
    ExpectSoundFile(file);
    const auto all = AllResources(file);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.begin()->second, QByteArray("only"));
    // The old resources must also be gone from the file itself, not just from the directory.
    EXPECT_LT(QFileInfo(file).size(), QFileInfo(StubFolder + "zlib-x86-ansi").size());
}

} // namespace velto
