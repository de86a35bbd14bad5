/*
 * Exercises the brush manager, its panel and its editor on real files under the home folder, with
 * dialog answers scripted in advance. Constructing a manager fills its list from Last.brs or,
 * failing that, from the default library; destroying it writes the list back. A test therefore
 * plays exit and restart by resetting and rebuilding the manager or the panel. Answers and timers
 * for a dialog have to be queued before the call that opens it, because that call returns only
 * when the dialog is done.
 */
#include "Processing/Widgets/BrushManager.h"

#include "Platform/PngCodec.h"
#include "Processing/Widgets/FormBrushEdit.h"
#include "Processing/Widgets/FormBrushes.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace velto {

namespace {

// Counts notifications, so a test can tell which commands tell observers about a change and how
// often. Tests set Count back to 0 after the setup steps that may notify too.
class Counter : public IObserver {
public:
    void UpdateObserver(TSubject*) override { ++Count; }
    int Count = 0;
};

// The library used when there is no usable Last.brs. Tests delete or overwrite it to play a
// missing or damaged installation, so SetUp has to put it back each time.
QString DefaultLibrary()
{
    return TPathUtilities::GetBrushesPath() + "/Default/Default.brs";
}

// Gives the plain pointers that Save takes, in the same order. They own nothing and are valid only
// while Brushes keeps its elements.
std::vector<const TBrush*> Pointers(const std::vector<std::unique_ptr<TBrush>>& Brushes)
{
    std::vector<const TBrush*> list;
    for (const auto& brush : Brushes)
        list.push_back(brush.get());
    return list;
}

// Named presets of the given sizes.
std::vector<std::unique_ptr<TBrush>> Presets(std::initializer_list<std::pair<const char*, int>> Items)
{
    std::vector<std::unique_ptr<TBrush>> brushes;
    for (const auto& [name, size] : Items) {
        brushes.push_back(std::make_unique<TBrush>());
        brushes.back()->SetName(QString::fromLatin1(name));
        brushes.back()->SetSize(size);
    }
    return brushes;
}

// A plain list with the shipped default library in the presets folder; no Last.brs
// unless a test writes one.
class BrushManagerTest : public ::testing::Test {
protected:
    // Each step removes something an earlier test may have left. The settings file goes before the
    // store is opened, so no old view or colour is read from it.
    void SetUp() override
    {
        QFile::remove(QDir::homePath() + "/.config/config.cfg");
        OpenSettingsStore(QDir::homePath() + "/.config/config.cfg");
        QFile::remove(TBrushMngr::LastFileName());
        QDir().mkpath(TPathUtilities::GetConfigFilePath());
        QDir().mkpath(TPathUtilities::GetBrushesPath() + "/Default");
        // QFile::copy does not overwrite, so a library left by an earlier test has to go before
        // the shipped one is copied in.
        QFile::remove(DefaultLibrary());
        ASSERT_TRUE(QFile::copy(VELTO_DEFAULT_BRUSHES, DefaultLibrary()));
        List.resize(200, 300);
    }
    // The manager goes first, while the settings store is still open and the list and the observer
    // it was given still exist.
    void TearDown() override
    {
        Manager.reset();
        CloseSettingsStore();
    }
    // Observers are attached after construction, so notifications sent while the library loads at
    // the start are not counted.
    void Start()
    {
        Manager = std::make_unique<TBrushMngr>(&List);
        Manager->Attach(&Notes);
    }
    // The cast gives null for another kind of item, and callers use the result unchecked, so index
    // has to name an existing brush item.
    TGDIListItemBrush* Item(int index) const { return dynamic_cast<TGDIListItemBrush*>(List.GetItem(index)); }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < List.GetCount(); ++i)
            names << Item(i)->GetText();
        return names;
    }

    TScriptedDialogService Dialogs;
    TGDIList List;
    // Declared after List and so destroyed before it, but Notes would go earlier still; the reset
    // in TearDown ends the manager while both exist.
    std::unique_ptr<TBrushMngr> Manager;
    Counter Notes;
};

} // namespace

