/*
 * Runs TGradientMngr against a list widget, a colour manager and preset files in the config
 * folder, with scripted dialogs in place of real ones. Building a manager loads presets into the
 * list and destroying it writes them to Last.grd, so the tests move between sessions by resetting
 * and restarting it. Three channels show the outcome: the list items, the messages kept by
 * Dialogs, and the notifications counted by Notes. The files, the settings store and the ColorMngr
 * pointer are shared state outside the fixture, so SetUp and TearDown rebuild and release them in
 * a fixed order.
 */
#include "Processing/Widgets/GradientManager.h"

#include "Processing/Widgets/FormGradientEdit.h"
#include "Processing/Widgets/GDIGradient.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"
#include "Workspace/ColorManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Counts notifications and ignores the sender. Tests set Count back to 0 before a step, so a later
// value covers that step alone.
class Counter : public IObserver {
public:
    void UpdateObserver(TSubject*) override { ++Count; }
    int Count = 0;
};

QString DefaultLibrary()
{
    return TPathUtilities::GetGradientsPath() + "/Default/Default.grd";
}

// A failed load is recorded as a test failure but does not stop the caller, which still gets
// whatever was read. Check the size before indexing the result.
std::vector<std::unique_ptr<TGradient>> ReadLibrary(const QString& fileName)
{
    std::vector<std::unique_ptr<TGradient>> gradients;
    EXPECT_TRUE(TGradientFile::Load(fileName, gradients)) << fileName.toStdString();
    return gradients;
}

// Both stops are ctCustom, so their colours do not depend on the current drawing colours, unlike
// ctForeground or ctBackground stops.
TGradient BlackToWhite(const QString& name)
{
    TGradient gradient;
    gradient.FName = name;
    gradient.Add(ctCustom, 0xFF000000u, 0);
    gradient.Add(ctCustom, 0xFFFFFFFFu, 1);
    return gradient;
}

// A plain list with the shipped default library in the presets folder and a colour
// manager; no Last.grd unless a test writes one.
class GradientManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts from the default drawing colours.
        QFile::remove(QDir::homePath() + "/.config/config.cfg");
        // The old config file has to be gone before the store opens, and the store has to be open
        // before the colour manager is built, or colours from an earlier test could leak in.
        OpenSettingsStore(QDir::homePath() + "/.config/config.cfg");
        Colors = std::make_unique<TColorMngr>();
        ColorMngr = Colors.get();
        // A leftover Last.grd would be loaded in place of the default library.
        QFile::remove(TGradientMngr::LastFileName());
        QDir().mkpath(TPathUtilities::GetConfigFilePath());
        QDir().mkpath(TPathUtilities::GetGradientsPath() + "/Default");
        // QFile::copy refuses to overwrite an existing file, so without this removal the assertion
        // below would fail from the second test on.
        QFile::remove(DefaultLibrary());
        ASSERT_TRUE(QFile::copy(VELTO_DEFAULT_GRADIENTS, DefaultLibrary()));
        List.resize(200, 300);
    }
    // Detaches the manager while both sides of the subscription still exist, then destroys it
    // while the list it was given is alive, because its destructor may save the presets. The
    // global pointer is cleared before the colour manager it points to is freed. Tests that
    // already reset Manager skip the detach.
    void TearDown() override
    {
        if (ColorMngr && Manager)
            ColorMngr->Detach(Manager.get());
        Manager.reset();
        ColorMngr = nullptr;
        Colors.reset();
        CloseSettingsStore();
    }
    // Loading happens in the constructor, so Notes attaches too late to count anything sent during
    // it. A test that starts twice must reset Manager first: make_unique builds the new manager
    // before the assignment destroys the old one, whose Last.grd would then be written after the
    // new one had read the file.
    void Start()
    {
        Manager = std::make_unique<TGradientMngr>(&List);
        Manager->FGradientSubject.Attach(&Notes);
    }
    // Gives null when the item is of another type, and callers dereference the result directly, so
    // they check the list's count first.
    TGDIListItemGradient* Item(int index) const { return dynamic_cast<TGDIListItemGradient*>(List.GetItem(index)); }

    // Registers itself as the dialog service for as long as the fixture lives, so messages are
    // recorded here and no box opens.
    TScriptedDialogService Dialogs;
    std::unique_ptr<TColorMngr> Colors;
    TGDIList List;
    std::unique_ptr<TGradientMngr> Manager;
    // Declared after Manager and therefore destroyed before it. That does no harm because TearDown
    // has already released the manager by then.
    Counter Notes;
};

} // namespace

