/*
 * Checks a gradient's list of stops and the library file that holds many gradients. Write and Read
 * run the real code over memory buffers, while Le32Bytes, Stop and Record build bytes by hand, so
 * that a test can state counts, types and positions the writer would not produce. A file is the
 * magic "VTGR", a 32-bit count and then the records, numbers low byte first. Reading appends to
 * the caller's list and, at a bad or cut record, returns false but keeps the records before it.
 */
#include "Processing/Gradient.h"

#include "Support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velto {

namespace {

// Takes the positions in list order without sorting, so a comparison also shows whether the order
// is right.
std::vector<double> Positions(const TGradient& gradient)
{
    std::vector<double> positions;
    for (const auto& stop : gradient)
        positions.push_back(stop->Position);
    return positions;
}

// Three gradients of one, two and three stops, one with a foreground and one with a
// background stop.
std::vector<std::unique_ptr<TGradient>> ThreeGradients()
{
    // Built anew on each call, so tests can use a second call as the untouched expectation.
    std::vector<std::unique_ptr<TGradient>> gradients;
    gradients.push_back(std::make_unique<TGradient>());
    gradients.back()->FName = "Ab";
    gradients.back()->Add(ctForeground, 0xFF102030u, 0.5);
    gradients.push_back(std::make_unique<TGradient>());
    // The last character takes four bytes in UTF-8 and two units in a QString, so this name counts
    // 7 units, not 6. The file stores units, which makes it a check on the length field.
    gradients.back()->FName = QString::fromUtf8("Grün \xF0\x9F\x8E\xA8");
    gradients.back()->Add(ctCustom, 0x80FF0000u, 0);
    gradients.back()->Add(ctBackground, 0xFFFFFFFFu, 1);
    // Left without a name, which gives a record whose name length is 0.
    gradients.push_back(std::make_unique<TGradient>());
    gradients.back()->Add(ctCustom, 0xFF000000u, 0.125);
    gradients.back()->Add(ctCustom, 0x00FFFFFFu, 0.75);
    gradients.back()->Add(ctCustom, 0xFF00FF00u, 1);
    return gradients;
}

QByteArray Write(const std::vector<std::unique_ptr<TGradient>>& gradients)
{
    // Borrowed pointers: the caller's vector keeps ownership and must outlive the write.
    std::vector<const TGradient*> list;
    for (const auto& gradient : gradients)
        list.push_back(gradient.get());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(TGradientFile::Write(buffer, list));
    return buffer.data();
}

bool Read(const QByteArray& bytes, std::vector<std::unique_ptr<TGradient>>& gradients)
{
    QBuffer buffer;
    // Must come before open, as QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return TGradientFile::Read(buffer, gradients);
}

// Low byte first whatever the machine's own byte order: 258 gives 02 01 00 00.
QByteArray Le32Bytes(uint32_t value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

// Lays out 16 bytes: type, colour, then the double's bits with the low half first. Nothing is
// checked, so types such as 7 and positions such as NaN can be written.
QByteArray Stop(uint32_t type, uint32_t color, double position)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &position, 8);
    return Le32Bytes(type) + Le32Bytes(color) + Le32Bytes(uint32_t(bits)) + Le32Bytes(uint32_t(bits >> 32));
}

// A record named "x" with the given stop bytes after the count S.
QByteArray Record(int32_t stopCount, const QByteArray& stops)
{
    // The length 2 is given because the name's high byte is zero and would end a C string. The
    // stop count is independent of the bytes that follow, so a record can claim more stops than it
    // holds.
    return Le32Bytes(1) + QByteArray("\0x", 2) + Le32Bytes(uint32_t(stopCount)) + stops;
}

} // namespace

TEST(Gradient, StopsGoInByPosition)
{
    TGradient gradient;
    // The colours 1 to 4 mark the order of adding; by position they end up as 3, 1, 4, 2.
    gradient.Add(ctCustom, 1, 0.3);
    gradient.Add(ctCustom, 2, 0.9);
    gradient.Add(ctCustom, 3, 0.1);
    gradient.Add(ctCustom, 4, 0.3);
    EXPECT_EQ(Positions(gradient), (std::vector<double>{0.1, 0.3, 0.3, 0.9}));
    // Of two stops at one position the one added first comes first.
    EXPECT_EQ(gradient.GetItem(1)->Color, 1u);
    EXPECT_EQ(gradient.GetItem(2)->Color, 4u);
    EXPECT_EQ(gradient.GetItem(4), nullptr);
    EXPECT_EQ(gradient.GetItem(-1), nullptr);
    EXPECT_FALSE(gradient.Delete(4));
    EXPECT_TRUE(gradient.Delete(0));
    EXPECT_EQ(gradient.Count(), 3);
    // After the deletion three stops are left, so index 3 is just past the end. The next call has
    // a valid index and is refused for its null stop.
    EXPECT_FALSE(gradient.SetItem(3, std::make_unique<TGradientColor>()));
    EXPECT_FALSE(gradient.SetItem(0, nullptr));
}

