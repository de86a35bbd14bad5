/*
 * Drives the dialog opened by TResourceWindows::Extract with simulated keys and clicks, and checks
 * what it shows and returns. Extract gives its result only after the dialog has closed, so each
 * test registers a WhenModal callback first. The callback works on the live dialog, copies its
 * state into TShown values and ends it with the Extract button or Escape. Comparisons on those
 * copies and on the returned choice follow afterwards. The input is a DLL built on the spot with
 * external tools, or a small broken file that needs none.
 */
#include "Batch/Widgets/FormExtract.h"
#include "Batch/Extractors.h"
#include "Batch/Widgets/ResourceCommands.h"
#include "ResourceFixture.h"
#include "Workspace/GDIList.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace velto {

namespace {

using ExtractDialog = test::ResourceFixture;

// Gives Path back so that the call can stand inside an argument list; the result is empty when
// saving fails. Argb is 0xAARRGGBB, so 0x80FFFFFF is half-transparent white.
QString WritePicture(const QString& Path, int Side, uint32_t Argb)
{
    QImage image(Side, Side, QImage::Format_ARGB32);
    image.fill(Argb);
    return image.save(Path) ? Path : QString();
}

// A library built by mingw-w64 with two icon groups (16 and 32 pixels, then 48) and
// two cursors; empty when a tool is missing.
QString IconsAndCursors(const QString& Folder, const QString& Name = "library")
{
    const QString a = Folder + "/a.ico";
    const QString b = Folder + "/b.ico";
    const QString c = Folder + "/c.cur";
    const QString d = Folder + "/d.cur";
    // The conditions are joined with ||, so the first tool run that fails ends the chain and the
    // empty result tells the caller to skip.
    if (test::RunTool("icotool", {"-c", "-o", a, WritePicture(Folder + "/a16.png", 16, 0xFFFF0000),
                                  WritePicture(Folder + "/a32.png", 32, 0xFF00FF00)}) != 0 ||
        test::RunTool("icotool", {"-c", "-o", b, WritePicture(Folder + "/b48.png", 48, 0xFF0000FF)}) != 0 ||
        test::RunTool("icotool", {"-c", "--cursor", "-X", "3", "-Y", "4", "-o", c,
                                  WritePicture(Folder + "/c32.png", 32, 0x80FFFFFF)}) != 0 ||
        test::RunTool("icotool", {"-c", "--cursor", "-X", "1", "-Y", "2", "-o", d,
                                  WritePicture(Folder + "/d16.png", 16, 0xFF123456)}) != 0)
        return {};
    // The cursors get the identifiers 7 and 8 on purpose of the check below: the dialog is
    // expected to call them Cursor 1 and Cursor 2, by position and not by identifier.
    return test::BuildResourceDll(
        Folder, Name, QString("1 ICON \"%1\"\n2 ICON \"%2\"\n7 CURSOR \"%3\"\n8 CURSOR \"%4\"\n").arg(a, b, c, d),
        false);
}

// A copy of the dialog's visible state, which can still be compared when the dialog itself is
// gone.
struct TShown {
    QString Title;
    bool Selector = false;
    bool Edit = false;
    QString Type;
    QStringList Captions;
    bool Empty = false;
    QString EmptyText;
    bool ExtractEnabled = false;
};

// Must be called while the dialog is on screen: isVisible is false for a child of a hidden window,
// whatever the child's own setting.
TShown Look(TfrmExtract& Dialog)
{
    TShown shown;
    shown.Title = Dialog.windowTitle();
    shown.Selector = Dialog.cmbType->isVisible() && Dialog.lblType->isVisible();
    shown.Edit = Dialog.btnEdit->isVisible();
    shown.Type = Dialog.cmbType->currentText();
    shown.Captions = test::ResourceFixture::Captions(*Dialog.lstRes);
    shown.Empty = Dialog.pnlEmpty->isVisible();
    shown.EmptyText = Dialog.pnlEmpty->text();
    shown.ExtractEnabled = Dialog.btnExtract->isEnabled();
    return shown;
}

} // namespace

