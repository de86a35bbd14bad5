/*
 * Runs the swatches panel as a user would, through its actions, clicks, keys and files, and across
 * restarts. SetUp empties the data folder, Start builds the application fixture and then the
 * panel, and Stop destroys them in the opposite order, which also stores the list and the
 * settings. Dialog answers are queued before the action that asks for them, and the messages shown
 * are kept for checking. List gives the panel's swatches as name and colour pairs, which most
 * tests compare whole. The dialog service belongs to the test, so its messages survive a restart
 * of the panel.
 */
#include "Workspace/FormSwatches.h"

#include "Formats/PaletteIO.h"
#include "Model/GDIColors.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Utilities.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormSwatchEdit.h"
#include "Workspace/GDIColor.h"
#include "Workspace/SwatchesManager.h"
#include "WorkspaceFakes.h"

#include "Support/TestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace velto {

using test::WorkspaceFixture;

namespace {

struct Named {
    QString Name;
    uint32_t Color;
    bool operator==(const Named&) const = default;
};

// Lets a failed comparison print a swatch in readable form, with the colour in hex like the
// literals in the tests.
std::ostream& operator<<(std::ostream& out, const Named& swatch)
{
    return out << swatch.Name.toStdString() << " " << std::hex << swatch.Color;
}

// A swatch file of these colours written by our writer.
QString WriteSwatches(const QString& FileName, const std::vector<Named>& Swatches, TPaletteType Type = ptAco)
{
    TPalette palette;
    // The number of colours is set first, as the loop then fills entries by index. The file name
    // is returned so that a call can stand directly inside another one.
    palette.SetColorNumber(uint32_t(Swatches.size()));
    for (uint32_t i = 0; i < Swatches.size(); ++i) {
        palette.SetColor(i, Swatches[i].Color);
        palette.SetColorName(i, Swatches[i].Name);
    }
    EXPECT_TRUE(palette.SaveToFile(FileName, Type)) << FileName.toStdString();
    return FileName;
}

// High byte first, as the .aco layout needs: 500 = 0x01F4 becomes the bytes 01 F4.
QByteArray Be16(uint16_t Value)
{
    return QByteArray(1, char(Value >> 8)) + QByteArray(1, char(Value & 0xFF));
}

class SwatchesTest : public ::testing::Test {
protected:
    // Every test begins like a first start, with no stored list or settings. Both folders have
    // fixed paths, so leftovers of an earlier test are removed before they are created again.
    void SetUp() override
    {
        QDir(TPathUtilities::GetDataFolder()).removeRecursively();
        QDir().mkpath(TPathUtilities::GetConfigFilePath());
        Folder = QDir::tempPath() + "/swatches";
        QDir(Folder).removeRecursively();
        QDir().mkpath(Folder);
    }
    // Also runs after a test that has called Stop itself; the pointers are null by then and
    // deleting null does nothing.
    void TearDown() override { Stop(); }
    // The shipped default swatches in the presets folder, as a first start copies them.
    static void InstallDefault()
    {
        const QString target = TSwatchesMngr::DefaultSwatchesFile();
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy does not overwrite, so an existing target has to go first.
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELTO_PRESETS_DIR "/Swatches/Default/Default.aco"), target));
    }
    // The fixture comes first because the panel relies on the managers it sets up. Config is the
    // text of the settings file the application starts with; empty means no stored settings.
    void Start(const QByteArray& Config = {})
    {
        Fixture = std::make_unique<WorkspaceFixture>(Config);
        Panel = CreateForm<TfrmSwatches>();
        Panel->resize(200, 200);
        Panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel));
        QApplication::processEvents();
    }
    // The panel goes before the fixture it depends on. Tests that look at the stored list or
    // settings must call this first, since they are written on the way out.
    void Stop()
    {
        delete Panel;
        Panel = nullptr;
        Fixture.reset();
    }
    std::vector<Named> List() const
    {
        std::vector<Named> result;
        for (int i = 0; i < Panel->Manager().Count(); ++i)
            result.push_back({Panel->Manager().Swatch(i)->GetText(), Panel->Manager().Swatch(i)->Color()});
        return result;
    }
    // Changes the list through the manager and not through an action, so SetAction has to be
    // called to bring the enabled states in line with the new count.
    void Fill(const std::vector<Named>& Swatches)
    {
        Panel->Manager().ClearSwatches();
        for (const Named& swatch : Swatches)
            Panel->Manager().NewSwatch(swatch.Color, swatch.Name);
        Panel->SetAction();
    }
    // Aims four pixels inside the item's position, to land on the item and not on its edge. The
    // event goes to the inner image, the widget that draws the items.
    void Click(int Index, Qt::MouseButton Button = Qt::LeftButton)
    {
        const TPoint p = Panel->lstSwatches->GetPosition(Index, true);
        QTest::mouseClick(Panel->lstSwatches->InnerImage(), Button, Qt::NoModifier, QPoint(p.X + 4, p.Y + 4));
    }
    QStringList Messages() const
    {
        QStringList texts;
        for (const TMessageRequest& m : Dialogs.Messages)
            texts << m.Message;
        return texts;
    }
    // Queues one reply for the next file dialog. A dialog that finds no reply counts as cancelled.
    void AnswerFile(const QString& FileName, int Filter = 1)
    {
        TFileAnswer answer;
        answer.FileNames = {FileName};
        answer.FilterIndex = Filter;
        Dialogs.AnswerFile(answer);
    }

    std::unique_ptr<WorkspaceFixture> Fixture;
    TfrmSwatches* Panel = nullptr;
    TScriptedDialogService Dialogs;
    QString Folder;
};