TEST_F(GradientManagerTest, FirstStartLoadsTheDefaultLibraryAndExitWritesItAsLast)
{
    // Stops tied to a drawing colour are saved with the colour current at that time, so the
    // background is fixed before the byte comparison below.
    ColorMngr->SetBGColor(0xFFFFFFFFu);
    Start();
    ASSERT_EQ(List.GetCount(), 4);
    EXPECT_EQ(Item(0)->GetText(), "Foreground to Background");
    EXPECT_EQ(Item(3)->Gradient().FName, "Spectrum");
    EXPECT_TRUE(Dialogs.Messages.empty());
    // Destroying the manager is what writes Last.grd, so this must come before the file is read.
    Manager.reset();
    EXPECT_EQ(test::ReadAll(TGradientMngr::LastFileName()), test::ReadAll(DefaultLibrary()));

    // The next start takes Last.grd over the default library.
    TGradient mine = BlackToWhite("Mine");
    ASSERT_TRUE(TGradientFile::Save(TGradientMngr::LastFileName(), {&mine}));
    // The list belongs to the fixture and outlives the manager. Emptying it means that the single
    // item counted below can come from the second start alone.
    List.Clear();
    Start();
    ASSERT_EQ(List.GetCount(), 1);
    EXPECT_EQ(Item(0)->GetText(), "Mine");
}

TEST_F(GradientManagerTest, ADamagedLastFileKeepsItsWholePresetsAndAddsTheDefaults)
{
    TGradient a = BlackToWhite("A");
    TGradient b = BlackToWhite("B");
    ASSERT_TRUE(TGradientFile::Save(TGradientMngr::LastFileName(), {&a, &b}));
    QByteArray bytes = test::ReadAll(TGradientMngr::LastFileName());
    // Three missing bytes cut into B, the last preset, and leave A whole. The list then holds A
    // plus the four defaults, which makes 5.
    bytes.chop(3);
    ASSERT_TRUE(test::WriteAll(TGradientMngr::LastFileName(), bytes));
    Start();
    ASSERT_EQ(List.GetCount(), 5);
    EXPECT_EQ(Item(0)->GetText(), "A");
    EXPECT_EQ(Item(1)->GetText(), "Foreground to Background");
    // Last.grd is read quietly; the default library would speak.
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(GradientManagerTest, LoadingAppendsAndReportsADamagedFileOnlyWhenVerbose)
{
    QFile::remove(DefaultLibrary());
    Start();
    EXPECT_EQ(List.GetCount(), 0);
    EXPECT_TRUE(Dialogs.Messages.empty()) << "a missing default library is not reported";
    // With an empty list there is no selection, yet the caller gets a usable gradient from black
    // to white instead of null.
    EXPECT_EQ(Manager->GetSelectedGradient()->Count(), 2);
    EXPECT_EQ(Manager->GetSelectedGradient()->GetItem(0)->Color, 0xFF000000u);
    EXPECT_EQ(Manager->GetSelectedGradient()->GetItem(1)->Color, 0xFFFFFFFFu);

    const QString folder = test::NewTempFolder();
    TGradient a = BlackToWhite("A");
    TGradient b = BlackToWhite("B");
    ASSERT_TRUE(TGradientFile::Save(folder + "/two.grd", {&a, &b}));
    QByteArray damaged = test::ReadAll(folder + "/two.grd");
    // One missing byte is enough to spoil B, while A before it can still be read.
    damaged.chop(1);
    ASSERT_TRUE(test::WriteAll(folder + "/damaged.grd", damaged));
    // The length is passed because the data contains zero bytes, at which a plain C string would
    // end.
    ASSERT_TRUE(test::WriteAll(folder + "/other.grd", QByteArray("8BGR\x01\x00\x00\x00", 8)));

    Notes.Count = 0;
    EXPECT_TRUE(Manager->LoadGradients(folder + "/two.grd", true));
    // Two presets were added but one notification was sent: it is per load, not per preset.
    EXPECT_EQ(Notes.Count, 1);
    EXPECT_FALSE(Manager->LoadGradients(folder + "/damaged.grd", false));
    EXPECT_TRUE(Dialogs.Messages.empty());
    // Two presets from two.grd and the whole A from damaged.grd make 3, although that second load
    // returned false. A false result therefore does not mean that the list is unchanged.
    ASSERT_EQ(List.GetCount(), 3);
    EXPECT_EQ(Item(2)->GetText(), "A");
    EXPECT_FALSE(Manager->LoadGradients(folder + "/damaged.grd", true));
    EXPECT_FALSE(Manager->LoadGradients(folder + "/other.grd", true));
    ASSERT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Dialogs.Messages[0].Message, "Invalid gradient file!");
    EXPECT_EQ(Dialogs.Messages[0].DlgType, TMsgDlgType::mtError);
    // The verbose load of damaged.grd added A once more and other.grd added nothing, so 3 became
    // 4.
    EXPECT_EQ(List.GetCount(), 4);
    EXPECT_FALSE(Manager->LoadGradients(folder + "/missing.grd", true));
    // A missing file fails without a message even when verbose, so the two earlier messages are
    // still the whole record.
    EXPECT_EQ(Dialogs.Messages.size(), 2u);

    // Clearing notifies nobody; an empty list leaves Last.grd as it was.
    Notes.Count = 0;
    Manager->ClearGradients();
    EXPECT_EQ(List.GetCount(), 0);
    EXPECT_EQ(Notes.Count, 0);
    ASSERT_TRUE(test::WriteAll(TGradientMngr::LastFileName(), "old"));
    Manager.reset();
    EXPECT_EQ(test::ReadAll(TGradientMngr::LastFileName()), "old");
    QFile::remove(TGradientMngr::LastFileName());
    Start();
    Manager.reset();
    // With no presets the destructor does not create the file either, so an empty list never
    // leaves an empty Last.grd behind.
    EXPECT_FALSE(QFile::exists(TGradientMngr::LastFileName()));
}