TEST_F(ExtractDialog, ListsIconsThenCursorsAndGivesTheSelection)
{
    const QString dll = IconsAndCursors(FFolder);
    if (dll.isEmpty())
        GTEST_SKIP() << "icotool or the mingw-w64 tools are missing";
    TIcoExtract icons(dll, false);
    TCursorExtract cursors(dll, false);
    TResourceWindows windows;
    std::vector<TShown> seen;
    test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmExtract*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(frmExtract, dialog);
        test::WaitForFirstActivation(dialog);
        seen.push_back(Look(*dialog));
        // Down and Up change the entry of the focused box without opening its list: Icons to
        // Cursors and back, with a snapshot after each step.
        dialog->cmbType->setFocus();
        QTest::keyClick(dialog->cmbType, Qt::Key_Down);
        seen.push_back(Look(*dialog));
        QTest::keyClick(dialog->cmbType, Qt::Key_Up);
        seen.push_back(Look(*dialog));
        // Coming back to the icons must leave exactly the first item selected.
        EXPECT_EQ(dialog->lstRes->GetSelectedCount(), 1);
        EXPECT_EQ(dialog->lstRes->IndexOf(dialog->lstRes->GetSelectedItem(0)), 0);
        // Item 2 first, then item 1 with Ctrl.
        QTest::mouseClick(dialog->lstRes->InnerImage(), Qt::LeftButton, {},
                          test::ResourceFixture::Cell(*dialog->lstRes, 1));
        QTest::mouseClick(dialog->lstRes->InnerImage(), Qt::LeftButton, Qt::ControlModifier,
                          test::ResourceFixture::Cell(*dialog->lstRes, 0));
        QTest::mouseClick(dialog->btnExtract, Qt::LeftButton);
    });
    const std::optional<TExtractChoice> choice = windows.Extract(dll, &icons, &cursors, false);
    // The global pointer equals the dialog while it is open and is null again once Extract has
    // returned.
    EXPECT_EQ(frmExtract, nullptr);
    // An ASSERT inside the callback leaves only the callback, so the number of snapshots is
    // checked before they are indexed.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Title, "Extract - " + dll);
    EXPECT_TRUE(seen[0].Selector);
    EXPECT_FALSE(seen[0].Edit);
    EXPECT_EQ(seen[0].Type, "Icons");
    // The number in brackets counts the images of a group: 16 and 32 pixels make 2, the single 48
    // pixel image makes 1.
    EXPECT_EQ(seen[0].Captions, (QStringList{"Icon 1 (2)", "Icon 2 (1)"}));
    EXPECT_EQ(seen[1].Type, "Cursors");
    EXPECT_EQ(seen[1].Captions, (QStringList{"Cursor 1 (1)", "Cursor 2 (1)"}));
    EXPECT_EQ(seen[2].Captions, seen[0].Captions);
    EXPECT_TRUE(seen[2].ExtractEnabled);
    ASSERT_TRUE(choice);
    EXPECT_FALSE(choice->Cursors);
    EXPECT_FALSE(choice->EditLibrary);
    // Zero-based positions in the order of selection: the second item was clicked first, hence 1,
    // 0 and not 0, 1.
    EXPECT_EQ(choice->Groups, (std::vector<int>{1, 0}));
}

// Runs the same checks on a file that merely starts with MZ and on a real DLL whose only resource
// is RCDATA. The DLL is left out when it cannot be built, so the test still has one source.
TEST_F(ExtractDialog, SourcesWithoutGroupsShowTheEmptyPanel)
{
    const QString dll = test::BuildResourceDll(FFolder, "text", "1 RCDATA { \"x\" }\n", false);
    const QString fake = FFolder + "/fake.dll";
    ASSERT_TRUE(test::WriteAll(fake, "MZ but nothing more"));
    QStringList files = {fake};
    if (!dll.isEmpty())
        files << dll;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        TIcoExtract icons(file, false);
        TCursorExtract cursors(file, false);
        TResourceWindows windows;
        TShown shown;
        // Starts at 0 so that a callback that stops early, or never runs, fails the check at the
        // end.
        int stillOpen = 0;
        test::WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TfrmExtract*>(modal);
            ASSERT_NE(dialog, nullptr);
            test::WaitForFirstActivation(dialog);
            shown = Look(*dialog);
            dialog->lstRes->setFocus();
            QTest::keyClick(dialog->lstRes, Qt::Key_Return);
            QTest::mouseDClick(dialog->lstRes->InnerImage(), Qt::LeftButton, {}, QPoint(30, 30));
            QTest::mouseRelease(dialog->lstRes->InnerImage(), Qt::LeftButton, {}, QPoint(30, 30));
            // Has to be read before Escape, which closes the dialog and makes Extract return no
            // choice.
            stillOpen = dialog->isVisible() ? 1 : 0;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        EXPECT_FALSE(windows.Extract(file, &icons, &cursors, false));
        EXPECT_TRUE(shown.Empty);
        EXPECT_EQ(shown.EmptyText, "The file does not contain icons.");
        EXPECT_FALSE(shown.ExtractEnabled);
        EXPECT_EQ(stillOpen, 1) << "Enter and a double click do nothing";
    }
}

} // namespace velto
