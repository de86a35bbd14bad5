/*
 * Tests the GIF reader from whole files down to single LZW codes. Files come from Pillow, from
 * ImageMagick or from the small encoder and wrapper below, which produce streams those tools would
 * not write on demand. Each goes through Load, then the frame fields and the composed pictures are
 * compared with another decoder or with values worked out by hand. Composite depends on the frames
 * before the one asked for, so disposal shows only in the following picture. Damaged input must
 * fail or keep just the frames read before the damage.
 */
#include "Formats/GifCodec.h"
#include "PeerDecode.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace velto {

namespace {

// Animations made by Pillow and by ImageMagick: plain, looping, with transparency and
// each disposal method, with and without graphic control blocks.
const char* const MakeAnimations = R"(
import sys
from PIL import Image, ImageDraw
folder = sys.argv[1]

def frame(i, size=(24, 16), alpha=False):
    im = Image.new('RGBA' if alpha else 'RGB', size, (40 * i % 256, 200 - 30 * i, 90, 0 if alpha else 255))
    d = ImageDraw.Draw(im)
    d.rectangle((2 + 3 * i, 2, 8 + 3 * i, 10), fill=(255, 30 * i, 0, 255))
    return im

f = [frame(i) for i in range(4)]
f[0].save(folder + '/durations.gif', save_all=True, append_images=f[1:], duration=[100, 250, 70, 20], loop=0)
f[0].save(folder + '/loop3.gif', save_all=True, append_images=f[1:3], duration=40, loop=3)
f[0].save(folder + '/nodelay.gif', save_all=True, append_images=f[1:3])
a = [frame(i, alpha=True) for i in range(4)]
for d in range(4):
    a[0].save(folder + '/dispose%d.gif' % d, save_all=True, append_images=a[1:], duration=50, disposal=d, loop=1)
a[0].save(folder + '/mixed.gif', save_all=True, append_images=a[1:], duration=[10, 20, 30, 40], disposal=[3, 2, 1, 0], optimize=False)
for i in range(4):
    frame(i, alpha=True).save(folder + '/src%d.png' % i)
)";

// Frame count, per-frame delays in milliseconds (null when absent) and loop as
// Pillow reports them.
const char* const ReadTimings = R"(
import sys, json
from PIL import Image
im = Image.open(sys.argv[1])
d = []
for i in range(im.n_frames):
    im.seek(i)
    d.append(im.info.get('duration'))
print(json.dumps({'frames': im.n_frames, 'durations': d, 'loop': im.info.get('loop')}))
)";

// LZW codes as a GIF encoder writes them, low bit first. A full table (4,096 codes)
// either stays as it is until the picture ends ("deferred clear") or is cleared at once.
QByteArray EncodeLzw(const std::vector<uint8_t>& indices, int minCodeSize, bool deferClear, int* fullCodes)
{
    // The two codes after the plain indices are reserved: with a minimum size of 4, clear is 16,
    // end is 17 and the first free code is 18. Indices must be below clear, and the list must not
    // be empty.
    const int clear = 1 << minCodeSize;
    QByteArray out;
    uint32_t bits = 0;
    int bitCount = 0;
    // One bit more than the indices need, so that clear and end fit as well.
    int width = minCodeSize + 1;
    // New codes go in above the bits still waiting, and full bytes leave from the low end. At most
    // 7 bits wait, so with a 12-bit code 19 bits are in use.
    auto put = [&](int code) {
        bits |= uint32_t(code) << bitCount;
        for (bitCount += width; bitCount >= 8; bitCount -= 8, bits >>= 8)
            out += char(bits & 0xFF);
    };
    std::map<std::pair<int, int>, int> table; // (prefix code, index) -> code
    int next = clear + 2;
    *fullCodes = 0;
    // The stream opens with a clear, which puts the decoder's table into the same starting state
    // as this one.
    put(clear);
    int current = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        // As long as the string plus the next index is known, nothing is written and the string
        // just grows. A code goes out only for the longest match.
        const auto found = table.find({current, indices[i]});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        put(current);
        // The width grows once the newest code no longer fits. Starting at 5 bits, adding code 32
        // makes next 33, which is above 32, so later codes take 6 bits. It stops at 12, the GIF
        // limit.
        if (next < 4096) {
            table[{current, indices[i]}] = next++;
            if (next > (1 << width) && width < 12)
                ++width;
        } else if (deferClear) {
            // Counts the codes written with a full table, letting the caller prove that this state
            // was really reached.
            ++*fullCodes;
        } else {
            // The clear itself must still be written at the old width, because the decoder
            // switches back only after reading it. Table, next code and width are then reset
            // together.
            put(clear);
            table.clear();
            next = clear + 2;
            width = minCodeSize + 1;
        }
        // The index that broke the match was not written yet, so it begins the next string.
        current = indices[i];
    }
    put(current);
    put(clear + 1);
    // Up to 7 bits may be left over. Without this last byte the end code could be cut off.
    if (bitCount > 0)
        out += char(bits & 0xFF);
    return out;
}