TEST_F(BrushManagerTest, FirstStartLoadsTheDefaultLibraryAndExitWritesItAsLast)
{
    Start();
    std::vector<std::unique_ptr<TBrush>> shipped;
    ASSERT_TRUE(TBrushFile::Load(DefaultLibrary(), shipped));
    ASSERT_EQ(List.GetCount(), int(shipped.size()));
    EXPECT_EQ(Item(0)->GetText(), shipped[0]->Name());
    EXPECT_TRUE(Dialogs.Messages.empty());
    Manager.reset();
    // Equal bytes mean that a load followed by a save loses nothing of the shipped library.
    EXPECT_EQ(test::ReadAll(TBrushMngr::LastFileName()), test::ReadAll(DefaultLibrary()));

    // The next start takes Last.brs over the default library.
    const auto mine = Presets({{"Mine", 12}});
    ASSERT_TRUE(TBrushFile::Save(TBrushMngr::LastFileName(), Pointers(mine)));
    // The list belongs to the fixture and outlives the manager, so it is emptied to make sure that
    // what follows comes from the new start alone.
    List.Clear();
    Start();
    EXPECT_EQ(Names(), QStringList{"Mine"});
    EXPECT_EQ(Manager->GetSelectedBrush(), nullptr) << "a plain list has no selection yet";
    List.Select(List.GetItem(0));
    ASSERT_NE(Manager->GetSelectedBrush(), nullptr);
    EXPECT_EQ(Manager->GetSelectedBrush()->Size(), 12);
}

TEST_F(BrushManagerTest, LastFilesDecideWhetherTheDefaultsComeToo)
{
    // An empty library stays empty.
    ASSERT_TRUE(TBrushFile::Save(TBrushMngr::LastFileName(), {}));
    Start();
    EXPECT_EQ(List.GetCount(), 0);
    Manager.reset();
    // Wrong magic before any preset: the defaults, silently for Last.brs.
    ASSERT_TRUE(test::WriteAll(TBrushMngr::LastFileName(), "VTGR\1\0\0\0"));
    Start();
    EXPECT_GT(List.GetCount(), 10);
    EXPECT_TRUE(Dialogs.Messages.empty());
    Manager.reset();
    List.Clear();
    // Damaged after its first preset: what it gave, and no defaults after it.
    const auto two = Presets({{"A", 5}, {"B", 7}});
    ASSERT_TRUE(TBrushFile::Save(TBrushMngr::LastFileName(), Pointers(two)));
    QByteArray bytes = test::ReadAll(TBrushMngr::LastFileName());
    // Cuts into the record of B at the end of the file, while A before it stays complete.
    bytes.chop(5);
    ASSERT_TRUE(test::WriteAll(TBrushMngr::LastFileName(), bytes));
    Start();
    EXPECT_EQ(Names(), QStringList{"A"});
}

TEST_F(BrushManagerTest, LoadingAppendsAndReportsABadFileOnlyWhenVerbose)
{
    QFile::remove(DefaultLibrary());
    Start();
    EXPECT_EQ(List.GetCount(), 0);
    EXPECT_TRUE(Dialogs.Messages.empty()) << "a missing default library is not reported";
    const QString folder = test::NewTempFolder();
    const auto first = Presets({{"One", 3}, {"Two", 30}});
    ASSERT_TRUE(TBrushFile::Save(folder + "/a.brs", Pointers(first)));
    Notes.Count = 0;
    EXPECT_TRUE(Manager->Load(folder + "/a.brs", true));
    EXPECT_TRUE(Manager->Load(folder + "/a.brs", true));
    EXPECT_EQ(Names(), (QStringList{"One", "Two", "One", "Two"}));
    // One notification for each loaded file, not one for each of its two presets.
    EXPECT_EQ(Notes.Count, 2);
    ASSERT_TRUE(test::WriteAll(folder + "/bad.brs", "XXXX\1\0\0\0"));
    EXPECT_FALSE(Manager->Load(folder + "/bad.brs", false));
    // With false the bad file is refused in silence; the same file with true brings the message.
    EXPECT_TRUE(Dialogs.Messages.empty());
    EXPECT_FALSE(Manager->Load(folder + "/bad.brs", true));
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Message, "Invalid brush file!");
    EXPECT_EQ(List.GetCount(), 4);
    EXPECT_FALSE(Manager->Load(folder + "/missing.brs", true));
    EXPECT_EQ(Dialogs.Messages.size(), 1u) << "a missing file is not the manager's to report";
}

