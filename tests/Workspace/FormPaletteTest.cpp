/*
 * Runs the palette panel inside a working workspace and checks what it shows and changes: a colour
 * field for frames without a palette, a list of entries for frames with one. A test calls Start to
 * build the workspace and its panels, then as a rule Open to put a small document into a window
 * with one recorded history state. Clicks, slider drags and menu actions go through the panel; the
 * palette, the pixels, the shared colour manager and the history are then read back. Delayed
 * history steps come only when a test advances the virtual clock, and dialogs take answers queued
 * beforehand.
 */
#include "Workspace/FormPalette.h"

#include "Formats/IcoIO.h"
#include "Formats/MultiImageIO.h"
#include "Model/GDIColors.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTPalette.h"
#include "Services/Core/DialogService.h"
#include "Support/TestSupport.h"
#include "Workspace/ColorManager.h"
#include "Workspace/ColorSliders.h"
#include "Workspace/DelayedHistoryStep.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormColors.h"
#include "Workspace/FormHistory.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/SwatchesManager.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

using test::WorkspaceFixture;

namespace {

// An icon that the NSIS package installs; the test that reads it skips itself when the file is
// absent.
const char* const ModernInstall = "/usr/share/nsis/Contrib/Graphics/Icons/modern-install-full.ico";

// Returns a copy by value, so a list taken as "before" keeps its colours while the palette itself
// is rewritten.
std::vector<uint32_t> Entries(const TVTPalette& Palette)
{
    return Palette.Entries();
}

// Holds one workspace with its history, colours and palette panels. Start and Stop can be called
// several times in a test, which is how settings are carried from one run to the next.
class FormPaletteTest : public ::testing::Test {
protected:
    // The clock turns virtual before any form exists. The folder is emptied so that a file from an
    // earlier run can neither bring up the overwrite question nor pass for one just saved.
    void SetUp() override
    {
        TTimer::UseVirtualClock(true);
        RegisterDocumentFormats();
        Folder = QDir::tempPath() + "/palettes";
        QDir(Folder).removeRecursively();
        QDir().mkpath(Folder);
    }
    // Stop is harmless after a test that already called it: the panel pointers are null by then
    // and the fixture is empty.
    void TearDown() override
    {
        Stop();
        TTimer::UseVirtualClock(false);
    }
    // Config is the text of a settings file, with sections and keys, that the workspace starts
    // from. The palette panel comes last, after the main form and the two panels it is tested
    // together with.
    void Start(const QByteArray& Config = {})
    {
        Fixture = std::make_unique<WorkspaceFixture>(Config);
        Fixture->Main.Form()->show();
        History = CreateForm<TfrmHistory>();
        History->show();
        Colors = CreateForm<TfrmColors>();
        Colors->show();
        Panel = CreateForm<TfrmPalette>();
        // A fixed size, large enough that the points clicked in the field, such as (150, 100) and
        // (70, 170), lie inside it.
        Panel->resize(216, 200);
        Panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel));
        // Lets pending layout and paint events run, since the tests compute click points from the
        // widgets' positions straight afterwards.
        QApplication::processEvents();
    }
    // Deletes in the reverse order of Start and leaves the workspace for last, so no panel
    // outlives what it works on. The pointers are nulled to make a second call do nothing.
    void Stop()
    {
        delete Panel;
        Panel = nullptr;
        delete Colors;
        Colors = nullptr;
        delete History;
        History = nullptr;
        Fixture.reset();
    }
    // A window over an 8 x 8 frame of that depth with the given first entries and pixels
    // of entry (x + y) mod 8; its first state recorded.
    TfrmCanvas* Open(TBitCount Bits, const std::vector<uint32_t>& Palette, const QString& Name = "a.ico")
    {
        EXPECT_TRUE(WinMngr->New(Name));
        TfrmCanvas* wnd = WinMngr->Selected();
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(8, 8, Bits);
        TVTImage* frame = doc->Selected();
        // Entries beyond the given ones keep what the new frame had: eight colours fill just the
        // first half of the 16 entries of a 4-bit frame.
        for (size_t i = 0; i < Palette.size(); ++i)
            frame->FPalette->SetPalette(int(i), Palette[i]);
        // Pixel (3, 4) takes entry 7 and pixel (5, 6) takes entry 11 mod 8 = 3, so each of the
        // first eight entries covers eight pixels. A frame without a palette becomes plain mid
        // grey.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                frame->FBitmap.SetPixel(x, y,
                                        frame->HasPalette() ? frame->FPalette->GetPalette((x + y) % 8) : 0xFF808080u);
        wnd->SetImage(std::move(doc));
        wnd->Render(true);
        // Makes the panel turn to the new window's frame; the tests read the panel right after
        // Open.
        SubjectMngr->FWindowSelected->Notify();
        // This state is what Undo goes back to, and it is why StateCount starts at 1.
        HistoryMngr->AddToHistory("frmMain", "actNew", htImage);
        // Cleared after the recording, so a modified flag seen later comes from the test's own
        // edit.
        wnd->SetModified(false);
        QApplication::processEvents();
        return wnd;
    }
    // Looks the selected frame up on each call instead of keeping a reference, so callers see the
    // current one after Undo, Redo or a change of selection.
    static TVTImage& Frame(TfrmCanvas* wnd) { return *wnd->GetImage()->Selected(); }
    std::vector<QString> Captions() const
    {
        std::vector<QString> captions;
        for (int i = 0; i < Panel->lstPal->GetCount(); ++i)
            captions.push_back(Panel->Entry(i)->GetText());
        return captions;
    }
    // Gives -1 when nothing is selected, as after a click on the transparent strip.
    int SelectedEntry() const
    {
        TGDIListItem* item = Panel->lstPal->GetSelectedItem(0);
        return item ? Panel->lstPal->IndexOf(item) : -1;
    }
    // Clicks 4 pixels inside the cell's top left corner. The click goes to the list's inner image
    // because that is the widget whose coordinates the position is in.
    void ClickEntry(int Index, Qt::MouseButton Button = Qt::LeftButton)
    {
        const TPoint p = Panel->lstPal->GetPosition(Index, true);
        QTest::mouseClick(Panel->lstPal->InnerImage(), Button, Qt::NoModifier, QPoint(p.X + 4, p.Y + 4));
    }
    // Drags the Colors panel's R slider from its thumb by Dx pixels in steps.
    void DragRed(int Dx)
    {
        // Chooses the RGB sliders first, so that slider 0 is the red one.
        Colors->actRGBSliders->trigger();
        TGDITrackBar* red = Colors->RGBSliders->Sliders()[0]->Track();
        const int y = red->height() / 2;
        const int x = red->ThumbCenter();
        QTest::mousePress(red, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        // For Dx = 40 the thumb is moved by 10, 20, 30 and 40 pixels with 100 ms after each move.
        // One drag thus makes several colour changes, which must still end up as a single history
        // step.
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(red, QPoint(x + Dx * step / 4, y));
            TTimer::AdvanceClock(100);
        }
        QTest::mouseRelease(red, Qt::LeftButton, Qt::NoModifier, QPoint(x + Dx, y));
    }
    // The message texts in the order shown. Tests compare the whole list, so an extra message
    // fails them as well as a missing one; they clear Dialogs.Messages first when earlier messages
    // would count.
    QStringList Messages() const
    {
        QStringList texts;
        for (const TMessageRequest& m : Dialogs.Messages)
            texts << m.Message;
        return texts;
    }
    // Queues the reply to the next file dialog, so it has to be called before the action that
    // opens the dialog. Filter counts from 1, and saving takes its file type from it.
    void AnswerFile(const QString& FileName, int Filter = 1)
    {
        TFileAnswer answer;
        answer.FileNames = {FileName};
        answer.FilterIndex = Filter;
        Dialogs.AnswerFile(answer);
    }
    // Counts the states of this window's selected frame, so work done in another window does not
    // add to it.
    int StateCount(TfrmCanvas* wnd) const { return Frame(wnd).FHistory->GetCount(); }

    // Held by pointer so that one test can build and drop the workspace repeatedly.
    std::unique_ptr<WorkspaceFixture> Fixture;
    // The three panels belong to the test, which deletes them in Stop.
    TfrmHistory* History = nullptr;
    TfrmColors* Colors = nullptr;
    TfrmPalette* Panel = nullptr;
    // Lives as long as the test object, so queued answers and collected messages survive a Stop
    // and Start.
    TScriptedDialogService Dialogs;
    QString Folder;
};