// The middle swatch is named after its own colour and the other two have real names, so both kinds
// take part in the comparisons.
const std::vector<Named> Three = {{"Red", 0xFFFF0000u}, {"#00FF00", 0xFF00FF00u}, {"Sky", 0xFF87CEEBu}};

TEST_F(SwatchesTest, FirstStartLoadsTheShippedDefaultAndExitWritesLastForAPeerReader)
{
    InstallDefault();
    Start();
    const std::vector<Named> shipped = List();
    ASSERT_GT(shipped.size(), 16u);
    EXPECT_EQ(shipped.front(), (Named{"Black", 0xFF000000u}));
    EXPECT_EQ(shipped[5], (Named{"Red", 0xFFFF0000u}));
    for (const Named& swatch : shipped)
        EXPECT_EQ(swatch.Color >> 24, 0xFFu) << swatch;
    // The accented letter makes the name leave ASCII, so the file shows whether names are really
    // stored as UTF-16.
    Panel->Manager().NewSwatch(0xFF1E90FFu, QString::fromUtf8("Dodger \u00e9"));
    Stop();

    const QString last = TSwatchesMngr::LastSwatchesFile();
    ASSERT_TRUE(QFileInfo(last).isFile());
    // The published layout: version 1 colours, then version 2 colours with UTF-16 names.
    const QString python = QStandardPaths::findExecutable("python3");
    // The outside check is skipped where Python is not installed; the restart check further down
    // still runs.
    if (!python.isEmpty()) {
        // The second section starts at 4 + 10 * n. A colour there takes 10 bytes, 4 more up to the
        // name length, then 2 bytes per character. The length counts the closing zero: "Dodger é"
        // has 8 characters, so 9 is stored and 16 of the 18 bytes are read as the name. The last
        // assertion rejects stray bytes at the end.
        const char* script = R"(import struct,sys
d=open(sys.argv[1],'rb').read()
v,n=struct.unpack('>HH',d[:4]); p=4+n*10
v2,n2=struct.unpack('>HH',d[p:p+4]); p+=4
assert (v,v2,n)==(1,2,n2)
for i in range(n2):
    sp,r,g,b,_=struct.unpack('>HHHHH',d[p:p+10]); p+=10
    _,l=struct.unpack('>HH',d[p:p+4]); p+=4
    name=d[p:p+2*l-2].decode('utf-16-be'); p+=2*l
    assert sp==0
    print('%s\t%02X%02X%02X'%(name,r>>8,g>>8,b>>8))
assert p==len(d)
)";
        QProcess reader;
        reader.start(python, {"-c", QString::fromLatin1(script), last});
        ASSERT_TRUE(reader.waitForFinished(20000));
        ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        QStringList expected;
        // mid(1) drops the leading #, because the script prints the six digits alone.
        for (const Named& swatch : shipped)
            expected << swatch.Name + "\t" + TGDIColors::ColorToHTML(swatch.Color).mid(1);
        expected << QString::fromUtf8("Dodger \u00e9\t1E90FF");
        EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), expected);
    }

    // Last wins over the default at the next start.
    Start();
    EXPECT_EQ(List().size(), shipped.size() + 1);
    EXPECT_EQ(List().back(), (Named{QString::fromUtf8("Dodger \u00e9"), 0xFF1E90FFu}));
}