TEST_F(GradientManagerTest, AColourChangeRedrawsEveryThumbnailAndRewritesTheStops)
{
    Start();
    // Colour changes reach the manager through this subscription. TearDown ends it before either
    // object is destroyed.
    ColorMngr->Attach(Manager.get());
    ASSERT_EQ(List.GetCount(), 4);
    Notes.Count = 0;
    ColorMngr->SetFGColor(0xFFFF0000u);
    // Four items were redrawn, but the panels are told once.
    EXPECT_EQ(Notes.Count, 1);
    // Foreground to background: the thumbnail's top-left pixel is the new foreground.
    EXPECT_EQ(Item(0)->Bitmap().GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(Item(0)->Gradient().GetItem(0)->Color, 0xFFFF0000u);
    EXPECT_EQ(Item(1)->Gradient().GetItem(0)->Color, 0xFFFF0000u);
    EXPECT_EQ(Item(0)->Gradient().GetItem(1)->Color, ColorMngr->BGColor());
    const QString file = test::NewTempFolder() + "/saved.grd";
    ASSERT_TRUE(Manager->SaveGradients(file));
    // Reads the file back to show that the new colour is in the saved stops too, and that the
    // first stop keeps its type ctForeground instead of turning into a fixed colour.
    const auto saved = ReadLibrary(file);
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0]->GetItem(0)->ColorType, ctForeground);
    EXPECT_EQ(saved[0]->GetItem(0)->Color, 0xFFFF0000u);
    EXPECT_EQ(saved[1]->GetItem(0)->Color, 0xFFFF0000u);
    // Other subjects are not the colour manager.
    TSubject other;
    // The manager compares the sender with the colour manager, so a foreign subject triggers
    // neither a redraw nor a notification.
    Manager->UpdateObserver(&other);
    EXPECT_EQ(Notes.Count, 1);
}

TEST_F(GradientManagerTest, ThumbnailCornersAreMidGreyInAnyCellShape)
{
    QFile::remove(DefaultLibrary());
    Start();
    TGradient gradient = BlackToWhite("BW");
    const QString file = test::NewTempFolder() + "/bw.grd";
    ASSERT_TRUE(TGradientFile::Save(file, {&gradient}));
    ASSERT_TRUE(Manager->LoadGradients(file, true));
    TGDIListItemGradient* item = Item(0);
    // The wide and tall cells matter most. With a fixed 45 degree direction, a 120 by 20 cell
    // would put its top right corner at 119 / 138 of the way, about grey 220, where the test wants
    // the middle of 0 and 255, which is 127.5.
    for (const QSize size : {QSize(30, 30), QSize(62, 62), QSize(120, 20), QSize(20, 90)}) {
        TGDIListItem::Resize(item->Bitmap(), size.width(), size.height());
        item->Redraw();
        const TGPBitmap& bitmap = item->Bitmap();
        // The last column and row are taken from the bitmap itself, so the corners are right
        // whatever size Resize settled on.
        const int w = bitmap.GetWidth() - 1;
        const int h = bitmap.GetHeight() - 1;
        EXPECT_EQ(bitmap.GetPixel(0, 0), 0xFF000000u);
        EXPECT_EQ(bitmap.GetPixel(w, h), 0xFFFFFFFFu);
        for (const uint32_t corner : {bitmap.GetPixel(w, 0), bitmap.GetPixel(0, h)})
            EXPECT_NEAR(double(corner & 0xFF), 127.5, 3) << size.width() << "x" << size.height();
    }
}

