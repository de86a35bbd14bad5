/*
 * Opens a real library of icon resources through a TIOManager wired to fakes, and checks what
 * comes out of it: the windows opened, the steps recorded and the extract dialog's calls. Each
 * opening test queues its answers in FDialogs before calling ProcessFile, then reads what the
 * fakes kept. The dialogs reach the code through SetExtractDialogs, a setting that outlives a test
 * and so has to be cleared. The library is built by external tools, and the tests that open it are
 * skipped when it could not be made.
 */
#include "Batch/FileRoadExtraction.h"
#include "Batch/Extractors.h"
#include "Formats/FileRoadFakes.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace velto {

namespace {

// The Extract dialog answering from a queue (an empty one cancels), recording what it
// was shown.
class TFakeExtractDialogs : public IExtractDialogs {
public:
    std::optional<TExtractChoice> Extract(const QString& FileName, TMultiImageExrtactor* Icons,
                                          TMultiImageExrtactor* Cursors, bool AllowEdit) override
    {
        // -2 stands for an extractor that was not passed, which keeps it apart from one that holds
        // 0 groups.
        FShown.push_back({FileName, Icons ? Icons->IconNumber() : -2, Cursors ? Cursors->IconNumber() : -2, AllowEdit});
        if (FAnswers.empty())
            return std::nullopt;
        // A queued answer may itself be nullopt, which cancels that one call and leaves later
        // answers in place.
        std::optional<TExtractChoice> answer = FAnswers.front();
        FAnswers.pop_front();
        return answer;
    }
    void ResourceEditor(const QString& FileName, TResType ResType) override { FEditor.push_back({FileName, ResType}); }

    struct TShown {
        QString FileName;
        int Icons;
        int Cursors;
        bool AllowEdit;
    };
    std::deque<std::optional<TExtractChoice>> FAnswers;
    std::vector<TShown> FShown;
    std::vector<std::pair<QString, TResType>> FEditor;
};

// Hands back the path so that the call can stand inside a tool's argument list; a failed save
// gives an empty string.
QString WritePng(const QString& path, int side, uint32_t argb)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(argb);
    return image.save(path) ? path : QString();
}

// A 32-bit library with two icon groups (16 and 32 pixels, then 48) and one cursor.
QString BuildLibrary(const QString& folder)
{
    const QString a = folder + "/a.ico";
    const QString b = folder + "/b.ico";
    const QString c = folder + "/c.cur";
    // The first tool that fails ends the chain, and the empty result is what makes the tests skip.
    if (test::RunTool("icotool", {"-c", "-o", a, WritePng(folder + "/a16.png", 16, 0xFFFF0000),
                                  WritePng(folder + "/a32.png", 32, 0xFF00FF00)}) != 0 ||
        test::RunTool("icotool", {"-c", "-o", b, WritePng(folder + "/b48.png", 48, 0xFF0000FF)}) != 0 ||
        test::RunTool("icotool", {"-c", "--cursor", "-X", "3", "-Y", "4", "-o", c,
                                  WritePng(folder + "/c32.png", 32, 0x80FFFFFF)}) != 0)
        return {};
    return test::BuildResourceDll(folder, "library",
                                  QString("1 ICON \"%1\"\n2 ICON \"%2\"\n7 CURSOR \"%3\"\n").arg(a, b, c), false);
}

class FileRoadExtractionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDocumentFormats();
        // Takes a pointer to a member of the fixture, so TearDown must reset it before the member
        // is destroyed.
        SetExtractDialogs(&FDialogs);
        TIOManagerSeams seams;
        seams.Windows = &FWindows;
        seams.History = &FRecorder;
        seams.RecentFiles = &FRecorder;
        seams.Cursor = &FRecorder;
        seams.Extraction = &FExtraction;
        FRoad = std::make_unique<TIOManager>(seams);
        FFolder = test::NewTempFolder();
        FLibrary = BuildLibrary(FFolder);
    }
    void TearDown() override { SetExtractDialogs(nullptr); }

    TScriptedDialogService FMessages;
    TFakeExtractDialogs FDialogs;
    test::TFakeWindows FWindows;
    test::TFileRoadRecorder FRecorder;
    TFileRoadExtraction FExtraction;
    // Declared after the fakes it points to, so it is destroyed before them.
    std::unique_ptr<TIOManager> FRoad;
    QString FFolder;
    QString FLibrary;
};