TEST_F(SwatchesTest, AClearedLibraryStaysClearedAndAnUnreadableLastBringsTheDefault)
{
    InstallDefault();
    Start();
    ASSERT_GT(Panel->Manager().Count(), 0);
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    Panel->actClear->trigger();
    EXPECT_EQ(Panel->Manager().Count(), 0);
    EXPECT_FALSE(Panel->actClear->isEnabled());
    // The empty list is stored as well. The next start must take it as the user's choice and not
    // as a missing file, although a default is installed.
    Stop();
    Start();
    EXPECT_EQ(Panel->Manager().Count(), 0);
    // Clear on an empty list asks nothing.
    Panel->actClear->trigger();
    // The one message is the question from the first Clear.
    EXPECT_TRUE(Dialogs.Messages.size() == 1u);
    Stop();

    // This content cannot be read as swatches, so the start falls back to the installed default,
    // recognisable by its more than 16 entries.
    ASSERT_TRUE(test::WriteAll(TSwatchesMngr::LastSwatchesFile(), "garbage"));
    Start();
    EXPECT_GT(Panel->Manager().Count(), 16);
    EXPECT_TRUE(Dialogs.Messages.size() == 1u) << "start-up loads are silent";
}

TEST_F(SwatchesTest, ActionStatesFollowTheListAndResetAsksFirst)
{
    InstallDefault();
    Start();
    // With no swatches, the actions that need one are off, while adding, resetting and loading
    // stay possible.
    Fill({});
    for (QAction* a : {Panel->actDelete, Panel->actEdit, Panel->actSave, Panel->actClear, Panel->actHTML})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction* a : {Panel->actNew, Panel->actDefault, Panel->actLoad})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(Panel->PopupMenu(), Panel->popSwatches);
    // An empty list takes the default at once.
    Panel->actDefault->trigger();
    EXPECT_TRUE(Dialogs.Messages.empty());
    const std::vector<Named> shipped = List();
    for (QAction* a : {Panel->actDelete, Panel->actEdit, Panel->actSave, Panel->actClear, Panel->actHTML})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    Fill(Three);
    // No leaves the list alone and Yes replaces it. Both runs ask, which gives the two messages
    // counted below.
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    Panel->actDefault->trigger();
    EXPECT_EQ(List(), Three);
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    Panel->actDefault->trigger();
    EXPECT_EQ(List(), shipped);
    ASSERT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Dialogs.Messages[0].Message, "Existing swatches will be lost. Continue?");

    // A missing default keeps the list and says so.
    QFile::remove(TSwatchesMngr::DefaultSwatchesFile());
    Fill(Three);
    // The user agrees to lose the list, but the default cannot be read. The swatches must not be
    // cleared before the file has been loaded.
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    Panel->actDefault->trigger();
    EXPECT_EQ(List(), Three);
    EXPECT_EQ(Messages().back(), "Cannot open file Default.aco!");

    // Delete acts on the selected item, here the middle one, and the others keep their order.
    Panel->lstSwatches->HandleSelection(1);
    Panel->actDelete->trigger();
    EXPECT_EQ(List(), (std::vector<Named>{Three[0], Three[2]}));
}