// The editor is modal, so NewGradient and EditGradient return only after it closes. Each test step
// therefore queues a zero timer first, and its lambda runs inside the editor's own event loop,
// when frmGradientEdit is set. Queued after the call, it would come too late and the test would
// hang.
TEST_F(GradientManagerTest, NewEditDuplicateAndDeleteThroughTheEditor)
{
    QFile::remove(DefaultLibrary());
    Start();
    Notes.Count = 0;
    // New: OK appends the editor's preset, quietly.
    QTimer::singleShot(0, [] {
        frmGradientEdit->edtName->setText("Fresh");
        frmGradientEdit->btnOK->click();
    });
    Manager->NewGradient();
    // The global is null again once the editor has closed, so lambdas must not touch it later.
    EXPECT_EQ(frmGradientEdit, nullptr);
    ASSERT_EQ(List.GetCount(), 1);
    EXPECT_EQ(Item(0)->GetText(), "Fresh");
    EXPECT_EQ(Item(0)->Gradient().FName, "Fresh");
    EXPECT_EQ(Item(0)->Gradient().GetItem(0)->Color, 0xFFFFFFFFu);
    EXPECT_EQ(Notes.Count, 0);
    QTimer::singleShot(0, [] { frmGradientEdit->btnCancel->click(); });
    Manager->NewGradient();
    EXPECT_EQ(List.GetCount(), 1);

    // Edit: a stop at 0.333 stands at 33 % and comes back as its pixel over 389.
    Item(0)->Gradient().Add(ctCustom, 0xFF00FF00u, 0.333);
    List.UnSelectAll();
    List.Select(Item(0));
    QTimer::singleShot(0, [] {
        EXPECT_EQ(frmGradientEdit->edtName->text(), "Fresh");
        EXPECT_EQ(frmGradientEdit->Gradient->Thumb(1)->x(), 128);
        frmGradientEdit->edtName->setText("Edited");
        frmGradientEdit->btnOK->click();
    });
    Manager->EditGradient();
    EXPECT_EQ(Notes.Count, 1);
    EXPECT_EQ(Item(0)->GetText(), "Edited");
    EXPECT_EQ(Item(0)->Gradient().FName, "Edited");
    ASSERT_EQ(Item(0)->Gradient().Count(), 3);
    // The stop was added last with 0.333 but returns at index 1, in order of position. Its value
    // is now 128 / 389, about 0.329: opening and confirming the editor rounds positions even if no
    // marker was moved.
    EXPECT_DOUBLE_EQ(Item(0)->Gradient().GetItem(1)->Position, 128.0 / 389);
    // Cancel changes nothing and still notifies.
    QTimer::singleShot(0, [] {
        frmGradientEdit->edtName->setText("Not this");
        frmGradientEdit->btnCancel->click();
    });
    Manager->EditGradient();
    EXPECT_EQ(Notes.Count, 2);
    EXPECT_EQ(Item(0)->GetText(), "Edited");

    Manager->DuplicateGradient();
    ASSERT_EQ(List.GetCount(), 2);
    EXPECT_EQ(Item(1)->GetText(), "Edited");
    EXPECT_EQ(Item(1)->Gradient().Count(), 3);
    // The copy owns its gradient, so editing one item leaves the other alone.
    EXPECT_NE(&Item(1)->Gradient(), &Item(0)->Gradient());
    EXPECT_EQ(Notes.Count, 2);
    // The new item does not take over the selection, so the DeleteGradient below removes the
    // original.
    EXPECT_EQ(Manager->GetSelectedGradient(), &Item(0)->Gradient());

    Manager->DeleteGradient();
    EXPECT_EQ(List.GetCount(), 1);
    EXPECT_EQ(Notes.Count, 3);
    List.UnSelectAll();
    Manager->DeleteGradient();
    EXPECT_EQ(List.GetCount(), 1);
    EXPECT_EQ(Notes.Count, 4);
    // Nothing selected: nothing to edit, but the panels hear of it.
    Manager->EditGradient();
    EXPECT_EQ(Notes.Count, 5);
    // Calls the list's click handler directly, without a mouse event, to show that a click is
    // passed on to the observers.
    List.OnItemClicked(&List, 0, Qt::LeftButton);
    EXPECT_EQ(Notes.Count, 6);
}

} // namespace velto
