#include "Batch/ListFillerThreads.h"
#include "Batch/Extractors.h"
#include "Model/VTMultiImage.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

using namespace velto;
using namespace velto::test;

namespace {

// Icons of one colour each, whose thumbnails wait until the test lets them go.
class SlowExtractor : public TMultiImageExrtactor {
public:
    explicit SlowExtractor(int count) : TMultiImageExrtactor(QString(), false) { FIconNumber = count; }
    bool Load(int, TVTMultiImage&) override { return false; }
    bool Extract(int, const QString&) override { return false; }
    int GetResCount(int) const override { return 1; }
    bool LoadThumbnail(int index, TVTMultiImage& doc) override
    {
        Entered.release();
        Gate.acquire();
        if (index == FailIndex)
            return false;
        const int i = doc.AddNewImage(16, 16, bc32Bits);
        doc.GetImage(i)->FBitmap.Fill(0xFF000000u | uint32_t(index + 1));
        return true;
    }

    QSemaphore Gate;
    QSemaphore Entered;
    int FailIndex = -1;
};

struct Results {
    QMutex Lock;
    std::map<quint64, QImage> Pictures;
    std::map<quint64, QSize> Sizes;
    std::vector<TExplorerEntry> Entries;
    int Ended = 0;

    void Watch(TListFillerThread& thread)
    {
        QObject::connect(
            &thread, &TListFillerThread::ThumbnailReady, &thread,
            [this](quint64, quint64 id, QImage picture, int w, int h, bool) {
                QMutexLocker l(&Lock);
                Pictures[id] = picture;
                Sizes[id] = QSize(w, h);
            },
            Qt::DirectConnection);
        QObject::connect(
            &thread, &TListFillerThread::FillEnded, &thread,
            [this](quint64) {
                QMutexLocker l(&Lock);
                ++Ended;
            },
            Qt::DirectConnection);
        if (auto* explorer = qobject_cast<TExplorerListFillerThread*>(&thread))
            QObject::connect(
                explorer, &TExplorerListFillerThread::EntryFound, explorer,
                [this](quint64, TExplorerEntry e) {
                    QMutexLocker l(&Lock);
                    Entries.push_back(e);
                },
                Qt::DirectConnection);
    }
};

} // namespace

TEST(ScaleThumbnail, SmallFramesStayUnscaledAndCentredLargeOnesFit)
{
    const TGPBitmap small = RandomBitmap(16, 16, 7);
    const TGPBitmap picture = ScaleThumbnail(small, 48, 48);
    ASSERT_EQ(picture.GetWidth(), 48);
    EXPECT_TRUE(SameArgb(picture.Clone(TGPRect(16, 16, 16, 16)), small));
    EXPECT_EQ(picture.GetPixel(15, 15), 0u);

    TGPBitmap wide(256, 128);
    wide.Fill(0xFF00FF00u);
    const TGPBitmap fitted = ScaleThumbnail(wide, 48, 48);
    EXPECT_EQ(fitted.GetPixel(24, 12), 0xFF00FF00u);
    EXPECT_EQ(fitted.GetPixel(24, 35), 0xFF00FF00u);
    EXPECT_EQ(fitted.GetPixel(24, 11), 0u);
    EXPECT_EQ(fitted.GetPixel(24, 36), 0u);
    EXPECT_TRUE(ScaleThumbnail(TGPBitmap(), 48, 48).IsNull());
}

TEST(ResourceListFillerThread, SendsOneThumbnailPerIconUnderItsIdAndEndsOnce)
{
    SlowExtractor extractor(3);
    extractor.FailIndex = 1;
    extractor.Gate.release(3);
    TResourceListFillerThread thread(5, &extractor, 0, {101, 102, 103}, 32, 32);
    Results results;
    results.Watch(thread);
    thread.start();
    ASSERT_TRUE(thread.wait(30000));
    EXPECT_EQ(results.Ended, 1);
    ASSERT_EQ(results.Pictures.size(), 2u);
    EXPECT_EQ(results.Pictures[101].pixel(8, 8), 0xFF000001u);
    EXPECT_EQ(results.Pictures[103].pixel(8, 8), 0xFF000003u);
    EXPECT_EQ(results.Sizes[103], QSize(16, 16));
}

TEST(ResourceListFillerThread, ACancelStopsAfterTheThumbnailInFlightAndSendsNoEnd)
{
    SlowExtractor extractor(10);
    TResourceListFillerThread thread(1, &extractor, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 32, 32);
    Results results;
    results.Watch(thread);
    thread.start();
    extractor.Entered.acquire();
    thread.RequestCancel();
    EXPECT_FALSE(thread.wait(50));
    extractor.Gate.release();
    ASSERT_TRUE(thread.wait(30000));
    EXPECT_EQ(results.Ended, 0);
    EXPECT_TRUE(results.Pictures.empty());
}

