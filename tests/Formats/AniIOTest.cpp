/*
 * Tests how TAniIO writes and reads animated cursor files. Small builders assemble RIFF files
 * chunk by chunk and small parsers take saved files apart, so writer and reader are each checked
 * against plain bytes and not only against each other. Save and Load work on memory buffers, while
 * the tests that go through the document's own file methods use temporary files and register the
 * formats first. Frame pictures come from seeds: repeating a seed repeats the picture, which is
 * how the tests provoke a sequence chunk.
 */
#include "Formats/AniIO.h"
#include "Formats/IcoIO.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "PeerDecode.h"
#include "Services/Core/DialogService.h"
#include "Support/TestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace velto {

namespace {

// The bytes are read as unsigned, because a signed char such as 0xF0 would spread its sign bit
// into the higher bytes. Nothing checks the range: four bytes must be there from the given offset.
uint32_t LE32(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData() + at);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Lowest byte first: 258 becomes 02 01 00 00.
QByteArray Le32(uint32_t value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char(value >> (8 * i)));
    return out;
}

// The id must have four characters, hence the trailing space in "seq ". The size field holds the
// length without padding, yet odd data gets a zero byte after it: "abc" is stored with size 3 and
// takes 4 + 4 + 3 + 1 = 12 bytes.
QByteArray Chunk(const char* id, const QByteArray& data)
{
    return QByteArray(id, 4) + Le32(uint32_t(data.size())) + data + (data.size() % 2 ? QByteArray(1, '\0') : "");
}

// The size covers the "ACON" type as well, hence the 4, but not "RIFF" and the size field itself.
QByteArray Riff(const QByteArray& chunks)
{
    return "RIFF" + Le32(uint32_t(chunks.size()) + 4) + "ACON" + chunks;
}

// Nine 32-bit fields, 36 bytes, and the first field states that length. The arguments land at
// offsets 4 (frames), 8 (steps), 28 (rate) and 32 (attributes), which the tests read back.
QByteArray Header(uint32_t frames, uint32_t steps, uint32_t rate, uint32_t attributes)
{
    QByteArray out;
    for (uint32_t v : {36u, frames, steps, 32u, 32u, 32u, 1u, rate, attributes})
        out += Le32(v);
    return out;
}

// Top-level chunks of a file with their sizes, in order ("LIST" carries its type).
struct TChunkInfo {
    QByteArray Id;
    // As stored in the file, without the padding byte.
    uint32_t Size;
    // Offset of the content from the start of the whole file. For a "LIST" it points at the type,
    // so a walk of the inner chunks starts 4 bytes further on.
    qsizetype Data;
};

std::vector<TChunkInfo> Chunks(const QByteArray& data, qsizetype from, qsizetype end)
{
    std::vector<TChunkInfo> chunks;
    // Ends as soon as no full 8-byte chunk header fits. A chunk's size is not compared with the
    // end, so the last entry may claim more than there is.
    for (qsizetype pos = from; pos + 8 <= end;) {
        TChunkInfo chunk{data.mid(pos, 4), LE32(data, pos + 4), pos + 8};
        if (chunk.Id == "LIST")
            chunk.Id += ":" + data.mid(pos + 8, 4);
        chunks.push_back(chunk);
        // Steps over the padding too: a chunk of size 1 takes 8 + 1 + 1 = 10 bytes.
        pos += 8 + qsizetype(chunk.Size) + qsizetype(chunk.Size % 2);
    }
    return chunks;
}

// Joins the ids with single spaces. "seq " brings a space of its own, which is why expected texts
// show two after it.
QByteArray Ids(const std::vector<TChunkInfo>& chunks)
{
    QByteArray ids;
    for (const TChunkInfo& chunk : chunks)
        ids += (ids.isEmpty() ? "" : " ") + chunk.Id;
    return ids;
}

// The frame stays owned by the document; the reference is for further changes by the caller.
TVTImageAni& AddFrame(TVTAni& ani, uint32_t seed, double seconds)
{
    const int index = ani.AddNewImage(32, 32, bc32Bits);
    EXPECT_GE(index, 0);
    auto& frame = static_cast<TVTImageAni&>(*ani.GetImage(index));
    frame.FBitmap = test::RandomBitmap(32, 32, seed);
    frame.SetFrameRate(seconds);
    return frame;
}

