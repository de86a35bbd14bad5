/*
 * Checks the GIF and PNG frame extractors on small files written for each test by Pillow or the
 * PNG codec, then read back through the extractor's constructor. Frame count, times in seconds,
 * loop count and pixels are compared with the values written or with Pillow's own reading. Later
 * tests turn the frames into animation objects, where size, colour depth, cancelling and re-entry
 * matter. Two of them replace global state, the Setting pointer and the progress window factory,
 * and put it back before an assertion can end the test early.
 */
#include "Formats/FrameExtractor.h"
#include "Model/VTAni.h"
#include "PeerDecode.h"
#include "Platform/ApngCodec.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/ProgressWindow.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace velto {

namespace {

// Pillow leaves out 'duration' or 'loop' when the file has none, so get() yields None and the JSON
// holds null. Callers must handle that null themselves.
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

} // namespace

// Covers a GIF with explicit delays and one without: missing delays become 0.3 s per frame and a
// missing loop entry becomes 0.
TEST(FrameExtractor, GifDelaysLoopsAndTheDefault)
{
    const QString folder = test::NewTempFolder();
    const char* const make = R"(
import sys
from PIL import Image
folder = sys.argv[1]
f = [Image.new('RGB', (12, 9), (60 * i, 0, 255 - 60 * i)) for i in range(3)]
f[0].save(folder + '/timed.gif', save_all=True, append_images=f[1:], duration=[100, 250, 30], loop=4)
f[0].save(folder + '/untimed.gif', save_all=True, append_images=f[1:])
)";
    ASSERT_TRUE(test::RunPillow(make, {folder}));
    // Pillow takes milliseconds while the extractor reports seconds, so 250 in the script is
    // expected as 0.25 here.
    const struct {
        const char* Name;
        std::vector<double> Rates;
        int Loop;
    } cases[] = {
        {"timed.gif", {0.1, 0.25, 0.03}, 4},
        {"untimed.gif", {0.3, 0.3, 0.3}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = folder + "/" + c.Name;
        TGifFrameExtractor extractor(path, false);
        // The count has to be asserted, because the loop below indexes FrameRate with 0 to 2 and
        // would run past a shorter vector.
        ASSERT_EQ(extractor.FrameNumber(), 3);
        EXPECT_EQ(extractor.FrameRate, c.Rates);
        EXPECT_EQ(extractor.LoopCount, c.Loop);
        QByteArray json;
        ASSERT_TRUE(test::RunPillow(ReadTimings, {path}, &json));
        const QJsonObject peer = QJsonDocument::fromJson(json).object();
        // toInt(0) turns the null of the untimed file into 0, the same value the extractor reports
        // for it.
        EXPECT_EQ(peer["loop"].toInt(0), c.Loop);
        for (int i = 0; i < 3; ++i) {
            const QJsonValue d = peer["durations"].toArray()[i];
            // Delays are checked a second time against Pillow: 30 ms divided by 1000 gives 0.03,
            // and null stands for the 0.3 s default.
            EXPECT_DOUBLE_EQ(extractor.FrameRate[size_t(i)], d.isNull() ? 0.3 : d.toDouble() / 1000) << i;
            const auto ours = extractor.Extract(i);
            const auto pillow = test::PillowDecode(path, i);
            ASSERT_TRUE(ours && pillow);
            EXPECT_EQ(test::MaxChannelDifference(*ours, *pillow), 0);
        }
        // Valid indices run from 0 to FrameNumber() - 1, so both -1 and 3 must give an empty
        // result.
        EXPECT_FALSE(extractor.Extract(-1));
        EXPECT_FALSE(extractor.Extract(3));
    }
}