TEST_F(SwatchesTest, NewSwatchAddsTheForegroundWhicheverSlotIsSelected)
{
    Start();
    Fill({});
    ColorMngr->SetFGColor(0xFFFF8000u);
    ColorMngr->SetBGColor(0xFF0000FFu);
    // Slot 1 is the background. The new swatch must still take the foreground, and its name comes
    // from the colour's HTML form.
    ColorMngr->SetSelectedColor(1);
    Panel->actNew->trigger();
    ASSERT_EQ(List(), (std::vector<Named>{{"#FF8000", 0xFFFF8000u}}));
    EXPECT_TRUE(Panel->actDelete->isEnabled());
    // A translucent foreground becomes an opaque swatch.
    ColorMngr->SetFGColor(0x401E90FFu);
    Panel->actNew->trigger();
    EXPECT_EQ(List().back(), (Named{"#1E90FF", 0xFF1E90FFu}));
}

TEST_F(SwatchesTest, ClicksSetTheSelectedColourOrTheBackgroundAndCopyGivesHtml)
{
    Start();
    Fill(Three);
    ColorMngr->SetFGColor(0xFF000000u);
    ColorMngr->SetBGColor(0xFFFFFFFFu);
    // Slot 0 is the foreground, so a left click changes that colour and leaves the background as
    // it is.
    ColorMngr->SetSelectedColor(0);
    Click(0);
    EXPECT_EQ(ColorMngr->FGColor(), 0xFFFF0000u);
    EXPECT_EQ(ColorMngr->BGColor(), 0xFFFFFFFFu);
    // The middle button writes to the background even while the foreground slot is selected.
    Click(2, Qt::MiddleButton);
    EXPECT_EQ(ColorMngr->FGColor(), 0xFFFF0000u);
    EXPECT_EQ(ColorMngr->BGColor(), 0xFF87CEEBu);
    // With slot 1 selected, the same left click now goes to the background.
    ColorMngr->SetSelectedColor(1);
    Click(1);
    EXPECT_EQ(ColorMngr->FGColor(), 0xFFFF0000u);
    EXPECT_EQ(ColorMngr->BGColor(), 0xFF00FF00u);
    Click(1, Qt::RightButton);
    EXPECT_EQ(ColorMngr->BGColor(), 0xFF00FF00u);

    // The click also selects the item, and the HTML action copies the colour of the selected
    // swatch.
    Click(2);
    Panel->actHTML->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#87CEEB");
}

TEST_F(SwatchesTest, SwatchEditByKeysRenamesAnHtmlNameWithItsColourOnly)
{
    Start();
    Fill({{"#FF0000", 0xFFFF0000u}, {"Red", 0xFFFF0000u}});
    struct Case {
        int Index;
        Named After;
    };
    // Both swatches change from red to green. The first is named after its colour, so the name
    // follows; "Red" was chosen by a user and stays.
    const Case cases[] = {{0, {"#00FF00", 0xFF00FF00u}}, {1, {"Red", 0xFF00FF00u}}};
    for (const Case& c : cases) {
        Panel->lstSwatches->HandleSelection(c.Index);
        // The picked colour has alpha 10, but the swatch is expected with 0xFF, since swatches are
        // opaque.
        Dialogs.AnswerColor(QColor(0, 255, 0, 10));
        bool shown = false;
        // The edit action returns only when its dialog closes, so the keys must come from a timer
        // that fires inside the dialog's event loop. An ASSERT here leaves just the lambda; the
        // flag shows afterwards that the lambda got past its first check.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(frmSwatchEdit);
            shown = true;
            EXPECT_EQ(frmSwatchEdit->windowTitle(), "Swatch Edit");
            frmSwatchEdit->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frmSwatchEdit));
            // Tab moves to the colour box, Space opens the colour dialog answered above, and
            // Return accepts the edit.
            QTest::keyClick(frmSwatchEdit->edtName, Qt::Key_Tab);
            EXPECT_TRUE(frmSwatchEdit->colColor->hasFocus());
            QTest::keyClick(frmSwatchEdit->colColor, Qt::Key_Space);
            QTest::keyClick(frmSwatchEdit->colColor, Qt::Key_Return);
        });
        Panel->actEdit->trigger();
        EXPECT_TRUE(shown);
        EXPECT_EQ(List()[c.Index], c.After);
    }
    // The global is null again once the dialog has closed, so it can be used within the timer
    // callbacks but not after them.
    EXPECT_EQ(frmSwatchEdit, nullptr);
    // Escape keeps the swatch.
    QTimer::singleShot(0, [&] {
        frmSwatchEdit->edtName->setText("Other");
        QTest::keyClick(frmSwatchEdit->edtName, Qt::Key_Escape);
    });
    // Item 1 is still selected from the last round of the loop, so this edit and the next one
    // apply to it.
    Panel->actEdit->trigger();
    EXPECT_EQ(List()[1], (Named{"Red", 0xFF00FF00u}));
    // Typed name and Enter.
    QTimer::singleShot(0, [&] {
        frmSwatchEdit->edtName->clear();
        QTest::keyClicks(frmSwatchEdit->edtName, "Leaf");
        QTest::keyClick(frmSwatchEdit->edtName, Qt::Key_Return);
    });
    Panel->actEdit->trigger();
    EXPECT_EQ(List()[1], (Named{"Leaf", 0xFF00FF00u}));
}