namespace {

// "MZ" and a "PE" signature and nothing a module reader accepts.
QByteArray NoProgram()
{
    QByteArray bytes = QByteArray("MZ") + QByteArray(254, '\0');
    bytes[60] = 64;
    bytes.replace(64, 4, QByteArray("PE\0\0", 4));
    return bytes;
}

QString MakeFolder()
{
    const QString dir = NewTempFolder();
    QDir(dir).mkdir("sub");
    QDir(dir).mkdir("Alpha");
    QDir(dir).mkdir(".hiddenDir");
    WriteAll(dir + "/b.ico", MakeIconFile(false, {{MakeBitmapImage(16, 1), 16, 16, 1, 32}}));
    WriteAll(dir + "/A.cur", MakeIconFile(true, {{MakeBitmapImage(32, 2), 32, 32, 3, 4}}));
    QImage png(40, 20, QImage::Format_ARGB32);
    png.fill(0xFF112233u);
    png.save(dir + "/c.png");
    WriteAll(dir + "/.hidden.png", ReadAll(dir + "/c.png"));
    WriteAll(dir + "/notes.txt", "plain text");
    WriteAll(dir + "/fake.exe", NoProgram());
    WriteAll(dir + "/empty.png", QByteArray());
    ::mkfifo(QFile::encodeName(dir + "/pipe").constData(), 0600);
    QFile::link(dir + "/missing", dir + "/broken");
    return dir;
}

std::vector<TExplorerEntry> RunFill(TExplorerFillSettings settings, Results& results)
{
    settings.PictureWidth = 48;
    settings.PictureHeight = 48;
    settings.ResPicture = QImage(32, 32, QImage::Format_ARGB32);
    settings.ResPicture.fill(0xFFABCDEFu);
    TExplorerListFillerThread thread(9, settings);
    results.Watch(thread);
    thread.start();
    EXPECT_TRUE(thread.wait(60000));
    return results.Entries;
}

QStringList Names(const std::vector<TExplorerEntry>& entries)
{
    QStringList names;
    for (const TExplorerEntry& e : entries)
        names << (e.ParentFolder ? QString("..") : QFileInfo(e.FileName).fileName());
    return names;
}

} // namespace

TEST(ExplorerListFillerThread, ListsFoldersThenKeptFilesSortedIgnoringCase)
{
    const QString dir = MakeFolder();
    struct Case {
        bool Dir, Img, Res;
        QStringList Expected;
    };
    const std::vector<Case> cases = {
        {true, true, true, {"..", "Alpha", "sub", "A.cur", "b.ico", "c.png", "fake.exe"}},
        {true, false, false, {"..", "Alpha", "sub"}},
        {false, true, false, {"A.cur", "b.ico", "c.png"}},
        {false, false, true, {"fake.exe"}},
    };
    for (const Case& c : cases) {
        Results results;
        TExplorerFillSettings s;
        s.Path = dir;
        s.ShowDir = c.Dir;
        s.ShowImg = c.Img;
        s.ShowRes = c.Res;
        EXPECT_EQ(Names(RunFill(s, results)), c.Expected) << c.Dir << c.Img << c.Res;
        EXPECT_EQ(results.Ended, 1);
    }
    Results slash;
    TExplorerFillSettings s;
    s.Path = dir + "/";
    EXPECT_EQ(Names(RunFill(s, slash)), cases[0].Expected);
    EXPECT_EQ(slash.Entries[0].FileName, QFileInfo(dir).absolutePath());
}

TEST(ExplorerListFillerThread, ThumbnailsCarryTheirIdAndDecodedSize)
{
    const QString dir = MakeFolder();
    Results results;
    TExplorerFillSettings s;
    s.Path = dir;
    s.ShowDir = false;
    const std::vector<TExplorerEntry> entries = RunFill(s, results);
    std::map<QString, quint64> ids;
    for (const TExplorerEntry& e : entries)
        ids[QFileInfo(e.FileName).fileName()] = e.Id;
    ASSERT_TRUE(results.Pictures.count(ids["c.png"]));
    EXPECT_EQ(results.Sizes[ids["c.png"]], QSize(40, 20));
    EXPECT_EQ(results.Pictures[ids["c.png"]].pixel(24, 24), 0xFF112233u);
    EXPECT_TRUE(results.Pictures.count(ids["b.ico"]));
    EXPECT_TRUE(results.Pictures.count(ids["A.cur"]));
}

TEST(ExplorerListFillerThread, ABinaryWithoutIconsGetsTheGenericPicture)
{
    const QString dir = NewTempFolder();
    WriteAll(dir + "/fake.exe", NoProgram());
    Results results;
    TExplorerFillSettings s;
    s.Path = dir;
    s.ShowDir = false;
    const std::vector<TExplorerEntry> entries = RunFill(s, results);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FileType, ftWin32Binary);
    ASSERT_EQ(results.Pictures.size(), 1u);
    EXPECT_EQ(results.Pictures.begin()->second.pixel(24, 24), 0xFFABCDEFu);
}

TEST(ExplorerListFillerThread, TheRootHasNoParentItemAndAnUnreadableFolderStillEnds)
{
    Results root;
    TExplorerFillSettings s;
    s.Path = "/";
    s.ShowImg = false;
    s.ShowRes = false;
    const std::vector<TExplorerEntry> entries = RunFill(s, root);
    ASSERT_FALSE(entries.empty());
    EXPECT_FALSE(entries[0].ParentFolder);
    EXPECT_EQ(TExplorerListFillerThread::NormalizedPath("/"), "/");
    Results missing;
    s.Path = NewTempFolder() + "/none";
    EXPECT_TRUE(RunFill(s, missing).empty());
    EXPECT_EQ(missing.Ended, 1);
}