// Times of an animated PNG must come back as exactly the doubles that were saved, although the
// format stores each delay as a fraction of two integers.
TEST(FrameExtractor, AnimatedPngTimesAndStillPngs)
{
    const QString folder = test::NewTempFolder();
    std::vector<TGPBitmap> frames = {test::RandomBitmap(6, 6, 1), test::RandomBitmap(6, 6, 2)};
    TApngTiming timing;
    timing.FrameRate = {0.04, 1.5};
    // Without repeat the animation plays once, which is read back as LoopCount 1. The still
    // picture further down reports 0 instead.
    timing.RepeatAPNG = false;
    QByteArray png;
    ASSERT_TRUE(TApngCodec::Save(frames, timing, png));
    ASSERT_TRUE(test::WriteAll(folder + "/a.png", png));
    TPNGFrameExtractor animated(folder + "/a.png", false);
    ASSERT_EQ(animated.FrameNumber(), 2);
    EXPECT_EQ(animated.FrameRate, std::vector<double>({0.04, 1.5}));
    EXPECT_EQ(animated.LoopCount, 1);
    EXPECT_TRUE(test::SameArgb(*animated.Extract(1), frames[1]));

    // A still picture is one frame of the default time.
    ASSERT_TRUE(test::SavePng(frames[0], folder + "/still.png"));
    TPNGFrameExtractor still(folder + "/still.png", false);
    ASSERT_EQ(still.FrameNumber(), 1);
    EXPECT_EQ(still.FrameRate, std::vector<double>({0.3}));
    EXPECT_EQ(still.LoopCount, 0);
    EXPECT_TRUE(test::SameArgb(*still.Extract(0), frames[0]));
}

// Extractors that failed to load stay usable objects: no frames, no times, and an empty result
// even for index 0.
TEST(FrameExtractor, UnreadableFilesGiveNoFrames)
{
    const QString folder = test::NewTempFolder();
    // Both files start with a valid signature and then stop, so a check of the first bytes alone
    // would accept them.
    ASSERT_TRUE(test::WriteAll(folder + "/bad.gif", "GIF89a\x01\x00"));
    ASSERT_TRUE(test::WriteAll(folder + "/bad.png", "\x89PNG\r\n\x1A\n"));
    TGifFrameExtractor gif(folder + "/bad.gif", false);
    TPNGFrameExtractor png(folder + "/bad.png", false);
    TGifFrameExtractor missing(folder + "/missing.gif", false);
    // The casts give the list one element type. Without them the two pointer types would not
    // deduce to a common initializer list.
    for (TFrameExtractor* extractor : {static_cast<TFrameExtractor*>(&gif), static_cast<TFrameExtractor*>(&png),
                                       static_cast<TFrameExtractor*>(&missing)}) {
        EXPECT_EQ(extractor->FrameNumber(), 0);
        EXPECT_TRUE(extractor->FrameRate.empty());
        EXPECT_FALSE(extractor->Extract(0));
    }
}

// With the second constructor argument true a failed load reports one message; with false it stays
// silent.
TEST(FrameExtractor, VerboseExtractorsReportUnreadableFiles)
{
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(test::WriteAll(folder + "/bad", "nothing here"));
    {
        // The inner scope ends this service and its two messages before the quiet case starts with
        // a fresh one, so the empty list below can only concern the quiet extractor.
        TScriptedDialogService dialogs;
        TGifFrameExtractor gif(folder + "/bad", true);
        TPNGFrameExtractor png(folder + "/bad", true);
        ASSERT_EQ(dialogs.Messages.size(), 2u);
        EXPECT_EQ(dialogs.Messages[0].Message, "Invalid gif file!");
        EXPECT_EQ(dialogs.Messages[1].Message, "Invalid apng file!  ");
    }
    TScriptedDialogService dialogs;
    TGifFrameExtractor quiet(folder + "/bad", false);
    EXPECT_TRUE(dialogs.Messages.empty());
}