TEST(Gradient, ReverseAndCopy)
{
    TGradient gradient;
    gradient.FName = "A";
    gradient.Add(ctCustom, 0xFFFF0000u, 0);
    gradient.Add(ctForeground, 0xFF0000FFu, 0.25);
    // Each position p becomes 1 - p and the order turns round, so 0.25 moves to 0.75 and comes
    // first. These values are exact in binary, hence the plain equality below.
    gradient.Reverse();
    ASSERT_EQ(gradient.Count(), 2);
    EXPECT_EQ(gradient.GetItem(0)->Color, 0xFF0000FFu);
    EXPECT_EQ(gradient.GetItem(0)->Position, 0.75);
    EXPECT_EQ(gradient.GetItem(0)->ColorType, ctForeground);
    EXPECT_EQ(gradient.GetItem(1)->Color, 0xFFFF0000u);
    EXPECT_EQ(gradient.GetItem(1)->Position, 1.0);

    TGradient copy;
    copy.FName = "B";
    copy.Copy(&gradient);
    EXPECT_EQ(copy.FName, "A");
    EXPECT_EQ(Positions(copy), Positions(gradient));
    EXPECT_NE(copy.GetItem(0), gradient.GetItem(0)); // its own stops

    // Without a source: black to white, the name kept.
    copy.Copy(nullptr);
    EXPECT_EQ(copy.FName, "A");
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetItem(0)->Color, 0xFF000000u);
    EXPECT_EQ(copy.GetItem(0)->Position, 0.0);
    EXPECT_EQ(copy.GetItem(1)->Color, 0xFFFFFFFFu);
    EXPECT_EQ(copy.GetItem(1)->Position, 1.0);
    // Copying onto itself must not clear the stops before reading them.
    copy.Copy(&copy);
    EXPECT_EQ(copy.Count(), 2);
}

TEST(GradientFile, RecordBytesAndRoundTrip)
{
    TGradient gradient;
    gradient.FName = "Ab";
    gradient.Add(ctForeground, 0xFF112233u, 0.5);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Writes the bare record; the magic and the count come from TGradientFile.
    ASSERT_TRUE(gradient.SaveToStream(buffer));
    // Length 2, "Ab" high byte first, one stop: type 1, the colour, 0.5.
    EXPECT_EQ(buffer.data().toHex(), QByteArray("02000000"
                                                "00410062"
                                                "01000000"
                                                "01000000"
                                                "332211ff"
                                                "000000000000e03f"));

    const QByteArray file = Write(ThreeGradients());
    test::AddFuzzSeed("Grd", file);
    EXPECT_EQ(file.left(8), QByteArray("VTGR\x03\0\0\0", 8));
    std::vector<std::unique_ptr<TGradient>> loaded;
    ASSERT_TRUE(Read(file, loaded));
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[1]->FName, ThreeGradients()[1]->FName);
    EXPECT_EQ(loaded[1]->GetItem(1)->ColorType, ctBackground);
    // Writing the loaded gradients again must give identical bytes, which covers the names, types,
    // colours and positions not compared one by one.
    EXPECT_EQ(Write(loaded), file);

    // A count of 0 is an empty library.
    loaded.clear();
    EXPECT_TRUE(Read(QByteArray("VTGR\0\0\0\0", 8), loaded));
    EXPECT_TRUE(loaded.empty());
}