TEST_F(SwatchesTest, LoadAppendsAfterNoAndEmptyNamesAndAlphaAreMended)
{
    Start();
    Fill(Three);
    // The first entry has neither a name nor any alpha, the second a name and half alpha. Loading
    // gives the first the name #1E90FF and sets both alphas to 0xFF.
    const QString good = WriteSwatches(Folder + "/good.aco", {{"", 0x001E90FFu}, {"Ink", 0x80102030u}});
    AnswerFile(good);
    // No means keep the existing swatches, so the loaded ones follow the three already there.
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    Panel->actLoad->trigger();
    std::vector<Named> expected = Three;
    expected.push_back({"#1E90FF", 0xFF1E90FFu});
    expected.push_back({"Ink", 0xFF102030u});
    EXPECT_EQ(List(), expected);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Message, "Clear existing swatches before load?");

    // Yes clears first; ".act" and ".pal" load as well (their colours without names).
    const QString act = WriteSwatches(Folder + "/table.act", {{"", 0xFF010203u}}, ptAct);
    AnswerFile(act);
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    Panel->actLoad->trigger();
    // An .act file is a table of fixed size, so one written colour still loads as 256 entries. The
    // .pal file below stores its count and gives back exactly two.
    EXPECT_EQ(List().size(), 256u);
    EXPECT_EQ(List().front(), (Named{"#010203", 0xFF010203u}));
    const QString pal = WriteSwatches(Folder + "/riff.pal", {{"", 0xFF0A0B0Cu}, {"", 0xFFFFFFFFu}}, ptPal);
    AnswerFile(pal);
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    Panel->actLoad->trigger();
    EXPECT_EQ(List(), (std::vector<Named>{{"#0A0B0C", 0xFF0A0B0Cu}, {"#FFFFFF", 0xFFFFFFFFu}}));
}

