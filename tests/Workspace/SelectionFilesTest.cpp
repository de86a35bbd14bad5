/*
 * Saves a selection mask as a PNG, loads pictures back as masks and checks what failures leave
 * behind. SetUp builds the window, history manager and marching ants behind the globals, and Open
 * then puts a new document with one history step into the selected window. A test sets a mask on
 * that document, calls SelMngr and compares mask pixels, the history count and the messages caught
 * by the scripted dialog service. TearDown takes everything down in reverse order.
 */
#include "Formats/MultiImageIO.h"
#include "Model/History.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Platform/PngCodec.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/MarchingAnts.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

namespace {

class SelectionFilesTest : public ::testing::Test {
protected:
    // Ants is set before the fixture builds its windows, and HistoryMngr before a test opens a
    // document. ImportAction is fixed to resizing because the fitting test expects a larger
    // picture to be scaled down.
    void SetUp() override
    {
        RegisterDocumentFormats();
        TTimer::UseVirtualClock(true);
        FAnts = std::make_unique<TMarchingAnts>();
        Ants = FAnts.get();
        Fixture = std::make_unique<test::WorkspaceFixture>();
        Fixture->Main.Form()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
        FHistorySetting = std::make_unique<TFrmHistorySetting>();
        FHistory = std::make_unique<THistoryManager>(nullptr, TPngImageList(16, 16, false), *FHistorySetting);
        HistoryMngr = FHistory.get();
        FFolder = test::NewTempFolder();
        Setting->ImportAction = TResizeAction::raResize;
    }
    // The globals are cleared before the objects they point to are destroyed, so code that runs
    // during destruction finds null in them and not a stale pointer.
    void TearDown() override
    {
        HistoryMngr = nullptr;
        FHistory.reset();
        Fixture.reset();
        Ants = nullptr;
        FAnts.reset();
        TTimer::UseVirtualClock(false);
    }
    // The window owns the document, so the reference holds as long as the window keeps this image.
    // The actNew entry gives the history its first step; LastKey reads item count - 1 and needs at
    // least one.
    TVTMultiImage& Open(int width, int height)
    {
        EXPECT_TRUE(WinMngr->New(FFolder + "/a.ico"));
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(width, height, bc32Bits);
        WinMngr->Selected()->SetImage(std::move(doc));
        WinMngr->Selected()->Render(true);
        FHistory->WindowSelected(true);
        FHistory->AddToHistory("frmMain", "actNew", htImage);
        return *WinMngr->Selected()->GetImage();
    }
    int Steps() const { return WinMngr->Selected()->GetImage()->GetHistory()->GetCount(); }
    QString LastKey() const
    {
        const THistory& h = *WinMngr->Selected()->GetImage()->GetHistory();
        return h.GetItem(h.GetCount() - 1)->FKey;
    }
    // A grey mask whose level changes across the frame, with fully (un)selected parts.
    static TGPBitmap GreyMask(int width, int height)
    {
        TGPBitmap mask(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // For x = 10, y = 2 the level is (370 + 22) & 0xFF = 136 = 0x88. The
                // multiplication copies it into red, green and blue, which gives 0xFF888888.
                const uint32_t level = x < 3 ? 0 : x >= width - 3 ? 255 : uint32_t((x * 37 + y * 11) & 0xFF);
                mask.ScanLine(y)[x] = 0xFF000000u | level * 0x010101u;
            }
        return mask;
    }
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. After a failure
    // the path is still returned.
    QString WritePicture(const char* name, const TGPBitmap& picture) const
    {
        QByteArray png;
        EXPECT_TRUE(TPngCodec::Encode(picture, png));
        const QString path = FFolder + '/' + name;
        EXPECT_TRUE(test::WriteAll(path, png));
        return path;
    }