TEST(FrameExtractor, LoadsOnSeveralThreadsKeepTheirOwnTimes)
{
    // Worker threads load animations while another thread saves one; each load sees
    // the times of its own file only.
    const QString folder = test::NewTempFolder();
    constexpr int Files = 6;
    for (int f = 0; f < Files; ++f) {
        TApngTiming timing;
        // Each file gets times of its own: file 0 has 0.01, 0.02, 0.03 and file 2 has 0.03, 0.06,
        // 0.09. A load that picked up another file's times would therefore differ.
        timing.FrameRate = {0.01 * (f + 1), 0.02 * (f + 1), 0.03 * (f + 1)};
        QByteArray png;
        ASSERT_TRUE(TApngCodec::Save(
            {test::RandomBitmap(8, 8, 1), test::RandomBitmap(8, 8, 2), test::RandomBitmap(8, 8, 3)}, timing, png));
        ASSERT_TRUE(test::WriteAll(folder + QString("/%1.png").arg(f), png));
    }
    // Atomic because the loading threads all increment it. It is counted here and checked once
    // after the join, not asserted inside the threads.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // t is captured by value since the loop changes it while threads run. The other captures are
    // references, valid because all threads are joined before the test returns.
    for (int t = 0; t < Files; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 30; ++round) {
                TPNGFrameExtractor extractor(folder + QString("/%1.png").arg(t), false);
                const std::vector<double> expected = {0.01 * (t + 1), 0.02 * (t + 1), 0.03 * (t + 1)};
                // The size test comes first, so a short vector is counted without being indexed.
                // Times are compared in whole hundredths, 0.03 becoming 3, which ignores small
                // rounding errors.
                for (size_t i = 0; i < expected.size(); ++i)
                    if (extractor.FrameRate.size() != 3 ||
                        std::lrint(extractor.FrameRate[i] * 100) != std::lrint(expected[i] * 100))
                        ++wrong;
            }
        });
    // The saver uses two frames of 9 s, so its times would show up in a loader both by count and
    // by value, 900 hundredths against at most 18.
    threads.emplace_back([&] {
        for (int round = 0; round < 30; ++round) {
            TApngTiming timing;
            timing.FrameRate = {9, 9};
            QByteArray png;
            TApngCodec::Save({test::RandomBitmap(8, 8, 4), test::RandomBitmap(8, 8, 5)}, timing, png);
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

namespace {

// An animated PNG of opaque frames of one colour each, 0.1 s, 0.2 s, ... apart.
QString WriteAnimation(int width, int height, int frames)
{
    std::vector<TGPBitmap> pictures;
    TApngTiming timing;
    for (int i = 0; i < frames; ++i) {
        TGPBitmap picture(width, height);
        // Frame 1 becomes 0xFF2800D7: red 40 is 0x28 and blue 215 is 0xD7. The formula holds for
        // up to seven frames; at index 7 red would pass 255 and blue would go negative.
        picture.Fill(0xFF000000u | uint32_t(40 * i) << 16 | uint32_t(255 - 40 * i));
        pictures.push_back(picture);
        timing.FrameRate.push_back(0.1 * (i + 1));
    }
    QByteArray png;
    // EXPECT is used because the ASSERT macros return without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(TApngCodec::Save(pictures, timing, png));
    const QString path = test::NewTempFolder() + "/anim.png";
    EXPECT_TRUE(test::WriteAll(path, png));
    return path;
}

// A progress window that cancels after a number of steps, and can run work while it
// is shown (as events processed by the frame loop would).
class TFakeProgress : public IProgressWindow {
public:
    TFakeProgress(int cancelAfter, std::function<void()> onShow) : FCancelAfter(cancelAfter), FOnShow(onShow) {}
    void SetMax(int value) override { Max = value; }
    void StepIt() override { ++Steps; }
    // A negative limit never cancels. With a limit of 2 the answer turns true once the second step
    // has been counted.
    bool IsCanceled() const override { return FCancelAfter >= 0 && Steps >= FCancelAfter; }
    void ShowBlocking() override
    {
        if (FOnShow)
            FOnShow();
    }
    // Static, so the test can read the counts after the extractor has let go of its window. They
    // are not reset: steps of an earlier window count towards the limit of a later one.
    static inline int Max = 0;
    static inline int Steps = 0;

private:
    int FCancelAfter;
    std::function<void()> FOnShow;
};

} // namespace

// Size 0 x 0 gives cells of 256 x 256 with the picture scaled to fit. An explicit size with raCrop
// cuts from the top left without scaling.
TEST(FrameExtractor, ExtractToAniFitsEveryFrameIntoItsCell)
{
    TPNGFrameExtractor extractor(WriteAnimation(300, 200, 3), false);
    const std::unique_ptr<TVTAni> ani = extractor.ExtractToAni(0, 0, bc32Bits);
    ASSERT_TRUE(ani);
    ASSERT_EQ(ani->GetImageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& frame = static_cast<const TVTImageAni&>(*ani->GetImage(i));
        ASSERT_EQ(frame.GetWidth(), 256);
        ASSERT_EQ(frame.GetHeight(), 256);
        EXPECT_NEAR(frame.GetFrameRate(), 0.1 * (i + 1), 1e-9);
        // 300 x 200 shrinks to 256 x 171, centred: rows 42 .. 212 hold the picture.
        EXPECT_EQ(frame.FBitmap.GetPixel(128, 40) >> 24, 0u);
        EXPECT_EQ(frame.FBitmap.GetPixel(128, 44), 0xFF000000u | uint32_t(40 * i) << 16 | uint32_t(255 - 40 * i));
        EXPECT_EQ(frame.FBitmap.GetPixel(128, 215) >> 24, 0u);
    }

    // The crop action is read through the global pointer, which is aimed at a local object for one
    // call. It is restored before the ASSERT, since a failed one returns and would leave the
    // pointer dangling.
    TGlobalSetting settings;
    TGlobalSetting* saved = Setting;
    Setting = &settings;
    settings.ImportAction = TResizeAction::raCrop;
    const std::unique_ptr<TVTAni> cropped = extractor.ExtractToAni(64, 48, bc8Bits);
    Setting = saved;
    ASSERT_TRUE(cropped);
    const TVTImage& frame = *cropped->GetImage(0);
    EXPECT_EQ(frame.GetWidth(), 64);
    EXPECT_EQ(frame.GetHeight(), 48);
    EXPECT_EQ(frame.FDataType, bc8Bits);
    EXPECT_EQ(frame.FBitmap.GetPixel(63, 47), 0xFF0000FFu); // the top-left part at full size
    // Every pixel of the 8-bit frame must be a colour of its own palette; a negative index means
    // the colour was not found.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_GE(frame.FPalette->GetPaletteIndex(frame.FBitmap.GetPixel(x, y)), 0);
}

TEST(FrameExtractor, OpenAnimationShrinksOnlyLargePictures)
{
    // Starts as true so that the small picture proves the call writes false. The large one then
    // has to turn it back to true.
    bool changed = true;
    TPNGFrameExtractor small(WriteAnimation(40, 30, 2), false);
    const auto kept = small.OpenAnimation(changed);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(changed);
    EXPECT_EQ(kept->GetImage(1)->GetWidth(), 40);
    EXPECT_EQ(kept->GetImage(1)->FBitmap.GetPixel(39, 29), 0xFF2800D7u);

    // The longer side comes down to 1024 and the other keeps the ratio: 1000 * 1024 / 2000 = 512.
    TPNGFrameExtractor large(WriteAnimation(2000, 1000, 2), false);
    const auto shrunk = large.OpenAnimation(changed);
    ASSERT_TRUE(shrunk);
    EXPECT_TRUE(changed);
    EXPECT_EQ(shrunk->GetImage(0)->GetWidth(), 1024);
    EXPECT_EQ(shrunk->GetImage(0)->GetHeight(), 512);
    EXPECT_EQ(shrunk->GetImage(0)->FDataType, bc32Bits);
}

// Follows one extractor through a cancelled run, a nested call during that run, and a full run
// afterwards.
TEST(FrameExtractor, ProgressWindowCancelsAndASecondRunIsRefused)
{
    const QString path = WriteAnimation(16, 16, 4);
    TPNGFrameExtractor extractor(path, true);
    // Filled beforehand, so that it can only end up empty if the nested call really ran and
    // returned nothing.
    std::unique_ptr<TVTAni> nested = std::make_unique<TVTAni>();
    // The hook runs inside ShowBlocking, while the outer ExtractToAni is still at work on the same
    // extractor. That is the re-entry which must be refused.
    SetProgressWindowFactory(
        [&] { return std::make_unique<TFakeProgress>(2, [&] { nested = extractor.ExtractToAni(0, 0, bc32Bits); }); });
    EXPECT_FALSE(extractor.ExtractToAni(0, 0, bc32Bits)); // cancelled after two frames
    EXPECT_EQ(TFakeProgress::Max, 4);
    EXPECT_EQ(TFakeProgress::Steps, 2);
    EXPECT_FALSE(nested); // started while the first run was busy

    // A limit of -1 lets this run finish. All four frames show that neither the cancel nor the
    // refused call left the extractor marked as busy.
    SetProgressWindowFactory([] { return std::make_unique<TFakeProgress>(-1, nullptr); });
    const auto ani = extractor.ExtractToAni(0, 0, bc32Bits);
    // The factory is cleared before the ASSERT, so that a failure here does not leave the fake
    // window installed for later tests.
    SetProgressWindowFactory(nullptr);
    ASSERT_TRUE(ani);
    EXPECT_EQ(ani->GetImageCount(), 4);

    TPNGFrameExtractor missing(test::NewTempFolder() + "/none.png", false);
    EXPECT_FALSE(missing.ExtractToAni(0, 0, bc32Bits));
}

} // namespace velto