// Distinct opaque colours for entries 0 to 7; entries 6 and 7 share one.
const std::vector<uint32_t> Eight = {0xFF000000u, 0xFF800000u, 0xFF008000u, 0xFF808000u,
                                     0xFF000080u, 0xFF123456u, 0xFFABCDEFu, 0xFFABCDEFu};

// The expected colours come from the same field picture the panel offers, so this test checks the
// mapping from widget to field and which button sets which colour; a few fixed points check the
// picture itself.
TEST_F(FormPaletteTest, WithoutAPaletteTheFieldShowsAndAClickPicksTheMappedPixel)
{
    Start();
    EXPECT_TRUE(Panel->imgPal->isVisible());
    EXPECT_FALSE(Panel->lstPal->isVisible());
    EXPECT_EQ(Panel->PopupMenu(), Panel->popPalette);
    EXPECT_TRUE(Panel->actNormalPalette->isChecked());
    EXPECT_FALSE(Panel->actLoadPalette->isEnabled());

    const QImage field = TfrmPalette::FieldPicture(TPalettePictureType::ptNormal);
    ASSERT_EQ(field.size(), QSize(200, 200));
    // Black at the top, white at the bottom, full red in the middle of the left column.
    EXPECT_EQ(field.pixel(50, 0), 0xFF000000u);
    EXPECT_EQ(field.pixel(120, 199), 0xFFFFFFFFu);
    // Red has a little slack because row 99 is not the exact middle of rows 0 to 199; the mask
    // below demands that green and blue are exactly zero.
    EXPECT_GE(qRed(field.pixel(199, 99)), 250);
    EXPECT_EQ(field.pixel(199, 99) & 0xFFFFu, 0u);
    const QImage gray = TfrmPalette::FieldPicture(TPalettePictureType::ptGray);
    EXPECT_EQ(qRed(gray.pixel(10, 150)), qGreen(gray.pixel(10, 150)));

    struct Case {
        QPoint At;
        Qt::MouseButton Button;
        bool Background;
    };
    const Case cases[] = {
        {{10, 10}, Qt::LeftButton, false}, {{150, 100}, Qt::LeftButton, false}, {{70, 170}, Qt::MiddleButton, true}};
    for (const Case& c : cases) {
        const int w = Panel->imgPal->width();
        const int h = Panel->imgPal->height();
        // Scales the click into the 200 x 200 field with whole-number division: in a widget 100
        // pixels wide, x = 10 would read column 20. The alpha is forced on because a picked colour
        // is opaque.
        const uint32_t expected = field.pixel(c.At.x() * 200 / w, c.At.y() * 200 / h) | 0xFF000000u;
        QTest::mouseClick(Panel->imgPal, c.Button, Qt::NoModifier, c.At);
        // The left button sets the foreground and the middle button the background.
        EXPECT_EQ(c.Background ? ColorMngr->BGColor() : ColorMngr->FGColor(), expected) << c.At.x();
    }

    // A 32-bit frame shows the field too; the pale and grey fields follow the menu.
    TfrmCanvas* wnd = Open(bc32Bits, {});
    ASSERT_TRUE(wnd);
    EXPECT_TRUE(Panel->imgPal->isVisible());
    Panel->actGrayPalette->trigger();
    EXPECT_EQ(Panel->PictureType(), TPalettePictureType::ptGray);
    EXPECT_FALSE(Panel->actNormalPalette->isChecked());
    // Row 0 is the black end of the field, in grey as in colour.
    QTest::mouseClick(Panel->imgPal, Qt::LeftButton, Qt::NoModifier, QPoint(5, 0));
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF000000u);
}