TEST_F(BrushManagerTest, ThumbnailsShowTheDabAboveItsSize)
{
    QFile::remove(DefaultLibrary());
    Start();
    const auto big = Presets({{"Big", 100}});
    const QString path = test::NewTempFolder() + "/big.brs";
    ASSERT_TRUE(TBrushFile::Save(path, Pointers(big)));
    List.SetItemType(TItemType::itLargeThumb);
    ASSERT_TRUE(Manager->Load(path, false));
    const TGPBitmap& thumb = Item(0)->Bitmap();
    const int w = thumb.GetWidth(), h = thumb.GetHeight();
    // With at least 40 rows the dab is at least 40 - 13 = 27 pixels across, so the probes below
    // fall where they are meant to.
    ASSERT_GE(h, 40);
    // The 100-pixel dab shrinks to h - 13 square at ((w - d) / 2, 0): the disc's
    // middle row is black, the cell beside it white.
    const int d = h - 13, left = (w - d) / 2, middle = d / 2;
    EXPECT_EQ(thumb.GetPixel(w / 2, middle), 0xFF000000u);
    // Two pixels inside the rim may still be slightly grey from smoothing, so a dark value is
    // enough here and exact black is asked only in the middle.
    EXPECT_LT(thumb.GetPixel(left + 2, middle) & 0xFF, 64u);
    EXPECT_EQ(thumb.GetPixel(left - 1, middle), 0xFFFFFFFFu);
    EXPECT_EQ(thumb.GetPixel(left + 1, 0), 0xFFFFFFFFu) << "the disc's corner";
    // The text row below the dab holds dark pixels of "100".
    int dark = 0;
    for (int y = d; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dark += (thumb.GetPixel(x, y) & 0xFF) < 128;
    EXPECT_GT(dark, 5);
}

// Follows one selection through the commands. B stays selected after Duplicate, so Edit changes
// the original and not the copy, and it is still the selected item when Delete runs after New.
TEST_F(BrushManagerTest, EditDuplicateAndDeleteKeepPlacesAndNotifyAsTheyShould)
{
    QFile::remove(DefaultLibrary());
    Start();
    const QString path = test::NewTempFolder() + "/three.brs";
    const auto three = Presets({{"A", 5}, {"B", 9}, {"C", 13}});
    ASSERT_TRUE(TBrushFile::Save(path, Pointers(three)));
    ASSERT_TRUE(Manager->Load(path, false));
    List.Select(List.GetItem(1));
    Notes.Count = 0;
    Manager->Duplicate();
    EXPECT_EQ(Names(), (QStringList{"A", "B", "C", "B"}));
    EXPECT_EQ(Item(3)->Brush().Size(), 9);
    // Adding a copy leaves the selected brush as it was, so observers hear nothing.
    EXPECT_EQ(Notes.Count, 0);

    // Edit blocks while its form is open, so the user's part is queued first. The timer of zero
    // fires inside the form's own event loop, when frmBrushEdit points to the open form.
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frmBrushEdit));
        // Gives the form time to paint, because a slider reports changes only after it has been
        // painted.
        QTest::qWait(20);
        frmBrushEdit->edtName->setText("Bee");
        frmBrushEdit->GDITrackBarEdit[1]->SetPosition(40);
        frmBrushEdit->btnOK->click();
    });
    Manager->Edit();
    EXPECT_EQ(Names(), (QStringList{"A", "Bee", "C", "B"})) << "the edit keeps its place";
    EXPECT_EQ(Item(1)->Brush().Size(), 40);
    EXPECT_EQ(Item(1)->Brush().Name(), "Bee");
    EXPECT_EQ(Item(1)->Brush().Color(), 0xFF000000u);
    EXPECT_EQ(Notes.Count, 1);

    QTimer::singleShot(0, [] { frmBrushEdit->btnCancel->click(); });
    Manager->New();
    EXPECT_EQ(List.GetCount(), 4) << "New then Cancel adds nothing";
    // The colour has to be waiting before imgPrevClick asks for it. It affects only the preview,
    // so the new brush is still black.
    Dialogs.AnswerColor(QColor(200, 0, 0));
    QTimer::singleShot(0, [] {
        frmBrushEdit->imgPrevClick();
        frmBrushEdit->btnOK->click();
    });
    Manager->New();
    ASSERT_EQ(List.GetCount(), 5);
    EXPECT_EQ(Item(4)->GetText(), "Custom");
    EXPECT_EQ(Item(4)->Brush().Color(), 0xFF000000u) << "whatever preview colour was chosen";

    Manager->Delete();
    EXPECT_EQ(Names(), (QStringList{"A", "C", "B", "Custom"}));
    List.UnSelectAll();
    Manager->Delete();
    EXPECT_EQ(List.GetCount(), 4) << "nothing selected, nothing deleted";
    Manager->Clear();
    EXPECT_EQ(List.GetCount(), 0);
    EXPECT_EQ(Manager->GetSelectedBrush(), nullptr);
}

