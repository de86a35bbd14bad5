/*
 * Runs the Explorer panel inside the real main window: folder tree, thumbnail list, filters,
 * favourites, navigation and the commands on selected files. Most tests build a temporary folder,
 * store its path with Preset, call Start and then show the panel, in that order, because the
 * settings are read at the start and the first show fills the list. The fill goes on in the
 * background, so the tests wait for an item count before they look at names, sizes or item ids.
 * Stop writes the settings, which lets a test read the file or start again. One test shapes a
 * panel on its own, without the main window.
 */
#include "Batch/Widgets/ExplorerFixture.h"
#include "Batch/Widgets/FormBatchBase.h"
#include "Batch/Widgets/ResourceFixture.h"

#include "Services/Widgets/DockManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <sys/stat.h>

using namespace velto;
using namespace velto::test;

namespace {

// A square picture of one colour, encoded in memory. The format has alpha, so the colour must
// carry it in its top byte to be opaque.
QByteArray Png(int side, uint32_t color)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return data;
}

// "MZ" and a "PE" signature: a binary to the type detection, with no resources.
QByteArray FakeProgram()
{
    // Offset 60 is where a DOS header keeps the position of the PE header. The 64 stored there
    // points at the signature placed at byte 64, within 256 bytes in all. The explicit length of 4
    // keeps the two zero bytes of the signature.
    QByteArray bytes = QByteArray("MZ") + QByteArray(254, '\0');
    bytes[60] = 64;
    bytes.replace(64, 4, QByteArray("PE\0\0", 4));
    return bytes;
}

// A folder holding a subfolder, a picture, an icon, a binary and a text file.
QString MixedFolder()
{
    // With the default filters the panel lists five items for this folder: the way up, sub, a.png,
    // b.ico and c.exe. The text file is there to be left out.
    const QString dir = NewTempFolder();
    QDir(dir).mkdir("sub");
    WriteAll(dir + "/a.png", Png(16, 0xFF102030));
    WriteAll(dir + "/b.ico",
             MakeIconFile(false, {{MakeBitmapImage(16, 1), 16, 16, 1, 32}, {MakeBitmapImage(32, 2), 32, 32, 1, 32}}));
    WriteAll(dir + "/c.exe", FakeProgram());
    WriteAll(dir + "/notes.txt", "text");
    return dir;
}

// Watches the number of items and nothing else. It returns at once when the list already has Count
// items, and thumbnails may still be being drawn when it does. False means that ten seconds
// passed.
bool WaitEnded(TfrmExplorer& Panel, size_t Count)
{
    return QTest::qWaitFor([&] { return size_t(Panel.Files()->GetCount()) == Count; }, 10000);
}

// The ids tell a refill from a change in place: new items bring new ids, while items that were
// merely altered keep theirs. The items must all be of the panel's own type.
std::vector<uint64_t> Ids(TfrmExplorer& Panel)
{
    std::vector<uint64_t> ids;
    for (int i = 0; i < Panel.Files()->GetCount(); ++i)
        ids.push_back(dynamic_cast<TGDIListItemExplorer*>(Panel.Files()->GetItem(i))->Id());
    return ids;
}

// Gives the first item whose text matches exactly, or null when the name is not listed.
TGDIListItemExplorer* ItemNamed(TfrmExplorer& Panel, const QString& Name)
{
    for (int i = 0; i < Panel.Files()->GetCount(); ++i)
        if (auto* item = dynamic_cast<TGDIListItemExplorer*>(Panel.Files()->GetItem(i)))
            if (item->GetText() == Name)
                return item;
    return nullptr;
}