// Covers both directions of the setting: reading given text, and reading back what an earlier run
// of the workspace wrote.
TEST_F(FormPaletteTest, PictureTypeIsStoredAndOutOfRangeReadsAsNormal)
{
    // 3 and -1 lie outside the picture types and x is not a number; each falls back to the normal
    // field.
    for (const char* stored : {"3", "-1", "x"}) {
        Start(QByteArray("[FormPalette]\r\nPaletteType=") + stored + "\r\n");
        EXPECT_EQ(Panel->PictureType(), TPalettePictureType::ptNormal) << stored;
        Stop();
    }
    Start("[FormPalette]\r\nPaletteType=1\r\n");
    EXPECT_EQ(Panel->PictureType(), TPalettePictureType::ptPale);
    EXPECT_TRUE(Panel->actPalePalette->isChecked());
    Panel->actGrayPalette->trigger();
    Stop();
    // The file is read after Stop, when the closed workspace has written its settings, and its
    // text starts the next one. Grey must come back from there, since the text given before said
    // pale.
    Start(test::ReadAll(QDir::homePath() + "/.config/config.cfg"));
    EXPECT_EQ(Panel->PictureType(), TPalettePictureType::ptGray);
}

TEST_F(FormPaletteTest, ThePaletteFramesOfAnNsisIconShowTheirColourTables)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (!QFileInfo::exists(ModernInstall) || python.isEmpty())
        GTEST_SKIP() << "needs nsis-common and python3";
    // The colour tables as the published icon layout gives them, one line per frame.
    const char* script = R"(import struct,sys