// A one-image GIF with a 16-colour table around the given LZW data.
QByteArray WrapImage(int width, int height, bool interlaced, int minCodeSize, const QByteArray& codes)
{
    // GIF stores 16-bit values low byte first: 160 becomes A0 00.
    auto word = [](int v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); };
    // The length is passed explicitly, since a literal with zero bytes would otherwise end at the
    // first one. The low three bits of 0x83 are 3, giving 2^(3+1) = 16 colours.
    QByteArray gif = "GIF89a" + word(width) + word(height) + QByteArray("\x83\x00\x00", 3);
    // Products above 255 wrap in the cast: entry 3 is 51, 17, 159, as 273 - 256 = 17. Red alone, i
    // * 17, keeps all 16 colours distinct, so a wrong index shows up in the pixels.
    for (int i = 0; i < 16; ++i)
        gif += QByteArray(1, char(i * 17)) + char(i * 91) + char(i * 53);
    gif += ',' + word(0) + word(0) + word(width) + word(height) + char(interlaced ? 0x40 : 0) + char(minCodeSize);
    // A sub-block holds at most 255 bytes after its length byte, so 600 bytes of codes are split
    // into 255, 255 and 90.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size()) + block;
    }
    // The zero byte is the empty sub-block that ends the image data, and the semicolon ends the
    // file.
    return gif + '\0' + ';';
}
} // namespace

// Runs every generated animation through both decoders and compares count, loop, delays and each
// composed frame exactly.
TEST(GifCodec, FramesDelaysAndLoopsMatchPillow)
{
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(test::RunPillow(MakeAnimations, {folder}));
    // Options come before the four source pictures, so that they apply to all of them as they are
    // read. The output name has to be last.
    auto magick = [&](const QString& name, const QStringList& options) {
        QStringList args = options;
        for (int i = 0; i < 4; ++i)
            args << folder + QString("/src%1.png").arg(i);
        args << folder + "/" + name;
        return test::RunTool("convert", args) == 0;
    };
    ASSERT_TRUE(magick("im-background.gif", {"-delay", "15", "-dispose", "Background", "-loop", "2"}));
    ASSERT_TRUE(magick("im-previous.gif", {"-delay", "7", "-dispose", "Previous"}));
    ASSERT_TRUE(magick("im-none.gif", {"-delay", "3", "-dispose", "None", "-loop", "0"}));

    for (const char* name :
         {"durations.gif", "loop3.gif", "nodelay.gif", "dispose0.gif", "dispose1.gif", "dispose2.gif", "dispose3.gif",
          "mixed.gif", "im-background.gif", "im-previous.gif", "im-none.gif"}) {
        SCOPED_TRACE(name);
        const QString path = folder + "/" + name;
        QByteArray json;
        ASSERT_TRUE(test::RunPillow(ReadTimings, {path}, &json));
        const QJsonObject peer = QJsonDocument::fromJson(json).object();
        TGifAnimation gif;
        ASSERT_TRUE(gif.Load(test::ReadAll(path)));
        // Asserted, as the delays and pictures below are looked up by frame index on both sides.
        ASSERT_EQ(gif.FrameCount(), peer["frames"].toInt());
        EXPECT_EQ(gif.LoopCount(), peer["loop"].toInt(0));
        const QJsonArray durations = peer["durations"].toArray();
        for (int i = 0; i < gif.FrameCount(); ++i) {
            SCOPED_TRACE(i);
            const auto& frame = gif.Frame(i);
            // Delay is in hundredths of a second and Pillow reports milliseconds, so 15 is
            // compared as 150. A delay missing only here becomes -10 and fails the comparison
            // instead of reading an empty value.
            if (durations[i].isNull())
                EXPECT_FALSE(frame.Delay);
            else
                EXPECT_EQ(frame.Delay.value_or(-1) * 10, durations[i].toInt());
            const auto ours = gif.Composite(i);
            const auto pillow = test::PillowDecode(path, i);
            ASSERT_TRUE(ours);
            ASSERT_TRUE(pillow);
            EXPECT_EQ(test::MaxChannelDifference(*ours, *pillow), 0);
        }
    }
}

