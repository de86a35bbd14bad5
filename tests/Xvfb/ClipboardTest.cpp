/*
 * Exchanges pictures with xclip, a separate program, over the real X clipboard in both directions,
 * and checks what destroying a clipboard manager leaves there. The fixture's document is a 4 x 4
 * icon in which a 2 x 2 corner of half transparent red is selected. On X the owner of the
 * clipboard hands out its data on request, so this process has to keep handling events while xclip
 * reads from it.
 */
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"
#include "Workspace/ClipboardManager.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"
#include "Workspace/WorkspaceFakes.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Alpha is 0x80 = 128, so over white the green and blue channels come to 255 - 128 = 127.
constexpr uint32_t HalfRed = 0x80FF0000u;

// Runs xclip to its end while this process keeps answering the X server, as the owner
// of the clipboard must; the standard output, none when it failed or took too long.
std::optional<QByteArray> Xclip(const QStringList& Arguments)
{
    QProcess process;
    process.start("xclip", Arguments);
    if (!process.waitForStarted(5000))
        return std::nullopt;
    const QDeadlineTimer deadline(10000);
    // Waits in turns of 20 ms. One long waitForFinished would leave the requests of xclip
    // unanswered, and xclip would wait for data that this process holds.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(20);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return std::nullopt;
    }
    // xclip fails when the clipboard does not offer the wanted type, so an empty result also
    // stands for "no such picture there".
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// xclip holding a file on the clipboard as type Type, in the foreground, until the test
// ends it.
class TXclipOwner {
public:
    TXclipOwner(const QString& File, const QString& Type)
    {
        // Without -quiet xclip goes on in a background process, and the kill in the destructor
        // would not reach the one that owns the clipboard.
        FProcess.start("xclip", {"-quiet", "-selection", "clipboard", "-t", Type, "-i", File});
        FProcess.waitForStarted(5000);
    }
    ~TXclipOwner()
    {
        FProcess.kill();
        FProcess.waitForFinished(2000);
    }
    // Says only that the process runs; whether it has taken the clipboard yet is for
    // WaitForForeignOwner to find out.
    bool Started() const { return FProcess.state() == QProcess::Running; }

private:
    QProcess FProcess;
};

// Waits until the clipboard says another program owns it.
bool WaitForForeignOwner()
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(20);
        // Both are asked, since this process also does not own a clipboard that is empty.
        if (!QGuiApplication::clipboard()->ownsClipboard() && TClipboardManager::HasPicture())
            return true;
    }
    return false;
}

class XvfbClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fixture = std::make_unique<test::WorkspaceFixture>();
        // The copy is flattened over this colour, so the pixel values expected in the first test
        // rest on it.
        ColorMngr->SetBGColor(0xFFFFFFFFu);
        Folder = test::NewTempFolder();
        ASSERT_TRUE(WinMngr->New({}));
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(4, 4, bc32Bits);
        TGPBitmap& bmp = doc->GetImage(0)->FBitmap;
        bmp.Fill(0xFF0000FFu);
        TGPBitmap mask(4, 4);
        mask.Fill(0xFF000000u);
        // Selects the top left 2 x 2 pixels, white in the mask. The rest stays opaque blue, so a
        // copy that takes in more shows by its size and colour.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                bmp.ScanLine(y)[x] = HalfRed;
                mask.ScanLine(y)[x] = 0xFFFFFFFFu;
            }
        doc->FSelection->SetMask(mask);
        doc->FSelection->CreateMaskRegion(100);
        WinMngr->Selected()->SetImage(std::move(doc));
    }
    void TearDown() override { Fixture.reset(); }
    // The reference holds only as long as the selected window and its image stay the same.
    TVTMultiImage& Doc() const { return *WinMngr->Selected()->GetImage(); }

    std::unique_ptr<test::WorkspaceFixture> Fixture;
    QString Folder;
};