d=open(sys.argv[1],'rb').read()
n=struct.unpack('<H',d[4:6])[0]
for i in range(n):
    off=struct.unpack('<I',d[18+16*i:22+16*i])[0]
    hs,bits,used=struct.unpack('<I',d[off:off+4])[0],struct.unpack('<H',d[off+14:off+16])[0],struct.unpack('<I',d[off+32:off+36])[0]
    w=struct.unpack('<i',d[off+4:off+8])[0]
    if bits>8: continue
    k=used or (1<<bits)
    t=d[off+hs:off+hs+4*k]
    print('%d %d:'%(w,bits)+' '.join('#%02X%02X%02X'%(t[4*j+2],t[4*j+1],t[4*j]) for j in range(k)))
)";
    // A separate reader supplies the expected tables, so a mistake in the program's own icon
    // loader cannot hide in both sides of the comparison. It leaves out frames deeper than 8 bits
    // and takes a used count of 0 as the full table, 16 entries for 4 bits.
    QProcess reader;
    reader.start(python, {"-c", QString::fromLatin1(script), QString::fromLatin1(ModernInstall)});
    ASSERT_TRUE(reader.waitForFinished(20000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // "width bits:" and the captions, per palette frame of the file.
    QMap<QString, QString> tables;
    // A line such as "32 4:#000000 #800000" is cut at the colon into the key "32 4" and the
    // captions separated by spaces.
    for (const QString& line : QString::fromLatin1(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        tables[line.section(':', 0, 0)] = line.section(':', 1);
    // Two frames with the same width and depth would overwrite each other in the map, so the count
    // also shows that the keys are distinct.
    ASSERT_EQ(tables.size(), 5);

    Start();
    ASSERT_TRUE(WinMngr->New("modern-install-full.ico"));
    TfrmCanvas* wnd = WinMngr->Selected();
    auto doc = std::make_unique<TVTIcon>();
    ASSERT_TRUE(TIcoIO(false).LoadFromFile(QString::fromLatin1(ModernInstall), *doc));
    ASSERT_EQ(doc->GetImageCount(), 8);
    wnd->SetImage(std::move(doc));
    SubjectMngr->FWindowSelected->Notify();
    // The document orders its frames by depth and size; each palette frame is found in
    // the file's tables by both.
    int palettes = 0;
    // Visits palette and deep-colour frames in turn, so the panel has to change between list and
    // field in place, along with its popup menu.
    for (int index = 0; index < wnd->GetImage()->GetImageCount(); ++index) {
        wnd->GetImage()->Select(index);
        // Selecting a frame in the document is followed by the notification that the panel listens
        // to.
        SubjectMngr->FImageSelected->Notify();
        QApplication::processEvents();
        const TVTImage& frame = *wnd->GetImage()->GetImage(index);
        if (!frame.HasPalette()) {
            EXPECT_TRUE(Panel->imgPal->isVisible()) << index;
            EXPECT_FALSE(Panel->lstPal->isVisible()) << index;
            EXPECT_EQ(Panel->PopupMenu(), Panel->popPalette);
            continue;
        }
        ++palettes;
        EXPECT_TRUE(Panel->lstPal->isVisible());
        EXPECT_EQ(Panel->PopupMenu(), Panel->popPalettePal);
        EXPECT_TRUE(Panel->actSavePalette->isEnabled());
        EXPECT_FALSE(Panel->actGrayPalette->isEnabled());
        // The list has as many entries as the depth allows, 16 or 256.
        EXPECT_EQ(Panel->lstPal->GetCount(), frame.FDataType == bc4Bits ? 16 : 256);
        QStringList captions;
        for (const QString& caption : Captions())
            captions << caption;
        // A key missing from the map yields an empty string, which cannot equal the captions, so a
        // frame the reader did not find fails here.
        EXPECT_EQ(captions.join(' '), tables.value(QString("%1 %2").arg(frame.GetWidth()).arg(int(frame.FDataType))))
            << index;
    }
    // Five of the eight frames have a palette; the other three took the branch with the field.
    EXPECT_EQ(palettes, 5);
    // The last window closing brings the field back.
    wnd->GetImage()->Select(wnd->GetImage()->GetImageCount() - 1);
    SubjectMngr->FImageSelected->Notify();
    // The list must be on show before the close, or finding the field afterwards would prove
    // nothing.
    ASSERT_TRUE(Panel->lstPal->isVisible());
    // An unmodified document gives the close no reason to ask about saving.
    wnd->SetModified(false);
    WinMngr->CloseAll();
    ASSERT_EQ(WinMngr->GetCount(), 0);
    EXPECT_TRUE(Panel->imgPal->isVisible());
    EXPECT_EQ(Panel->lstPal->GetCount(), 0);
}

// An entry is edited by selecting it and then changing the foreground colour. The frame stores
// colours per pixel, so a rewrite has to decide which pixels go along with the entry.
TEST_F(FormPaletteTest, AnEntryRewriteRecoloursOnlyAUniqueColourAndIsOneUndoableStep)
{
    // Entry 5 has a colour of its own, while entry 6 shares its colour with entry 7.
    struct Case {
        int Entry;
        bool Recolours;
    };
    for (const Case& c : {Case{5, true}, Case{6, false}}) {
        Start();
        TfrmCanvas* wnd = Open(bc4Bits, Eight);
        const std::vector<uint32_t> before = Entries(*Frame(wnd).FPalette);
        // A separate copy, so the edit that follows cannot change the picture it is compared with.
        const TGPBitmap pixels = Frame(wnd).FBitmap.Clone();
        ClickEntry(c.Entry);
        EXPECT_EQ(ColorMngr->FGColor(), Eight[size_t(c.Entry)]);
        EXPECT_FALSE(wnd->GetModified()) << "selecting records and marks nothing";
        EXPECT_EQ(StateCount(wnd), 1);

        DragRed(40);
        const uint32_t now = ColorMngr->FGColor();
        // If the drag left the colour as it was, the checks below would pass without testing a
        // rewrite.
        ASSERT_NE(now, Eight[size_t(c.Entry)]);
        // One entry alone may change: in the second case entry 7 must keep 0xFFABCDEF although
        // entry 6 had the same colour.
        std::vector<uint32_t> expected = before;
        expected[size_t(c.Entry)] = now;
        EXPECT_EQ(Entries(*Frame(wnd).FPalette), expected);
        EXPECT_EQ(Panel->Entry(c.Entry)->Color(), now);
        EXPECT_EQ(SelectedEntry(), c.Entry);
        // The test's own model of the pixels: the old colour follows only when it stood once.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // In the first case the eight pixels of entry 5 take the new colour. In the
                // second, 16 pixels hold 0xFFABCDEF and nothing tells whether they belong to entry
                // 6 or 7, so they stay.
                const uint32_t old = pixels.GetPixel(x, y);
                const uint32_t want = c.Recolours && old == Eight[size_t(c.Entry)] ? now : old;
                ASSERT_EQ(Frame(wnd).FBitmap.GetPixel(x, y), want) << x << "," << y;
            }
        EXPECT_TRUE(wnd->GetModified());
        EXPECT_EQ(StateCount(wnd), 1) << "the step waits for the pause";
        // The drag is over and 500 ms without a further change complete the waiting step, which
        // turns the whole drag into one state.
        TTimer::AdvanceClock(500);
        ASSERT_EQ(StateCount(wnd), 2);
        EXPECT_EQ(HistoryMngr->Steps().back().Key, "actPalette");
        EXPECT_EQ(History->lstHistory->GetItem(History->lstHistory->GetCount() - 1)->GetText(), "Palette");

        // One Undo must bring back the entry, its pixels and the cell in the panel together.
        HistoryMngr->Undo();
        EXPECT_EQ(Entries(*Frame(wnd).FPalette), before);
        EXPECT_EQ(Frame(wnd).FBitmap.Image(), pixels.Image());
        EXPECT_EQ(Panel->Entry(c.Entry)->Color(), Eight[size_t(c.Entry)]);
        HistoryMngr->Redo();
        EXPECT_EQ(Entries(*Frame(wnd).FPalette), expected);
        Stop();
    }
}

// The history step of an entry edit is held back for a while, so it needs handling when there was
// no real change and when its window closes first.
TEST_F(FormPaletteTest, ARewriteThatKeepsTheColourRecordsNothingAndAClosedWindowDropsTheStep)
{
    Start();
    TfrmCanvas* wnd = Open(bc4Bits, Eight);
    ClickEntry(3);
    // The entry already has this colour, so no step may start even after a full second.
    ColorMngr->SetFGColor(Eight[3]);
    TTimer::AdvanceClock(1000);
    EXPECT_EQ(StateCount(wnd), 1);
    EXPECT_FALSE(wnd->GetModified());

    ColorMngr->SetFGColor(0xFF0000FFu);
    EXPECT_EQ(Frame(wnd).FPalette->GetPalette(3), 0xFF0000FFu);
    // The clock has not moved since the edit, so the step is still waiting when the window closes
    // below.
    EXPECT_TRUE(Panel->EntryStep().IsHeld());
    wnd->SetModified(false);
    WinMngr->CloseAll();
    EXPECT_FALSE(Panel->EntryStep().IsHeld());
    // Runs past the waiting time: a step that was still alive would now act on a window that is
    // gone.
    TTimer::AdvanceClock(1000);
    EXPECT_EQ(WinMngr->GetCount(), 0);
}

// With an entry selected, a new foreground normally rewrites that entry. These are the ways of
// changing colours or selection that must leave the palette as it is.
TEST_F(FormPaletteTest, MiddleClicksTheStripAndFrameSwitchesMoveNoEntry)
{
    Start();
    TfrmCanvas* wnd = Open(bc4Bits, Eight);
    const std::vector<uint32_t> before = Entries(*Frame(wnd).FPalette);
    // The cells show their entries' colours.
    Panel->lstPal->InnerImage()->repaint();
    for (int i : {1, 5}) {
        const TPoint p = Panel->lstPal->GetPosition(i, true);
        // Half the cell's width is used in both directions to read a point inside the cell, away
        // from its border.
        const int side = Panel->Entry(i)->GetWidth();
        EXPECT_EQ(Panel->lstPal->InnerImage()->ComposedFrame().GetPixel(p.X + side / 2, p.Y + side / 2),
                  Eight[size_t(i)])
            << i;
    }
    ClickEntry(2);
    ASSERT_EQ(ColorMngr->FGColor(), Eight[2]);
    // The middle button sets the background from entry 4 and leaves both the foreground and the
    // selection on entry 2.
    ClickEntry(4, Qt::MiddleButton);
    EXPECT_EQ(ColorMngr->BGColor(), Eight[4]);
    EXPECT_EQ(ColorMngr->FGColor(), Eight[2]);
    EXPECT_EQ(SelectedEntry(), 2);
    EXPECT_EQ(Entries(*Frame(wnd).FPalette), before);

    // The strip makes the selected colour transparent and clears the selection.
    QTest::mouseClick(Panel->imgTransparent, Qt::LeftButton, Qt::NoModifier, QPoint(8, 40));
    EXPECT_EQ(ColorMngr->FGColor(), TColorMngr::Transparent);
    // The selection is cleared because otherwise entry 2 would take the transparent colour.
    EXPECT_EQ(SelectedEntry(), -1);
    EXPECT_EQ(Entries(*Frame(wnd).FPalette), before);
    QTest::mouseClick(Panel->imgTransparent, Qt::MiddleButton, Qt::NoModifier, QPoint(8, 40));
    EXPECT_EQ(ColorMngr->BGColor(), TColorMngr::Transparent);
    // Long enough for a delayed step to be recorded, so a count of 1 means that none was started.
    TTimer::AdvanceClock(1000);
    EXPECT_EQ(StateCount(wnd), 1);

    // A frame whose palette lacks the foreground makes entry 0 the foreground.
    ColorMngr->SetFGColor(0xFF112233u);
    std::vector<uint32_t> other = Eight;
    // A colour that a.ico does not have, so the new foreground can only come from the second
    // frame.
    other[0] = 0xFF445566u;
    Open(bc4Bits, other, "b.ico");
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF445566u);
    EXPECT_EQ(SelectedEntry(), 0);
    EXPECT_EQ(Panel->Entry(0)->GetText(), "#445566");
}

TEST_F(FormPaletteTest, DefaultColorsOnAFrameWithoutBlackKeepThePaletteAndTakeEntryZero)
{
    Start();
    std::vector<uint32_t> noBlack(256);
    // Colour i has red and green i and blue 1, from 0xFF000001 up to 0xFFFFFF01. The 256 colours
    // are distinct and none of them is black.
    for (uint32_t i = 0; i < 256; ++i)
        noBlack[i] = 0xFF000001u + i * 0x010100u;
    TfrmCanvas* wnd = Open(bc8Bits, noBlack);
    // A negative index means the colour is not in the palette; the test depends on black being
    // absent.
    ASSERT_LT(Frame(wnd).FPalette->GetPaletteIndex(0xFF000000u), 0);
    // Entry 7 is selected on purpose: it is the one a plain change of the foreground to black
    // would overwrite.
    ClickEntry(7);
    const std::vector<uint32_t> before = Entries(*Frame(wnd).FPalette);
    Colors->actDefaultColors->trigger();
    EXPECT_EQ(Entries(*Frame(wnd).FPalette), before);
    EXPECT_EQ(ColorMngr->FGColor(), before[0]);
    EXPECT_EQ(SelectedEntry(), 0);
    TTimer::AdvanceClock(1000);
    EXPECT_EQ(StateCount(wnd), 1);
    EXPECT_FALSE(wnd->GetModified());

    // Switch moves the selection first, so the exchange rewrites nothing.
    ColorMngr->SetBGColor(before[9]);
    Colors->actSwitchColors->trigger();
    // Entry 0 was selected before the exchange. Had the selection stayed there, the new foreground
    // would have rewritten entry 0 with the colour of entry 9.
    EXPECT_EQ(ColorMngr->FGColor(), before[9]);
    EXPECT_EQ(Entries(*Frame(wnd).FPalette), before);
    EXPECT_EQ(SelectedEntry(), 9);
}

// A palette file of these colours written by our writer.
QString WritePalette(const QString& FileName, const std::vector<uint32_t>& Colors, TPaletteType Type)
{
    TPalette palette;
    // The number of colours is set first, so that the indexes used in the loop exist.
    palette.SetColorNumber(uint32_t(Colors.size()));
    for (uint32_t i = 0; i < Colors.size(); ++i)
        palette.SetColor(i, Colors[i]);
    // An EXPECT, because the ASSERT macros of GoogleTest can be used only in functions that return
    // nothing.
    EXPECT_TRUE(palette.SaveToFile(FileName, Type));
    return FileName;
}

// Colour i is i times Step, cut to 24 bits and made opaque. Step 0x030507 gives 0xFF060A0E at i =
// 2; with 0x0A0B0C the product outgrows 24 bits at i = 26 and wraps to 0xFF051F38.
std::vector<uint32_t> Ramp(int Count, uint32_t Step)
{
    std::vector<uint32_t> colors;
    for (int i = 0; i < Count; ++i)
        colors.push_back(0xFF000000u | ((uint32_t(i) * Step) & 0xFFFFFFu));
    return colors;
}

TEST_F(FormPaletteTest, LoadPaletteTellsHowTheCountsDifferAndIsOneUndoableStep)
{
    Start();
    // A null Message stands for a file whose count fits the frame, after which no message may
    // appear.
    struct Case {
        TBitCount Bits;
        int FileCount;
        TPaletteType Type;
        const char* File;
        const char* Message;
    };
    const Case cases[] = {
        {bc4Bits, 256, ptAct, "many.act", "The palette contains 256 colors, some colors were ignored."},
        {bc8Bits, 16, ptAco, "few.aco", "The palette was containing only 16 colors."},
        {bc8Bits, 256, ptPal, "same.pal", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own window, so its history starts again at one state.
        TfrmCanvas* wnd = Open(c.Bits, Eight, QString("w%1.ico").arg(n++));
        const std::vector<uint32_t> before = Entries(*Frame(wnd).FPalette);
        const std::vector<uint32_t> colors = Ramp(c.FileCount, 0x030507u);
        AnswerFile(WritePalette(Folder + "/" + c.File, colors, c.Type));
        Dialogs.Messages.clear();
        Panel->actLoadPalette->trigger();
        EXPECT_EQ(Messages(), c.Message ? QStringList{c.Message} : QStringList{}) << c.File;
        // Only the entries that both sides have are replaced. A 4-bit frame takes the first 16 of
        // 256 colours; a file of 16 leaves entries 16 to 255 of an 8-bit frame as they were.
        std::vector<uint32_t> expected = before;
        for (size_t i = 0; i < std::min(expected.size(), colors.size()); ++i)
            expected[i] = colors[i];
        EXPECT_EQ(Entries(*Frame(wnd).FPalette), expected) << c.File;
        EXPECT_EQ(Panel->lstPal->GetCount(), int(expected.size()));
        EXPECT_EQ(Panel->Entry(1)->Color(), expected[1]);
        // Every pixel is an entry of the new palette.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_GE(Frame(wnd).FPalette->GetPaletteIndex(Frame(wnd).FBitmap.GetPixel(x, y)), 0) << c.File;
        // The clock is not advanced here: a load is recorded at once, unlike the edit of a single
        // entry.
        ASSERT_EQ(StateCount(wnd), 2) << c.File;
        EXPECT_EQ(HistoryMngr->Steps().back().Key, "actLoadPalette");
        HistoryMngr->Undo();
        EXPECT_EQ(Entries(*Frame(wnd).FPalette), before) << c.File;
        EXPECT_EQ(Panel->Entry(1)->Color(), before[1]);
    }
}

// A failed load must leave no trace: the same entries and pixels, no history state and no modified
// flag.
TEST_F(FormPaletteTest, DamagedPaletteFilesChangeNothingWithOneMessageEach)
{
    Start();
    TfrmCanvas* wnd = Open(bc8Bits, Eight);
    const std::vector<uint32_t> before = Entries(*Frame(wnd).FPalette);
    const TGPBitmap pixels = Frame(wnd).FBitmap.Clone();
    // A sound file of 16 colours from which two of the bad cases are made.
    const QByteArray pal = test::ReadAll(WritePalette(Folder + "/model.pal", Ramp(16, 0x010101u), ptPal));
    struct Case {
        const char* File;
        QByteArray Data;
        const char* Message;
    };
    // The garbage starts with a zero byte, so its length of 17 has to be given or the array would
    // end up empty. The last case holds sound data under another extension, which shows that the
    // name decides whether a file can be opened.
    const Case cases[] = {
        {"truncated.pal", pal.left(pal.size() - 5), "Invalid palette file!"},
        {"garbage.aco", QByteArray("\x00\x07garbage garbage", 17), "Invalid palette file!"},
        {"empty.act", QByteArray(), "Invalid palette file!"},
        {"colours.gpl", pal, "Cannot open file colours.gpl!"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(test::WriteAll(Folder + "/" + c.File, c.Data));
        Dialogs.Messages.clear();
        AnswerFile(Folder + "/" + c.File);
        Panel->actLoadPalette->trigger();
        EXPECT_EQ(Messages(), QStringList{c.Message}) << c.File;
        EXPECT_EQ(Entries(*Frame(wnd).FPalette), before) << c.File;
        EXPECT_EQ(Frame(wnd).FBitmap.Image(), pixels.Image()) << c.File;
        EXPECT_EQ(StateCount(wnd), 1) << c.File;
        EXPECT_FALSE(wnd->GetModified()) << c.File;
    }
}

// The chosen filter decides both the format and the extension, whatever the typed name ends in.
TEST_F(FormPaletteTest, SaveTakesTheFiltersExtensionAndNoKeepsTheOldFile)
{
    Start();
    std::vector<uint32_t> colors = Ramp(256, 0x0A0B0Cu);
    TfrmCanvas* wnd = Open(bc8Bits, colors);
    ASSERT_TRUE(wnd);
    AnswerFile(Folder + "/test.txt", 2);
    Panel->actSavePalette->trigger();
    ASSERT_EQ(Dialogs.FileRequests.size(), 1u);
    EXPECT_EQ(Dialogs.FileRequests[0].Title, "Save Palette");
    EXPECT_EQ(Dialogs.FileRequests[0].Filters.size(), 3u);
    // The typed .txt gives way to .act, so nothing may be written under the typed name.
    EXPECT_FALSE(QFileInfo::exists(Folder + "/test.txt"));
    const QByteArray act = test::ReadAll(Folder + "/test.act");
    // 256 entries of three bytes each, without a header.
    ASSERT_EQ(act.size(), 768);
    QByteArray expected;
    // The bytes of an entry go in the order red, green, blue, and the alpha is dropped.
    for (uint32_t c : colors)
        expected.append(char(c >> 16)).append(char(c >> 8)).append(char(c));
    EXPECT_EQ(act, expected);

    // Another palette, No: the old file stays byte for byte; Yes replaces it.
    Frame(wnd).FPalette->SetPalette(0, 0xFF010101u);
    // Entry 0 now differs from the saved one, so the first three bytes tell an old file from a new
    // one.
    AnswerFile(Folder + "/test.act", 2);
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    Panel->actSavePalette->trigger();
    EXPECT_EQ(Messages().back(), "The file test.act already exists. Overwrite?");
    EXPECT_EQ(test::ReadAll(Folder + "/test.act"), act);
    AnswerFile(Folder + "/test.act", 2);
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    Panel->actSavePalette->trigger();
    EXPECT_EQ(test::ReadAll(Folder + "/test.act").left(3), QByteArray("\x01\x01\x01"));

    // The first and third filters write a RIFF palette and swatches that load again.
    AnswerFile(Folder + "/riff", 1);
    Panel->actSavePalette->trigger();
    // The typed .pal is replaced too, since the third filter writes .aco.
    AnswerFile(Folder + "/swatch.pal", 3);
    Panel->actSavePalette->trigger();
    for (const char* name : {"/riff.pal", "/swatch.aco"}) {
        TPalette loaded;
        ASSERT_TRUE(loaded.LoadFromFile(Folder + name)) << name;
        ASSERT_EQ(loaded.ColorNumber(), 256u) << name;
        EXPECT_EQ(loaded.GetColor(0), 0xFF010101u) << name;
        EXPECT_EQ(loaded.GetColor(255), colors[255]) << name;
    }
}

} // namespace

} // namespace velto