// The disposal of the first frame is the one under test. It is visible only in the second picture,
// whose left pixel is transparent and lets the canvas show through.
TEST(GifCodec, DisposalMethodsOnAHandMadeAnimation)
{
    // Three 2x1 frames on a 3x1 canvas; palette 0 red, 1 green, 2 blue, 3 transparent.
    auto make = [](int disposal) {
        // Explicit lengths are needed throughout this lambda, because the literals contain zero
        // bytes.
        QByteArray gif("GIF89a", 6);
        gif += QByteArray("\x03\x00\x01\x00\x81\x00\x00", 7); // 3x1, global table of 4
        gif += QByteArray("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00", 12);
        auto image = [&](int left, int disposeBits, uint8_t a, uint8_t b) {
            gif += QByteArray("\x21\xF9\x04", 3);
            // The disposal method sits above the lowest two bits, and bit 0 says that the
            // transparent index applies: method 2 gives 9.
            gif += char((disposeBits << 2) | 1);
            gif += QByteArray("\x05\x00\x03\x00", 4); // delay 5, transparent index 3
            gif += char(0x2C);
            gif += char(left);
            // The first zero completes the 16-bit left position begun by the byte before it. Then
            // follow top 0, width 2, height 1 and no flags.
            gif += QByteArray("\x00\x00\x00\x02\x00\x01\x00\x00", 8);
            // LZW, minimum code size 2: clear, a, b, end, packed by hand.
            const uint32_t codes = 4u | (uint32_t(a) << 3) | (uint32_t(b) << 6) | (5u << 9);
            // Minimum code size 2, then a block length of 2: four 3-bit codes are 12 bits and fill
            // two bytes. For the indices 3 and 1 these are 5C 0A.
            gif += QByteArray("\x02\x02", 2);
            gif += char(codes & 0xFF);
            gif += char(codes >> 8);
            gif += char(0);
        };
        image(0, disposal, 0, 0); // red red at 0
        image(1, 0, 3, 1);        // (transparent) green at 1
        gif += char(0x3B);
        return gif;
    };
    // Methods 0 and 1 keep the red pixels, so red shows through at x = 1. Method 2 clears them;
    // method 3 returns to the canvas before the first frame, which was empty, so both give the
    // same row.
    const struct {
        int Disposal;
        uint32_t Second[3];
    } cases[] = {
        {0, {0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u}},
        {1, {0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u}},
        {2, {0u, 0u, 0xFF00FF00u}},
        {3, {0u, 0u, 0xFF00FF00u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Disposal);
        TGifAnimation gif;
        ASSERT_TRUE(gif.Load(make(c.Disposal)));
        ASSERT_EQ(gif.FrameCount(), 2);
        EXPECT_EQ(gif.Frame(1).Delay, 5);
        const auto first = gif.Composite(0);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->GetPixel(0, 0), 0xFFFF0000u);
        // The first frame covers only x = 0 and 1, so the rest of the canvas must still be
        // transparent.
        EXPECT_EQ(first->GetPixel(2, 0), 0u);
        const auto second = gif.Composite(1);
        ASSERT_TRUE(second);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(second->GetPixel(x, 0), c.Second[x]) << x;
        // Going back recomposes from the start.
        EXPECT_TRUE(test::SameArgb(*gif.Composite(0), *first));
    }
}

// One object is loaded again and again, so this also shows that a failed Load does not spoil the
// next one.
TEST(GifCodec, BadInputFailsCleanly)
{
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(test::RunPillow(MakeAnimations, {folder}));
    const QByteArray good = test::ReadAll(folder + "/durations.gif");
    TGifAnimation gif;
    ASSERT_TRUE(gif.Load(good));
    EXPECT_FALSE(gif.Load({}));
    // A signature alone, or the first 40 bytes, holds no complete frame, and a file without one is
    // refused.
    EXPECT_FALSE(gif.Load("GIF89a"));
    EXPECT_FALSE(gif.Load(good.left(40)));
    // A cut in the middle keeps the frames before it.
    ASSERT_TRUE(gif.Load(good.left(good.size() - 30)));
    // The exact number depends on how Pillow packed the frames. At least the first must survive,
    // and the last cannot be complete.
    EXPECT_GE(gif.FrameCount(), 1);
    EXPECT_LT(gif.FrameCount(), 4);
    EXPECT_FALSE(gif.Composite(-1));
    // The frame count itself is already one past the last valid index.
    EXPECT_FALSE(gif.Composite(gif.FrameCount()));
}

