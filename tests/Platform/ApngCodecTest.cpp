/*
 * Saves small random pictures as an animated PNG and checks the bytes, then compares what the
 * codec loads and composites with Pillow's reading of the same files. The helpers walk the PNG
 * chunks directly, so the save tests don't depend on the codec's own reader. They also patch
 * chunks in place to give the loader values that the test did not save. The Pillow tests pass data
 * through temporary folders and fail, rather than skip, when the Python script can't run.
 */
#include "Platform/ApngCodec.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <zlib.h>

namespace velto {

namespace {

// Reads a big-endian number, the byte order of PNG. It does no bounds check, so the caller must
// know that four bytes exist at the offset.
uint32_t Be32(const QByteArray& data, qsizetype at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData()) + at;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Offsets of the bodies of every chunk of the given type.
std::vector<qsizetype> ChunkBodies(const QByteArray& png, const char* type)
{
    std::vector<qsizetype> bodies;
    // The first chunk follows the 8-byte signature. Each chunk adds 12 bytes to its body: length
    // and type before it, checksum after it.
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        const qsizetype length = qsizetype(Be32(png, pos));
        // A body is recorded before its length is compared with the file size, so in a cut file
        // the last offset may belong to an incomplete chunk.
        if (png.mid(pos + 4, 4) == type)
            bodies.push_back(pos + 8);
        pos += length + 12;
    }
    return bodies;
}

// Recomputes a chunk's checksum after its body was changed. The sum covers the four type bytes and
// the body but not the length, so it starts at body - 4 and runs for length + 4 bytes. The length
// field must still be right.
void FixCrc(QByteArray& png, qsizetype body)
{
    const qsizetype length = qsizetype(Be32(png, body - 8));
    const uint32_t crc =
        uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(png.constData() + body - 4), uInt(length + 4)));
    for (int i = 0; i < 4; ++i)
        png[body + length + i] = char(crc >> (24 - 8 * i));
}

std::vector<TGPBitmap> Frames(int count, int width = 6, int height = 5)
{
    std::vector<TGPBitmap> frames;
    // The seed depends only on the index, so a second call with the same arguments gives the same
    // pictures to compare against.
    for (int i = 0; i < count; ++i)
        frames.push_back(test::RandomBitmap(width, height, uint32_t(10 + i)));
    return frames;
}

// Returns numerator and denominator of a frame's delay, in seconds. They are 16-bit big-endian
// values at bytes 20 and 22 of the fcTL body, after the sequence number, size and offsets. A
// missing frame throws from at().
std::pair<int, int> Delay(const QByteArray& png, int frame)
{
    const qsizetype body = ChunkBodies(png, "fcTL").at(size_t(frame));
    const auto* p = reinterpret_cast<const uint8_t*>(png.constData()) + body;
    return {(p[20] << 8) | p[21], (p[22] << 8) | p[23]};
}

// Takes the animation and an output folder as arguments. Each frame is saved as Pillow composites
// it, as 0.png, 1.png and so on, and durations are printed in milliseconds.
const char* const PillowTimings = R"(
import sys, json
from PIL import Image
im = Image.open(sys.argv[1])
d = []
for i in range(im.n_frames):
    im.seek(i)
    d.append(im.info.get('duration'))
    im.convert('RGBA').save(sys.argv[2] + '/%d.png' % i)
print(json.dumps({'frames': im.n_frames, 'durations': d, 'loop': im.info.get('loop')}))
)";

} // namespace

// Ties show the rounding: 0.125 s is 12.5 hundredths and becomes 12, while 0.135 s is 13.5 and
// becomes 14. Frames beyond the end of the rate list get 1/3 s.
TEST(ApngCodec, SavesDelaysInHundredthsHalvesToEven)
{
    const struct {
        std::vector<double> Rates;
        int Frames;
        std::vector<std::pair<int, int>> Delays;
        // Save advances FrameNo once for each rate it uses, not for each frame: two rates for
        // three frames leave it at 2.
        int FrameNoAfter;
    } cases[] = {
        {{0.1, 0.25, 2.0}, 3, {{10, 100}, {25, 100}, {200, 100}}, 3},
        {{0.125, 0.135}, 2, {{12, 100}, {14, 100}}, 2},
        {{0.5, 0.2}, 3, {{50, 100}, {20, 100}, {1, 3}}, 2},
        {{}, 2, {{1, 3}, {1, 3}}, 0},
    };
    for (const auto& c : cases) {
        TApngTiming timing;
        timing.FrameRate = c.Rates;
        QByteArray png;
        ASSERT_TRUE(TApngCodec::Save(Frames(c.Frames), timing, png));
        ASSERT_EQ(ChunkBodies(png, "fcTL").size(), size_t(c.Frames));
        for (int i = 0; i < c.Frames; ++i)
            EXPECT_EQ(Delay(png, i), c.Delays[size_t(i)]) << i;
        EXPECT_EQ(timing.FrameNo, c.FrameNoAfter);
    }
}

