/*
 * Runs the gradient list panel against real library files on disk and checks loading, saving,
 * resetting, clearing and what survives a restart. The fixture puts a fresh copy of the default
 * library in place before the panel is created, because the panel fills its list on creation.
 * Tests write small libraries to a temporary folder, queue the answers for the file and message
 * dialogs, then trigger an action and compare the preset names. Deleting the panel and creating a
 * new one stands for closing and reopening the program, with the settings store left open in
 * between.
 */
#include "Processing/Widgets/FormGradients.h"

#include "Processing/Widgets/GradientManager.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"
#include "Workspace/ColorManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace velto {

namespace {

QString DefaultLibrary()
{
    return TPathUtilities::GetGradientsPath() + "/Default/Default.grd";
}

// Builds a two-stop gradient running from position 0 to 1, opaque black to opaque white unless
// told otherwise.
TGradient Preset(const QString& name, uint32_t from = 0xFF000000u, uint32_t to = 0xFFFFFFFFu)
{
    TGradient gradient;
    gradient.FName = name;
    gradient.Add(ctCustom, from, 0);
    gradient.Add(ctCustom, to, 1);
    return gradient;
}

// Overwrites four bytes with value, lowest byte first, so 5000 (0x1388) becomes 88 13 00 00. The
// caller must keep at + 4 within the array.
void PutLe32(QByteArray& bytes, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// The panel on the shipped default library and a colour manager, with a folder for the
// libraries the tests load and save.
class FormGradientsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(QDir::homePath() + "/.config/config.cfg");
        OpenSettingsStore(QDir::homePath() + "/.config/config.cfg");
        Colors = std::make_unique<TColorMngr>();
        ColorMngr = Colors.get();
        // Without this, the list left by an earlier test would come back instead of the default
        // library.
        QFile::remove(TGradientMngr::LastFileName());
        QDir().mkpath(TPathUtilities::GetConfigFilePath());
        QDir().mkpath(TPathUtilities::GetGradientsPath() + "/Default");
        // QFile::copy does not overwrite, so an old copy has to go first.
        QFile::remove(DefaultLibrary());
        ASSERT_TRUE(QFile::copy(VELTO_DEFAULT_GRADIENTS, DefaultLibrary()));
        Folder = test::NewTempFolder();
        Start();
    }
    void TearDown() override
    {
        // Panel is a raw pointer owned by the fixture. It is still null if SetUp stopped early,
        // and deleting null does nothing.
        delete Panel;
        ColorMngr = nullptr;
        Colors.reset();
        CloseSettingsStore();
    }
    void Start()
    {
        Panel = CreateForm<TfrmGradients>();
        Panel->resize(223, 146);
        Panel->show();
    }
    // Deleting the panel stores its list and view state, and the new panel reads them back.
    void Restart()
    {
        delete Panel;
        Start();
    }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < Panel->lstGradient->GetCount(); ++i)
            names << Panel->lstGradient->GetItem(i)->GetText();
        return names;
    }
    // Writes a library with one black-to-white preset per name and returns its path. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    QString Library(const QString& name, const std::vector<QString>& presets)
    {
        std::vector<TGradient> gradients;
        for (const QString& p : presets)
            gradients.push_back(Preset(p));
        // The pointers are collected in a second pass, once gradients has stopped growing; a
        // push_back that reallocates would leave earlier ones dangling.
        std::vector<const TGradient*> pointers;
        for (const TGradient& g : gradients)
            pointers.push_back(&g);
        const QString file = Folder + "/" + name;
        EXPECT_TRUE(TGradientFile::Save(file, pointers));
        return file;
    }
    // Queues the chosen file and then the reply to the question about clearing, before the action
    // runs. Pass no button when the list is empty or no question is expected, so that no unused
    // reply is left in the queue.
    void Load(const QString& file, std::optional<TMsgDlgBtn> clear)
    {
        Dialogs.AnswerFile(TFileAnswer{{file}, 1});
        if (clear)
            Dialogs.PressButton(*clear);
        Panel->actLoad->trigger();
    }
    static const QStringList Defaults;

    TScriptedDialogService Dialogs;
    std::unique_ptr<TColorMngr> Colors;
    TfrmGradients* Panel = nullptr;
    QString Folder;
};

// The names and their order must match the shipped library, since the tests compare whole lists.
const QStringList FormGradientsTest::Defaults = {"Foreground to Background", "Foreground to Transparent",
                                                 "Black, White", "Spectrum"};

} // namespace