void DoubleClick(TfrmExplorer& Panel, const QString& Name)
{
    TGDIList* list = Panel.Files();
    TGDIListItemExplorer* item = ItemNamed(Panel, Name);
    ASSERT_NE(item, nullptr) << Name.toStdString();
    // Worked out before any click, because opening a folder refills the list and the item may be
    // gone afterwards. Five pixels in from the corner lands inside the item.
    const TPoint at = list->GetPosition(list->IndexOf(item), true);
    const QPoint point(at.X + 5, at.Y + 5);
    // Qt's double click: a click, the double-click event in place of the second press,
    // then its release.
    QTest::mouseClick(list->InnerImage(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(list->InnerImage(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(list->InnerImage(), Qt::LeftButton, {}, point);
}

} // namespace

TEST_F(ExplorerFixture, TheMenuCommandShowsThePanelAndTheFirstShowFillsTheStoredFolder)
{
    const QString dir = MixedFolder();
    // Must come before Start, which opens the settings store and builds the panel from it.
    Preset("FormExplorer", "Path", dir);
    Start();
    TfrmExplorer* explorer = Explorer();
    ASSERT_NE(explorer, nullptr);
    EXPECT_EQ(explorer->objectName(), "frmExplorer");
    EXPECT_EQ(AppContext->Explorer, static_cast<IExplorerPanel*>(explorer));
    EXPECT_EQ(explorer->Files()->objectName(), "lstFiles");
    // The panel exists from the start but lists nothing until it is first shown, so a hidden panel
    // costs no folder scan.
    EXPECT_FALSE(explorer->Activated());
    EXPECT_EQ(explorer->Files()->GetCount(), 0);
    ASSERT_EQ(ShowExplorer(), explorer);
    EXPECT_TRUE(explorer->Activated());
    EXPECT_EQ(explorer->GetPath(), dir);
    // This is the fill that the first show began; nothing else asks for one here.
    ASSERT_TRUE(WaitEnded(*explorer, 5));
    EXPECT_EQ(Names(*explorer), (std::set<QString>{"..", "sub", "a.png", "b.ico", "c.exe"}));
    EXPECT_FALSE(explorer->EmptyPanel()->isVisible());
    // The panel floats by default and paints.
    EXPECT_TRUE(explorer->updatesEnabled());
}

TEST_F(ExplorerFixture, TheFiltersChooseWhatIsListedAndAnEmptyListSaysSo)
{
    const QString dir = MixedFolder();
    Preset("FormExplorer", "Path", dir);
    Start();
    TfrmExplorer* explorer = ShowExplorer();
    ASSERT_TRUE(WaitEnded(*explorer, 5));
    struct Row {
        bool Dir, Img, Res;
        std::set<QString> Listed;
    };
    // The way up counts as a folder, so it comes and goes with ShowDir. An icon file counts as a
    // picture and c.exe as a resource file.
    const std::vector<Row> rows = {
        {true, true, true, {"..", "sub", "a.png", "b.ico", "c.exe"}},
        {false, true, true, {"a.png", "b.ico", "c.exe"}},
        {true, false, true, {"..", "sub", "c.exe"}},
        {true, true, false, {"..", "sub", "a.png", "b.ico"}},
        {false, false, true, {"c.exe"}},
        {false, false, false, {}},
    };
    for (const Row& row : rows) {
        explorer->Setting().ShowDir = row.Dir;
        explorer->Setting().ShowImg = row.Img;
        explorer->Setting().ShowRes = row.Res;
        explorer->ApplySettings(false);
        // The second and third rows both list three items, so waiting for the count tells them
        // apart only if ApplySettings has already dropped the old items when it returns.
        ASSERT_TRUE(WaitEnded(*explorer, row.Listed.size())) << row.Dir << row.Img << row.Res;
        if (row.Listed.empty()) {
            // A count of zero is also what a fill that has just begun shows. The message appears
            // when the fill has ended with nothing found, so it needs a wait of its own.
            ASSERT_TRUE(QTest::qWaitFor([&] { return explorer->EmptyPanel()->isVisible(); }, 10000));
        }
        EXPECT_EQ(Names(*explorer), row.Listed) << row.Dir << row.Img << row.Res;
        EXPECT_EQ(explorer->EmptyPanel()->isVisible(), row.Listed.empty());
    }
    EXPECT_EQ(explorer->EmptyPanel()->text(), "No images in folder");
}

TEST_F(ExplorerFixture, AFolderOfTextFilesListsNoImages)
{
    const QString dir = NewTempFolder();
    WriteAll(dir + "/a.txt", "one");
    WriteAll(dir + "/b.txt", "two");
    Preset("FormExplorer", "Path", dir);
    Preset("FormExplorer", "ShowDir", "0");
    Start();
    TfrmExplorer* explorer = ShowExplorer();
    // There is no item to wait for in this folder, so the message serves as the sign that the fill
    // is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return explorer->EmptyPanel()->isVisible(); }, 10000));
    EXPECT_EQ(explorer->Files()->GetCount(), 0);
    // With folders shown, the way up is the one item.
    explorer->Setting().ShowDir = true;
    explorer->ApplySettings(false);
    // The text files still do not count; the single item is the way up.
    ASSERT_TRUE(WaitEnded(*explorer, 1));
    EXPECT_EQ(Names(*explorer), std::set<QString>{".."});
}

TEST_F(ExplorerFixture, NamesShowWithoutARefillWhileTheThumbnailSizeRefillsClamped)
{
    const QString dir = MixedFolder();
    Preset("FormExplorer", "Path", dir);
    Start();
    TfrmExplorer* explorer = ShowExplorer();
    ASSERT_TRUE(WaitEnded(*explorer, 5));
    const std::vector<uint64_t> before = Ids(*explorer);
    EXPECT_TRUE(explorer->actNames->isChecked());
    explorer->actNames->trigger();
    // Switching the names changes the existing items, so their ids stay and no thumbnail has to be
    // made again.
    EXPECT_EQ(Ids(*explorer), before);
    EXPECT_FALSE(explorer->actNames->isChecked());
    EXPECT_FALSE(explorer->Setting().ShowText);
    for (int i = 0; i < explorer->Files()->GetCount(); ++i)
        EXPECT_FALSE(explorer->Files()->GetItem(i)->GetShowText());
    // The Preferences path: the options are written, then applied.
    TExplorerOptions options = explorer->Options();
    EXPECT_FALSE(options.ShowText);
    options.ShowText = true;
    explorer->SetOptions(options);
    explorer->ApplySettings(false);
    // Going through the options must be as cheap as the menu command: the names return on the same
    // items.
    EXPECT_EQ(Ids(*explorer), before);
    EXPECT_TRUE(explorer->Files()->GetItem(0)->GetShowText());

    struct Row {
        int Stored, Applied;
    };
    // Sizes are held between 16 and 256, so 5000 gives 256 and -3 gives 16. An item is 15 higher
    // than its thumbnail, so a size of 100 makes it 100 wide and 115 high.
    for (const Row row : {Row{100, 100}, Row{5000, 256}, Row{-3, 16}}) {
        const std::vector<uint64_t> previous = Ids(*explorer);
        options.ThumbSize = row.Stored;
        explorer->SetOptions(options);
        explorer->ApplySettings(false);
        ASSERT_TRUE(WaitEnded(*explorer, 5));
        // The count is five before and after, so the new ids are the proof that the list was
        // filled again.
        EXPECT_NE(Ids(*explorer), previous) << row.Stored;
        EXPECT_EQ(explorer->Files()->GetItem(0)->GetWidth(), row.Applied) << row.Stored;
        EXPECT_EQ(explorer->Files()->GetItem(0)->GetHeight(), row.Applied + 15) << row.Stored;
    }
    // The same options again list nothing anew.
    const std::vector<uint64_t> settled = Ids(*explorer);
    explorer->ApplySettings(false);
    EXPECT_EQ(Ids(*explorer), settled);
    // True forces a refill even though no option changed, where false compares first and leaves
    // the list alone.
    explorer->ApplySettings(true);
    ASSERT_TRUE(WaitEnded(*explorer, 5));
    EXPECT_NE(Ids(*explorer), settled);
}

TEST_F(ExplorerFixture, FavouritesCompareExactlyAndARemovalOutlivesARestart)
{
    const QString root = NewTempFolder();
    // Icons and icons are two folders here, which takes a file system that tells upper from lower
    // case.
    QDir(root).mkdir("Icons");
    QDir(root).mkdir("icons");
    QDir(root).mkdir("other");
    Start();
    TfrmExplorer* explorer = ShowExplorer();
    explorer->AddFavorite(root + "/Icons");
    explorer->AddFavorite(root + "/Icons");
    explorer->AddFavorite(root + "/icons");
    explorer->AddFavorite(root + "/other");
    // Four additions give three entries: the exact repeat is ignored, while the name that differs
    // in case is kept.
    EXPECT_EQ(explorer->Setting().Favorites, (QStringList{root + "/Icons", root + "/icons", root + "/other"}));
    explorer->FillFavoritesMenu();
    // Three entries stand in front of the favourites, so three favourites make six actions.
    ASSERT_EQ(explorer->FavoritesMenu()->actions().size(), 6);
    // No favourite is spelt this way, so nothing is removed.
    explorer->DelFavorite(root + "/ICONS");
    EXPECT_EQ(explorer->Setting().Favorites.size(), 3);
    explorer->DelFavorite(root + "/icons");
    explorer->DelFavorite(root + "/other");
    // The settings file is written when the program stops, so it can be read only after this.
    Stop();
    const QByteArray stored = ReadAll(TPathUtilities::GetConfigFileName());
    EXPECT_TRUE(stored.contains(QString("FavoriteDir0=" + root + "/Icons").toUtf8())) << stored.toStdString();
    EXPECT_FALSE(stored.contains("FavoriteDir1")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("FavoriteDir2")) << stored.toStdString();
    // A second start in the same test has to see just what the first one stored.
    Start();
    EXPECT_EQ(Explorer()->Setting().Favorites, QStringList{root + "/Icons"});
    Explorer()->DelFavorite(root + "/Icons");
    Stop();
    // Key 0 was in the file before this run, so an emptied list must erase the old key and not
    // simply write none.
    EXPECT_FALSE(ReadAll(TPathUtilities::GetConfigFileName()).contains("FavoriteDir"));
}

TEST_F(ExplorerFixture, AFavouriteThatIsGoneAsksAndNoKeepsIt)
{
    const QString root = NewTempFolder();
    QDir(root).mkdir("gone");
    QDir(root).mkdir("here");
    Start();
    TfrmExplorer* explorer = ShowExplorer();
    explorer->AddFavorite(root + "/gone");
    // This folder is not created. The entry is here for its label, where a single ampersand would
    // be taken by Qt as a shortcut mark and has to be doubled.
    explorer->AddFavorite(root + "/here & there");
    explorer->AddFavorite(root + "/here");
    QDir(root).rmdir("gone");
    explorer->FillFavoritesMenu();
    // The first three actions are fixed entries, so the favourites begin at index 3. The list is
    // taken once and used to the end, which needs the actions to survive the removal of a
    // favourite.
    const QList<QAction*> items = explorer->FavoritesMenu()->actions();
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[4]->text(), root + "/here && there");
    // The answer is queued before the trigger, as the question is asked and answered within it.
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    items[3]->trigger();
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message,
              "The folder \"" + root + "/gone\" does not exist. Remove it from favorites?");
    EXPECT_EQ(explorer->Setting().Favorites.size(), 3);
    FDialogs.PressButton(TMsgDlgBtn::mbYes);
    items[3]->trigger();
    // Only the favourite that was asked about goes. The other missing folder stays, since it was
    // never chosen.
    EXPECT_EQ(explorer->Setting().Favorites, (QStringList{root + "/here & there", root + "/here"}));
    // Still the action for the existing folder, although its favourite has moved up one place by
    // now.
    items[5]->trigger();
    EXPECT_EQ(explorer->GetPath(), root + "/here");
}

TEST_F(ExplorerFixture, AtMostAThousandFavouritesAreRead)
{
    QByteArray text = "[FormExplorer]\n";
    for (int i = 0; i < 5000; ++i)
        text += "FavoriteDir" + QByteArray::number(i) + "=/f" + QByteArray::number(i) + "\n";
    // SetUp removed the configuration folder, and the file is written by hand here, so its folder
    // must be made first.
    ASSERT_TRUE(TPathUtilities::CreateDirForFile(TPathUtilities::GetConfigFileName()));
    ASSERT_TRUE(WriteAll(TPathUtilities::GetConfigFileName(), text));
    Start();
    ASSERT_EQ(Explorer()->Setting().Favorites.size(), TFrmExplorerSetting::MaxFavorites);
    // Entries are read from 0 upwards, so the thousandth and last one kept is number 999. None of
    // these folders exists, and reading does not drop them for that.
    EXPECT_EQ(Explorer()->Setting().Favorites.back(), "/f999");
    Stop();
    // What was not read is not kept either.
    const QByteArray stored = ReadAll(TPathUtilities::GetConfigFileName());
    EXPECT_TRUE(stored.contains("FavoriteDir999=/f999"));
    EXPECT_FALSE(stored.contains("FavoriteDir1000"));
}

TEST_F(ExplorerFixture, UpHomeRefreshAndDoubleClicksNavigate)
{
    const QString dir = MixedFolder();
    // Home leads to this folder, and a folder that does not exist would not be selected.
    QDir().mkpath(TPathUtilities::GetImageObjectsPath());
    Preset("FormExplorer", "Path", dir + "/sub");
    Start();
    TfrmExplorer* explorer = ShowExplorer();
    EXPECT_EQ(explorer->GetPath(), dir + "/sub");
    explorer->actUp->trigger();
    EXPECT_EQ(explorer->GetPath(), dir);
    ASSERT_TRUE(WaitEnded(*explorer, 5));

    DoubleClick(*explorer, "sub");
    EXPECT_EQ(explorer->GetPath(), dir + "/sub");
    // The subfolder is empty, so the way up is its single item.
    ASSERT_TRUE(WaitEnded(*explorer, 1));
    DoubleClick(*explorer, "..");
    EXPECT_EQ(explorer->GetPath(), dir);
    ASSERT_TRUE(WaitEnded(*explorer, 5));
    DoubleClick(*explorer, "b.ico");
    // Double-clicking a picture opens it in a document window instead of changing the folder.
    ASSERT_TRUE(QTest::qWaitFor([] { return AppContext->WindowManager().GetCount() == 1; }, 5000));

    // A new file and folder show after Refresh, in the list and in the tree.
    WriteAll(dir + "/d.png", Png(8, 0xFF00FF00));
    QDir(dir).mkdir("later");
    explorer->actRefresh->trigger();
    EXPECT_EQ(explorer->GetPath(), dir);
    // Five items from before plus the new picture and the new folder.
    ASSERT_TRUE(WaitEnded(*explorer, 7));
    // The path changes only to a folder the panel can find, so this shows that the refresh reached
    // the tree as well.
    explorer->SetPath(dir + "/later");
    EXPECT_EQ(explorer->GetPath(), dir + "/later");

    explorer->actHome->trigger();
    EXPECT_EQ(explorer->GetPath(), TPathUtilities::GetImageObjectsPath());
    explorer->SetPath("/");
    // The root has no parent, so going up stays where it is.
    explorer->actUp->trigger();
    EXPECT_EQ(explorer->GetPath(), "/");
    // A folder that does not exist is not selected.
    explorer->SetPath(dir + "/missing");
    EXPECT_EQ(explorer->GetPath(), "/");
}

TEST_F(ExplorerFixture, TheTreeShowsTheCurrentFolderAmongManyOnceItsParentsAreRead)
{
    // Many siblings before and after it, read and sorted in the background.
    const QString dir = NewTempFolder();
    // The names are padded to three digits, so they sort as d000 to d599 and d450 has hundreds of
    // rows above it and more than a hundred below.
    for (int i = 0; i < 600; ++i)
        QDir(dir).mkdir(QString("d%1").arg(i, 3, 10, QChar('0')));
    QDir(dir).mkpath("d450/a longer folder name");
    const QString current = dir + "/d450/a longer folder name";
    Preset("FormExplorer", "Path", current);
    Start();
    TfrmExplorer* explorer = ShowExplorer();
    QTreeView* tree = explorer->Folders();
    // True when the current row lies fully within the height of the view. Sideways it need merely
    // touch it, as the horizontal position is checked separately below.
    const auto shown = [&] {
        const QModelIndex index = tree->currentIndex();
        const QRect row = tree->visualRect(index);
        const QRect view = tree->viewport()->rect();
        return index.isValid() && explorer->GetPath() == current && row.top() >= view.top() &&
               row.bottom() <= view.bottom() && row.intersects(view);
    };
    ASSERT_TRUE(QTest::qWaitFor(shown, 10000));
    // It stays in view once everything is read, with its whole name, scrolled sideways.
    QTest::qWait(500);
    EXPECT_TRUE(shown());
    const QRect row = tree->visualRect(tree->currentIndex());
    const int name = tree->fontMetrics().horizontalAdvance("a longer folder name");
    // The row must be as wide as the text, or the name would be cut short, and the text must then
    // fit between the left and right edges of the view. The folder lies deep in the tree, so that
    // takes some scrolling to the right.
    EXPECT_GE(row.width(), name);
    EXPECT_GE(row.left(), 0);
    EXPECT_LE(row.left() + name, tree->viewport()->width());
    EXPECT_GT(tree->horizontalScrollBar()->value(), 0);
}

TEST_F(ExplorerFixture, TheMenuEnablesByTheSelectedTypes)
{
    const QString dir = MixedFolder();
    WriteAll(dir + "/e.cur", MakeIconFile(true, {{MakeBitmapImage(16, 2), 16, 16, 1, 1}}));
    Preset("FormExplorer", "Path", dir);
    Start();
    TfrmExplorer* explorer = ShowExplorer();
    ASSERT_TRUE(WaitEnded(*explorer, 6));
    struct Row {
        QStringList Selected;
        bool Conversions, BatchIcon, BatchImage, BatchExtract, Icl, Cul;
        QString CustomizeFolder;
    };
    // One picture that is not an icon or cursor is enough for the conversions, and c.exe enables
    // extraction. An icon file allows an icon library and a cursor file a cursor library. The
    // folder to customize is the selected one, or the current one with nothing selected; files
    // alone give none.
    const std::vector<Row> rows = {
        {{"a.png", "c.exe"}, true, true, false, true, false, false, ""},
        {{"b.ico"}, false, true, true, false, true, false, ""},
        {{"e.cur"}, false, true, true, false, false, true, ""},
        {{"sub", "a.png"}, true, true, false, false, false, false, dir + "/sub"},
        {{}, false, false, false, false, false, false, dir},
    };
    for (const Row& row : rows) {
        explorer->Files()->UnSelectAll();
        for (const QString& name : row.Selected)
            explorer->Files()->Select(ItemNamed(*explorer, name));
        // Brings the enabled states up to date for the present selection, as opening the context
        // menu does. Without it the actions would keep the states of the row before.
        explorer->pmFilesPopup();
        const QString at = row.Selected.join(",");
        EXPECT_EQ(explorer->actImgToWinIco->isEnabled(), row.Conversions) << at.toStdString();
        EXPECT_EQ(explorer->actImgToMacIco->isEnabled(), row.Conversions) << at.toStdString();
        EXPECT_EQ(explorer->actImgToCur->isEnabled(), row.Conversions) << at.toStdString();
        EXPECT_EQ(explorer->actBatchIcon->isEnabled(), row.BatchIcon) << at.toStdString();
        EXPECT_EQ(explorer->actBatchImage->isEnabled(), row.BatchImage) << at.toStdString();
        EXPECT_EQ(explorer->actBatchExtract->isEnabled(), row.BatchExtract) << at.toStdString();
        EXPECT_EQ(explorer->actCreateIcl->isEnabled(), row.Icl) << at.toStdString();
        EXPECT_EQ(explorer->actCreateCul->isEnabled(), row.Cul) << at.toStdString();
        EXPECT_EQ(explorer->CustomizeFolder(), row.CustomizeFolder) << at.toStdString();
        EXPECT_EQ(explorer->actCustomize->isEnabled(), !row.CustomizeFolder.isEmpty()) << at.toStdString();
        EXPECT_TRUE(explorer->actOpen->isEnabled());
        EXPECT_TRUE(explorer->actOpenInExplorer->isEnabled());
        EXPECT_TRUE(explorer->actPreferences->isEnabled());
    }
    // The selection in order: the conversions open one window per picture.
    explorer->Files()->UnSelectAll();
    WriteAll(dir + "/f.png", Png(24, 0xFF804020));
    explorer->actRefresh->trigger();
    ASSERT_TRUE(WaitEnded(*explorer, 7));
    explorer->Files()->Select(ItemNamed(*explorer, "f.png"));
    explorer->Files()->Select(ItemNamed(*explorer, "c.exe"));
    explorer->Files()->Select(ItemNamed(*explorer, "a.png"));
    // The order is that of selecting, not that of the list, where a.png comes before f.png.
    EXPECT_EQ(explorer->SelectedFiles(), (QStringList{dir + "/f.png", dir + "/c.exe", dir + "/a.png"}));
    QStringList offered;
    explorer->AddFilesToBatch([&](const QString& file) {
        offered.append(file);
        // Returning false ends the offering: after the second file the count is 2, so a.png is not
        // offered.
        return offered.size() < 2;
    });
    EXPECT_EQ(offered, (QStringList{dir + "/f.png", dir + "/c.exe"}));
    // The files selected since the last call have to be taken into account before the commands are
    // triggered.
    explorer->pmFilesPopup();
    // The batch jobs take the selected files they support, in order, and open in this folder.
    const auto batch = [&](QAction* Action) {
        QStringList listed;
        QString folder;
        // The timer fires inside the dialog's own loop, while the trigger below is still waiting.
        // The variables captured by reference are therefore alive, and Escape is what lets the
        // trigger return.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TfrmBatchBase*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            listed = form->Files();
            folder = form->InitalDir();
            QTest::keyClick(form, Qt::Key_Escape);
        });
        Action->trigger();
        // If no dialog came up, the folder would still be empty and this would fail.
        EXPECT_EQ(folder, dir);
        return listed;
    };
    // Both pictures pass in the order they were selected and c.exe is left out; for the extraction
    // it is the other way round.
    EXPECT_EQ(batch(explorer->actBatchIcon), (QStringList{dir + "/f.png", dir + "/a.png"}));
    EXPECT_EQ(batch(explorer->actBatchExtract), (QStringList{dir + "/c.exe"}));
    explorer->actImgToWinIco->trigger();
    // Two pictures are selected, so two windows open, and the second conversion brings the total
    // to four. The binary between them is skipped.
    ASSERT_EQ(AppContext->WindowManager().GetCount(), 2);
    explorer->actImgToCur->trigger();
    EXPECT_EQ(AppContext->WindowManager().GetCount(), 4);
}

