/*
 * Checks the resource reader on real, generated and deliberately damaged executables. Listings of
 * real modules are compared with those of wrestool, while hand-made PE and NE images give exact
 * control over each offset and count. A damaged resource directory must not stop the module from
 * opening; it only shortens the list, whereas a bad header is refused. Throughout, whatever the
 * reader lists must lie inside the file and be readable. Tests that need external tools or
 * installed stubs are skipped when these are missing.
 */
#include "Platform/PEResourceReader.h"
#include "Platform/ByteOrder.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace velto {

namespace {

// Both 32-bit and 64-bit stubs are included; the test takes the expected format from "amd64" in
// the path.
const char* const NsisStubs[] = {"/usr/share/nsis/Stubs/zlib-x86-unicode", "/usr/share/nsis/Stubs/zlib-amd64-unicode",
                                 "/usr/share/nsis/Stubs/lzma-x86-ansi", "/usr/share/nsis/Stubs/bzip2-amd64-unicode"};

// A PE32 file with one section that holds the given resource directory at
// virtual address 0x1000 and file offset 0x200.
QByteArray MakePE(const QByteArray& resources, uint32_t sectionSize = 0)
{
    // The headers take 352 bytes: the PE signature is at 64, the optional header at 88 and the
    // single section header at 312. The rest up to 0x200 is padding, so a resource at tree offset
    // n lies at file offset 0x200 + n.
    QByteArray file(0x200, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    // The field at offset 60 tells where the PE signature starts.
    SetLe32(file.data() + 60, 64);
    file.replace(64, 4, QByteArray("PE\0\0", 4));
    file[68] = char(0x4C);
    file[69] = 1;
    file[70] = 1; // one section
    // Size of the optional header; the section table follows directly, at 88 + 224 = 312.
    file[84] = char(224);
    const int optional = 88;
    file[optional] = 0x0B;
    file[optional + 1] = 0x01;
    // Sixteen data directories follow at offset 96, eight bytes each. The resource directory is
    // the third, hence the 16 added below.
    SetLe32(file.data() + optional + 92, 16);
    SetLe32(file.data() + optional + 96 + 16, 0x1000);
    SetLe32(file.data() + optional + 96 + 20, uint32_t(resources.size()));
    const int section = optional + 224;
    file.replace(section, 5, ".rsrc");
    // A nonzero sectionSize lets the section header claim more bytes than are really appended.
    const uint32_t size = sectionSize ? sectionSize : uint32_t(resources.size());
    SetLe32(file.data() + section + 8, size);
    SetLe32(file.data() + section + 12, 0x1000);
    SetLe32(file.data() + section + 16, size);
    SetLe32(file.data() + section + 20, 0x200);
    return file + resources;
}

// Writes one directory level: a 16-byte header and eight bytes per entry, so a directory with n
// entries takes 16 + 8n bytes. The offsets in the hand-made trees are counted with this. The
// entries are all counted as numbered ones, and the count of named ones stays 0.
QByteArray Directory(const std::vector<std::pair<uint32_t, uint32_t>>& entries)
{
    QByteArray bytes(12, '\0');
    PutLe16(bytes, 0);
    PutLe16(bytes, uint32_t(entries.size()));
    for (const auto& [name, data] : entries) {
        PutLe32(bytes, name);
        PutLe32(bytes, data);
    }
    return bytes;
}

// The 16-byte leaf of the tree. Unlike the directory offsets, which count from the start of the
// tree, its first field is a virtual address, so callers add 0x1000.
QByteArray DataEntry(uint32_t rva, uint32_t size)
{
    QByteArray bytes;
    PutLe32(bytes, rva);
    PutLe32(bytes, size);
    PutLe32(bytes, 0);
    PutLe32(bytes, 0);
    return bytes;
}

// The top bit of an entry's second field marks a subdirectory instead of a data entry. In the
// first field the same bit marks the offset of a name string.
constexpr uint32_t Sub = 0x80000000u;

// Type 3, name 1, language 1033, data "abcd": directories at 0, 24 and 48, the data
// entry at 72 and the data at 88.
QByteArray ValidTree()
{
    return Directory({{3, Sub | 24}}) + Directory({{1, Sub | 48}}) + Directory({{1033, 72}}) +
           DataEntry(0x1000 + 88, 4) + "abcd";
}

// The reader's directory in wrestool's listing notation, without the offsets
// (wrestool gives relative virtual addresses, the reader file offsets).
QString OurListing(const TPEResourceReader& reader)
{
    auto text = [](const TResId& id) {
        return id.IsNumber() ? QString::number(id.GetNumber()) : "'" + id.GetName() + "'";
    };
    QStringList lines;
    for (const TResourceType& type : reader.GetTypes())
        for (const TResourceName& name : type.Names)
            for (const TResourceLanguage& language : name.Languages)
                lines << QString("%1 %2 %3 %4")
                             .arg(text(type.Type), text(name.Name))
                             .arg(language.Language)
                             .arg(language.Data.Size);
    return lines.join('\n');
}

// Brings wrestool's output into the form of OurListing, leaving out the offset. Failures come back
// as text, so the comparison in the test fails and shows the reason.
QString WrestoolListing(const QString& file)
{
    QByteArray out;
    if (test::RunTool("wrestool", {"-l", file}, &out) != 0)
        return "wrestool failed";
    static const QRegularExpression line(
        R"(^--type=(\S+) --name=(\S+) --language=(\d+) \[.*offset=0x([0-9a-f]+) size=(\d+)\])");
    QStringList lines;
    for (const QString& row : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
        const auto match = line.match(row);
        // An unknown row ends the listing; skipping it could hide a resource that the reader
        // missed.
        if (!match.hasMatch())
            return "unexpected: " + row;
        lines << QString("%1 %2 %3 %4").arg(match.captured(1), match.captured(2), match.captured(3), match.captured(5));
    }
    return lines.join('\n');
}

// Whatever a reader lists must be readable.
bool AllListedReadable(const TPEResourceReader& reader)
{
    for (const TResourceType& type : reader.GetTypes())
        for (const TResourceName& name : type.Names)
            for (const TResourceLanguage& language : name.Languages)
                if (!reader.ReadData(language.Data))
                    return false;
    return true;
}

QString WritePng(const QString& folder, const QString& name, int width, int height, uint32_t seed)
{
    // Seed 0 gives a smooth picture that compresses well, for large sizes.
    TGPBitmap bitmap = test::RandomBitmap(width, height, seed);
    if (seed == 0)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bitmap.ScanLine(y)[x] = 0xFF000000u | uint32_t(x << 16) | uint32_t(y << 8) | uint32_t((x + y) & 0xFF);
    QByteArray png;
    TPngCodec::Encode(bitmap, png);
    const QString path = folder + "/" + name;
    test::WriteAll(path, png);
    return path;
}

// A library made by windres: numbered and named icon groups, a cursor, a raw data
// resource and a group in two languages.
QString BuildFixture(const QString& folder, bool is64)
{
    // The two small pictures are random and the 256 pixel one is smooth, which keeps the fixture
    // small for the tests that open it again and again.
    const QString a = WritePng(folder, "a16.png", 16, 16, 1);
    const QString b = WritePng(folder, "b32.png", 32, 32, 2);
    const QString c = WritePng(folder, "c256.png", 256, 256, 0);
    const QString ico = folder + "/a.ico";
    const QString cur = folder + "/c.cur";
    // Returns an empty name if icotool fails, which the callers check before going on.
    if (test::RunTool("icotool", {"-c", "-o", ico, a, b, "-r", c}) != 0 ||
        test::RunTool("icotool", {"-c", "--cursor", "-X", "3", "-Y", "9", "-o", cur, b}) != 0)
        return {};
    test::WriteAll(folder + "/blob.bin", "some raw bytes");
    // LANGUAGE applies to the statements after it, so icon 1 exists twice. The identifier is the
    // sublanguage times 1024 plus the language: 9, 1 gives 1033 and 7, 1 gives 1031.
    const QString script = QString("LANGUAGE 9, 1\n"
                                   "1 ICON \"%1\"\n"
                                   "MyIcon ICON \"%1\"\n"
                                   "7 CURSOR \"%2\"\n"
                                   "PICTURE RCDATA \"%3\"\n"
                                   "LANGUAGE 7, 1\n"
                                   "1 ICON \"%1\"\n")
                               .arg(ico, cur, folder + "/blob.bin");
    return test::BuildResourceDll(folder, is64 ? "fixture64" : "fixture32", script, is64);
}

} // namespace

TEST(PEResourceReader, ResId)
{
    EXPECT_EQ(TResId::FromText("#14")->GetNumber(), 14);
    EXPECT_TRUE(TResId::FromText("#0")->IsNumber());
    EXPECT_EQ(TResId::FromText("ICONS")->GetName(), "ICONS");
    // A number after # must be plain decimal digits and fit in 16 bits, so 65536 is just too large
    // and even a trailing space is refused.
    for (const char* bad : {"#", "#x1", "#65536", "#-1", "#1 "})
        EXPECT_FALSE(TResId::FromText(bad)) << bad;
    EXPECT_EQ(TResId::Number(301).ToText(), "#301");
    EXPECT_EQ(TResId::Name("MainIcon"), TResId::Name("MAINICON"));
    // A name made of digits is still not the number.
    EXPECT_FALSE(TResId::Name("1") == TResId::Number(1));
}

TEST(PEResourceReader, ListsLikeWrestoolForNsisStubs)
{
    for (const char* installer : NsisStubs) {
        if (!QFile::exists(installer))
            GTEST_SKIP() << "nsis stubs missing";
        // The whole listing is compared as one text, so the order of the entries has to agree too.
        TPEResourceReader reader;
        ASSERT_TRUE(reader.Open(installer)) << installer;
        EXPECT_EQ(OurListing(reader), WrestoolListing(installer)) << installer;
        EXPECT_EQ(reader.GetFormat(),
                  QString(installer).contains("amd64") ? TPEResourceReader::efPE64 : TPEResourceReader::efPE32);
    }
}

TEST(PEResourceReader, ListsAndLoadsLikeWrestoolForBuiltLibraries)
{
    if (!test::HaveTool("x86_64-w64-mingw32-windres") || !test::HaveTool("icotool"))
        GTEST_SKIP() << "mingw-w64 or icoutils missing";
    const QString folder = test::NewTempFolder();
    for (bool is64 : {false, true}) {
        const QString dll = BuildFixture(folder, is64);
        ASSERT_FALSE(dll.isEmpty());
        // Opening from a path and from bytes in memory must give the same results.
        for (bool fromMemory : {false, true}) {
            TPEResourceReader reader;
            ASSERT_TRUE(fromMemory ? reader.OpenData(test::ReadAll(dll)) : reader.Open(dll));
            EXPECT_EQ(OurListing(reader), WrestoolListing(dll));

            const TResId groupIcon = TResId::Number(RT_GROUP_ICON);
            const std::vector<TResId> names = reader.GetNames(groupIcon);
            ASSERT_EQ(names.size(), 2u);
            // Named entries come before numbered ones, and the name is listed in capitals although
            // the script says MyIcon.
            EXPECT_EQ(names[0].GetName(), "MYICON");
            EXPECT_EQ(names[1].GetNumber(), 1);
            // Languages are listed in the directory's order, lowest identifier first.
            EXPECT_EQ(reader.GetLanguages(groupIcon, TResId::Number(1)), (std::vector<uint16_t>{1031, 1033}));

            // Named lookups ignore case; without a language the first one listed wins.
            const auto raw = reader.Load(TResId::Number(RT_RCDATA), TResId::Name("picture"));
            ASSERT_TRUE(raw);
            EXPECT_EQ(*raw, QByteArray("some raw bytes"));
            // Leaving out the language picks 1031 here, the first in the list above.
            EXPECT_EQ(reader.Find(groupIcon, TResId::Number(1))->Offset,
                      reader.Find(groupIcon, TResId::Number(1), 1031)->Offset);
            EXPECT_NE(reader.Find(groupIcon, TResId::Number(1), 1031)->Offset,
                      reader.Find(groupIcon, TResId::Number(1), 1033)->Offset);
            // A language that is not there gives no result; there is no fallback to another one.
            EXPECT_FALSE(reader.Find(groupIcon, TResId::Number(1), 1036));
            EXPECT_FALSE(reader.Find(groupIcon, TResId::Number(2)));
            EXPECT_FALSE(reader.Find(TResId::Number(99), TResId::Number(1)));

            QByteArray expected;
            ASSERT_EQ(
                test::RunTool("wrestool", {"-x", "--raw", "--type=14", "--name=1", "--language=1031", dll}, &expected),
                0);
            // The group directory itself must match byte for byte what wrestool extracts.
            EXPECT_EQ(*reader.Load(groupIcon, TResId::Number(1), 1031), expected);
        }
    }
}

TEST(PEResourceReader, HandMadeDirectory)
{
    TPEResourceReader reader;
    ASSERT_TRUE(reader.OpenData(MakePE(ValidTree())));
    EXPECT_EQ(reader.GetFormat(), TPEResourceReader::efPE32);
    EXPECT_EQ(*reader.Load(TResId::Number(3), TResId::Number(1), 1033), QByteArray("abcd"));
    // After Close the lists must be empty as well, so nothing of the old module can be looked up.
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(reader.GetTypes().empty());
}

// Damaged directories: the reader still opens the module and lists what is sound.
TEST(PEResourceReader, DamagedDirectoriesListWhatIsSound)
{
    struct TCase {
        const char* What;
        QByteArray Tree;
        int Types;
        int Languages;
    };
    // The name directory starts at 24 and its entry at 24 + 16 = 40. The whole tree has 92 bytes,
    // so a string at offset 200 lies outside the section.
    QByteArray nameBeyond = ValidTree();
    SetLe32(nameBeyond.data() + 16 + 24, Sub | 200); // name directory's entry names a string outside
    nameBeyond[16 + 24 + 3] = char(0x80);
    // Both counts of the name directory become 65535. At eight bytes each the entries would need
    // over a million bytes, far more than the section holds.
    QByteArray hugeCount = ValidTree();
    hugeCount[24 + 12] = char(0xFF);
    hugeCount[24 + 13] = char(0xFF);
    hugeCount[24 + 14] = char(0xFF);
    hugeCount[24 + 15] = char(0xFF);
    // A type is missing from the result when its own entry or directory is unusable, or when that
    // directory was already used. If the fault lies deeper, the type stays but has no languages.
    // The sizes miss by little where they can: data of 5 bytes at 88 ends at 93 in a section of
    // 92. With size 0xFFFFFFF0 the end of the data, 0x1058 + 0xFFFFFFF0, wraps to 0x1048 in 32
    // bits and would look valid.
    const TCase cases[] = {
        {"root points to itself", Directory({{3, Sub | 0}}), 0, 0},
        {"name level points back to root", Directory({{3, Sub | 24}}) + Directory({{1, Sub | 0}}), 1, 0},
        {"two types share one directory",
         Directory({{3, Sub | 32}, {5, Sub | 32}}) + Directory({{1, Sub | 56}}) + Directory({{1033, 80}}) +
             DataEntry(0x1000 + 96, 4) + "abcd",
         1, 1},
        {"overlapping directories",
         Directory({{3, Sub | 32}, {5, Sub | 36}}) + Directory({{1, 56}}) + QByteArray(40, 0), 1, 0},
        {"language level points to a directory",
         Directory({{3, Sub | 24}}) + Directory({{1, Sub | 48}}) + Directory({{1033, Sub | 72}}) +
             Directory({{1, 96}}) + DataEntry(0x1000 + 112, 4) + "abcd",
         1, 0},
        {"data outside the section",
         Directory({{3, Sub | 24}}) + Directory({{1, Sub | 48}}) + Directory({{1033, 72}}) + DataEntry(0x5000, 4), 1,
         0},
        {"data runs past the section",
         Directory({{3, Sub | 24}}) + Directory({{1, Sub | 48}}) + Directory({{1033, 72}}) + DataEntry(0x1000 + 88, 5) +
             "abcd",
         1, 0},
        {"data size wraps around",
         Directory({{3, Sub | 24}}) + Directory({{1, Sub | 48}}) + Directory({{1033, 72}}) +
             DataEntry(0x1000 + 88, 0xFFFFFFF0u) + "abcd",
         1, 0},
        {"name string outside", nameBeyond, 1, 0},
        {"entry count beyond the section", hugeCount, 0, 0},
        {"identifier above 16 bits", Directory({{0x10003, Sub | 24}}) + Directory({}), 0, 0},
        {"directory offset past everything", Directory({{3, Sub | 0x7FFFFFF0}}), 0, 0},
        {"truncated root", QByteArray(10, 0), 0, 0},
    };
    for (const TCase& c : cases) {
        TPEResourceReader reader;
        // Opening must succeed in each case, since only the resource tree is damaged and the
        // headers are sound.
        ASSERT_TRUE(reader.OpenData(MakePE(c.Tree))) << c.What;
        int languages = 0;
        for (const TResourceType& type : reader.GetTypes())
            for (const TResourceName& name : type.Names)
                languages += int(name.Languages.size());
        EXPECT_EQ(int(reader.GetTypes().size()), c.Types) << c.What;
        EXPECT_EQ(languages, c.Languages) << c.What;
    }
}

TEST(PEResourceReader, ReadsFilesPiecewise)
{
    // A large resource, and a small one that straddles a 64 KiB boundary of the file.
    QByteArray tree = Directory({{3, Sub | 24}}) + Directory({{1, Sub | 56}, {2, Sub | 80}}) +
                      Directory({{1033, 104}}) + Directory({{1033, 120}}) + DataEntry(0x1000 + 136, 200000) +
                      DataEntry(0x1000 + 65530 - 0x200, 20);
    // The data starts at 136, after four directories and two data entries. The i >> 8 term makes
    // neighbouring blocks of 256 bytes differ, so a read that is off by one such block shows up.
    for (int i = 0; tree.size() < 136 + 200000; ++i)
        tree.append(char(i * 31 + (i >> 8)));
    const QByteArray file = MakePE(tree);
    const QString path = test::NewTempFolder() + "/big.dll";
    ASSERT_TRUE(test::WriteAll(path, file));
    TPEResourceReader reader;
    ASSERT_TRUE(reader.Open(path));
    // The second round reads the large resource after the small one, so anything kept from an
    // earlier read must not spoil a later one.
    for (int repeat = 0; repeat < 2; ++repeat) {
        EXPECT_EQ(*reader.Load(TResId::Number(3), TResId::Number(1)), file.mid(0x200 + 136, 200000));
        // These 20 bytes start 6 bytes before 65536, so a reader working in 64 KiB pieces needs
        // two of them. They lie within the data of the large resource.
        EXPECT_EQ(*reader.Load(TResId::Number(3), TResId::Number(2)), file.mid(65530, 20));
    }
}

TEST(PEResourceReader, DataIsCheckedAgainstTheFile)
{
    // The section claims more bytes than the file holds.
    QByteArray file = MakePE(ValidTree(), 4096);
    TPEResourceReader reader;
    ASSERT_TRUE(reader.OpenData(file));
    // The file has 512 + 92 = 604 bytes and the data ends exactly there, so it is still found
    // despite the section's claim of 4096.
    EXPECT_TRUE(reader.Find(TResId::Number(3), TResId::Number(1)));
    // Now the last two of the four data bytes are missing. The directories are intact, so the type
    // is still listed but its data is not.
    file.chop(2);
    ASSERT_TRUE(reader.OpenData(file));
    EXPECT_FALSE(reader.Find(TResId::Number(3), TResId::Number(1)));
    EXPECT_EQ(reader.GetTypes().size(), 1u);
}

TEST(PEResourceReader, RefusesWhatIsNoExecutable)
{
    const QByteArray valid = MakePE(ValidTree());
    QByteArray badSignature = valid;
    badSignature[65] = 'X';
    QByteArray farHeader = valid;
    // Adding even a small header size to this offset wraps around in 32 bits.
    SetLe32(farHeader.data() + 60, 0xFFFFFFF0u);
    QByteArray badMagic = valid;
    badMagic[88] = 0x0C;
    QByteArray manySections = valid;
    // At 40 bytes per header, 65535 sections would need about 2.6 million bytes.
    manySections[70] = char(0xFF);
    manySections[71] = char(0xFF);
    // The last case cuts the file at 300, before the section header at 312.
    const QByteArray cases[] = {QByteArray(), QByteArray("MZ"), QByteArray(64, 'M'), badSignature,
                                farHeader,    badMagic,         manySections,        valid.left(300)};
    for (const QByteArray& data : cases) {
        TPEResourceReader reader;
        EXPECT_FALSE(reader.OpenData(data));
        EXPECT_EQ(reader.GetFormat(), TPEResourceReader::efNone);
    }
    TPEResourceReader reader;
    EXPECT_FALSE(reader.Open(test::NewTempFolder() + "/missing.dll"));
}

TEST(PEResourceReader, TruncatedLibrariesNeverCrash)
{
    if (!test::HaveTool("x86_64-w64-mingw32-windres") || !test::HaveTool("icotool"))
        GTEST_SKIP() << "mingw-w64 or icoutils missing";
    const QString folder = test::NewTempFolder();
    const QByteArray full = test::ReadAll(BuildFixture(folder, true));
    ASSERT_FALSE(full.isEmpty());
    // Not every cut can be opened, and that is fine; the rule is that whatever an opened reader
    // lists can be read. The step of 97 keeps the number of runs moderate while the cuts fall at
    // varied positions.
    for (qsizetype size = 0; size < full.size(); size += 97) {
        TPEResourceReader reader;
        if (reader.OpenData(full.left(size))) {
            EXPECT_TRUE(AllListedReadable(reader)) << size;
        }
    }
    // Bytes all over the file damaged in turn.
    for (qsizetype at = 0; at < full.size(); at += 7) {
        QByteArray damaged = full;
        // The exclusive or with a nonzero value makes sure the byte really changes.
        damaged[at] = char(damaged[at] ^ 0xA5);
        TPEResourceReader reader;
        if (reader.OpenData(damaged)) {
            EXPECT_TRUE(AllListedReadable(reader)) << at;
        }
    }
}

TEST(PEResourceReader, ReadsNEResourceTables)
{
    // Two resources share the type RT_ICON, so five resources make four types. The fourth has a
    // named type and the fifth a name of its own instead of a number.
    const std::vector<test::TNEResource> resources = {
        {RT_GROUP_ICON, 1, QByteArray(20, 'g'), {}, {}}, {RT_ICON, 1, QByteArray(40, 'i'), {}, {}},
        {RT_ICON, 2, QByteArray(33, 'j'), {}, {}},       {0, 5, "named type", "MYTYPE", {}},
        {RT_RCDATA, 0, "named resource", {}, "Info"},
    };
    // Offsets and lengths in the NE table count units of 1 << shift bytes: 1, 16 and 512 here. The
    // 33 bytes of icon 2 take three units at shift 4, so 48 bytes come back, and the checks
    // compare only the start of the data.
    for (int shift : {0, 4, 9}) {
        const QByteArray file = test::BuildNEFile(resources, {"ICL", "First", "Second"}, shift);
        TPEResourceReader reader;
        ASSERT_TRUE(reader.OpenData(file));
        EXPECT_EQ(reader.GetFormat(), TPEResourceReader::efNE);
        ASSERT_EQ(reader.GetTypes().size(), 4u);
        EXPECT_EQ(reader.GetNames(TResId::Number(RT_ICON)).size(), 2u);
        // NE tables have no language level, so the reader reports the single language 0.
        EXPECT_EQ(reader.GetLanguages(TResId::Number(RT_ICON), TResId::Number(2)), std::vector<uint16_t>{0});
        // Lengths count whole alignment units.
        EXPECT_EQ(reader.Load(TResId::Number(RT_ICON), TResId::Number(2))->left(33), QByteArray(33, 'j'));
        EXPECT_EQ(reader.Load(TResId::Name("mytype"), TResId::Number(5))->left(10), QByteArray("named type"));
        EXPECT_EQ(reader.Load(TResId::Number(RT_RCDATA), TResId::Name("INFO"))->left(14), "named resource");
        ASSERT_GE(reader.GetNEResourceStrings().size(), 3u);
        EXPECT_EQ(reader.GetNEResourceStrings()[0], "ICL");
        EXPECT_EQ(reader.GetNEResourceStrings()[2], "Second");
    }
    if (test::HaveTool("wrestool")) {
        const QString path = test::NewTempFolder() + "/small.exe";
        // Opening the generated file with wrestool checks the builder too, not only the reader
        // against it.
        ASSERT_TRUE(test::WriteAll(path, test::BuildNEFile(resources)));
        QByteArray out;
        ASSERT_EQ(test::RunTool("wrestool", {"-l", "--type=14", path}, &out), 0);
        EXPECT_TRUE(out.startsWith("--type=14 --name=1 ")) << out.constData();
    }
}

TEST(PEResourceReader, DamagedNEFiles)
{
    const QByteArray valid = test::BuildNEFile({{RT_GROUP_ICON, 1, QByteArray(20, 'g'), {}, {}}}, {}, 4);
    // The NE header is at 64 and the resource table at 128. The table begins with the shift; the
    // first type follows at + 2 with its count at + 4, and the first resource at + 10 with its
    // offset, then its length at + 12.
    const int table = 128;
    QByteArray hugeShift = valid;
    hugeShift[table] = 40;
    QByteArray noTable = valid;
    // The header fields at 36 and 38 hold the offsets of the resource table and of the resident
    // name table after it. Equal offsets mean that there is no resource table.
    noTable[64 + 38] = noTable[64 + 36];
    noTable[64 + 39] = noTable[64 + 37];
    QByteArray hugeCount = valid;
    hugeCount[table + 4] = char(0xFF);
    hugeCount[table + 5] = char(0xFF);
    QByteArray dataBeyond = valid;
    // The offset becomes 0x7FFF units of 16 bytes, 524272 in all.
    dataBeyond[table + 10] = char(0xFF);
    dataBeyond[table + 11] = char(0x7F);
    QByteArray longBeyond = valid;
    // The length becomes 255 units, 4080 bytes, where the resource has only 20.
    longBeyond[table + 12] = char(0xFF);
    QByteArray badTypeName = valid;
    // Without the top bit the type field is not a number but the offset of a name, counted from
    // the table; 0x7FF0 points far outside.
    badTypeName[table + 2] = char(0xF0);
    badTypeName[table + 3] = char(0x7F);
    struct TCase {
        const char* What;
        QByteArray File;
        size_t Types;
    };
    const TCase cases[] = {{"sound", valid, 1},
                           {"shift above the cap", hugeShift, 0},
                           {"no resource table", noTable, 0},
                           {"count beyond the file", hugeCount, 0},
                           {"data beyond the file", dataBeyond, 1},
                           {"length beyond the file", longBeyond, 1},
                           {"type name outside", badTypeName, 0}};
    for (const TCase& c : cases) {
        TPEResourceReader reader;
        ASSERT_TRUE(reader.OpenData(c.File)) << c.What;
        ASSERT_EQ(reader.GetTypes().size(), c.Types) << c.What;
        if (c.Types == 1 && c.File != valid) {
            // If only the resource itself is bad, the type stays in the list without names.
            EXPECT_TRUE(reader.GetTypes()[0].Names.empty()) << c.What;
        }
    }
    // The file is small enough to try every length, so each field is cut at each of its bytes.
    for (qsizetype size = 0; size < valid.size(); ++size) {
        TPEResourceReader reader;
        if (reader.OpenData(valid.left(size))) {
            EXPECT_TRUE(AllListedReadable(reader)) << size;
        }
    }
}

} // namespace velto