TEST_F(FormGradientsTest, TheCommandsNeedAPresetAndResetAsksOnlyWhenThereAreSome)
{
    EXPECT_EQ(Names(), Defaults);
    EXPECT_EQ(GradientMngr, &Panel->Manager());
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    Panel->actClear->trigger();
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Message, "Delete all gradients?");
    EXPECT_EQ(Panel->lstGradient->GetCount(), 0);
    for (QAction* action : {Panel->actDelete, Panel->actEdit, Panel->actSave, Panel->actClear, Panel->actDuplicate})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    for (QAction* action : {Panel->actNew, Panel->actLoad, Panel->actDefault, Panel->actTextOnly})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    // Empty: Reset loads without asking.
    Panel->actDefault->trigger();
    // The count is still 1, from the Clear question, so Reset showed no message.
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Names(), Defaults);
    EXPECT_TRUE(Panel->actDelete->isEnabled());
    // Not empty: No keeps the list, Yes replaces it.
    Panel->actDuplicate->trigger();
    // Four default presets plus the duplicate.
    EXPECT_EQ(Panel->lstGradient->GetCount(), 5);
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    Panel->actDefault->trigger();
    EXPECT_EQ(Dialogs.Messages.back().Message, "Existing gradients will be lost. Continue?");
    EXPECT_EQ(Panel->lstGradient->GetCount(), 5);
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    Panel->actDefault->trigger();
    EXPECT_EQ(Names(), Defaults);
}

TEST_F(FormGradientsTest, LoadAnsweredNoAppendsAndYesReplaces)
{
    const QString file = Library("two.grd", {"One", "Two"});
    Load(file, TMsgDlgBtn::mbNo);
    EXPECT_EQ(Dialogs.Messages.back().Message, "Clear existing gradients before load?");
    EXPECT_EQ(Names(), Defaults + QStringList({"One", "Two"}));
    Load(file, TMsgDlgBtn::mbYes);
    EXPECT_EQ(Names(), QStringList({"One", "Two"}));
    EXPECT_EQ(Panel->lstGradient->GetSelectedCount(), 1);
    // A file that is gone is reported by the check and nothing more happens.
    Dialogs.AnswerFile(TFileAnswer{{Folder + "/missing.grd"}, 1});
    // No button is queued here: the one new message is the report, and the question about clearing
    // is not reached.
    const size_t messages = Dialogs.Messages.size();
    Panel->actLoad->trigger();
    EXPECT_EQ(Dialogs.Messages.size(), messages + 1);
    EXPECT_EQ(Names(), QStringList({"One", "Two"}));
}

TEST_F(FormGradientsTest, HostileFilesLeaveTheListExactlyAsItWas)
{
    // The three names have equal length and each preset has two stops, so the records are the same
    // size: (size - 8) / 3 bytes after an 8-byte header. The offsets below depend on that.
    const QByteArray good = test::ReadAll(Library("three.grd", {"Aa", "Bb", "Cc"}));
    // The first record: name length at 8, name "Aa" (4 bytes), stop count at 16.
    QByteArray truncated = good.left(good.size() - 7);
    QByteArray hugeCount = good;
    // The preset count is at offset 4, right before the first record.
    PutLe32(hugeCount, 4, 0x7FFFFFFFu);
    QByteArray longName = good;
    // Hits the name length of the second record, after a first record that reads correctly.
    PutLe32(longName, 8 + (good.size() - 8) / 3, 0x7FFFFFFFu);
    QByteArray manyStops = good;
    PutLe32(manyStops, 16, 5000);
    QByteArray manyStopsLater = good;
    // Within a record the stop count comes 8 bytes in, after the 4-byte name length and the 4
    // bytes of a two-letter name.
    PutLe32(manyStopsLater, 8 + (good.size() - 8) / 3 + 8, 5000);
    const std::pair<const char*, QByteArray> files[] = {{"truncated", truncated},
                                                        {"huge count", hugeCount},
                                                        {"name past the end", longName},
                                                        {"5000 stops", manyStops},
                                                        {"5000 stops in the second", manyStopsLater}};
    for (const auto& [label, bytes] : files) {
        const QString file = Folder + "/bad.grd";
        ASSERT_TRUE(test::WriteAll(file, bytes));
        // With No, presets read before the error must not be appended; with Yes, the old list must
        // not be cleared before the file has proved readable.
        for (TMsgDlgBtn answer : {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}) {
            const size_t messages = Dialogs.Messages.size();
            Load(file, answer);
            EXPECT_EQ(Names(), Defaults) << label;
            // Two messages for each try: the question about clearing, then the error.
            ASSERT_EQ(Dialogs.Messages.size(), messages + 2) << label;
            EXPECT_EQ(Dialogs.Messages.back().Message, "Invalid gradient file!") << label;
        }
        // The same file as the default library for Reset.
        ASSERT_TRUE(test::WriteAll(DefaultLibrary(), bytes));
        Dialogs.PressButton(TMsgDlgBtn::mbYes);
        Panel->actDefault->trigger();
        EXPECT_EQ(Names(), Defaults) << label;
        EXPECT_EQ(Dialogs.Messages.back().Message, "Invalid gradient file!") << label;
        // Puts the good library back, so the next round starts from the same state.
        ASSERT_TRUE(QFile::remove(DefaultLibrary()));
        ASSERT_TRUE(QFile::copy(VELTO_DEFAULT_GRADIENTS, DefaultLibrary()));
    }
    // Any cut of the file: nothing of it stays.
    for (int cut = 0; cut < good.size(); cut += 3) {
        ASSERT_TRUE(test::WriteAll(Folder + "/cut.grd", good.left(cut)));
        Load(Folder + "/cut.grd", TMsgDlgBtn::mbNo);
        // Stops at the first failure, because a changed list would make the later cuts fail as
        // well.
        ASSERT_EQ(Names(), Defaults) << cut;
    }
}