// Compares a deferred clear, an immediate clear and interlaced rows, both as decoded indices and
// as pixels.
TEST(GifCodec, LzwDataMatchesPillowWhenTheTableFillsUp)
{
    // Noise over a pattern fills the 4,096 codes a few times over. The deferred clear
    // keeps emitting 12-bit codes on a full table until the picture ends.
    constexpr int Width = 160, Height = 120;
    // A fixed seed makes the picture, and so the code stream, the same on every run.
    std::mt19937 random(1);
    std::vector<uint8_t> indices;
    // About seven in ten pixels are noise and the rest follow diagonal steps: x = 20, y = 11 gives
    // 2 + 2 = 4. All values stay below 16, as the minimum code size of 4 demands.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            indices.push_back(random() % 10 < 7 ? uint8_t(random() % 16) : uint8_t((x / 7 + y / 5) % 16));
    const QString folder = test::NewTempFolder();
    const struct {
        const char* Name;
        bool DeferClear;
        bool Interlaced;
    } cases[] = {{"deferred", true, false}, {"cleared", false, false}, {"deferred-interlaced", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> stored;
        if (c.Interlaced) {
            // Interlaced rows are stored in four passes: 0, 8, 16 and on, then 4, 12, then 2, 6,
            // then 1, 3. For 120 rows that is 15 + 15 + 30 + 60, each row once.
            for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < Height; y += step)
                    stored.insert(stored.end(), indices.begin() + y * Width, indices.begin() + (y + 1) * Width);
        } else {
            stored = indices;
        }
        int fullCodes = 0;
        const QByteArray gif =
            WrapImage(Width, Height, c.Interlaced, 4, EncodeLzw(stored, 4, c.DeferClear, &fullCodes));
        if (c.DeferClear) {
            // Guards the test itself: with a smaller or simpler picture the table might never
            // fill, and the deferred case would prove nothing.
            EXPECT_GT(fullCodes, 1000);
        }
        const QString path = folder + "/" + c.Name + ".gif";
        ASSERT_TRUE(test::WriteAll(path, gif));
        test::AddFuzzSeed("Gif", gif);
        TGifAnimation animation;
        ASSERT_TRUE(animation.Load(gif));
        ASSERT_EQ(animation.FrameCount(), 1);
        // Indices must come back in top to bottom order for the interlaced file too, so they are
        // compared with the original picture and not with the stored rows.
        EXPECT_EQ(animation.Frame(0).Indices, indices);
        const auto ours = animation.Composite(0);
        const auto pillow = test::PillowDecode(path);
        ASSERT_TRUE(ours && pillow);
        EXPECT_EQ(test::MaxChannelDifference(*ours, *pillow), 0);
    }
}

TEST(GifCodec, DamagedLzwDataFailsTheImage)
{
    // 4x1 pixels, minimum code size 2: clear 4, end 5, first free code 6; 3-bit codes.
    auto image = [](std::initializer_list<int> codes) {
        // Codes are packed at a fixed 3 bits, which suits only short streams like these; a longer
        // one would need wider codes as the table grows.
        QByteArray packed;
        uint32_t bits = 0;
        int count = 0;
        for (int code : codes) {
            bits |= uint32_t(code) << count;
            for (count += 3; count >= 8; count -= 8, bits >>= 8)
                packed += char(bits & 0xFF);
        }
        // The padding bits are zero, so a closing 5 still reads as 5 if the decoder has already
        // moved on to 4-bit codes.
        if (count > 0)
            packed += char(bits & 0xFF);
        return WrapImage(4, 1, false, 2, packed);
    };
    TGifAnimation gif;
    ASSERT_TRUE(gif.Load(image({4, 1, 6, 1, 5}))); // 1, then 6 = "1 1" (its own first index), then 1
    EXPECT_EQ(gif.Frame(0).Indices, (std::vector<uint8_t>{1, 1, 1, 1}));
    ASSERT_TRUE(gif.Load(image({4, 2, 3, 6, 5}))); // 6 = "2 3"
    EXPECT_EQ(gif.Frame(0).Indices, (std::vector<uint8_t>{2, 3, 2, 3}));
    // After a clear and the code 1 the next free code is 6, so 7 cannot exist yet. Directly after
    // a clear even 6 has no string before it to build on. The last two streams give only two
    // pixels and one pixel out of four.
    const struct {
        const char* What;
        std::initializer_list<int> Codes;
    } bad[] = {
        {"a code beyond the next free one", {4, 1, 7, 1, 5}},
        {"a string code right after a clear", {4, 6, 1, 1, 5}},
        {"an end code before the last pixel", {4, 1, 2, 5}},
        {"data that ends before the last pixel", {4, 1}},
    };
    for (const auto& b : bad) {
        const QByteArray file = image(b.Codes);
        test::AddFuzzSeed("Gif", file);
        EXPECT_FALSE(gif.Load(file)) << b.What;
    }
    // The sub-blocks must reach their empty terminator.
    const QByteArray good = image({4, 1, 6, 1, 5});
    // The whole file must load first. Only then does the failure below point to the two bytes
    // taken off, the empty sub-block and the file's end mark, as the pixel data is still complete.
    ASSERT_TRUE(gif.Load(good));
    EXPECT_FALSE(gif.Load(good.left(good.size() - 2)));
}