    std::unique_ptr<TMarchingAnts> FAnts;
    std::unique_ptr<test::WorkspaceFixture> Fixture;
    std::unique_ptr<TFrmHistorySetting> FHistorySetting;
    std::unique_ptr<THistoryManager> FHistory;
    TScriptedDialogService FDialogs;
    QString FFolder;
};

TEST_F(SelectionFilesTest, AGreyMaskSavedAndLoadedAgainIsIdentical)
{
    TVTMultiImage& doc = Open(40, 24);
    const TGPBitmap mask = GreyMask(40, 24);
    doc.FSelection->SetMask(mask);
    const QString path = FFolder + "/mask.png";
    ASSERT_TRUE(SelMngr->SaveSelection(path));

    // Pillow sees RGBA, every colour 0 and alpha equal to the mask's level.
    QByteArray out;
    // The script prints the mode, the largest colour component of the whole picture and the 40 *
    // 24 = 960 alpha values row by row. A largest component of 0 proves it for every pixel.
    ASSERT_EQ(test::RunTool("/usr/bin/python3",
                            {"-c",
                             "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                             "print(im.mode)\nprint(max(max(p[:3]) for p in im.getdata()))\n"
                             "print(' '.join(str(p[3]) for p in im.getdata()))",
                             path},
                            &out),
              0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "RGBA");
    EXPECT_EQ(lines[1], "0");
    QStringList levels;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            levels << QString::number(mask.ScanLine(y)[x] & 0xFF);
    EXPECT_EQ(QString(lines[2]), levels.join(' '));

    // The mask is blanked first, so a load that did nothing could not pass the comparison.
    doc.FSelection->SetMask(TGPBitmap(40, 24));
    const int steps = Steps();
    SelMngr->LoadSelection(path);
    EXPECT_TRUE(test::SameArgb(doc.FSelection->FMask, mask));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastKey(), "actLoadSelection");
    EXPECT_TRUE(FDialogs.Messages.empty());
}

TEST_F(SelectionFilesTest, LoadedPicturesAreFittedToTheFrame)
{
    TVTMultiImage& doc = Open(32, 32);
    // Larger: resized to 32 x 16, centred; its colour plays no part.
    TGPBitmap wide(64, 32);
    wide.Fill(0xFF12AB34u);
    SelMngr->LoadSelection(WritePicture("wide.png", wide));
    // Halving 64 x 32 gives 32 x 16, and (32 - 16) / 2 = 8 rows stay free above and below. Rows 8
    // to 23 are therefore selected; the pairs test both sides of each border in column 16.
    for (const auto& [y, level] : {std::pair{0, 0u}, {7, 0u}, {8, 255u}, {23, 255u}, {24, 0u}, {31, 0u}})
        EXPECT_EQ(doc.FSelection->FMask.ScanLine(y)[16] & 0xFF, level) << y;
    // Smaller: what the picture does not cover stays unselected.
    TGPBitmap small(8, 8);
    small.Fill(0x80000000u);
    SelMngr->LoadSelection(WritePicture("small.png", small));
    // Alpha 0x80 becomes grey level 0x80. The picture keeps its 8 x 8 size, so 64 pixels are
    // selected, and the 32 * 16 = 512 from the wide picture must be gone.
    int selected = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (doc.FSelection->FMask.ScanLine(y)[x] & 0xFF) {
                ++selected;
                EXPECT_EQ(doc.FSelection->FMask.ScanLine(y)[x], 0xFF808080u);
            }
    EXPECT_EQ(selected, 64);
}

TEST_F(SelectionFilesTest, FailuresChangeNothing)
{
    TVTMultiImage& doc = Open(16, 16);
    const TGPBitmap mask = GreyMask(16, 16);
    doc.FSelection->SetMask(mask);
    const int steps = Steps();
    const QString broken = FFolder + "/broken.png";
    // The data begins with a PNG signature, so a look at the first bytes is not enough to reject
    // it; the decoding has to fail.
    ASSERT_TRUE(test::WriteAll(broken, "\x89PNG\r\n\x1a\nnothing"));
    SelMngr->LoadSelection(broken);
    SelMngr->LoadSelection(FFolder + "/missing.png");
    EXPECT_TRUE(test::SameArgb(doc.FSelection->FMask, mask));
    EXPECT_EQ(Steps(), steps);

    FDialogs.Messages.clear();
    // No folder named a.ico is made here, so a file cannot be created inside it. The message gives
    // the file name without its path.
    const QString unwritable = FFolder + "/a.ico/inside.png";
    EXPECT_FALSE(SelMngr->SaveSelection(unwritable));
    ASSERT_FALSE(FDialogs.Messages.empty());
    EXPECT_EQ(FDialogs.Messages.back().Message, "Cannot save file inside.png!");
    EXPECT_EQ(FDialogs.Messages.back().DlgType, TMsgDlgType::mtError);
    EXPECT_FALSE(QFile::exists(unwritable));

    // A declined overwrite is silent; without a mask nothing is written.
    const QString existing = FFolder + "/existing.png";
    ASSERT_TRUE(test::WriteAll(existing, "keep"));
    FDialogs.Messages.clear();
    // The answer is queued before the call that asks. The single message is the overwrite
    // question, so no error follows a No.
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    EXPECT_FALSE(SelMngr->SaveSelection(existing));
    EXPECT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(test::ReadAll(existing), "keep");
    doc.FSelection->Deselect();
    EXPECT_FALSE(SelMngr->SaveSelection(FFolder + "/none.png"));
    EXPECT_FALSE(QFile::exists(FFolder + "/none.png"));
}

} // namespace

} // namespace velto