TEST_F(BrushManagerTest, ASaveThatFailsPartWayAtExitKeepsTheOldLastFile)
{
    const auto old = Presets({{"Old", 9}});
    ASSERT_TRUE(TBrushFile::Save(TBrushMngr::LastFileName(), Pointers(old)));
    const QByteArray before = test::ReadAll(TBrushMngr::LastFileName());
    Start();
    // Makes the list large enough that writing it passes the limit of 50000 bytes.
    Manager->LoadDefault();
    ASSERT_GT(List.GetCount(), 10);
    // A file-size limit far below the library: the write fails part-way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error that the save can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 50000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Destroying the manager starts the save. The limit and the signal handler are put back
    // straight after it, before anything else writes a file.
    Manager.reset();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(test::ReadAll(TBrushMngr::LastFileName()), before);
}

TEST_F(BrushManagerTest, TheEditorsSlidersSetTheBrushAndRedrawThePreview)
{
    const std::unique_ptr<TfrmBrushEdit> form(CreateForm<TfrmBrushEdit>());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Pairs each slider's number with the getter of the property it has to set. All values differ,
    // so two sliders that set each other's property would be noticed. The numbers are indexes into
    // GDITrackBarEdit and do not follow the order of the rows.
    const struct {
        int Number, Value;
        int (TBrush::*Get)() const;
    } sliders[] = {{1, 30, &TBrush::Size},
                   {2, 45, &TBrush::Angle},
                   {3, 150, &TBrush::Spacing},
                   {5, 60, &TBrush::Width},
                   {6, 70, &TBrush::Height},
                   {7, 11, &TBrush::SizeJitter},
                   {8, 12, &TBrush::AngleJitter},
                   {10, 13, &TBrush::WidthJitter},
                   {11, 14, &TBrush::HeightJitter},
                   {12, 15, &TBrush::HueJitter},
                   {13, 16, &TBrush::SaturationJitter},
                   {14, 17, &TBrush::BrightnessJitter},
                   {9, 18, &TBrush::OpacityJitter},
                   {15, 19, &TBrush::PosXJitter},
                   {16, 21, &TBrush::PosYJitter}};
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.Number);
        // A slider raises changes once it has been painted: its tab shows.
        TGDITrackBarEdit* slider = form->GDITrackBarEdit[size_t(s.Number)];
        form->PageControl1->setCurrentWidget(slider->parentWidget());
        QTest::qWait(20);
        // A clone is needed because the form goes on drawing into its own preview. It is taken
        // after the tab change, so only the slider can account for a difference.
        const TGPBitmap before = form->imgPrev->GetBitmap()->Clone();
        slider->SetPosition(s.Value);
        // Calls the getter held in the table on the form's current brush.
        EXPECT_EQ((form->Brush().*s.Get)(), s.Value);
        EXPECT_FALSE(test::SameArgb(before, *form->imgPrev->GetBitmap())) << "the preview redrew";
    }
}

