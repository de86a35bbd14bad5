/*
 * Checks the binary form of a replace list, first in memory through Encode and Decode, then on
 * disk through Save and Load. Damaged input has to be refused as a whole, and a failed Load or
 * Save has to leave the caller's list or the old file as it was. A python3 script at the end reads
 * and writes the same layout on its own, so a mistake shared by the encoder and decoder would
 * show.
 */
#include "Processing/ReplaceFile.h"

#include "Platform/ByteOrder.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace velto {

namespace {

// The values include 0, 128 and 255, so a sign error or a stop at a zero byte would show.
const TArrayOfReplaceData Sample = {{1, 2, 3, 4, 5, 6, 7}, {255, 0, 128, 10, 20, 30, 255}, {9, 9, 9, 0, 0, 0, 0}};

// Builds the eight leading bytes with a count that need not match what follows. A negative count
// wraps: -1 is stored as FF FF FF FF.
QByteArray Header(int32_t count)
{
    QByteArray data("VTRC");
    PutLe32(data, uint32_t(count));
    return data;
}

} // namespace

TEST(ReplaceFile, BytesAreMagicCountAndSevenBytesPerEntry)
{
    const QByteArray data = TReplaceFile::Encode(Sample);
    ASSERT_EQ(data.size(), 8 + 3 * 7);
    // The explicit length is needed because the literal holds zero bytes, where QByteArray would
    // otherwise stop.
    EXPECT_EQ(data.left(8), QByteArray("VTRC\x03\x00\x00\x00", 8));
    EXPECT_EQ(data.mid(8, 7), QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7));
    EXPECT_EQ(data.mid(15, 7), QByteArray("\xFF\x00\x80\x0A\x14\x1E\xFF", 7));
    const auto list = TReplaceFile::Decode(data);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, Sample);
    // Bytes after the entries are ignored; a count of 0 is an empty list.
    EXPECT_EQ(TReplaceFile::Decode(data + "tail"), Sample);
    EXPECT_EQ(TReplaceFile::Decode(Header(0)), TArrayOfReplaceData{});
}

TEST(ReplaceFile, HostileDataIsRefusedWhole)
{
    const QByteArray good = TReplaceFile::Encode(Sample);
    // The 4097 case carries all of its 28679 bytes, so only the upper limit can refuse it. The
    // count of 4 needs 28 bytes and finds 21.
    const struct {
        const char* Name;
        QByteArray Data;
    } cases[] = {
        {"wrong magic", QByteArray("VTRD") + good.mid(4)},
        {"lower-case magic", QByteArray("vtrc") + good.mid(4)},
        {"count -1", Header(-1) + good.mid(8)},
        {"count 2^31 - 1", Header(0x7FFFFFFF) + good.mid(8)},
        {"count 4097", Header(4097) + QByteArray(4097 * 7, '\0')},
        {"count past the data", Header(4) + good.mid(8)},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(TReplaceFile::Decode(c.Data)) << c.Name;
    // The whole is 29 bytes, so this tries each cut from 0 to 28, inside the header as well as
    // inside an entry.
    for (int size = 0; size < good.size(); ++size)
        EXPECT_FALSE(TReplaceFile::Decode(good.left(size))) << "cut at " << size;
    // The largest list accepted.
    EXPECT_EQ(TReplaceFile::Decode(Header(4096) + QByteArray(4096 * 7, '\x05'))->size(), 4096u);
}

TEST(ReplaceFile, LoadChangesTheListOnlyOnSuccess)
{
    const QString folder = test::NewTempFolder();
    TArrayOfReplaceData list = {{7, 7, 7, 7, 7, 7, 7}};
    const TArrayOfReplaceData before = list;
    using R = TReplaceFile::TReadResult;
    EXPECT_EQ(TReplaceFile::Load(folder + "/missing.rep", list), R::rrCannotOpen);
    // A folder given as the file counts as one that cannot be opened, not as invalid data.
    EXPECT_EQ(TReplaceFile::Load(folder, list), R::rrCannotOpen);
    ASSERT_TRUE(test::WriteAll(folder + "/bad.rep", Header(5)));
    EXPECT_EQ(TReplaceFile::Load(folder + "/bad.rep", list), R::rrInvalid);
    EXPECT_EQ(list, before);
    ASSERT_TRUE(TReplaceFile::Save(folder + "/good.rep", Sample));
    EXPECT_EQ(TReplaceFile::Load(folder + "/good.rep", list), R::rrOK);
    EXPECT_EQ(list, Sample);
}

TEST(ReplaceFile, AFailedSaveLeavesTheOldFile)
{
    const QString path = test::NewTempFolder() + "/list.rep";
    ASSERT_TRUE(TReplaceFile::Save(path, Sample));
    const QByteArray old = test::ReadAll(path);
    {
        // The 100 entries would take 708 bytes. The inner block ends the limit before the folder
        // is looked at.
        const test::FileSizeLimit limit(10);
        EXPECT_FALSE(TReplaceFile::Save(path, TArrayOfReplaceData(100)));
    }
    EXPECT_EQ(test::ReadAll(path), old);
    // One file in the folder means that the failed save left no partial file beside the old one.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(TReplaceFile::Save(path + "/no/such/folder.rep", Sample));
}

TEST(ReplaceFile, PeerReaderOfTheLayoutAgrees)
{
    if (!test::HaveTool("python3"))
        GTEST_SKIP() << "python3 missing";
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(TReplaceFile::Save(folder + "/ours.rep", Sample));
    // The format '<4si' means little-endian without padding, so entry i starts at 8 + 7 * i. A
    // failed assert or a short read makes python3 exit with a non-zero code, which the check on
    // RunTool catches.
    const QString script = QStringLiteral(R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
magic, n = struct.unpack_from('<4si', data, 0)
assert magic == b'VTRC'
print(n, ';'.join(','.join(str(b) for b in struct.unpack_from('7B', data, 8 + 7 * i)) for i in range(n)))
open(sys.argv[2], 'wb').write(struct.pack('<4si', b'VTRC', 2) + bytes([1, 2, 3, 4, 5, 6, 7, 200, 201, 202, 0, 0, 0, 9]))
)");
    QByteArray out;
    ASSERT_EQ(test::RunTool("python3", {"-c", script, folder + "/ours.rep", folder + "/theirs.rep"}, &out), 0);
    EXPECT_EQ(out.trimmed(), "3 1,2,3,4,5,6,7;255,0,128,10,20,30,255;9,9,9,0,0,0,0");
    TArrayOfReplaceData theirs;
    ASSERT_EQ(TReplaceFile::Load(folder + "/theirs.rep", theirs), TReplaceFile::TReadResult::rrOK);
    EXPECT_EQ(theirs, (TArrayOfReplaceData{{1, 2, 3, 4, 5, 6, 7}, {200, 201, 202, 0, 0, 0, 9}}));
}

} // namespace velto