TEST(ApngCodec, RepeatChoiceAndSingleFrames)
{
    for (const bool repeat : {true, false}) {
        TApngTiming timing;
        timing.RepeatAPNG = repeat;
        QByteArray png;
        ASSERT_TRUE(TApngCodec::Save(Frames(2), timing, png));
        const auto actl = ChunkBodies(png, "acTL");
        ASSERT_EQ(actl.size(), 1u);
        EXPECT_EQ(Be32(png, actl[0]), 2u);
        // The second acTL field is the number of plays, where 0 means endless.
        EXPECT_EQ(Be32(png, actl[0] + 4), repeat ? 0u : 1u);
    }
    TApngTiming timing;
    QByteArray png;
    // One frame gives a plain PNG without animation chunks, which the ordinary PNG decoder must
    // read back unchanged.
    ASSERT_TRUE(TApngCodec::Save(Frames(1), timing, png));
    EXPECT_TRUE(ChunkBodies(png, "acTL").empty());
    EXPECT_TRUE(ChunkBodies(png, "fcTL").empty());
    EXPECT_TRUE(test::SameArgb(*TPngCodec::Decode(png), Frames(1)[0]));
    EXPECT_FALSE(TApngCodec::Save({}, timing, png));
}

TEST(ApngCodec, OurFilesReadBackInPillowAndInOurReader)
{
    const QString folder = test::NewTempFolder();
    std::vector<TGPBitmap> frames = Frames(2, 7, 4);
    frames.push_back(test::RandomBitmap(9, 6, 99)); // the largest frame sets the canvas
    TApngTiming timing;
    timing.FrameRate = {0.1, 0.25, 2.0};
    timing.RepeatAPNG = false;
    QByteArray png;
    ASSERT_TRUE(TApngCodec::Save(frames, timing, png));
    ASSERT_TRUE(test::WriteAll(folder + "/out.png", png));

    QByteArray json;
    ASSERT_EQ(test::RunTool("/usr/bin/python3", {"-c", PillowTimings, folder + "/out.png", folder}, &json), 0);
    const QJsonObject peer = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(peer["frames"].toInt(), 3);
    EXPECT_EQ(peer["loop"].toInt(), 1);
    // Seconds become milliseconds here: 0.25 is saved as 25/100 and read as 250.
    EXPECT_EQ(peer["durations"].toArray(), QJsonArray({100.0, 250.0, 2000.0}));

    TApngCodec reader;
    TApngTiming loaded;
    ASSERT_TRUE(reader.Load(png, loaded));
    ASSERT_EQ(reader.FrameCount(), 3);
    EXPECT_EQ(reader.Width(), 9);
    EXPECT_EQ(reader.Height(), 6);
    EXPECT_EQ(loaded.FrameRate, std::vector<double>({0.1, 0.25, 2.0}));
    EXPECT_EQ(loaded.LoopCount, 1);
    for (int i = 0; i < 3; ++i) {
        const auto ours = reader.Composite(i);
        const auto pillow = TPngCodec::Decode(test::ReadAll(folder + QString("/%1.png").arg(i)));
        // Both results must exist before they are dereferenced below.
        ASSERT_TRUE(ours && pillow);
        EXPECT_TRUE(test::SameArgb(*ours, *pillow)) << i;
    }
}

TEST(ApngCodec, LoadedDelaysTakeAZeroDenominatorAsHundredths)
{
    TApngTiming timing;
    QByteArray png;
    ASSERT_TRUE(TApngCodec::Save(Frames(2), timing, png));
    // These offsets stay valid through the loop because the patches overwrite bytes without
    // changing a chunk's length.
    const auto fctl = ChunkBodies(png, "fcTL");
    // Numerator and denominator as big-endian pairs: 7/0 must load as 7/100, and 1/3 stays a third
    // of a second.
    const uint8_t delays[2][4] = {{0, 7, 0, 0}, {0, 1, 0, 3}};
    for (int i = 0; i < 2; ++i) {
        for (int b = 0; b < 4; ++b)
            png[fctl[size_t(i)] + 20 + b] = char(delays[i][b]);
        FixCrc(png, fctl[size_t(i)]);
    }
    TApngCodec reader;
    TApngTiming loaded;
    ASSERT_TRUE(reader.Load(png, loaded));
    ASSERT_EQ(loaded.FrameRate.size(), 2u);
    EXPECT_DOUBLE_EQ(loaded.FrameRate[0], 0.07);
    EXPECT_DOUBLE_EQ(loaded.FrameRate[1], 1.0 / 3.0);
}