TEST_F(SwatchesTest, BadFilesLeaveTheListExactlyAsItWasWithOneMessageEach)
{
    Start();
    const QByteArray good = test::ReadAll(WriteSwatches(Folder + "/model.aco", Three));
    // A version 2 section alone: count, then per colour 10 bytes, 2 bytes, length, name.
    QByteArray nameRunsPast = Be16(2) + Be16(1) + QByteArray(10, '\0') + Be16(0) + Be16(40) + QByteArray(6, 'a');
    // The data chunk claims 0x304 = 772 bytes, while 4 + 16 = 20 follow. The pieces are given with
    // an explicit length because they contain zero bytes, at which a plain string would end.
    QByteArray riffLies = QByteArray("RIFF") + QByteArray("\xF0\xFF\xFF\xFF", 4) + "PAL data" +
                          QByteArray("\x04\x03\x00\x00", 4) + QByteArray("\x00\x03\xC8\x00", 4) +
                          QByteArray(16, '\x7F');
    struct Case {
        const char* Name;
        QByteArray Data;
        const char* Message;
    };
    const char* invalid = "Invalid palette file!";
    // The second case announces 500 colours, or 5000 bytes, with 30 present. The last one holds
    // valid data under an unknown extension and therefore gets the message about opening, not the
    // one about content.
    const Case cases[] = {
        {"truncated.aco", good.left(good.size() - 7), invalid},
        {"count.aco", Be16(1) + Be16(500) + QByteArray(30, '\x10'), invalid},
        {"name.aco", nameRunsPast, invalid},
        {"riff.pal", riffLies, invalid},
        {"empty.aco", QByteArray(), invalid},
        {"garbage.aco", QByteArray("this is not a swatch file at all"), invalid},
        {"colours.txt", good, "Cannot open file colours.txt!"},
    };
    Fill(Three);
    for (const Case& c : cases) {
        const QString file = Folder + "/" + c.Name;
        ASSERT_TRUE(test::WriteAll(file, c.Data));
        // Both answers must leave the list as it was. With Yes this holds only if the file is read
        // completely before the old swatches are cleared. The question comes first, then the
        // error.
        for (TMsgDlgBtn clear : {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}) {
            Dialogs.Messages.clear();
            AnswerFile(file);
            Dialogs.PressButton(clear);
            Panel->actLoad->trigger();
            EXPECT_EQ(List(), Three) << c.Name;
            EXPECT_EQ(Messages(), (QStringList{"Clear existing swatches before load?", c.Message})) << c.Name;
        }
    }

    // A sparse file of 1 GiB is refused after reading its start only.
    {
        // The inner block closes the file before the panel opens it. resize sets the length
        // without writing any data, so the test stays quick; the qint64 keeps the shift in 64
        // bits.
        QFile sparse(Folder + "/sparse.aco");
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(1) << 30));
    }
    Dialogs.Messages.clear();
    AnswerFile(Folder + "/sparse.aco");
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    Panel->actLoad->trigger();
    EXPECT_EQ(List(), Three);
    EXPECT_EQ(Messages(), (QStringList{"Clear existing swatches before load?", invalid}));
    QFile::remove(Folder + "/sparse.aco");

    // A full file loads once into an empty list; a second load would pass the count a
    // file can hold and is refused whole.
    std::vector<Named> full(TSwatchesMngr::MaxSwatches);
    // Unnamed entries with the index as colour, so the entries differ from one another.
    for (uint32_t i = 0; i < full.size(); ++i)
        full[i] = {"", 0xFF000000u | i};
    const QString fullFile = WriteSwatches(Folder + "/full.aco", full);
    // An empty list loads without the question, so no button is queued for this first load.
    Fill({});
    AnswerFile(fullFile);
    Panel->actLoad->trigger();
    ASSERT_EQ(Panel->Manager().Count(), int(TSwatchesMngr::MaxSwatches));
    Dialogs.Messages.clear();
    AnswerFile(fullFile);
    // No would append, making twice the limit. The load is refused instead of being cut off at the
    // limit, and the count stays the same.
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    Panel->actLoad->trigger();
    EXPECT_EQ(Panel->Manager().Count(), int(TSwatchesMngr::MaxSwatches));
    EXPECT_EQ(Messages(), (QStringList{"Clear existing swatches before load?", "Cannot open file full.aco!"}));
    // New Swatch at that count does nothing, so a save keeps every swatch.
    Panel->actNew->trigger();
    EXPECT_EQ(Panel->Manager().Count(), int(TSwatchesMngr::MaxSwatches));

    // A missing file and a cancelled dialog change nothing.
    Fill(Three);
    // No file reply is queued, so the dialog counts as cancelled and the action ends before any
    // question.
    Panel->actLoad->trigger();
    EXPECT_EQ(List(), Three);
}