TEST_F(BrushManagerTest, TheEditorReportsMaskFilesAndKeepsThePreviewColour)
{
    const std::unique_ptr<TfrmBrushEdit> form(CreateForm<TfrmBrushEdit>());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const TGPBitmap mask = form->Brush().Mask().Clone();
    const QString folder = test::NewTempFolder();
    // A missing file and one that cannot be decoded give different messages, and both name the
    // file without its folder.
    EXPECT_FALSE(form->LoadMask(folder + "/x.png"));
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Message, "File x.png not found!");
    // The signature is that of a PNG but the rest is not, so the failure comes from decoding.
    ASSERT_TRUE(test::WriteAll(folder + "/broken.png", "\x89PNG\r\n\x1a\n garbage"));
    EXPECT_FALSE(form->LoadMask(folder + "/broken.png"));
    ASSERT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Dialogs.Messages[1].Message, "Cannot open file broken.png!");
    EXPECT_TRUE(test::SameArgb(form->Brush().Mask(), mask)) << "the mask stays";

    // A real picture through Enter in the mask box; the editor stays open.
    TGPBitmap square(10, 10);
    square.Fill(0xFF000000u);
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(square, png));
    ASSERT_TRUE(test::WriteAll(folder + "/square.png", png));
    form->edtMask->setText(folder + "/square.png");
    form->edtMask->setFocus();
    // Return in a dialog can also press its default button, so the form must still be visible
    // after the mask has loaded.
    QTest::keyClick(form->edtMask, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
    // This pixel lies at the corner, which a round mask would leave white, so black shows that the
    // square has replaced it.
    EXPECT_EQ(form->Brush().Mask().GetPixel(1, 1), 0xFF000000u) << "the square fills the whole mask";

    Dialogs.AnswerColor(QColor(0, 128, 255));
    form->imgPrevClick();
    // The three colour parts become the bytes 00, 80 and FF behind a full alpha.
    EXPECT_EQ(form->PreviewColor(), 0xFF0080FFu);
    form->close();
}

TEST_F(BrushManagerTest, ThePreviewColourPersistsInItsSection)
{
    {
        const std::unique_ptr<TfrmBrushEdit> form(CreateForm<TfrmBrushEdit>());
        form->show();
        Dialogs.AnswerColor(QColor(10, 20, 30));
        // The form is destroyed at the end of this block, so the second form can know the colour
        // only from the settings store.
        form->imgPrevClick();
    }
    const std::unique_ptr<TfrmBrushEdit> again(CreateForm<TfrmBrushEdit>());
    EXPECT_EQ(again->PreviewColor(), 0xFF0A141Eu);
}