// A panel of its own, outside any dock, to be shaped freely.
TEST(ExplorerLayout, TallToWidePutsTheTreeLeftAndTheSplitterKeepsEachSize)
{
    // This test does without the fixture, so it sets the application folder and opens the store
    // itself, and undoes both at the end.
    const QString appFolder = NewTempFolder();
    TPathUtilities::SetApplicationFolder(appFolder);
    ASSERT_TRUE(OpenSettingsStore());
    {
        // The inner block destroys the panel before the settings store is closed.
        std::unique_ptr<TfrmExplorer> explorer(CreateForm<TfrmExplorer>(nullptr));
        explorer->Setting().TreeHeight = 120;
        explorer->Setting().TreeWidth = 90;
        explorer->resize(300, 600);
        explorer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(explorer.get()));
        // Higher than wide, so the tree stands above the files and takes its stored height of 120.
        EXPECT_TRUE(explorer->IsVertical());
        EXPECT_EQ(explorer->Splitter()->orientation(), Qt::Vertical);
        EXPECT_EQ(explorer->Folders()->height(), 120);
        EXPECT_EQ(explorer->ToolBar()->height(), 26);

        explorer->resize(600, 300);
        // Gives the panel time to rearrange itself after the resize before the sizes are read.
        QTest::qWait(20);
        // Now wider than high: the toolbar stands upright, and the tree moves to the left with its
        // own stored width of 90.
        EXPECT_FALSE(explorer->IsVertical());
        EXPECT_EQ(explorer->Splitter()->orientation(), Qt::Horizontal);
        EXPECT_EQ(explorer->ToolBar()->width(), 27);
        EXPECT_EQ(explorer->ToolBar()->orientation(), Qt::Vertical);
        EXPECT_EQ(explorer->Folders()->width(), 90);
        EXPECT_LT(explorer->Folders()->x(), explorer->Files()->x());

        // Dragging the splitter handle by 40 pixels.
        QSplitterHandle* handle = explorer->Splitter()->handle(1);
        const QPoint start(handle->width() / 2, handle->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                          {});
        QApplication::sendEvent(handle, &press);
        const QPoint end = start + QPoint(40, 0);
        // A move names no button of its own but reports the left one as held, which is what makes
        // it a drag.
        QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                            {});
        QApplication::sendEvent(handle, &release);
        // 90 plus the 40 dragged gives 130. The height belongs to the other layout and must stay
        // at 120.
        EXPECT_EQ(explorer->Setting().TreeWidth, 130);
        EXPECT_EQ(explorer->Setting().TreeHeight, 120);

        // A stored size larger than the panel is held to the client size less 50.
        explorer->Setting().TreeHeight = 5000;
        // The panel is tall again, so the height applies: 400 less 50 leaves 350 for the tree, and
        // the list keeps some room.
        explorer->resize(200, 400);
        QTest::qWait(20);
        EXPECT_EQ(explorer->Folders()->height(), 350);
    }
    CloseSettingsStore();
    TPathUtilities::SetApplicationFolder(QString());
}

