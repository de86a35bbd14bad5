/*
 * Checks where a snapshot picture puts frames, captions and watermark rows, and which colours they
 * get. The tests work out each position from the column rule and the block height, then read the
 * painted pixels there. Both the size functions and Paint are held to the same arithmetic: a
 * margin of 10, columns 10 apart, and frames in a block standing on one baseline. Icons come from
 * a seeded generator, so a failure repeats with the same pixels.
 */
#include "Processing/Snapshot.h"
#include "Model/BlendModes.h"
#include "Model/VTIcon.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

#include <algorithm>

namespace velto {
namespace {

constexpr uint32_t White = 0xFFFFFFFFu;

// Lists every depth the tests build, so no frame is filtered out unless a test shortens Formats
// itself.
TSnapshotOptions Plain()
{
    TSnapshotOptions options;
    options.Font = QStringLiteral("DejaVu Sans");
    options.Formats = {1, 4, 8, 24, 32};
    return options;
}

// Makes one square frame for each pair, in the given order. The pixels depend on Seed plus the
// side, so two frames of the same side in one icon start from the same random pixels.
std::unique_ptr<TVTIcon> Icon(std::initializer_list<std::pair<int, TBitCount>> Frames, uint32_t Seed = 1)
{
    auto icon = std::make_unique<TVTIcon>();
    for (const auto& [side, bits] : Frames) {
        const int index = icon->AddNewImage(side, side, bits);
        TVTImage& frame = *icon->GetImage(index);
        // Opaque pixels: a depth below 32 holds no alpha.
        frame.FBitmap = test::RandomBitmap(side, side, Seed + uint32_t(side));
        if (bits != bc32Bits)
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    frame.FBitmap.ScanLine(y)[x] |= 0xFF000000u;
    }
    return icon;
}

// Where frame Frame of the icon stands in a block that starts at Top.
struct TPlace {
    int X;
    int Y;
};

TEST(SnapshotGeometry, ColumnsOffsetsAndBlockSizes)
{
    // A column is at least 55 wide and a narrower frame is centred in it by integer division: (55
    // - 16) / 2 gives 19, and (55 - 54) / 2 gives 0. A frame of 256 fills its column.
    EXPECT_EQ(TSnapshotPicture::ColumnWidth(16), 55);
    EXPECT_EQ(TSnapshotPicture::HorizontalOffset(16), 19);
    EXPECT_EQ(TSnapshotPicture::ColumnWidth(54), 55);
    EXPECT_EQ(TSnapshotPicture::HorizontalOffset(54), 0);
    EXPECT_EQ(TSnapshotPicture::ColumnWidth(256), 256);
    EXPECT_EQ(TSnapshotPicture::HorizontalOffset(256), 0);
    const auto icon = Icon({{16, bc32Bits}, {48, bc32Bits}, {32, bc8Bits}});
    TSnapshotOptions options = Plain();
    options.Text = false;
    const TSnapshotPicture picture(options);
    EXPECT_EQ(picture.TextPart(), 0);
    // Each column takes 55 plus a gap of 10. The height is that of the tallest frame plus 10, here
    // 48 + 10.
    EXPECT_EQ(picture.BlockSize(*icon), QSize(65 + 65 + 65, 58));
    options.Text = true;
    // With only 32 allowed, the 8-bit frame loses its column as well as its picture, which leaves
    // 2 * 65 = 130.
    options.Formats = {32};
    const TSnapshotPicture captioned(options);
    EXPECT_GT(captioned.TextHeight(), 5);
    EXPECT_EQ(captioned.BlockSize(*icon), QSize(130, 58 + captioned.TextHeight() + 5));
    // Without formats no frame is left, yet Paint still returns a picture, made of the margin of
    // 10 alone.
    options.Formats = {};
    const std::optional<TGPBitmap> empty = TSnapshotPicture(options).Paint({icon.get()});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetWidth(), 10);
    EXPECT_EQ(empty->GetHeight(), 10);
}

TEST(SnapshotPicture, FramesAreTheNormalBlendOverTheBackgroundOnOneBaseline)
{
    const auto icon = Icon({{16, bc32Bits}, {32, bc24Bits}, {48, bc32Bits}});
    for (const bool transparent : {false, true}) {
        TSnapshotOptions options = Plain();
        options.Transparent = transparent;
        options.BGColor = 0xFF3366CCu;
        const TSnapshotPicture snapshot(options);
        const std::optional<TGPBitmap> picture = snapshot.Paint({icon.get()});
        ASSERT_TRUE(picture);
        const QSize block = snapshot.BlockSize(*icon);
        ASSERT_EQ(picture->GetWidth(), block.width() + 10);
        ASSERT_EQ(picture->GetHeight(), block.height() + 10);
        // Transparent mode takes white with zero alpha and ignores BGColor, which is set in both
        // rounds to prove it.
        const uint32_t background = transparent ? 0x00FFFFFFu : 0xFF3366CCu;
        const int bottom = 10 + block.height();
        const TBlendNormal normal;
        int x = 10;
        int differing = 0;
        for (int i = 0; i < icon->GetImageCount(); ++i) {
            const TVTImage& frame = *icon->GetImage(i);
            const int left = x + TSnapshotPicture::HorizontalOffset(frame.GetWidth());
            // Measured upwards from the block's end. For the 48-pixel frame the block is 58 high
            // plus the text part, so bottom is 68 plus the text part and top comes out as 10, the
            // margin. Shorter frames start lower.
            const int top = bottom - frame.GetHeight() - 10 - snapshot.TextPart();
            EXPECT_EQ(top + frame.GetHeight(), bottom - 10 - snapshot.TextPart()) << "one baseline";
            for (int y = 0; y < frame.GetHeight(); ++y)
                for (int fx = 0; fx < frame.GetWidth(); ++fx) {
                    // Each expected pixel begins as background and has the frame's pixel blended
                    // onto it at full strength, so partly transparent pixels are checked too.
                    uint32_t expected = background;
                    uint32_t source = frame.FBitmap.ScanLine(y)[fx];
                    normal.Blend(reinterpret_cast<TRGBQuad*>(&expected), reinterpret_cast<TRGBQuad*>(&source), 100);
                    // Mismatches are counted and not reported singly, since the three frames hold
                    // 3584 pixels and one failure could otherwise print thousands of messages.
                    differing += picture->ScanLine(top + y)[left + fx] != expected;
                }
            // The pixel left of a narrow frame is background.
            EXPECT_EQ(picture->ScanLine(top)[left - 1], background);
            x += TSnapshotPicture::ColumnWidth(frame.GetWidth()) + 10;
        }
        EXPECT_EQ(differing, 0) << (transparent ? "transparent" : "colour");
        EXPECT_EQ(picture->ScanLine(0)[0], background);
    }
}

TEST(SnapshotPicture, CaptionsStartSevenBelowTheirFrameInsideTheirColumnCentred)
{
    // One caption is wider than its 55-pixel column and the other has room to spare, which gives
    // the two ways of placing it.
    const auto icon = Icon({{16, bc32Bits}, {256, bc32Bits}});
    TSnapshotOptions options = Plain();
    options.TextColor = 0xFF000000u;
    for (const bool antialias : {true, false}) {
        options.Antialias = antialias;
        const TSnapshotPicture snapshot(options);
        const std::optional<TGPBitmap> picture = snapshot.Paint({icon.get()});
        ASSERT_TRUE(picture);
        const int bottom = 10 + snapshot.BlockSize(*icon).height();
        int x = 10;
        for (int i = 0; i < icon->GetImageCount(); ++i) {
            const TVTImage& frame = *icon->GetImage(i);
            const int column = TSnapshotPicture::ColumnWidth(frame.GetWidth());
            const int top = bottom - frame.GetHeight() - 10 - snapshot.TextPart();
            // A rule in the text colour runs five pixels below the frame, across the whole column
            // and no further.
            const int line = top + frame.GetHeight() + 5;
            for (int cx = x; cx < x + column; ++cx)
                ASSERT_EQ(picture->ScanLine(line)[cx], 0xFF000000u) << cx;
            EXPECT_EQ(picture->ScanLine(line)[x + column], White);
            // Text pixels: not white, below the line.
            int first = picture->GetWidth();
            int last = -1;
            int highest = picture->GetHeight();
            int greys = 0;
            for (int y = line + 1; y < picture->GetHeight(); ++y)
                for (int cx = 0; cx < picture->GetWidth(); ++cx) {
                    const uint32_t pixel = picture->ScanLine(y)[cx];
                    // Looks five pixels past both sides of the column. That shows a caption that
                    // starts early or runs over, while the next column, 10 away, stays out of the
                    // count.
                    if (pixel == White || cx < x - 5 || cx >= x + column + 5)
                        continue;
                    first = std::min(first, cx);
                    last = std::max(last, cx);
                    highest = std::min(highest, y);
                    greys += pixel != 0xFF000000u;
                }
            // If no text pixel was found, last is still -1 and first is the picture's width, so
            // this fails before the positions are compared.
            ASSERT_GE(last, first) << "a caption is drawn";
            EXPECT_GE(highest, top + frame.GetHeight() + 7);
            // A caption wider than its column starts at the column and runs on.
            EXPECT_GE(first, x);
            if (frame.GetWidth() == 256) {
                EXPECT_LT(last, x + column);
                // The two side margins may differ by 3, because the ink of the letters need not
                // fill the measured text width evenly.
                EXPECT_LE(std::abs((first - x) - (x + column - 1 - last)), 3) << "centred";
            } else {
                EXPECT_LE(first, x + 2);
                EXPECT_GE(last, x + column) << "the caption is wider than 55 pixels";
            }
            if (!antialias) {
                EXPECT_EQ(greys, 0) << "one bit per pixel";
            }
            x += column + 10;
        }
    }
}

TEST(SnapshotPicture, AllDocumentsFollowEachOtherDownwards)
{
    const auto first = Icon({{16, bc32Bits}}, 10);
    const auto second = Icon({{48, bc32Bits}, {32, bc32Bits}}, 20);
    const auto third = Icon({{24, bc32Bits}}, 30);
    // Makes the probed corner pixel opaque; with its random alpha it would mix with the background
    // and not match below.
    for (const TVTIcon* doc : {first.get(), second.get(), third.get()})
        doc->GetImage(0)->FBitmap.ScanLine(0)[0] |= 0xFF000000u;
    TSnapshotOptions options = Plain();
    options.Text = false;
    const TSnapshotPicture snapshot(options);
    const std::vector<const TVTMultiImage*> docs{first.get(), second.get(), third.get()};
    const QSize all = snapshot.AllSize(docs);
    // The width is that of the widest document, 2 * 65, and the heights add up: 16 + 10, 48 + 10
    // and 24 + 10.
    EXPECT_EQ(all, QSize(130, 26 + 58 + 34));
    const std::optional<TGPBitmap> picture = snapshot.Paint(docs);
    ASSERT_TRUE(picture);
    int top = 10;
    // Walks down the blocks as Paint has to: each one starts where the one before it ended, at 10,
    // 36 and 94. The first frame's corner pixel shows which document stands there.
    for (const TVTMultiImage* doc : docs) {
        const int height = snapshot.BlockSize(*doc).height();
        const TVTImage& frame = *doc->GetImage(0);
        const int y = top + height - frame.GetHeight() - 10;
        const int x = 10 + TSnapshotPicture::HorizontalOffset(frame.GetWidth());
        EXPECT_EQ(picture->ScanLine(y)[x], frame.FBitmap.ScanLine(0)[0] | 0xFF000000u);
        top += height;
    }
}

TEST(SnapshotPicture, WatermarkRowsLieStrictlyBelowTheBlockTop)
{
    const auto tall = Icon({{256, bc32Bits}});
    const auto small = Icon({{16, bc32Bits}});
    TSnapshotOptions options = Plain();
    options.Watermark = true;
    options.WaterColor = 0xFF00FF00u;
    const TSnapshotPicture snapshot(options);
    for (const TVTMultiImage* doc : std::vector<const TVTMultiImage*>{tall.get(), small.get()}) {
        const int top = 10;
        const int bottom = top + snapshot.BlockSize(*doc).height();
        // Rows come in groups of four, 10 apart, and the groups repeat every 70 going up. The text
        // part cancels out: for the 16-pixel icon y is 26 - 10 * q - 70 * g, so only 16 lies below
        // the top at 10. The 256-pixel icon gives four full groups.
        std::vector<int> expected;
        for (int g = 0; g < 8; ++g)
            for (int q = 1; q <= 4; ++q)
                if (const int y = bottom - snapshot.TextPart() - 10 - 10 * q - 70 * g; y > top)
                    expected.push_back(y);
        EXPECT_EQ(snapshot.WatermarkRows(top, bottom), expected);
        const std::optional<TGPBitmap> picture = snapshot.Paint({doc});
        ASSERT_TRUE(picture);
        for (const int y : expected) {
            // A row runs from column 10 to the width less 11; both of its end pixels and the first
            // pixel outside each end are read.
            EXPECT_EQ(picture->ScanLine(y)[10], 0xFF00FF00u) << y;
            EXPECT_EQ(picture->ScanLine(y)[picture->GetWidth() - 11], 0xFF00FF00u) << y;
            EXPECT_EQ(picture->ScanLine(y)[picture->GetWidth() - 10], White) << y;
            EXPECT_EQ(picture->ScanLine(y)[9], White) << y;
        }
    }
    EXPECT_LT(snapshot.WatermarkRows(10, 10 + snapshot.BlockSize(*small).height()).size(),
              snapshot.WatermarkRows(10, 10 + snapshot.BlockSize(*tall).height()).size());
}

TEST(SnapshotPicture, APictureBeyondTheCapIsRefused)
{
    TVTIcon many;
    for (int i = 0; i < 2000; ++i)
        many.AddNewImage(1 + i % 250, 1 + i / 250, bc32Bits);
    // One icon listed 400 times makes the picture very tall without building more frames. The
    // vector holds plain pointers, so many has to outlive it.
    const std::vector<const TVTMultiImage*> docs(400, &many);
    TSnapshotOptions options = Plain();
    const TSnapshotPicture snapshot(options);
    const QSize all = snapshot.AllSize(docs);
    // The cast comes before the multiplication, so the product is taken in 64 bits and cannot
    // overflow an int. The assertion proves that the size really is above the cap, so the refusal
    // below has that reason.
    ASSERT_GT(int64_t(all.width() + 10) * (all.height() + 10), TSnapshotPicture::MaxPixels);
    EXPECT_FALSE(snapshot.Paint(docs));
}

} // namespace
} // namespace velto
