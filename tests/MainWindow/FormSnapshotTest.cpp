/*
 * Checks the snapshot dialog: its stored settings, the size of its preview, and the files it
 * writes. The fixture opens an unsaved icon with a 16-pixel 32-bit frame and a 48-pixel 8-bit
 * frame, and each test then creates the dialog through Shown(). Settings go into the store before
 * that call, because the dialog is expected to show them once it is up. File dialogs are answered
 * from a script, so an answer has to be queued before OK is clicked.
 */
#include "MainWindow/FormSnapshot.h"
#include "../Formats/PeerDecode.h"
#include "Formats/MultiImageIO.h"
#include "MainWindowFixture.h"
#include "Model/VTIcon.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIColor.h"
#include "Workspace/WindowManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace velto {
namespace {

// Shared setup for the snapshot tests. Start() comes before any use of WinMngr, and FFolder is a
// new temporary folder that receives the written files.
class SnapshotDialog : public test::MainWindowFixture {
public:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterDocumentFormats();
        Start();
        auto icon = std::make_unique<TVTIcon>();
        icon->AddNewImage(16, 16, bc32Bits);
        icon->AddNewImage(48, 48, bc8Bits);
        // Random pixels make the later file comparisons meaningful, as a flat colour could hide
        // moved or swapped pixels.
        icon->GetImage(0)->FBitmap = test::RandomBitmap(16, 16, 4);
        icon->GetImage(1)->FBitmap.Fill(0xFF204060u);
        ASSERT_TRUE(WinMngr->New(QString()));
        WinMngr->Selected()->SetImage(std::move(icon));
        QCoreApplication::processEvents();
        FFolder = test::NewTempFolder();
    }
    // The caller owns the form, so the end of the caller's scope destroys it. Events are processed
    // first so that the form has settled before it is inspected.
    std::unique_ptr<TfrmSnapshot> Shown()
    {
        std::unique_ptr<TfrmSnapshot> form(CreateForm<TfrmSnapshot>());
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    QString FFolder;
};

TEST_F(SnapshotDialog, TheFourteenKeysRoundTrip)
{
    // Colours are stored as signed 32-bit decimals of their ARGB value: -16711936 is 0xFF00FF00,
    // -65536 is 0xFFFF0000 and -16776961 is 0xFF0000FF.
    const std::pair<const char*, const char*> stored[] = {{"All", "1"},
                                                          {"Format32", "0"},
                                                          {"Format24", "1"},
                                                          {"Format8", "1"},
                                                          {"Format4", "1"},
                                                          {"BGTrans", "1"},
                                                          {"BGCol", "-16711936"},
                                                          {"Text", "0"},
                                                          {"TextCol", "-65536"},
                                                          {"Water", "1"},
                                                          {"WaterCol", "-16776961"},
                                                          {"Antialias", "0"},
                                                          {"Font", "DejaVu Serif"},
                                                          {"Size", "13"}};
    for (const auto& [key, value] : stored)
        SettingsStore()->WriteString("frmSnapshot", key, value);
    {
        auto form = Shown();
        EXPECT_TRUE(form->rbAll->isChecked());
        EXPECT_FALSE(form->cb32bit->isChecked());
        EXPECT_TRUE(form->cb4Bit->isChecked());
        EXPECT_TRUE(form->rbTransparent->isChecked());
        EXPECT_EQ(form->pnlColor->ColorARGB(), 0xFF00FF00u);
        EXPECT_FALSE(form->cbText->isChecked());
        EXPECT_EQ(form->pnlTextColor->ColorARGB(), 0xFFFF0000u);
        EXPECT_TRUE(form->cbWatermark->isChecked());
        EXPECT_EQ(form->pnlWaterColor->ColorARGB(), 0xFF0000FFu);
        EXPECT_FALSE(form->cbAntialias->isChecked());
        EXPECT_EQ(form->cmbFont->currentText(), "DejaVu Serif");
        EXPECT_EQ(form->cmbSize->currentText(), "13");
        // The list follows the check boxes even with rbAll checked, so 32 is absent. Depth 1 is
        // present although no stored key names it.
        EXPECT_EQ(form->Options().Formats, (std::vector<int>{24, 8, 4, 1}));
    }
    // The inner scope has destroyed the form by now, so whatever it saved on its way out is
    // covered by this comparison.
    for (const auto& [key, value] : stored)
        EXPECT_EQ(SettingsStore()->ReadString("frmSnapshot", key, "?"), value) << key;
}

TEST_F(SnapshotDialog, AStrangeSizeGivesEightAndAMissingFontItsStandIn)
{
    // Covers zero, a number too large, a negative one and text that is no number; all must fall
    // back to 8.
    for (const char* size : {"0", "21", "-3", "many"}) {
        SettingsStore()->WriteString("frmSnapshot", "Size", size);
        SettingsStore()->WriteString("frmSnapshot", "Font", "No Such Family Anywhere");
        {
            auto form = Shown();
            EXPECT_EQ(form->cmbSize->currentText(), "8") << size;
            EXPECT_FALSE(form->cmbFont->currentText().isEmpty());
            // The expected family is whatever Qt resolves the unknown name to on this machine, so
            // the test does not depend on the installed fonts.
            EXPECT_EQ(form->cmbFont->currentText(), QFontInfo(QFont("No Such Family Anywhere")).family());
        }
        // The stored name must survive the substitution; otherwise opening the dialog once without
        // the font would lose the user's choice.
        EXPECT_EQ(SettingsStore()->ReadString("frmSnapshot", "Font", "?"), "No Such Family Anywhere");
    }
}

TEST_F(SnapshotDialog, ThePreviewIsThePictureOfTheChosenFrames)
{
    auto form = Shown();
    ASSERT_FALSE(form->Snapshot().IsNull());
    // The 32-bit frame only: one 55-pixel column.
    const TSnapshotPicture picture(form->Options());
    // A column takes 55 pixels plus a gap of 10, and one more margin of 10 closes the picture: 75
    // for one frame, 140 for two. The 16-pixel and 48-pixel frames both fit the same column width.
    // The text height is asked from the picture, because it depends on the font.
    EXPECT_EQ(form->Snapshot().GetWidth(), 65 + 10);
    EXPECT_EQ(form->Snapshot().GetHeight(), 16 + 10 + picture.TextPart() + 10);
    form->cb8Bit->click();
    EXPECT_EQ(form->Snapshot().GetWidth(), 65 + 65 + 10);
    form->cb32bit->click();
    form->cb8Bit->click();
    // With no frame chosen the snapshot is not null but shrinks to the bare 10 by 10 margin.
    EXPECT_EQ(form->Snapshot().GetWidth(), 10);
    EXPECT_EQ(form->Snapshot().GetHeight(), 10);
}

TEST_F(SnapshotDialog, EachTypeEntrySavesWithItsExtensionAndThePeersReadIt)
{
    if (!test::HaveTool("identify") || !test::HaveTool("tiffinfo") || !test::HaveTool("opj_dump"))
        GTEST_SKIP() << "a peer tool is missing";
    const char* extensions[] = {".png", ".bmp", ".jpg", ".tif", ".jp2"};
    // Filters count from 1, hence the filter - 1 when indexing extensions. The answered name is
    // shot.tiff each time, so the chosen type, not the typed suffix, must decide the extension.
    for (int filter = 1; filter <= 5; ++filter) {
        auto form = Shown();
        // Copied before the click, so the comparison below does not depend on what saving and
        // closing do to the dialog's own bitmap.
        const TGPBitmap shot = form->Snapshot().Clone();
        FDialogs.AnswerFile(TFileAnswer{{FFolder + "/shot.tiff"}, filter});
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
        const TFileRequest& request = FDialogs.FileRequests.back();
        EXPECT_EQ(request.Title, "Save Snapshot");
        ASSERT_EQ(request.Filters.size(), 5u);
        EXPECT_EQ(request.Filters[2].Description, "Jpeg Image (*.jpeg, *.jpg)");
        // Each new dialog proposes the first type again, whichever one the previous round saved
        // with.
        EXPECT_EQ(request.FilterIndex, 1);
        EXPECT_EQ(request.FileName, "Untitled");
        EXPECT_TRUE(request.DefaultSuffix.isEmpty());
        EXPECT_FALSE(form->isVisible());
        const QString written = FFolder + "/shot" + extensions[filter - 1];
        ASSERT_TRUE(QFileInfo::exists(written)) << written.toStdString();
        QByteArray size;
        ASSERT_EQ(test::RunTool("identify", {"-format", "%w %h", written}, &size), 0);
        EXPECT_EQ(QString(size), QStringLiteral("%1 %2").arg(shot.GetWidth()).arg(shot.GetHeight()));
        if (filter == 4) {
            QByteArray info;
            test::RunTool("tiffinfo", {written}, &info);
            EXPECT_TRUE(info.contains(
                QStringLiteral("Image Width: %1 Image Length: %2").arg(shot.GetWidth()).arg(shot.GetHeight()).toUtf8()))
                << info.constData();
        }
        if (filter == 5) {
            QByteArray dump;
            test::RunTool("opj_dump", {"-i", written}, &dump);
            // In JPEG 2000, x1 and y1 are the right and bottom edges of the image area, equal to
            // width and height when it starts at zero.
            EXPECT_TRUE(
                dump.contains(QStringLiteral("x1=%1, y1=%2").arg(shot.GetWidth()).arg(shot.GetHeight()).toUtf8()))
                << dump.constData();
        }
        // JPEG is lossy, so only its dimensions are checked. The other four, JPEG 2000 included,
        // must return exactly the same pixels.
        if (filter != 3) {
            const std::optional<TGPBitmap> read =
                filter == 5 ? test::MagickDecode(written) : test::PillowDecode(written);
            ASSERT_TRUE(read);
            EXPECT_EQ(test::MaxChannelDifference(*read, shot), 0) << written.toStdString();
        }
        QFile::remove(FFolder + "/shot.tiff");
    }
}

TEST_F(SnapshotDialog, AFileThatCannotBeWrittenIsReportedAndTheDialogStays)
{
    // A folder below a regular file cannot be made, whoever runs the test.
    const QString blocker = FFolder + "/plain";
    ASSERT_TRUE(test::WriteAll(blocker, "x"));
    auto form = Shown();
    FDialogs.AnswerFile(TFileAnswer{{blocker + "/shot.png"}, 1});
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message, "Cannot save file " + blocker + "/shot.png!");
    EXPECT_TRUE(form->isVisible());
    // An empty answer stands for a cancelled file dialog. Unlike the failed save above, it lets
    // the snapshot dialog close.
    FDialogs.AnswerFile(std::nullopt);
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

} // namespace
} // namespace velto