TEST_F(ExplorerFixture, StoppingAFillDrawsNothingMoreAndAFifoHangsNothing)
{
    const QString dir = NewTempFolder();
    // Large noisy pictures, slow enough to decode that the fill is still running.
    // Stored without compression, so that writing them is quick.
    for (int i = 0; i < 40; ++i) {
        QImage image(1200, 1200, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = 0xFF000000u | uint32_t((x * 2654435761u) ^ (y * 40503u) ^ uint32_t(i));
        }
        ASSERT_TRUE(image.save(dir + QString("/p%1.png").arg(i, 3, 10, QChar('0')), "PNG", 100));
    }
    // Opening a pipe for reading blocks until something opens it for writing, and nothing does
    // here. The picture ending makes it tempting to open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/pipe.png").constData(), 0600), 0);
    Preset("FormExplorer", "Path", dir);
    Start();
    TfrmExplorer* explorer = ShowExplorer();
    // Forty pictures and the way up. The pipe is not listed, and the wait itself shows that it
    // held nothing up.
    ASSERT_TRUE(WaitEnded(*explorer, 41));
    // All items are listed before their thumbnails are finished, so the filler must still be at
    // work. The size of the pictures is chosen for this check.
    ASSERT_NE(explorer->Filler(), nullptr);
    explorer->StopShowContent();
    // The filler is gone as soon as the call returns, with no wait in between.
    EXPECT_EQ(explorer->Filler(), nullptr);
    std::vector<QImage> pictures;
    // Taken right after the stop, finished thumbnails and unfinished ones alike, to compare with
    // later.
    for (int i = 0; i < explorer->Files()->GetCount(); ++i)
        pictures.push_back(explorer->Files()->GetItem(i)->Bitmap().Image());
    // Time enough for a result still under way to arrive; it must not be drawn any more.
    QTest::qWait(1500);
    for (int i = 0; i < explorer->Files()->GetCount(); ++i)
        EXPECT_EQ(explorer->Files()->GetItem(i)->Bitmap().Image(), pictures[size_t(i)]) << i;
    // A fill that was stopped says nothing about the folder being empty, so the message must stay
    // away.
    EXPECT_FALSE(explorer->EmptyPanel()->isVisible());

    // A later refresh fills again, and moving the panel out of its dock stops it.
    explorer->actRefresh->trigger();
    ASSERT_TRUE(WaitEnded(*explorer, 41));
    ASSERT_NE(explorer->Filler(), nullptr);
    // Called directly in place of dragging the panel. The fill has to end before the panel changes
    // its place.
    FWindow->DockManager()->OnStartDock(FWindow->DockPanel("pnlExplorer"));
    EXPECT_EQ(explorer->Filler(), nullptr);
}

