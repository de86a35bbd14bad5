/*
 * Checks that file types are recognised from content alone, and that types map to the right
 * actions, extensions and display names. Small builders assemble minimal headers byte by byte.
 * KindCases gathers them into a table, which one test writes to disk and classifies and another
 * cuts to many lengths, to show that damaged input still gets an answer. Files made by external
 * tools, where installed, back up the handmade ones. The display name test switches the global
 * Lang and has to put it back afterwards.
 */
#include "Model/FileTypes.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Language.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <random>

namespace velto {

namespace {

// Takes ints so that values such as 0xFF can be listed without a narrowing error; each is cut to
// its low eight bits.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Only lengthens: data already at or beyond size comes back unchanged. Padded("", 200) is
// therefore a block of 200 zero bytes into which signatures can be patched.
QByteArray Padded(QByteArray data, int size)
{
    if (data.size() < size)
        data.append(QByteArray(size - data.size(), '\0'));
    return data;
}

// Overwrites four existing bytes, lowest first, so at + 4 must not exceed the size of data. The
// value 128 is stored as 80 00 00 00.
void PutLE32(QByteArray& data, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        data[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Highest byte first, the order used by PNG and by Macintosh resource forks: 45455 becomes 00 00
// B1 8F.
QByteArray BE32(uint32_t value)
{
    return Bytes({int(value >> 24), int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF)});
}

// The length field counts the payload only, so a chunk is 12 bytes longer than its payload; the
// acTL chunk with 8 bytes comes to 20.
QByteArray Chunk(const char* type, const QByteArray& payload)
{
    // The CRC is not checked by detection; zeros will do.
    return BE32(uint32_t(payload.size())) + QByteArray(type, 4) + payload + QByteArray(4, '\0');
}

// Builds a DOS header whose field at offset 60 points to the newer header, so size must be at
// least 64. The signature is taken as exactly four bytes because "PE\0\0" contains zeros. With
// offset 511 in 512 bytes the signature has no room (515 > 512), and only the dangling pointer is
// written.
QByteArray Executable(const char* signature, uint32_t headerOffset, int size)
{
    QByteArray data = Padded("MZ", size);
    PutLE32(data, 60, headerOffset);
    if (headerOffset + 4 <= uint32_t(size))
        data.replace(int(headerOffset), 4, QByteArray(signature, 4));
    return data;
}

// The map follows the data directly and ends the file, so header and file size agree exactly: 256,
// 100, 50 puts the map at 356 and makes 406 bytes.
QByteArray ResourceFork(uint32_t dataOffset, uint32_t dataLength, uint32_t mapLength)
{
    const uint32_t mapOffset = dataOffset + dataLength;
    QByteArray data = BE32(dataOffset) + BE32(mapOffset) + BE32(dataLength) + BE32(mapLength);
    return Padded(data, int(mapOffset + mapLength));
}

QByteArray PngFile()
{
    // EXPECT is used here because ASSERT cannot stand in a function that returns a value.
    QByteArray png;
    EXPECT_TRUE(TPngCodec::Encode(test::RandomBitmap(4, 3, 7), png));
    return png;
}

// The PNG with an extra chunk inserted right after the header chunk (8 + 25 bytes).
QByteArray PngWithChunkAfterHeader(const QByteArray& chunk)
{
    QByteArray png = PngFile();
    // This position lies before the picture data, where acTL has to stand for the file to count as
    // animated.
    png.insert(33, chunk);
    return png;
}

// One sample and the type it must be given. Name is also the file name on disk, so it must be
// valid in a path and carry no telling extension.
struct TKindCase {
    const char* Name;
    QByteArray Data;
    TFileTypes Expected;
};

std::vector<TKindCase> KindCases()
{
    const QByteArray png = PngFile();
    const QByteArray actl = Chunk("acTL", Bytes({0, 0, 0, 2, 0, 0, 0, 0}));
    // The marker is tried at 65 and at 102. The 128-byte sample has it at 65 too but must end as
    // ftOther, so the marker in a bare header is not enough.
    QByteArray macBinary = Padded("", 200);
    macBinary.replace(65, 4, "mBIN");
    QByteArray macBinary3 = Padded("", 200);
    macBinary3.replace(102, 4, "mBIN");
    QByteArray macBinary128 = Padded("", 128);
    macBinary128.replace(65, 4, "mBIN");
    // Bytes 4 to 7, the RIFF length, stay zero. The two samples differ in their start only by the
    // form type at 8.
    QByteArray ani = Padded("RIFF", 12);
    ani.replace(8, 4, "ACON");
    QByteArray wave = Padded("RIFF", 12);
    wave.replace(8, 4, "WAVE");

    // Near misses sit beside the valid samples. "actl-after-idat" puts acTL just before the
    // closing 12-byte IEND chunk, too late to count. "actl-cut-off" keeps the chunk's length, its
    // name and 2 of its 8 payload bytes. "resource-fork-off-by-one" has 407 bytes where its header
    // accounts for 406, and "resource-fork-data-in-header" starts its data at 8, inside the
    // 16-byte header. "mz-small" has a PE signature at 64, yet with 128 bytes in all it must be
    // ftOther.
    return {
        {"ico", Padded(Bytes({0, 0, 1, 0, 1, 0}), 22), ftIco},
        {"cur", Padded(Bytes({0, 0, 2, 0, 1, 0}), 22), ftCur},
        {"ani", ani + QByteArray(20, 'x'), ftAni},
        {"riff-not-ani", wave, ftOther},
        {"bmp", Padded("BM", 54), ftBmp},
        {"jpg", Padded(Bytes({0xFF, 0xD8, 0xFF, 0xE0}), 40), ftJpg},
        {"png", png, ftPng},
        {"apng-after-header", PngWithChunkAfterHeader(actl), ftApng},
        {"apng-after-other-chunks",
         PngWithChunkAfterHeader(Chunk("tEXt", QByteArray("Comment\0hello", 13)) + Chunk("gAMA", BE32(45455)) + actl),
         ftApng},
        {"actl-after-idat", png.left(png.size() - 12) + actl + png.right(12), ftPng},
        {"actl-cut-off", PngWithChunkAfterHeader(actl).left(33 + 10), ftPng},
        {"png-signature-only", QByteArray("\x89PNG\r\n\x1a\n", 8), ftPng},
        {"gif", Padded("GIF89a", 30), ftGif},
        {"vel", Padded("VTIM", 40), ftVel},
        {"tiff-le", Padded(Bytes({'I', 'I', 42, 0}), 30), ftTiff},
        {"tiff-be", Padded(Bytes({'M', 'M', 0, 42}), 30), ftTiff},
        {"tiff-I-space-I", Padded("I I", 30), ftTiff},
        {"xpm", "/* XPM */\nstatic char *x[] = {\n};\n", ftXpm},
        {"jp2", Padded(Bytes({0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10}), 40), ftJpg2000},
        {"j2k", Padded(Bytes({0xFF, 0x4F, 0xFF, 0x51, 0}), 40), ftJpg2000CS},
        {"icns", Padded("icns", 8), ftMacIcon},
        {"apple-single", Padded(Bytes({0, 5, 0x16, 0, 0, 2, 0, 0}), 40), ftAppleSingle},
        {"apple-double", Padded(Bytes({0, 5, 0x16, 7, 0, 2, 0, 0}), 40), ftAppleDouble},
        {"macbinary", macBinary, ftMacBinary},
        {"macbinary-iii", macBinary3, ftMacBinary},
        {"macbinary-128-bytes", macBinary128, ftOther},
        {"resource-fork", ResourceFork(256, 100, 50), ftRawRes},
        {"resource-fork-zero-data", ResourceFork(256, 0, 30), ftRawRes},
        // A fork's usual data offset 256 reads as the icon signature 00 00 01 00, so a
        // fork that fails the test ends as an icon.
        {"resource-fork-map-too-short", ResourceFork(256, 10, 4), ftIco},
        {"resource-fork-off-by-one", ResourceFork(256, 100, 50) + "x", ftIco},
        {"resource-fork-data-in-header", ResourceFork(8, 8, 40), ftOther},
        {"pe", Executable("PE\0\0", 128, 512), ftWin32Binary},
        {"ne", Executable("NE\5\1", 64, 512), ftWin16Binary},
        {"mz-bad-offset", Executable("PE\0\0", 0x7FFFFFF0u, 512), ftOther},
        {"mz-offset-at-end", Executable("PE\0\0", 511, 512), ftOther},
        {"mz-wrapping-offset", Executable("PE\0\0", 0xFFFFFFFFu, 512), ftOther},
        {"mz-no-header", Padded("MZ", 512), ftOther},
        {"mz-small", Executable("PE\0\0", 64, 128), ftOther},
        {"empty", QByteArray(), ftOther},
        {"one-byte", "B", ftOther},
        {"zeros-16", QByteArray(16, '\0'), ftOther},
        {"text", "hello, world\n", ftOther},
    };
}

QString WriteFixture(const QString& folder, const char* name, const QByteArray& data)
{
    const QString path = folder + "/" + name;
    EXPECT_TRUE(test::WriteAll(path, data));
    return path;
}

} // namespace

TEST(FileTypes, RecognisesEveryKindByContent)
{
    const QString folder = test::NewTempFolder();
    for (const TKindCase& entry : KindCases()) {
        // A name that says nothing, so that only the content can decide.
        const auto type = GetFileType(WriteFixture(folder, entry.Name, entry.Data));
        // Stops the test on an empty result, because the next check dereferences it.
        ASSERT_TRUE(type.has_value()) << entry.Name;
        EXPECT_EQ(*type, entry.Expected) << entry.Name;
    }
}

TEST(FileTypes, PeerToolFilesAreRecognised)
{
    if (!test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick convert is not installed";
    const QString folder = test::NewTempFolder();
    const struct {
        const char* Name;
        TFileTypes Expected;
    } cases[] = {{"a.bmp", ftBmp},  {"a.jpg", ftJpg}, {"a.png", ftPng}, {"a.gif", ftGif},
                 {"a.tif", ftTiff}, {"a.xpm", ftXpm}, {"a.ico", ftIco}};
    for (const auto& entry : cases) {
        const QString path = folder + "/" + entry.Name;
        ASSERT_EQ(test::RunTool("convert", {"-size", "16x16", "gradient:red-blue", path}), 0) << entry.Name;
        // The tool picks its output format from the extension, so the file is first written under
        // its real name and then renamed to one without an extension.
        const QString blind = folder + "/blind";
        // QFile::rename does not overwrite, so the file of the previous round has to go first.
        QFile::remove(blind);
        ASSERT_TRUE(QFile::rename(path, blind));
        // An empty optional is unequal to every type, so a missing answer fails here without being
        // dereferenced.
        EXPECT_EQ(GetFileType(blind), entry.Expected) << entry.Name;
    }
}

// Backs up the handmade PE sample with a header laid out by a real linker.
TEST(FileTypes, MingwProgramIsWindowsBinary)
{
    if (!test::HaveTool("x86_64-w64-mingw32-gcc"))
        GTEST_SKIP() << "mingw-w64 is not installed";
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(test::WriteAll(folder + "/main.c", "int main(void) { return 0; }\n"));
    ASSERT_EQ(test::RunTool("x86_64-w64-mingw32-gcc", {folder + "/main.c", "-o", folder + "/prog.exe"}), 0);
    EXPECT_EQ(GetFileType(folder + "/prog.exe"), ftWin32Binary);
}

TEST(FileTypes, TruncatedAndRandomFilesNeverFail)
{
    const QString folder = test::NewTempFolder();
    const QString path = folder + "/f";
    for (const TKindCase& entry : KindCases()) {
        // Steps by one up to 8 bytes and then by about an eighth: 8, 10, 12, 14, 16, 19. Short
        // cuts, where signatures lie, are tried densely while long samples stay cheap. The full
        // length is not necessarily hit.
        for (int length = 0; length <= entry.Data.size(); length += 1 + length / 8) {
            ASSERT_TRUE(test::WriteAll(path, entry.Data.left(length)));
            // Only the presence of an answer counts, since a cut sample may well be given another
            // type.
            EXPECT_TRUE(GetFileType(path).has_value()) << entry.Name << " " << length;
        }
    }
    // The fixed seed produces the same files on each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        QByteArray data(int(random() % 400), '\0');
        for (char& c : data)
            c = char(random());
        // Random data would rarely begin with MZ. Every third round forces it, so that a random
        // header offset gets tried; more than 64 bytes are needed for the field at 60 to be
        // present.
        if (round % 3 == 0 && data.size() > 64)
            data.replace(0, 2, "MZ");
        ASSERT_TRUE(test::WriteAll(path, data));
        EXPECT_TRUE(GetFileType(path).has_value());
    }
}

// An unrecognised but readable file gives ftOther, while an empty result means that nothing could
// be read. A folder belongs to the second group and does not give ftDirectory.
TEST(FileTypes, UnreadableOrMissingFileGivesNone)
{
    const QString folder = test::NewTempFolder();
    EXPECT_FALSE(GetFileType(folder + "/missing").has_value());
    EXPECT_FALSE(GetFileType(folder).has_value());
}

TEST(FileTypes, Actions)
{
    // The key is an int so that the bare number 22 can stand beside the named types. ftWin16Binary
    // has an action of its own, whereas ftWin32Binary shares faExtract with ftOther.
    const std::pair<int, TFileActions> cases[] = {{ftIco, faOpen},
                                                  {ftCur, faOpen},
                                                  {ftAni, faOpen},
                                                  {ftVel, faOpen},
                                                  {ftMacIcon, faOpenMac},
                                                  {ftMacBinary, faExtractMac},
                                                  {ftAppleSingle, faExtractMac},
                                                  {ftAppleDouble, faExtractMac},
                                                  {ftRawRes, faExtractMac},
                                                  {ftWin16Binary, faExtractWin16},
                                                  {ftOther, faExtract},
                                                  {ftWin32Binary, faExtract},
                                                  {ftDirectory, faExtract},
                                                  {22, faExtract},
                                                  {ftBmp, faImport},
                                                  {ftJpg, faImport},
                                                  {ftPng, faImport},
                                                  {ftGif, faImport},
                                                  {ftJpg2000, faImport},
                                                  {ftJpg2000CS, faImport},
                                                  {ftTiff, faImport},
                                                  {ftXpm, faImport},
                                                  {ftApng, faImport}};
    for (const auto& [type, action] : cases)
        EXPECT_EQ(GetFileAction(type), action) << type;
}

TEST(FileTypes, ExtensionsBothWays)
{
    // Matching is exact: ".ICO" in capitals and "ico" without its dot both give ftOther, so
    // callers must pass a lower-case extension with the dot.
    const std::pair<const char*, TFileTypes> cases[] = {
        {".ico", ftIco},   {".icns", ftMacIcon}, {".cur", ftCur},   {".ani", ftAni},     {".vel", ftVel},
        {".bmp", ftBmp},   {".jpg", ftJpg},      {".jpeg", ftJpg},  {".xpm", ftXpm},     {".pm", ftXpm},
        {".png", ftPng},   {".apng", ftApng},    {".gif", ftGif},   {".jp2", ftJpg2000}, {".j2k", ftJpg2000},
        {".tif", ftTiff},  {".tiff", ftTiff},    {".ICO", ftOther}, {"ico", ftOther},    {"", ftOther},
        {".webp", ftOther}};
    for (const auto& [ext, type] : cases)
        EXPECT_EQ(TypeFromExtension(ext), type) << ext;

    // Not a true inverse of the table above: ".jpeg" gives ftJpg, which gives ".jpg", and ".j2k"
    // gives ftJpg2000, which gives ".jp2". Types without an extension, and the numbers 22 and -1,
    // give an empty string.
    const std::pair<int, const char*> defaults[] = {{ftIco, ".ico"},
                                                    {ftCur, ".cur"},
                                                    {ftAni, ".ani"},
                                                    {ftBmp, ".bmp"},
                                                    {ftJpg, ".jpg"},
                                                    {ftPng, ".png"},
                                                    {ftGif, ".gif"},
                                                    {ftOther, ""},
                                                    {ftMacBinary, ""},
                                                    {ftMacIcon, ".icns"},
                                                    {ftAppleSingle, ""},
                                                    {ftAppleDouble, ""},
                                                    {ftRawRes, ""},
                                                    {ftJpg2000, ".jp2"},
                                                    {ftJpg2000CS, ".jp2"},
                                                    {ftWin16Binary, ""},
                                                    {ftWin32Binary, ""},
                                                    {ftDirectory, ""},
                                                    {ftVel, ".vel"},
                                                    {ftTiff, ".tif"},
                                                    {ftXpm, ".xpm"},
                                                    {ftApng, ".apng"},
                                                    {22, ""},
                                                    {-1, ""}};
    for (const auto& [type, ext] : defaults)
        EXPECT_EQ(ExtensionFromType(type), QString(ext)) << type;
}

TEST(FileTypes, DisplayNamesComeFromTheLanguageFile)
{
    // These are the names without a language file, so this part relies on Lang being in its
    // default state.
    EXPECT_EQ(GetTypeName(ftIco), "Windows Icon");
    EXPECT_EQ(GetTypeName(ftRawRes), "Macintosh Binary");
    EXPECT_EQ(GetTypeName(ftJpg2000CS), "Jpeg 2000 Image");
    EXPECT_EQ(GetTypeName(ftApng), "Animated Portable Network Graphic");
    EXPECT_EQ(GetTypeName(ftOther), "");
    EXPECT_EQ(GetTypeName(ftDirectory), "");
    EXPECT_EQ(GetTypeName(22), "");
    EXPECT_EQ(GetTypeName(-1), "");

    const QString file = test::NewTempFolder() + "/Test.lng";
    ASSERT_TRUE(test::WriteAll(file, "[MSG]\nmsgVel=Velto-Bild\n"));
    Lang.SetFileName(file);
    EXPECT_EQ(GetTypeName(ftVel), "Velto-Bild");
    // A key that the language file lacks keeps its built-in name.
    EXPECT_EQ(GetTypeName(ftIco), "Windows Icon");
    // Lang outlives this test, and later ones would otherwise still see the replaced name. The
    // checks after the switch use EXPECT, so this line is reached even when they fail.
    Lang.SetFileName(QString());
}

} // namespace velto