// Six files pair each of three disposal modes with both blend modes, and one mixes them between
// frames. The moving rectangle exposes wrong disposal; the corner rectangle, transparent in even
// frames, separates replacing pixels from blending over them.
TEST(ApngCodec, PillowAnimationsWithEveryDisposeAndBlend)
{
    const QString folder = test::NewTempFolder();
    const char* const make = R"(
import sys
from PIL import Image, ImageDraw
folder = sys.argv[1]
def frame(i):
    im = Image.new('RGBA', (20, 14), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.rectangle((i * 3, 1, i * 3 + 7, 9), fill=(250 - 50 * i, 40 * i, 100, 255))
    d.rectangle((12, 0, 19, 3), fill=(10, 20, 30 + i, 255 if i % 2 else 0))
    return im
f = [frame(i) for i in range(4)]
for d in range(3):
    for b in range(2):
        f[0].save(folder + '/d%d-b%d.png' % (d, b), save_all=True, append_images=f[1:],
                  duration=[30, 40, 50, 60], disposal=d, blend=b, loop=2)
f[0].save(folder + '/mixed.png', save_all=True, append_images=f[1:], duration=70,
          disposal=[2, 1, 0, 2], blend=[0, 1, 1, 0])
)";
    ASSERT_EQ(test::RunTool("/usr/bin/python3", {"-c", make, folder}), 0);
    for (const char* name : {"d0-b0", "d0-b1", "d1-b0", "d1-b1", "d2-b0", "d2-b1", "mixed"}) {
        SCOPED_TRACE(name);
        const QString path = folder + "/" + name + ".png";
        // A fresh folder for each animation keeps frames of an earlier one from being compared by
        // mistake.
        const QString frames = test::NewTempFolder();
        QByteArray json;
        ASSERT_EQ(test::RunTool("/usr/bin/python3", {"-c", PillowTimings, path, frames}, &json), 0);
        const QJsonObject peer = QJsonDocument::fromJson(json).object();
        TApngCodec reader;
        TApngTiming loaded;
        ASSERT_TRUE(reader.Load(test::ReadAll(path), loaded));
        ASSERT_EQ(reader.FrameCount(), peer["frames"].toInt());
        EXPECT_EQ(loaded.LoopCount, peer["loop"].toInt());
        ASSERT_EQ(loaded.FrameRate.size(), size_t(reader.FrameCount()));
        for (int i = 0; i < reader.FrameCount(); ++i) {
            EXPECT_DOUBLE_EQ(loaded.FrameRate[size_t(i)] * 1000, peer["durations"].toArray()[i].toDouble()) << i;
            const auto ours = reader.Composite(i);
            const auto pillow = TPngCodec::Decode(test::ReadAll(frames + QString("/%1.png").arg(i)));
            ASSERT_TRUE(ours && pillow);
            EXPECT_TRUE(test::SameArgb(*ours, *pillow)) << i;
        }
    }
}

TEST(ApngCodec, BadInputFailsAndKeepsTheTiming)
{
    TApngTiming timing;
    timing.FrameRate = {0.5, 0.5};
    QByteArray png;
    ASSERT_TRUE(TApngCodec::Save(Frames(2), timing, png));
    // These values differ from those in the saved file, so a failed load that had already written
    // its timing would show up below.
    TApngTiming kept;
    kept.FrameRate = {9};
    kept.LoopCount = 4;
    TApngCodec reader;
    EXPECT_FALSE(reader.Load({}, kept));
    // Twenty bytes end inside the header chunk, after the width.
    EXPECT_FALSE(reader.Load(png.left(20), kept));
    // The closing chunk takes 12 bytes, so this cut also removes the last 8 bytes of the chunk
    // before it.
    EXPECT_FALSE(reader.Load(png.left(png.size() - 20), kept));
    // A frame that reaches outside the canvas.
    QByteArray outside = png;
    const qsizetype fctl = ChunkBodies(outside, "fcTL")[1];
    // Byte 15 is the low byte of the frame's x offset. A frame 6 wide moved to x 3 would end at 9
    // on a canvas 6 wide.
    outside[fctl + 15] = char(3);
    // With a matching checksum, the bad offset is what the loader has to refuse.
    FixCrc(outside, fctl);
    EXPECT_FALSE(reader.Load(outside, kept));
    EXPECT_EQ(kept.FrameRate, std::vector<double>({9}));
    EXPECT_EQ(kept.LoopCount, 4);
    // The same reader went through each failed load and must still hold no frames, so even index 0
    // gives no picture.
    EXPECT_EQ(reader.FrameCount(), 0);
    EXPECT_FALSE(reader.Composite(0));
}

} // namespace velto