QByteArray Save(TVTAni& ani)
{
    TAniIO io(false);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(io.SaveToStream(ani, buffer));
    return buffer.data();
}

// Returns the reader's verdict without asserting it, since some tests expect a refusal. The copy
// is needed because QBuffer takes a pointer to a non-const array.
bool Load(const QByteArray& bytes, TVTAni& ani)
{
    TAniIO io(false);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return io.LoadFromStream(buffer, ani);
}

// A one-image cursor file as the format embeds it.
QByteArray CursorFile(uint32_t seed, int hotX, int hotY)
{
    TVTCursor cursor;
    const int index = cursor.AddNewImage(32, 32, bc32Bits);
    auto& frame = static_cast<TVTImageCursor&>(*cursor.GetImage(index));
    frame.FBitmap = test::RandomBitmap(32, 32, seed);
    frame.FCompress = false;
    frame.FHotSpotX = hotX;
    frame.FHotSpotY = hotY;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TIcoIO(false).SaveToStream(cursor, buffer);
    return buffer.data();
}

} // namespace

TEST(AniIO, JiffiesRoundHalvesToEven)
{
    // A jiffy is 1/60 second. Two cases are exact halves: 0.375 s is 22.5 and goes down to 22,
    // 0.125 s is 7.5 and goes up to 8. The others round to the nearest, so 0.0417 s (2.502) gives
    // 3.
    const std::pair<double, uint32_t> cases[] = {{0.375, 22}, {0.125, 8}, {0.0417, 3},
                                                 {0.1, 6},    {0.001, 0}, {2.0, 120}};
    for (const auto& [seconds, jiffies] : cases)
        EXPECT_EQ(TAniIO::SecToJiff(seconds), jiffies) << seconds;
}

TEST(AniIO, RatesAndSequenceAreWrittenOnlyWhenNeeded)
{
    struct Case {
        std::vector<std::pair<uint32_t, double>> Frames; // picture seed, seconds
        QByteArray Ids;
        uint32_t Pictures, DisplayRate, Attributes;
    };
    // Equal times need no rate chunk, as the header carries them. Differing times add one, and the
    // header then holds 10. A repeated picture is stored once, so three steps share two pictures,
    // a sequence chunk appears and the attributes go from 1 to 3. In the last case 0.0001 s rounds
    // to 0 jiffies, but 1 is written.
    const Case cases[] = {
        {{{1, 0.1}, {2, 0.1}, {3, 0.1}}, "anih LIST:fram", 3, 6, 1},
        {{{1, 0.1}, {2, 0.2}, {3, 0.1}}, "anih rate LIST:fram", 3, 10, 1},
        {{{1, 0.1}, {2, 0.1}, {1, 0.1}}, "anih seq  LIST:fram", 2, 6, 3},
        {{{1, 0.0001}}, "anih LIST:fram", 1, 1, 1},
    };
    for (const Case& c : cases) {
        TVTAni ani;
        for (const auto& [seed, seconds] : c.Frames)
            AddFrame(ani, seed, seconds);
        const QByteArray file = Save(ani);
        ASSERT_EQ(file.left(4), "RIFF");
        EXPECT_EQ(LE32(file, 4), uint32_t(file.size() - 8));
        // The top-level chunks start after "RIFF", the size and "ACON", 12 bytes in all.
        const auto chunks = Chunks(file, 12, file.size());
        EXPECT_EQ(Ids(chunks), c.Ids);
        const qsizetype anih = chunks[0].Data;
        EXPECT_EQ(LE32(file, anih + 4), c.Pictures);
        EXPECT_EQ(LE32(file, anih + 8), uint32_t(c.Frames.size()));
        EXPECT_EQ(LE32(file, anih + 28), c.DisplayRate);
        EXPECT_EQ(LE32(file, anih + 32), c.Attributes);
        for (const TChunkInfo& chunk : chunks) {
            if (chunk.Id == "rate") {
                // One entry per step in jiffies: 0.1, 0.2 and 0.1 s. Only the second case writes
                // this chunk.
                EXPECT_EQ(file.mid(chunk.Data, 12), Le32(6) + Le32(12) + Le32(6));
            }
            if (chunk.Id == "seq ") {
                // The third step names picture 0 again, because it has the same seed as the first.
                EXPECT_EQ(file.mid(chunk.Data, 12), Le32(0) + Le32(1) + Le32(0));
            }
            if (chunk.Id == "LIST:fram") {
                const auto icons = Chunks(file, chunk.Data + 4, chunk.Data + chunk.Size);
                EXPECT_EQ(icons.size(), c.Pictures);
                // 6 + 16 + 40 + 32 x 32 x 4 pixels + 32 rows of 4 mask bytes.
                EXPECT_EQ(icons[0].Size, 62u + 4096 + 128);
            }
        }
    }
}