TEST_F(BrushManagerTest, ThePanelLoadsResetsAndSavesWithItsQuestions)
{
    const std::unique_ptr<TfrmBrushes> panel(CreateForm<TfrmBrushes>());
    TBrushMngr& manager = panel->Manager();
    // The global pointer leads to the panel's own manager. The fixture's Manager is not started in
    // the panel tests, so the two do not compete for Last.brs.
    EXPECT_EQ(BrushMngr, &manager);
    const int shipped = panel->lstBrushes->GetCount();
    ASSERT_GT(shipped, 10);
    EXPECT_TRUE(panel->actDelete->isEnabled());

    // Load answered No appends, Yes replaces.
    const QString folder = test::NewTempFolder();
    const auto two = Presets({{"P", 4}, {"Q", 8}});
    ASSERT_TRUE(TBrushFile::Save(folder + "/two.brs", Pointers(two)));
    // The file and the button are both queued before the call: LoadBrushes asks for a file, then
    // whether to replace the list that is already filled.
    Dialogs.AnswerFile(TFileAnswer{{folder + "/two.brs"}});
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    panel->LoadBrushes();
    EXPECT_EQ(panel->lstBrushes->GetCount(), shipped + 2);
    Dialogs.AnswerFile(TFileAnswer{{folder + "/two.brs"}});
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    panel->LoadBrushes();
    ASSERT_EQ(panel->lstBrushes->GetCount(), 2);

    // A truncated file, a huge count and a name past the end leave the list exactly
    // as it was, with the manager's message.
    QByteArray whole = test::ReadAll(folder + "/two.brs");
    // Each literal needs its length because of the zero bytes. The first claims 2^31 - 1 presets;
    // the second claims one preset with a name of 255 bytes and then ends.
    QByteArray hugeCount("VTBR\xff\xff\xff\x7f", 8);
    QByteArray nameOut("VTBR\1\0\0\0\xff\0\0\0", 12);
    for (const QByteArray& bytes : {whole.left(whole.size() - 30), hugeCount, nameOut}) {
        ASSERT_TRUE(test::WriteAll(folder + "/bad.brs", bytes));
        // All three rounds expect the same text, so the growing count proves that this round added
        // a message and the last one is not left from before.
        const size_t messages = Dialogs.Messages.size();
        Dialogs.AnswerFile(TFileAnswer{{folder + "/bad.brs"}});
        // Yes would replace the list, yet P and Q have to stay: the old items may go only once the
        // new file has been read completely.
        Dialogs.PressButton(TMsgDlgBtn::mbYes);
        panel->LoadBrushes();
        EXPECT_EQ(Dialogs.Messages.back().Message, "Invalid brush file!");
        EXPECT_GT(Dialogs.Messages.size(), messages);
        ASSERT_EQ(panel->lstBrushes->GetCount(), 2);
        EXPECT_EQ(panel->lstBrushes->GetItem(0)->GetText(), "P");
    }

    // Save answered No keeps the old file; a failed save says so.
    ASSERT_TRUE(test::WriteAll(folder + "/keep.brs", "old"));
    Dialogs.AnswerFile(TFileAnswer{{folder + "/keep.brs"}});
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    panel->SaveBrushes();
    EXPECT_EQ(test::ReadAll(folder + "/keep.brs"), "old");
    // Nothing exists at this path, so no question about overwriting comes up and no button is
    // queued. The save fails on the missing folder, and the message gives the file name alone.
    Dialogs.AnswerFile(TFileAnswer{{folder + "/missing/dir/x.brs"}});
    panel->SaveBrushes();
    EXPECT_EQ(Dialogs.Messages.back().Message, "Cannot save file x.brs!");

    // Reset with items asks; Clear asks; then the edit commands are disabled.
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    panel->ResetBrushes();
    EXPECT_EQ(panel->lstBrushes->GetCount(), shipped);
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    panel->ClearBrushes();
    EXPECT_EQ(panel->lstBrushes->GetCount(), 0);
    // These commands need a brush or a list with something in it, so all of them go off when the
    // list is emptied. New needs neither and stays on.
    for (QAction* action : {panel->actDelete, panel->actEdit, panel->actSave, panel->actClear, panel->actDuplicate})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(panel->actNew->isEnabled());
    // An empty library at exit is kept empty at the next start.
    panel->FormDestroy();
    std::vector<std::unique_ptr<TBrush>> last;
    EXPECT_TRUE(TBrushFile::Load(TBrushMngr::LastFileName(), last));
    EXPECT_TRUE(last.empty());
    const std::unique_ptr<TfrmBrushes> next(CreateForm<TfrmBrushes>());
    EXPECT_EQ(next->lstBrushes->GetCount(), 0);
}

