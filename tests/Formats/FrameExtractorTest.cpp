#include "Formats/FrameExtractor.h"
#include "PeerDecode.h"
#include "Platform/ApngCodec.h"
#include "Services/Core/DialogService.h"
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
        ASSERT_EQ(extractor.FrameNumber(), 3);
        EXPECT_EQ(extractor.FrameRate, c.Rates);
        EXPECT_EQ(extractor.LoopCount, c.Loop);
        QByteArray json;
        ASSERT_TRUE(test::RunPillow(ReadTimings, {path}, &json));
        const QJsonObject peer = QJsonDocument::fromJson(json).object();
        EXPECT_EQ(peer["loop"].toInt(0), c.Loop);
        for (int i = 0; i < 3; ++i) {
            const QJsonValue d = peer["durations"].toArray()[i];
            EXPECT_DOUBLE_EQ(extractor.FrameRate[size_t(i)], d.isNull() ? 0.3 : d.toDouble() / 1000) << i;
            const auto ours = extractor.Extract(i);
            const auto pillow = test::PillowDecode(path, i);
            ASSERT_TRUE(ours && pillow);
            EXPECT_EQ(test::MaxChannelDifference(*ours, *pillow), 0);
        }
        EXPECT_FALSE(extractor.Extract(-1));
        EXPECT_FALSE(extractor.Extract(3));
    }
}

TEST(FrameExtractor, AnimatedPngTimesAndStillPngs)
{
    const QString folder = test::NewTempFolder();
    std::vector<TGPBitmap> frames = {test::RandomBitmap(6, 6, 1), test::RandomBitmap(6, 6, 2)};
    TApngTiming timing;
    timing.FrameRate = {0.04, 1.5};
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

TEST(FrameExtractor, UnreadableFilesGiveNoFrames)
{
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(test::WriteAll(folder + "/bad.gif", "GIF89a\x01\x00"));
    ASSERT_TRUE(test::WriteAll(folder + "/bad.png", "\x89PNG\r\n\x1A\n"));
    TGifFrameExtractor gif(folder + "/bad.gif", false);
    TPNGFrameExtractor png(folder + "/bad.png", false);
    TGifFrameExtractor missing(folder + "/missing.gif", false);
    for (TFrameExtractor* extractor : {static_cast<TFrameExtractor*>(&gif), static_cast<TFrameExtractor*>(&png),
                                       static_cast<TFrameExtractor*>(&missing)}) {
        EXPECT_EQ(extractor->FrameNumber(), 0);
        EXPECT_TRUE(extractor->FrameRate.empty());
        EXPECT_FALSE(extractor->Extract(0));
    }
}

TEST(FrameExtractor, VerboseExtractorsReportUnreadableFiles)
{
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(test::WriteAll(folder + "/bad", "nothing here"));
    {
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
        timing.FrameRate = {0.01 * (f + 1), 0.02 * (f + 1), 0.03 * (f + 1)};
        QByteArray png;
        ASSERT_TRUE(TApngCodec::Save(
            {test::RandomBitmap(8, 8, 1), test::RandomBitmap(8, 8, 2), test::RandomBitmap(8, 8, 3)}, timing, png));
        ASSERT_TRUE(test::WriteAll(folder + QString("/%1.png").arg(f), png));
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Files; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 30; ++round) {
                TPNGFrameExtractor extractor(folder + QString("/%1.png").arg(t), false);
                const std::vector<double> expected = {0.01 * (t + 1), 0.02 * (t + 1), 0.03 * (t + 1)};
                for (size_t i = 0; i < expected.size(); ++i)
                    if (extractor.FrameRate.size() != 3 ||
                        std::lrint(extractor.FrameRate[i] * 100) != std::lrint(expected[i] * 100))
                        ++wrong;
            }
        });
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

} // namespace velto