TEST(AniIO, NameAndArtistChunks)
{
    TVTAni ani;
    AddFrame(ani, 1, 0.1);
    // With neither name nor artist set, no INFO list is written.
    EXPECT_EQ(Ids(Chunks(Save(ani), 12, Save(ani).size())), "anih LIST:fram");
    ani.FName = "Caf\u00e9s";
    const QByteArray file = Save(ani);
    const auto chunks = Chunks(file, 12, file.size());
    ASSERT_EQ(chunks[0].Id, "LIST:INFO");
    const auto info = Chunks(file, chunks[0].Data + 4, chunks[0].Data + chunks[0].Size);
    ASSERT_EQ(Ids(info), "INAM IART");
    // Five characters and the closing zero.
    EXPECT_EQ(info[0].Size, 6u);
    EXPECT_EQ(file.mid(info[0].Data, 6), QByteArray("Caf\xe9s\0", 6)); // Windows-1252
    // With a name set, the empty artist is still written, as its closing zero alone.
    EXPECT_EQ(info[1].Size, 1u);
    // The list's type, then INAM with 8 + 6 bytes, then IART with 8 + 1 and a padding byte: 28 in
    // all.
    EXPECT_EQ(chunks[0].Size, 4u + 8 + 6 + 8 + 1 + 1);

    TVTAni loaded;
    ASSERT_TRUE(Load(file, loaded));
    EXPECT_EQ(loaded.FName, ani.FName);
    EXPECT_TRUE(loaded.FArtist.isEmpty());
}

TEST(AniIO, RoundTripKeepsStepsTimesAndHotSpot)
{
    TVTAni ani;
    AddFrame(ani, 1, 0.1);
    AddFrame(ani, 2, 0.25);
    AddFrame(ani, 1, 0.5);
    // Lies outside the 32 x 32 frames on purpose of the check below: the value must come back
    // unchanged, not clipped to the picture.
    ani.FHotSpotX = 300;
    ani.FHotSpotY = 7;
    ani.FArtist = "Someone";
    TVTAni loaded;
    ASSERT_TRUE(Load(Save(ani), loaded));
    ASSERT_EQ(loaded.GetImageCount(), 3);
    const double expected[] = {0.1, 0.25, 0.5};
    for (int i = 0; i < 3; ++i) {
        const auto& frame = static_cast<const TVTImageAni&>(*loaded.GetImage(i));
        // Times pass through whole jiffies in the file, so the expected value takes the same way:
        // 0.25 s is 15 jiffies and back.
        EXPECT_DOUBLE_EQ(frame.GetFrameRate(), TAniIO::JiffToSec(TAniIO::SecToJiff(expected[i])));
        EXPECT_TRUE(frame.IsEqual(*ani.GetImage(i))) << i;
    }
    EXPECT_EQ(loaded.FHotSpotX, 300);
    EXPECT_EQ(loaded.FHotSpotY, 7);
    EXPECT_EQ(loaded.FArtist, "Someone");
}