TEST_F(XvfbClipboard, OtherProgramsReadOurCopyAsAnOpaquePng)
{
    ClipboardMngr->Copy(Doc());
    const std::optional<QByteArray> targets = Xclip({"-selection", "clipboard", "-t", "TARGETS", "-o"});
    ASSERT_TRUE(targets);
    EXPECT_TRUE(targets->split('\n').contains("image/png")) << targets->constData();
    const std::optional<QByteArray> png = Xclip({"-selection", "clipboard", "-t", "image/png", "-o"});
    ASSERT_TRUE(png);
    const QString file = Folder + "/from-xclip.png";
    ASSERT_TRUE(test::WriteAll(file, *png));
    QByteArray out;
    // Pillow decodes the picture, so the check does not lean on the project's own codec. It prints
    // the mode and size on one line and the pixels, row by row, on the next.
    ASSERT_EQ(test::RunTool("/usr/bin/python3",
                            {"-c",
                             "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                             "print(im.mode, im.size[0], im.size[1])\n"
                             "print(' '.join('%d,%d,%d' % p[:3] for p in im.convert('RGB').getdata()))",
                             file},
                            &out),
              0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "RGB 2 2");
    // Half red over white: 255, 127 or 128, 127 or 128.
    for (const QByteArray& pixel : lines[1].split(' ')) {
        const QList<QByteArray> c = pixel.split(',');
        ASSERT_EQ(c.size(), 3);
        EXPECT_EQ(c[0].toInt(), 255);
        EXPECT_NEAR(c[1].toInt(), 127, 1);
        EXPECT_NEAR(c[2].toInt(), 127, 1);
    }
}

TEST_F(XvfbClipboard, AnRgbaPngFromXclipPastesWithItsAlpha)
{
    TGPBitmap foreign(3, 2);
    foreign.Fill(0x3300FF00u);
    // One pixel in the last corner differs in colour and alpha, so a flipped picture or a single
    // alpha for the whole would be noticed.
    foreign.ScanLine(1)[2] = 0xC0123456u;
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(foreign, png));
    const QString file = Folder + "/rgba.png";
    ASSERT_TRUE(test::WriteAll(file, png));
    TXclipOwner owner(file, "image/png");
    ASSERT_TRUE(owner.Started());
    // Pasting earlier could still find what the clipboard held before xclip took it.
    ASSERT_TRUE(WaitForForeignOwner());
    ClipboardMngr->Paste(Doc());
    ASSERT_TRUE(Doc().FSelection->HasSelection());
    EXPECT_TRUE(test::SameArgb(Doc().FSelection->FSel, foreign));
}

TEST_F(XvfbClipboard, ExitClearsOurPictureButNotOneAnotherProgramTookOver)
{
    Setting->ClearClipboard = true;
    {
        // A manager of its own, so that the end of the block runs its destructor, which is the
        // exit being tested.
        TClipboardManager own;
        own.Copy(Doc());
        ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
    }
    EXPECT_FALSE(Xclip({"-selection", "clipboard", "-t", "image/png", "-o"}));

    QByteArray png;
    TGPBitmap picture(2, 2);
    picture.Fill(0xFF445566u);
    ASSERT_TRUE(TPngCodec::Encode(picture, png));
    const QString file = Folder + "/theirs.png";
    ASSERT_TRUE(test::WriteAll(file, png));
    // Declared outside the block so that xclip outlives the manager and can still answer the read
    // at the end.
    std::unique_ptr<TXclipOwner> owner;
    {
        TClipboardManager own;
        own.Copy(Doc());
        owner = std::make_unique<TXclipOwner>(file, "image/png");
        ASSERT_TRUE(owner->Started());
        // The manager may go only once this process has learned that it lost the clipboard; that
        // loss is the case tested here.
        ASSERT_TRUE(WaitForForeignOwner());
    }
    const std::optional<QByteArray> theirs = Xclip({"-selection", "clipboard", "-t", "image/png", "-o"});
    ASSERT_TRUE(theirs);
    EXPECT_EQ(*theirs, png);
}

} // namespace

} // namespace velto