TEST_F(FileRoadExtractionTest, ChosenGroupsOfAnExecutableOpenUntitled)
{
    if (FLibrary.isEmpty())
        GTEST_SKIP() << "icotool or the mingw-w64 tools are missing";
    // The groups are asked for in reverse: index 1 is the 48-pixel icon and becomes window 0,
    // index 0 holds the 16 and 32 pixel images and becomes window 1.
    FDialogs.FAnswers.push_back(TExtractChoice{false, {1, 0}, false});
    ASSERT_TRUE(FRoad->ProcessFile(FLibrary));
    ASSERT_EQ(FDialogs.FShown.size(), 1u);
    EXPECT_EQ(FDialogs.FShown[0].Icons, 2);
    EXPECT_EQ(FDialogs.FShown[0].Cursors, 1);
    EXPECT_FALSE(FDialogs.FShown[0].AllowEdit);
    ASSERT_EQ(FWindows.GetCount(), 2);
    EXPECT_EQ(FWindows.GetWindow(0)->FImage->GetImageCount(), 1);
    EXPECT_EQ(FWindows.GetWindow(0)->FImage->GetImage(0)->GetWidth(), 48);
    EXPECT_EQ(FWindows.GetWindow(1)->FImage->GetImageCount(), 2);
    for (const auto& wnd : FWindows.FWindows)
        EXPECT_TRUE(wnd->FPath.startsWith("Untitled-"));
    // One step for each opened group, though the dialog was shown once.
    ASSERT_EQ(FRecorder.FSteps.size(), 2u);
    EXPECT_EQ(FRecorder.FSteps[0].Key, "actExtract");
    // The library enters the recent files a single time, and the untitled documents do not.
    EXPECT_EQ(FRecorder.FRecent, QStringList{FLibrary});

    // With the first field true, index 0 counts among the cursors instead of the icons.
    FDialogs.FAnswers.push_back(TExtractChoice{true, {0}, false});
    ASSERT_TRUE(FRoad->ProcessFile(FLibrary));
    ASSERT_EQ(FWindows.GetCount(), 3);
    const auto* cursor = dynamic_cast<const TVTCursor*>(FWindows.Selected()->FImage.get());
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->GetImage(0)->GetWidth(), 32);

    // Cancel opens nothing; the result is still true.
    ASSERT_TRUE(FRoad->ProcessFile(FLibrary));
    // The queue has been used up by now, so the fake cancels and the count stays at 3.
    EXPECT_EQ(FWindows.GetCount(), 3);
    EXPECT_TRUE(FMessages.Messages.empty());
}

TEST_F(FileRoadExtractionTest, ALibraryMayBeEditedInstead)
{
    if (FLibrary.isEmpty())
        GTEST_SKIP() << "icotool or the mingw-w64 tools are missing";
    const QString icl = FFolder + "/icons.icl";
    // The same bytes under an .icl name turn AllowEdit on, which was off for the library under its
    // own name.
    ASSERT_TRUE(QFile::copy(FLibrary, icl));
    FDialogs.FAnswers.push_back(TExtractChoice{false, {}, true});
    ASSERT_TRUE(FRoad->ProcessFile(icl));
    ASSERT_EQ(FDialogs.FShown.size(), 1u);
    EXPECT_TRUE(FDialogs.FShown[0].AllowEdit);
    ASSERT_EQ(FDialogs.FEditor.size(), 1u);
    EXPECT_EQ(FDialogs.FEditor[0], std::make_pair(icl, rtIcon));
    EXPECT_EQ(FWindows.GetCount(), 0);

    // Without the dialogs nothing is shown and nothing opens.
    SetExtractDialogs(nullptr);
    ASSERT_TRUE(FRoad->ProcessFile(icl));
    FRoad->CreateNewCursorLibrary();
    // Both counts still hold the single entry from the first ProcessFile.
    EXPECT_EQ(FDialogs.FShown.size(), 1u);
    EXPECT_EQ(FDialogs.FEditor.size(), 1u);
    EXPECT_EQ(FWindows.GetCount(), 0);
}

TEST_F(FileRoadExtractionTest, TheRegisteredFactoryMakesThisExtraction)
{
    // Holds only while no factory is registered in this process, which is why the test ends by
    // resetting it.
    EXPECT_EQ(CreateExtraction(), nullptr);
    RegisterFileRoadExtraction();
    const std::unique_ptr<IExtraction> made = CreateExtraction();
    EXPECT_NE(dynamic_cast<TFileRoadExtraction*>(made.get()), nullptr);
    SetExtractionFactory(nullptr);
}

} // namespace

} // namespace velto