TEST(AniIO, AssembledFileWithSequenceRatesAndGaps)
{
    // Three pictures, the second of another size (refused, its slot kept); a sequence
    // of five steps, one naming no picture; a rate table one entry short.
    QByteArray small;
    {
        TVTCursor cursor;
        cursor.AddNewImage(16, 16, bc32Bits);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TIcoIO(false).SaveToStream(cursor, buffer);
        small = buffer.data();
    }
    const QByteArray frames = Chunk("LIST", "fram" + Chunk("icon", CursorFile(1, 3, 4)) + Chunk("icon", small) +
                                                Chunk("icon", CursorFile(2, 5, 6)) + Chunk("junk", "xyz"));
    QByteArray seq, rate;
    // Traced with the rates below: step 0 shows picture 0 for 6 jiffies, step 1 picture 2 for 12,
    // step 2 names the refused picture 1, step 3 the absent picture 9, and step 4 shows picture 0
    // for the header's 30. Rates belong to steps, so dropping steps 2 and 3 must not shift them.
    for (uint32_t v : {0u, 2u, 1u, 9u, 0u})
        seq += Le32(v);
    for (uint32_t v : {6u, 12u, 18u, 24u})
        rate += Le32(v);
    // The unknown chunks "odd!" here and "junk" in the list have odd lengths, so the reader must
    // skip their padding bytes as well to stay in step.
    const QByteArray file = Riff(Chunk("anih", Header(3, 5, 30, 3)) + Chunk("rate", rate) + Chunk("seq ", seq) +
                                 Chunk("odd!", "abc") + frames);
    TVTAni loaded;
    ASSERT_TRUE(Load(file, loaded));
    ASSERT_EQ(loaded.GetImageCount(), 3);     // steps naming the refused picture or no picture are dropped
    const double seconds[] = {0.1, 0.2, 0.5}; // step 4 has no rate entry: the header's rate
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(static_cast<const TVTImageAni&>(*loaded.GetImage(i)).GetFrameRate(), seconds[i]) << i;
    EXPECT_EQ(loaded.FHotSpotX, 5); // the last picture read wins
    EXPECT_EQ(loaded.FHotSpotY, 6);

    // Without a sequence or rates: one frame per picture at the header's rate.
    TVTAni plain;
    // The list still has three icons, of which the refused one yields no frame. The rate of 12
    // jiffies makes 0.2 s.
    ASSERT_TRUE(Load(Riff(Chunk("anih", Header(2, 2, 12, 1)) + frames), plain));
    ASSERT_EQ(plain.GetImageCount(), 2);
    EXPECT_DOUBLE_EQ(static_cast<const TVTImageAni&>(*plain.GetImage(1)).GetFrameRate(), 0.2);
}

TEST(AniIO, BadFilesFailAndLeaveTheDocument)
{
    TVTAni ani;
    AddFrame(ani, 1, 0.1);
    const QByteArray good = Save(ani);
    QByteArray pastEnd = good;
    // The size fields keep their old values and so point beyond the shortened data.
    pastEnd.truncate(good.size() - 100);
    const QByteArray cases[] = {
        QByteArray(),
        "RIFF",
        "RIFF\4\0\0\0WAVE",
        good.left(40),
        pastEnd,
        Riff(Chunk("anih", Header(0, 0, 6, 1))), // no frame
        Riff(Chunk("anih", Header(1, 1, 6, 1)) + Chunk("LIST", "fram" + Chunk("icon", "garbage"))),
        Riff("anih" + Le32(0xFFFFFFF0u) + "x"), // size past the end
        Riff(Chunk("LIST", "fram" + QByteArray("icon") + Le32(0x7FFFFFFF))),
    };
    for (const QByteArray& bytes : cases) {
        const QString path = test::NewTempFolder() + "/bad.ani";
        ASSERT_TRUE(test::WriteAll(path, bytes));
        TVTAni target;
        // The target starts with one frame, so the count below shows that a failed load did not
        // empty or extend the document.
        AddFrame(target, 5, 0.3);
        RegisterDocumentFormats();
        EXPECT_FALSE(target.LoadFromFile(path)) << bytes.left(24).toHex().constData();
        EXPECT_EQ(target.GetImageCount(), 1);
    }
}