TEST_F(FormGradientsTest, SaveAsksBeforeOverwritingAndReportsAFailure)
{
    const QString file = Library("mine.grd", {"Old"});
    const QByteArray before = test::ReadAll(file);
    Dialogs.AnswerFile(TFileAnswer{{file}, 1});
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    Panel->actSave->trigger();
    EXPECT_EQ(Dialogs.Messages.back().Message, "The file mine.grd already exists. Overwrite?");
    EXPECT_EQ(test::ReadAll(file), before) << "byte for byte";
    Dialogs.AnswerFile(TFileAnswer{{file}, 1});
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    Panel->actSave->trigger();
    std::vector<std::unique_ptr<TGradient>> read;
    ASSERT_TRUE(TGradientFile::Load(file, read));
    // The four presets of the list have replaced the single "Old" one.
    EXPECT_EQ(read.size(), 4u);
    // A folder that does not exist cannot take the file.
    Dialogs.AnswerFile(TFileAnswer{{Folder + "/none/x.grd"}, 1});
    Panel->actSave->trigger();
    EXPECT_EQ(Dialogs.Messages.back().Message, "Cannot save file x.grd!");
    EXPECT_EQ(Dialogs.Messages.back().DlgType, TMsgDlgType::mtError);
    EXPECT_FALSE(QFileInfo::exists(Folder + "/none/x.grd"));
}

TEST_F(FormGradientsTest, TheLibraryViewAndSelectionComeBackAndClearedStaysEmpty)
{
    Panel->actLargeList->trigger();
    Panel->lstGradient->UnSelectAll();
    Panel->lstGradient->Select(Panel->lstGradient->GetItem(2));
    Panel->ActionToolBar1->hide();
    Restart();
    EXPECT_EQ(Panel->lstGradient->GetItemType(), TItemType::itLargeList);
    EXPECT_TRUE(Panel->actLargeList->isChecked());
    EXPECT_FALSE(Panel->actSmallThumb->isChecked());
    // isHidden reports the toolbar's own hidden state, whereas isVisible would also depend on its
    // parents being shown.
    EXPECT_TRUE(Panel->ActionToolBar1->isHidden());
    ASSERT_EQ(Panel->lstGradient->Selected().size(), 1u);
    EXPECT_EQ(Panel->lstGradient->IndexOf(Panel->lstGradient->Selected().front()), 2);

    // Clear, then exit: the next start is empty, not the default library.
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    Panel->actClear->trigger();
    Restart();
    EXPECT_EQ(Panel->lstGradient->GetCount(), 0);
    EXPECT_TRUE(Dialogs.Messages.size() == 1u);
    // The selection comes back only while the list has that many presets.
    Panel->actDefault->trigger();
    Panel->lstGradient->UnSelectAll();
    Panel->lstGradient->Select(Panel->lstGradient->GetItem(3));
    delete Panel;
    // Keeps TearDown from deleting the panel twice if one of the checks before Start fails.
    Panel = nullptr;
    const QString two = Library("two.grd", {"One", "Two"});
    // The file is swapped only after the panel is gone, because closing the panel writes it. The
    // stored selection is then index 3 in a list of two.
    ASSERT_TRUE(QFile::remove(TGradientMngr::LastFileName()));
    ASSERT_TRUE(QFile::copy(two, TGradientMngr::LastFileName()));
    Start();
    EXPECT_EQ(Names(), QStringList({"One", "Two"}));
    // Index 3 no longer exists, yet one preset is still selected.
    EXPECT_EQ(Panel->lstGradient->GetSelectedCount(), 1);
}

TEST_F(FormGradientsTest, AForegroundChangeRedrawsTheThumbnails)
{
    auto* item = dynamic_cast<TGDIListItemGradient*>(Panel->lstGradient->GetItem(0));
    ASSERT_NE(item, nullptr);
    // The colour checks need a preset that starts with the foreground colour, so a different first
    // item stops the test here.
    ASSERT_EQ(item->GetText(), "Foreground to Background");
    ColorMngr->SetFGColor(0xFF00C000u);
    const TGPBitmap& thumb = item->Bitmap();
    ASSERT_FALSE(thumb.IsNull());
    // Position 0 is the top-left pixel: the new foreground colour.
    EXPECT_EQ(thumb.GetPixel(0, 0) & 0x00FFFFFFu, 0x00C000u);
    ColorMngr->SetFGColor(0xFFC00000u);
    // Fetches the bitmap again, so the check does not rely on the earlier reference.
    EXPECT_EQ(item->Bitmap().GetPixel(0, 0) & 0x00FFFFFFu, 0xC00000u);
}

} // namespace velto