TEST_F(ExplorerFixture, TheLibraryCommandsStartTheResourceEditorWithTheFilesOfTheirKind)
{
    const QString dir = MixedFolder();
    WriteAll(dir + "/a2.ico", MakeIconFile(false, {{MakeBitmapImage(32, 3), 32, 32, 1, 32}}));
    WriteAll(dir + "/e.cur", MakeIconFile(true, {{MakeBitmapImage(32, 4), 32, 32, 3, 4}}));
    Preset("FormExplorer", "Path", dir);
    Start();
    TfrmExplorer* explorer = ShowExplorer();
    // The way up, sub, a.png, b.ico, c.exe, a2.ico and e.cur make seven.
    ASSERT_TRUE(WaitEnded(*explorer, 7));
    // One mixed selection serves both commands, and each must pick out its own kind: two icon
    // files for one library, one cursor file for the other, and the picture for neither.
    for (const char* name : {"b.ico", "e.cur", "a.png", "a2.ico"})
        explorer->Files()->Select(ItemNamed(*explorer, name));
    struct Row {
        QAction* Action;
        TResType Kind;
        int Groups;
    };
    for (const Row& row : {Row{explorer->actCreateIcl, rtIcon, 2}, Row{explorer->actCreateCul, rtCursor, 1}}) {
        explorer->pmFilesPopup();
        ASSERT_TRUE(row.Action->isEnabled());
        // The checks sit in a callback, which would pass silently if no editor opened, so it has
        // to report that it ran.
        bool seen = false;
        // Set up before the trigger below, which blocks until the editor closes. That also keeps
        // the captured references valid.
        WhenModal([&](QWidget* modal) {
            auto* editor = qobject_cast<TfrmResEditor*>(modal);
            ASSERT_NE(editor, nullptr);
            WaitForFirstActivation(editor);
            // The files are loaded by a job of the editor, so both its end and the number of
            // groups are waited for.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !editor->JobRunning() && editor->lstIcons->GetCount() == row.Groups; }, 10000));
            EXPECT_EQ(editor->ResType(), row.Kind);
            seen = true;
            // The new library is not kept.
            FDialogs.PressButton(TMsgDlgBtn::mbNo);
            QTest::mouseClick(editor->btnClose, Qt::LeftButton);
        });
        row.Action->trigger();
        EXPECT_TRUE(seen);
    }
}