TEST(GifCodec, BackgroundDisposalWithoutTransparencyClearsLikeImageMagick)
{
    // Pillow paints such areas with the background colour; browsers and ImageMagick's
    // -coalesce clear them to transparent, as this reader does.
    const QString folder = test::NewTempFolder();
    const QString path = folder + "/background.gif";
    // Builds a red 20 x 10 canvas, a blue 8 x 6 patch at (2, 2) and a green 6 x 4 patch at (10,
    // 3). The parentheses keep each -repage offset to its own patch.
    ASSERT_EQ(test::RunTool("convert", {"-size",   "20x10",      "xc:red",    "(",          "-size", "8x6",
                                        "xc:blue", "-repage",    "20x10+2+2", ")",          "(",     "-size",
                                        "6x4",     "xc:green",   "-repage",   "20x10+10+3", ")",     "-set",
                                        "dispose", "Background", "-delay",    "10",         path}),
              0);
    // Coalescing writes every frame as a full canvas with earlier disposals applied, which is what
    // Composite returns. PNG32 keeps the alpha channel, where the cleared areas show.
    ASSERT_EQ(test::RunTool("convert", {path, "-coalesce", "PNG32:" + folder + "/frame-%d.png"}), 0);
    TGifAnimation gif;
    ASSERT_TRUE(gif.Load(test::ReadAll(path)));
    ASSERT_EQ(gif.FrameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Confirms that the file really asks for background disposal; otherwise the comparison
        // would pass without testing it.
        EXPECT_EQ(gif.Frame(i).Disposal, 2);
        const auto ours = gif.Composite(i);
        const auto peer = TPngCodec::Decode(test::ReadAll(folder + QString("/frame-%1.png").arg(i)));
        ASSERT_TRUE(ours && peer);
        EXPECT_EQ(test::MaxChannelDifference(*ours, *peer), 0);
    }
}

// A tiny image costs far more in memory than in the file, so the limit has to count colour tables
// as well as pixel indices.
TEST(GifCodec, ColourTablesOfManyTinyFramesCountAgainstTheBudget)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a memory budget, not memory safety: half a million frames are too slow under the sanitizers";
#endif
    // 530,000 one-pixel frames of a file with a 256-colour table: 8 MB of file whose
    // per-frame colour tables alone would take over 500 MiB.
    constexpr int Frames = 530000;
    QByteArray gif("GIF89a", 6);
    gif += QByteArray("\x01\x00\x01\x00\xF7\x00\x00", 7); // 1x1, global table of 256
    gif += QByteArray(256 * 3, '\x40');
    // One image: descriptor, LZW minimum code size 8, codes clear (256), 0, end (257).
    const uint32_t codes = 256u | (0u << 9) | (257u << 18);
    // The final 4 is the sub-block length: three 9-bit codes are 27 bits and need four bytes. With
    // the closing zero each image takes 17 bytes.
    QByteArray image("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x08\x04", 12);
    for (int i = 0; i < 4; ++i)
        image += char((codes >> (8 * i)) & 0xFF);
    image += char(0);
    gif.reserve(gif.size() + Frames * image.size() + 1);
    for (int i = 0; i < Frames; ++i)
        gif += image;
    gif += char(0x3B);
    TGifAnimation animation;
    // Reaching the limit is no failure: the load still succeeds and offers the frames it took in.
    ASSERT_TRUE(animation.Load(gif));
    EXPECT_GT(animation.FrameCount(), 1000);
    // Each frame is charged 256 colours of 4 bytes plus one index, 1025 bytes. All 530,000 would
    // come to 543,250,000 bytes.
    EXPECT_LE(int64_t(animation.FrameCount()) * (256 * 4 + 1), TGifAnimation::MaxIndexBytes);
}

} // namespace velto