TEST(GradientFile, HostileFilesEndAtTheFirstBadRecord)
{
    // A valid record of two stops, put before the bad one so that the test can tell a kept record
    // from a dropped file.
    const QByteArray good = Record(2, Stop(0, 0xFF000000u, 0) + Stop(2, 0xFFFFFFFFu, 1));
    const QByteArray header2 = QByteArray("VTGR", 4) + Le32Bytes(2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        // How many records must survive although Read returns false.
        size_t Kept;
    };
    // Most cases announce two records and spoil the second. The 101 stops are really there in the
    // bytes, so that record fails for its count and not for missing data.
    const TCase cases[] = {
        {"huge count", QByteArray("VTGR", 4) + Le32Bytes(0x7FFFFFFF) + good, 1},
        {"negative count", QByteArray("VTGR", 4) + Le32Bytes(0x80000000u) + good, 0},
        {"huge name", header2 + good + Le32Bytes(0x7FFFFFFF) + QByteArray(40, 'a'), 1},
        {"negative name", header2 + good + Le32Bytes(0xFFFFFFFFu) + QByteArray(40, 'a'), 1},
        {"no stops", header2 + good + Record(0, {}), 1},
        {"101 stops", header2 + good + Record(101, Stop(0, 0, 0).repeated(101)), 1},
        {"huge stop count", header2 + good + Record(0x7FFFFFFF, Stop(0, 0, 0)), 1},
        {"type 7", header2 + good + Record(1, Stop(7, 0, 0)), 1},
        {"NaN position", header2 + good + Record(1, Stop(0, 0, nan)), 1},
        {"infinite position", header2 + good + Record(1, Stop(0, 0, -inf)), 1},
        {"other magic", QByteArray("8BGR", 4) + Le32Bytes(1) + good, 0},
        {"empty", QByteArray(), 0},
    };
    for (const TCase& c : cases) {
        std::vector<std::unique_ptr<TGradient>> loaded;
        // Already in the list before reading, so the first record read lands at index 1.
        loaded.push_back(std::make_unique<TGradient>());
        EXPECT_FALSE(Read(c.Bytes, loaded)) << c.Name;
        // Loading appends to what is there.
        EXPECT_EQ(loaded.size(), 1 + c.Kept) << c.Name;
        if (c.Kept) {
            EXPECT_EQ(loaded[1]->Count(), 2) << c.Name;
        }
    }

    // Only the low byte of a stop type counts; 100 stops are fine; positions are
    // taken to 0..1.
    std::vector<std::unique_ptr<TGradient>> loaded;
    // The type 0x1201 has the low byte 1, which is ctForeground. Position 3.0 ends as 1.0 and -2
    // as 0.0, whereas the infinite one above ended the reading.
    ASSERT_TRUE(Read(QByteArray("VTGR", 4) + Le32Bytes(3) + Record(1, Stop(0x1201, 5, 3.0)) +
                         Record(100, Stop(0, 0, 0.5).repeated(100)) + Record(1, Stop(0, 0, -2)),
                     loaded));
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0]->GetItem(0)->ColorType, ctForeground);
    EXPECT_EQ(loaded[0]->GetItem(0)->Position, 1.0);
    EXPECT_EQ(loaded[1]->Count(), 100);
    EXPECT_EQ(loaded[2]->GetItem(0)->Position, 0.0);
}

TEST(GradientFile, EveryTruncationKeepsTheWholeRecordsBeforeTheCut)
{
    const QByteArray file = Write(ThreeGradients());
    // Where each record ends.
    std::vector<qsizetype> ends;
    {
        qsizetype at = 8;
        for (const auto& gradient : ThreeGradients()) {
            // 4 bytes of name length, 4 of stop count, 2 per name unit and 16 per stop. The
            // records take 28, 54 and 56 bytes, so they end at 36, 90 and 146.
            at += 8 + 2 * gradient->FName.size() + 16 * gradient->Count();
            ends.push_back(at);
        }
    }
    ASSERT_EQ(ends.back(), file.size());
    // Stops short of the full size, which would load. A cut exactly at a record's end still fails,
    // because the header promises three records.
    for (qsizetype cut = 0; cut < file.size(); ++cut) {
        std::vector<std::unique_ptr<TGradient>> loaded;
        EXPECT_FALSE(Read(file.left(cut), loaded)) << cut;
        // A cut at 35 keeps no record, a cut at 36 keeps the first.
        const size_t whole = size_t(std::count_if(ends.begin(), ends.end(), [&](qsizetype end) { return end <= cut; }));
        ASSERT_EQ(loaded.size(), whole) << cut;
        for (size_t i = 0; i < whole; ++i)
            EXPECT_EQ(loaded[i]->Count(), ThreeGradients()[i]->Count()) << cut;
    }
}

TEST(GradientFile, FailedSavesKeepTheOldFile)
{
    const QString folder = test::NewTempFolder();
    const QString name = folder + "/Last.grd";
    auto gradients = ThreeGradients();
    std::vector<const TGradient*> list;
    for (const auto& gradient : gradients)
        list.push_back(gradient.get());
    ASSERT_TRUE(TGradientFile::Save(name, list));
    const QByteArray before = test::ReadAll(name);
    EXPECT_EQ(before, Write(gradients));

    // The list now differs from the saved file, so a failed save that had replaced the content
    // would show in the bytes.
    list.pop_back();
    {
        // A disk that cannot take the file.
        test::FileSizeLimit limit(20);
        EXPECT_FALSE(TGradientFile::Save(name, list));
    }
    EXPECT_EQ(test::ReadAll(name), before);
    EXPECT_FALSE(TGradientFile::Save(folder + "/missing/Last.grd", list));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Last.grd"}); // no temporary file left

    std::vector<std::unique_ptr<TGradient>> loaded;
    ASSERT_TRUE(TGradientFile::Load(name, loaded));
    EXPECT_EQ(loaded.size(), 3u);
    EXPECT_FALSE(TGradientFile::Load(folder + "/none.grd", loaded));

    // Files past the size cap are not read.
    QFile big(folder + "/big.grd");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(before);
    // The file still begins with a complete, valid library, so its size is the one reason to
    // refuse it.
    ASSERT_TRUE(big.resize(TGradientFile::MaxFileSize + 1));
    big.close();
    // Loading appends, so the three gradients from before have to go first.
    loaded.clear();
    EXPECT_FALSE(TGradientFile::Load(folder + "/big.grd", loaded));
    EXPECT_TRUE(loaded.empty());
}

} // namespace velto