// Goes through each damaged file three ways: appended, as a replacement, and as the default
// library behind Reset. In all three the names have to stay P and Q.
TEST_F(BrushManagerTest, ThePanelKeepsItsListExactlyWhenLoadOrResetReadsAHostileFile)
{
    auto panel = std::unique_ptr<TfrmBrushes>(CreateForm<TfrmBrushes>());
    const QString folder = test::NewTempFolder();
    const auto two = Presets({{"P", 4}, {"Q", 8}});
    ASSERT_TRUE(TBrushFile::Save(folder + "/two.brs", Pointers(two)));
    Dialogs.AnswerFile(TFileAnswer{{folder + "/two.brs"}});
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    panel->LoadBrushes();
    // Captures panel by reference, so it also works on the new panel created later in this test.
    // It must not be called between the two, while the pointer is empty.
    const auto names = [&] {
        QStringList list;
        for (int i = 0; i < panel->lstBrushes->GetCount(); ++i)
            list << panel->lstBrushes->GetItem(i)->GetText();
        return list;
    };
    ASSERT_EQ(names(), QStringList({"P", "Q"}));

    const QByteArray whole = test::ReadAll(folder + "/two.brs");
    // In the second case the two real records follow the false count, so reading gets through both
    // presets before the data runs out. They must not stay in the list either.
    const std::pair<const char*, QByteArray> files[] = {
        {"truncated in the second record", whole.left(whole.size() - 30)},
        {"count 2^31 - 1", QByteArray("VTBR\xff\xff\xff\x7f", 8) + whole.mid(8)},
        {"name past the end", QByteArray("VTBR\1\0\0\0\xff\0\0\0", 12)},
    };
    for (const auto& [label, bytes] : files) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(test::WriteAll(folder + "/bad.brs", bytes));
        // Appending (No) and replacing (Yes): nothing of the bad file stays.
        for (const TMsgDlgBtn answer : {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}) {
            Dialogs.AnswerFile(TFileAnswer{{folder + "/bad.brs"}});
            Dialogs.PressButton(answer);
            panel->LoadBrushes();
            EXPECT_EQ(Dialogs.Messages.back().Message, "Invalid brush file!");
            EXPECT_EQ(names(), QStringList({"P", "Q"}));
        }
        // The same bytes as the default library: Reset answered Yes keeps the list too.
        ASSERT_TRUE(test::WriteAll(DefaultLibrary(), bytes));
        Dialogs.PressButton(TMsgDlgBtn::mbYes);
        panel->ResetBrushes();
        EXPECT_EQ(Dialogs.Messages.back().Message, "Invalid brush file!");
        EXPECT_EQ(names(), QStringList({"P", "Q"}));
    }
    ASSERT_TRUE(QFile::remove(DefaultLibrary()));
    ASSERT_TRUE(QFile::copy(VELTO_DEFAULT_BRUSHES, DefaultLibrary()));

    // An empty list: Reset loads the default library without a question.
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    panel->ClearBrushes();
    ASSERT_EQ(panel->lstBrushes->GetCount(), 0);
    // No button is queued for this Reset, and the unchanged count shows that no message came up
    // either.
    const size_t messages = Dialogs.Messages.size();
    panel->ResetBrushes();
    EXPECT_EQ(Dialogs.Messages.size(), messages);
    EXPECT_GT(panel->lstBrushes->GetCount(), 10);

    // The hidden tool bar comes back hidden; a selection past the end of a shorter list
    // at the next start leaves the manager's own.
    panel->ActionToolBar1->hide();
    panel->lstBrushes->UnSelectAll();
    // Index 5 exists in the shipped library but will be past the end of the two-item list put in
    // place below.
    panel->lstBrushes->Select(panel->lstBrushes->GetItem(5));
    // The panel has to be gone before Last.brs is exchanged, because closing it writes that file
    // and would overwrite the two presets.
    panel.reset();
    ASSERT_TRUE(QFile::remove(TBrushMngr::LastFileName()));
    ASSERT_TRUE(QFile::copy(folder + "/two.brs", TBrushMngr::LastFileName()));
    panel.reset(CreateForm<TfrmBrushes>());
    EXPECT_TRUE(panel->ActionToolBar1->isHidden());
    EXPECT_EQ(names(), QStringList({"P", "Q"}));
    // The remembered index has no item now, so exactly one selected item means that the manager's
    // own choice at the start was kept.
    EXPECT_EQ(panel->lstBrushes->GetSelectedCount(), 1);
    ASSERT_NE(BrushMngr->GetSelectedBrush(), nullptr);
}

TEST_F(BrushManagerTest, ThePanelRemembersItsViewAndSelection)
{
    {
        const std::unique_ptr<TfrmBrushes> panel(CreateForm<TfrmBrushes>());
        panel->actLargeList->trigger();
        // A panel starts with a brush already selected, so that one is released first; the check
        // below expects exactly one selected item, the fourth.
        panel->lstBrushes->UnSelectAll();
        panel->lstBrushes->Select(panel->lstBrushes->GetItem(3));
    }
    const std::unique_ptr<TfrmBrushes> panel(CreateForm<TfrmBrushes>());
    EXPECT_EQ(panel->lstBrushes->GetItemType(), TItemType::itLargeList);
    EXPECT_TRUE(panel->actLargeList->isChecked());
    ASSERT_EQ(panel->lstBrushes->Selected().size(), 1u);
    EXPECT_EQ(panel->lstBrushes->IndexOf(panel->lstBrushes->Selected().front()), 3);
    ASSERT_NE(BrushMngr->GetSelectedBrush(), nullptr);
    // Compares addresses: the manager hands out the brush inside the list item, not a copy. The
    // pointer is therefore good only as long as that item stays in the list.
    EXPECT_EQ(BrushMngr->GetSelectedBrush(), &dynamic_cast<TGDIListItemBrush*>(panel->lstBrushes->GetItem(3))->Brush());
}

} // namespace velto