TEST_F(SwatchesTest, SaveWritesAnAcoUnderTheChosenNameAndAsksBeforeOverwriting)
{
    Start();
    Fill(Three);
    // The chosen extension is replaced, not kept or extended: colours.txt is written as
    // colours.aco. No such file exists yet, so nothing is asked.
    AnswerFile(Folder + "/colours.txt");
    Panel->actSave->trigger();
    EXPECT_FALSE(QFileInfo::exists(Folder + "/colours.txt"));
    ASSERT_TRUE(QFileInfo::exists(Folder + "/colours.aco"));
    const QByteArray saved = test::ReadAll(Folder + "/colours.aco");
    ASSERT_EQ(Dialogs.FileRequests.size(), 1u);
    EXPECT_EQ(Dialogs.FileRequests[0].Title, "Save Swatches");
    EXPECT_EQ(Dialogs.FileRequests[0].FileName, "Untitled");
    EXPECT_EQ(Dialogs.FileRequests[0].Folder, TPathUtilities::GetSwatchesPath());

    // No keeps the old file byte for byte; Yes replaces it.
    Fill({{"Only", 0xFF445566u}});
    AnswerFile(Folder + "/colours.aco");
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    Panel->actSave->trigger();
    EXPECT_EQ(Messages().back(), "The file colours.aco already exists. Overwrite?");
    EXPECT_EQ(test::ReadAll(Folder + "/colours.aco"), saved);
    // A name without extension gets .aco before the check for an existing file, so this too meets
    // colours.aco and needs the Yes.
    AnswerFile(Folder + "/colours");
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    Panel->actSave->trigger();
    EXPECT_NE(test::ReadAll(Folder + "/colours.aco"), saved);

    // It loads again.
    Fill({});
    AnswerFile(Folder + "/colours.aco");
    Panel->actLoad->trigger();
    EXPECT_EQ(List(), (std::vector<Named>{{"Only", 0xFF445566u}}));

    // A folder that cannot take the file gives the error and no file.
    const QString notAFolder = Folder + "/plain";
    ASSERT_TRUE(test::WriteAll(notAFolder, "x"));
    Dialogs.Messages.clear();
    AnswerFile(notAFolder + "/out.aco");
    Panel->actSave->trigger();
    EXPECT_EQ(Messages(), QStringList{"Cannot save file out.aco!"});
    EXPECT_EQ(test::ReadAll(notAFolder), "x");
}

TEST_F(SwatchesTest, ListViewAndToolbarRoundTripAndOutOfRangeReadsAsSmallThumbnails)
{
    struct Case {
        const char* Stored;
        TItemType Type;
    };
    // The stored number is the position of the list type, from 0 to 5. Just past the end (6), far
    // past it (9) and negative (-2) fall back to small thumbnails.
    const Case cases[] = {{"0", TItemType::itSmallThumb}, {"4", TItemType::itMediumList},
                          {"5", TItemType::itLargeList},  {"6", TItemType::itSmallThumb},
                          {"9", TItemType::itSmallThumb}, {"-2", TItemType::itSmallThumb}};
    for (const Case& c : cases) {
        Start(QByteArray("[FormSwatches]\r\nListType=") + c.Stored + "\r\n");
        EXPECT_EQ(Panel->lstSwatches->GetItemType(), c.Type) << c.Stored;
        int ticked = 0;
        for (QAction* a : {Panel->actSmallThumb, Panel->actMediumThumb, Panel->actLargeThumb, Panel->actSmallList,
                           Panel->actMediumList, Panel->actLargeList})
            ticked += a->isChecked();
        EXPECT_EQ(ticked, 1) << c.Stored;
        Stop();
    }
    Start("[FormSwatches]\r\nShowToolbar=0\r\n");
    // isHidden tells whether the toolbar itself was hidden and does not depend on its parent being
    // visible.
    EXPECT_TRUE(Panel->ActionToolBar1->isHidden());
    Panel->actLargeList->trigger();
    EXPECT_EQ(Panel->lstSwatches->GetItemType(), TItemType::itLargeList);
    EXPECT_FALSE(Panel->actSmallThumb->isChecked());
    Stop();
    // The settings written by Stop are read from disk and given to the next start. The view chosen
    // by the action and the toolbar state from the first settings must both have been saved.
    Start(test::ReadAll(QDir::homePath() + "/.config/config.cfg"));
    EXPECT_EQ(Panel->lstSwatches->GetItemType(), TItemType::itLargeList);
    EXPECT_TRUE(Panel->ActionToolBar1->isHidden());
}

} // namespace

} // namespace velto