TEST(AniIO, ShortSequenceCannotMultiplyOnePictureWithoutBound)
{
    // One 256 x 256 picture named by 4097 steps: a 16 KB chunk asking for 1 GB of frames.
    TVTCursor cursor;
    cursor.AddNewImage(256, 256, bc32Bits);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TIcoIO(false).SaveToStream(cursor, buffer);
    QByteArray seq;
    // A frame takes 256 x 256 x 4 = 262144 bytes, so 4096 steps come to exactly 1 GB and this
    // sequence asks for one frame more.
    for (int i = 0; i < 4097; ++i)
        seq += Le32(0);
    const QByteArray file = Riff(Chunk("anih", Header(1, 4097, 6, 3)) + Chunk("seq ", seq) +
                                 Chunk("LIST", "fram" + Chunk("icon", buffer.data())));
    TVTAni loaded;
    EXPECT_FALSE(Load(file, loaded));
    // The refusal must come without frames left behind from the steps before.
    EXPECT_EQ(loaded.GetImageCount(), 0);
}

TEST(AniIO, FirstFrameAbove256CannotBeSaved)
{
    TVTAni ani;
    if (ani.AddNewImage(257, 257, bc32Bits) < 0)
        GTEST_SKIP() << "the document refuses such frames before the writer sees them";
    // Must exist before the save, whose error message it records.
    TScriptedDialogService dialogs;
    TAniIO io(true);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(io.SaveToStream(ani, buffer));
    // The refusal must come before the first byte is written.
    EXPECT_TRUE(buffer.data().isEmpty());
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].DlgType, TMsgDlgType::mtError);
}

TEST(AniIO, RiffStructureHoldsForAnIndependentReader)
{
    TVTAni ani;
    // Chosen so that every optional chunk is needed: three different times call for rates, the
    // repeated seed for a sequence, and name and artist for the INFO list.
    AddFrame(ani, 1, 0.1);
    AddFrame(ani, 2, 0.2);
    AddFrame(ani, 1, 0.3);
    ani.FName = "Walk";
    ani.FArtist = "Tests";
    const QString path = test::NewTempFolder() + "/walk.ani";
    RegisterDocumentFormats();
    ASSERT_TRUE(ani.SaveToFile(path));
    // A plain RIFF walk in Python: every chunk fits, pads are zero, the sizes add up,
    // and each embedded icon is a cursor file with one image and our hot spot.
    const QString script = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'RIFF' and data[8:12] == b'ACON'
assert struct.unpack('<I', data[4:8])[0] == len(data) - 8
def walk(start, end):
    out = []
    pos = start
    while pos < end:
        cid, size = data[pos:pos+4], struct.unpack('<I', data[pos+4:pos+8])[0]
        assert pos + 8 + size <= end, cid
        if size % 2:
            assert data[pos+8+size] == 0
        out.append((cid, pos + 8, size))
        pos += 8 + size + size % 2
    assert pos == end
    return out
top = walk(12, len(data))
names = [c[0] for c in top]
assert names == [b'LIST', b'anih', b'rate', b'seq ', b'LIST'], names
info = walk(top[0][1] + 4, top[0][1] + top[0][2])
assert info[0][0] == b'INAM' and data[info[0][1]:info[0][1]+5] == b'Walk\0'
rates = struct.unpack('<3I', data[top[2][1]:top[2][1]+12])
seq = struct.unpack('<3I', data[top[3][1]:top[3][1]+12])
icons = walk(top[4][1] + 4, top[4][1] + top[4][2])
assert len(icons) == 2
for _, at, size in icons:
    reserved, kind, count = struct.unpack('<3H', data[at:at+6])
    assert (reserved, kind, count) == (0, 2, 1)
print(rates, seq)
)";
    QByteArray out;
    // A failed assert ends the script before its print, so the output compared below appears only
    // when the whole walk held.
    ASSERT_TRUE(test::RunPillow(script, {path}, &out)) << out.constData();
    // The rates are 0.1, 0.2 and 0.3 s in jiffies; the sequence returns to picture 0 for the third
    // step.
    EXPECT_EQ(out.trimmed(), "(6, 12, 18) (0, 1, 0)");
}

} // namespace velto
