/*
 * Round-trips random bitmaps through the codecs, in memory and on disk, and compares the pixels.
 * The failure cases matter as much: an unsupported type, bad data or a failed write must give a
 * plain false or an empty result. A failed save must also leave the earlier file as it was.
 */
#include "Platform/ImageCodecs.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velto {

TEST(ImageCodecs, EncodeAndDecodeByMimeType)
{
    const TGPBitmap bitmap = test::RandomBitmap(32, 8, 13);
    for (const char* type : {"image/png", "image/bmp"}) {
        QByteArray data;
        ASSERT_TRUE(TImageCodecs::Encode(bitmap, type, data)) << type;
        test::AddFuzzSeed(QString(type) == "image/png" ? "Png" : "Bmp", data);
        auto decoded = TImageCodecs::Decode(data, type);
        ASSERT_TRUE(decoded) << type;
        EXPECT_TRUE(test::SameArgb(*decoded, bitmap)) << type;
        // Without a type the decoder has to find the format from the data alone.
        decoded = TImageCodecs::Decode(data);
        ASSERT_TRUE(decoded) << type;
        EXPECT_TRUE(test::SameArgb(*decoded, bitmap)) << type;
    }
    // Filled beforehand, so that the check below shows a failed encode empties its output.
    QByteArray data("kept");
    EXPECT_FALSE(TImageCodecs::IsSupported("image/gif"));
    EXPECT_FALSE(TImageCodecs::Encode(bitmap, "image/gif", data));
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(TImageCodecs::Decode(QByteArray("GIF89a"), "image/gif"));
    EXPECT_FALSE(TImageCodecs::Decode(QByteArray("not a picture")));
}

TEST(ImageCodecs, SaveReplacesOnlyOnSuccess)
{
    const QString path = test::NewTempFolder() + "/picture.bmp";
    const TGPBitmap bitmap = test::RandomBitmap(5, 5, 2);
    ASSERT_TRUE(TImageCodecs::SaveToFile(bitmap, path, "image/bmp"));
    const QByteArray saved = test::ReadAll(path);
    EXPECT_FALSE(TImageCodecs::SaveToFile(TGPBitmap(), path, "image/bmp"));
    EXPECT_FALSE(TImageCodecs::SaveToFile(bitmap, path, "image/gif"));
    EXPECT_EQ(test::ReadAll(path), saved);
    const auto loaded = TImageCodecs::LoadFromFile(path);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(test::SameArgb(*loaded, bitmap));
    EXPECT_FALSE(TImageCodecs::LoadFromFile(path + ".missing"));
    EXPECT_FALSE(TImageCodecs::SaveToFile(bitmap, path + ".missing/x.png", "image/png"));
    // A short write that the file's buffer holds until the commit fails the save too.
    const TGPBitmap larger = test::RandomBitmap(6, 6, 3);
    {
        // The limit equals the size of the old 5 by 5 picture, so the 6 by 6 one cannot fit.
        test::FileSizeLimit limit(saved.size());
        EXPECT_FALSE(TImageCodecs::SaveToFile(larger, path, "image/bmp"));
    }
    EXPECT_EQ(test::ReadAll(path), saved);
    // No temporary file may be left beside the picture after the failed saves.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList({"picture.bmp"}));
}

} // namespace velto
