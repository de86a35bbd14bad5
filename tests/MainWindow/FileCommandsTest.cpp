/*
 * Checks how the main window's file commands choose filters, names and files. The first tests call
 * the plain functions for filter lists, the starting Save As entry, file names and dropped URLs.
 * The fixture tests then run commands from the catalogue: FDialogs returns answers queued
 * beforehand and records each request, and a replaced opener can record names instead of loading
 * files. Two tests use real Qt file dialogs, one of them to save an icon that an outside tool then
 * reads.
 */
#include "MainWindow/FileCommands.h"
#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/MainWindowFixture.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/MessageDialog.h"
#include "Support/TestSupport.h"
#include "Tools/CursorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/WindowManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace velto {

namespace {

// Turns a list into the texts a user sees, so one string comparison covers the label, the patterns
// and their order.
QStringList FilterTexts(TFileList List)
{
    QStringList texts;
    for (const TFileFilter& filter : FileFilters(List))
        texts << TMessageBoxDialogService::FilterText(filter);
    return texts;
}

} // namespace

TEST(FileFilters, TheFourListsAsTheDialogsShowThem)
{
    // The order is part of the contract: the Save As tests below use positions in this list
    // counted from 1, so entry 2 is the Windows icon and entry 13 the animated PNG.
    const QStringList save{"Velto Image (*.vel)",
                           "Windows Icon (*.ico)",
                           "Macintosh Icon (*.icns)",
                           "Windows Cursor (*.cur)",
                           "Animated Cursor (*.ani)",
                           "Bitmap Image (*.bmp)",
                           "Jpg Image (*.jpg *.jpeg)",
                           "Portable Network Graphic (*.png)",
                           "Gif Image (*.gif)",
                           "Xpm Image (*.xpm)",
                           "Jpeg 2000 Image (*.jp2 *.j2k)",
                           "Tagged Image File Format (*.tif *.tiff)",
                           "Animated Portable Network Graphic (*.png *.apng)"};
    EXPECT_EQ(FilterTexts(TFileList::flSave), save);

    // Built from the save list's first twelve entries. The Xpm entry is changed while it is still
    // at index 9, before the prepended entry moves it to 10. The result has 1 + 12 + 1 + 2 = 16
    // entries.
    QStringList open = save.mid(0, 12);
    open[9] = "Xpm Image (*.xpm *.pm)";
    open.prepend("All Formats (*)");
    open << save[12] << "Windows Binary (*.exe *.dll *.ocx *.icl *.cul)"
         << "Macintosh Binary (*.bin *.rsc *.rsrc ._*)";
    EXPECT_EQ(FilterTexts(TFileList::flOpen), open);

    EXPECT_EQ(
        FilterTexts(TFileList::flExtract),
        (QStringList{"All Formats (*)", "Windows Binary (*.exe *.dll *.ocx *.icl *.cul)",
                     "Macintosh Binary (*.bin *.rsc *.rsrc ._*)", "Executable (*.exe)", "Dynamic Link Library (*.dll)",
                     "OCX Files (*.ocx)", "Icon Library (*.icl)", "Cursor Library (*.cul)", "MacBin files (*.bin)",
                     "AppleSingle or AppleDouble files (._*)", "Macintosh Resource Fork (*.rsc *.rsrc)"}));

    const QStringList import = FilterTexts(TFileList::flImport);
    ASSERT_EQ(import.size(), 10);
    EXPECT_EQ(import[0], "All Image Formats (*.vel *.bmp *.jpg *.jpeg *.png *.gif *.xpm *.pm *.jp2 *.j2k *.tif "
                         "*.tiff *.apng)");
    // The icon and cursor formats, save[1] to save[4], are left out. In the combined first entry
    // *.png appears once, although two of the formats use it.
    EXPECT_EQ(import.mid(1), (QStringList{save[0], save[5], save[6], save[7], save[8], "Xpm Image (*.xpm *.pm)",
                                          save[10], save[11], save[12]}));
}

TEST(FileFilters, FollowTheLanguage)
{
    const QString file = test::NewTempFolder() + "/Test.lng";
    // Two messages are translated and nothing else, one for a single format and one for the entry
    // that covers all files.
    ASSERT_TRUE(test::WriteAll(file, "[MSG]\r\nmsgIco=Windows-Symbol\r\nmsgAll=Alle Formate\r\n"));
    Lang.SetFileName(file);
    EXPECT_EQ(FilterTexts(TFileList::flSave)[1], "Windows-Symbol (*.ico)");
    EXPECT_EQ(FilterTexts(TFileList::flOpen)[0], "Alle Formate (*)");
    // Lang is shared by the whole program, so it is set back; the check after it shows that the
    // built-in text has returned.
    Lang.SetFileName(QString());
    EXPECT_EQ(FilterTexts(TFileList::flSave)[1], "Windows Icon (*.ico)");
}

TEST(SaveAs, TheStartingEntryFollowsKindAndPreferredType)
{
    using K = TDocumentKind;
    // Index counts from 1 in the save list. The preferred type counts where the kind can follow
    // it: an icon moves to 3 for ftMacIcon but stays at 2 for ftPng, and a strip follows ftBmp and
    // otherwise starts at PNG, 8.
    const struct {
        K Kind;
        TFileTypes Preferred;
        int Index;
    } cases[] = {
        {K::Icon, ftOther, 2},
        {K::Icon, ftMacIcon, 3},
        {K::Icon, ftPng, 2},
        {K::Cursor, ftMacIcon, 4},
        {K::AnimatedCursor, ftOther, 5},
        {K::AnimatedCursor, ftGif, 9},
        {K::AnimatedCursor, ftApng, 13},
        {K::Layered, ftOther, 1},
        {K::Layered, ftBmp, 6},
        {K::Layered, ftJpg, 7},
        {K::Layered, ftPng, 8},
        {K::Layered, ftGif, 9},
        {K::Layered, ftXpm, 10},
        {K::Layered, ftJpg2000, 11},
        {K::Layered, ftJpg2000CS, 11},
        {K::Layered, ftTiff, 12},
        {K::Layered, ftApng, 13},
        {K::Strip, ftBmp, 6},
        {K::Strip, ftPng, 8},
        {K::Strip, ftOther, 8},
        {K::Strip, ftGif, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveAsFilterIndex(c.Kind, c.Preferred), c.Index) << int(c.Kind) << " " << int(c.Preferred);
}

TEST(SaveAs, TheNameKeepsAWritableExtensionOrGetsTheEntrysOne)
{
    // A missing or unwritable extension is completed and not replaced, so name.txt with entry 2
    // becomes name.txt.ico. A writable one stays even if it belongs to another entry, as name.png
    // does, and keeps its case. Entries 0 and 14 lie outside the list and add nothing. Entry 13
    // adds .apng, although *.png comes first in its filter.
    const struct {
        const char* Chosen;
        int Index;
        const char* Written;
    } cases[] = {
        {"/d/name", 3, "/d/name.icns"},      {"/d/name.txt", 2, "/d/name.txt.ico"}, {"/d/name.ICO", 2, "/d/name.ICO"},
        {"/d/name.png", 2, "/d/name.png"},   {"/d/name", 13, "/d/name.apng"},       {"/d/name", 9, "/d/name.gif"},
        {"/d/name", 4, "/d/name.cur"},       {"/d/name", 8, "/d/name.png"},         {"/d/name", 0, "/d/name"},
        {"/d/name", 14, "/d/name"},          {"/d/name.jpeg", 1, "/d/name.jpeg"},   {"/d/name.j2k", 1, "/d/name.j2k"},
        {"/d/a.b.exe", 1, "/d/a.b.exe.vel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveAsFileName(QString::fromUtf8(c.Chosen), c.Index), QString::fromUtf8(c.Written)) << c.Chosen;
}

TEST(SaveAs, TheDialogStartsInTheDocumentsFolderWithItsName)
{
    // The last extension is cut off and no more, so a.b.icns starts as a.b. A name without a
    // folder gives an empty folder.
    const struct {
        const char* Hint;
        const char* Folder;
        const char* Name;
    } cases[] = {{"/home/u/icons/app.ico", "/home/u/icons", "app"},
                 {"/home/u/a.b.icns", "/home/u", "a.b"},
                 {"/home/u/README", "/home/u", "README"},
                 {"Untitled1", "", "Untitled1"}};
    for (const auto& c : cases) {
        const TSaveAsStart start = SaveAsStartOf(QString::fromUtf8(c.Hint));
        EXPECT_EQ(start.Folder, QString::fromUtf8(c.Folder)) << c.Hint;
        EXPECT_EQ(start.FileName, QString::fromUtf8(c.Name)) << c.Hint;
    }
}

TEST(DroppedFiles, OnlyLocalFilesInOrder)
{
    // A path of 309 characters, which must come through uncut. The files need not exist, since the
    // URLs are merely converted.
    const QString longName = "/tmp/" + QString(300, QLatin1Char('n')) + ".ico";
    EXPECT_EQ(DroppedFiles({QUrl::fromLocalFile("/a/one.ico"), QUrl("https://example.com/x.ico"),
                            QUrl::fromLocalFile(longName), QUrl("ftp://host/y.ico")}),
              (QStringList{"/a/one.ico", longName}));
}

// Replaces the window's opener by a recorder and sends drops to widgets directly, so opening can
// be tested without real files.
class FileCommandsInTheMainWindow : public test::MainWindowFixture {
protected:
    // The opener records every name and fails for names holding "damaged".
    void RecordOpens()
    {
        FWindow->SetFileOpener([this](const QString& fileName) {
            FOpened << fileName;
            // Sampled while the opener runs, as the busy cursor is gone again once the command
            // returns. With several files the last call's value remains.
            FBusyDuringOpen = FWindow->CursorMngr()->BusyCount();
            return !fileName.contains("damaged");
        });
    }
    // Sends the enter event before the drop, because Qt delivers a drop to the widget that
    // accepted the enter. Both events are handled before sendEvent returns, so the mime data may
    // live on the stack.
    void Drop(QWidget* Target, const QList<QUrl>& Urls)
    {
        QMimeData data;
        data.setUrls(Urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Target, &drop);
    }

    // Names in the order they were passed, including those whose opening failed.
    QStringList FOpened;
    // Stays at -1 until the opener has been called, which keeps that apart from a busy count of 0.
    int FBusyDuringOpen = -1;
};

TEST_F(FileCommandsInTheMainWindow, OpenPassesEveryChosenFileAndExtractOne)
{
    Start();
    RecordOpens();
    // The failing name stands in the middle to show that Open goes on to the next file after a
    // failure, unlike a drop.
    FDialogs.AnswerFile(TFileAnswer{{"/f/a.ico", "/f/damaged.ico", "/f/b.ico"}, 1});
    FWindow->Catalogue().Execute("actOpen");
    EXPECT_EQ(FOpened, (QStringList{"/f/a.ico", "/f/damaged.ico", "/f/b.ico"}));
    EXPECT_EQ(FBusyDuringOpen, 1);
    // The busy state must be released even though one of the files failed.
    EXPECT_EQ(FWindow->CursorMngr()->BusyCount(), 0);
    ASSERT_EQ(FDialogs.FileRequests.size(), 1u);
    EXPECT_EQ(FDialogs.FileRequests[0].Title, "Open");
    EXPECT_EQ(FDialogs.FileRequests[0].Kind, TFileDialogKind::fkOpenMultiple);
    EXPECT_EQ(FDialogs.FileRequests[0].Filters.size(), 16u);

    FOpened.clear();
    FDialogs.AnswerFile(TFileAnswer{{"/f/tool.exe"}, 2});
    FWindow->Catalogue().Execute("actExtract");
    // No answer stands for a cancelled dialog. FOpened must then hold the extracted file alone.
    FDialogs.AnswerFile(std::nullopt);
    FWindow->Catalogue().Execute("actOpen");
    EXPECT_EQ(FOpened, QStringList{"/f/tool.exe"});
    EXPECT_EQ(FDialogs.FileRequests[1].Title, "Extract");
    EXPECT_EQ(FDialogs.FileRequests[1].Kind, TFileDialogKind::fkOpen);
}

// A drop skips the web address, keeps the order and stops at the first file that fails: the
// damaged name is recorded, b.ico after it is not.
TEST_F(FileCommandsInTheMainWindow, DropsOpenUpToTheFirstFailureWhereverTheyFall)
{
    Start();
    RecordOpens();
    const QString longName = "/f/" + QString(300, QLatin1Char('x')) + ".ico";
    const QList<QUrl> urls{QUrl::fromLocalFile("/f/a.ico"), QUrl("https://example.com/evil.ico"),
                           QUrl::fromLocalFile(longName), QUrl::fromLocalFile("/f/damaged.ico"),
                           QUrl::fromLocalFile("/f/b.ico")};
    // The content of a docked panel is one of the targets, so a drop on a nested widget is covered
    // as well as one on the window itself.
    QWidget* panel = FWindow->findChild<QDockWidget*>("pnlColors")->widget();
    ASSERT_NE(panel, nullptr);
    for (QWidget* target : {static_cast<QWidget*>(FWindow.get()), static_cast<QWidget*>(FWindow->WorkSpace()), panel}) {
        FOpened.clear();
        Drop(target, urls);
        EXPECT_EQ(FOpened, (QStringList{"/f/a.ico", longName, "/f/damaged.ico"})) << target->objectName().toStdString();
    }
    FOpened.clear();
    // A closed window must ignore drops, although its object still exists and receives the events.
    FWindow->close();
    Drop(FWindow.get(), urls);
    EXPECT_TRUE(FOpened.isEmpty());
}

TEST_F(FileCommandsInTheMainWindow, SaveOfAnUntitledWindowAsksForAName)
{
    Start();
    ASSERT_TRUE(WinMngr->New(QString()));
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(16, 16, bc32Bits);
    // The preferred type decides the starting entry: ftMacIcon on an icon gives filter index 3,
    // checked below.
    icon->SetPreferedExtension(ftMacIcon);
    WinMngr->Selected()->SetImage(std::move(icon));
    WinMngr->Selected()->SetModified(true);
    QCoreApplication::processEvents();
    // The dialog is cancelled, as the test is about the request and not about writing a file.
    FDialogs.AnswerFile(std::nullopt);
    FWindow->Catalogue().Execute("actSave");
    ASSERT_EQ(FDialogs.FileRequests.size(), 1u);
    const TFileRequest& request = FDialogs.FileRequests[0];
    EXPECT_EQ(request.Title, "Save As");
    EXPECT_EQ(request.Kind, TFileDialogKind::fkSave);
    EXPECT_EQ(request.FilterIndex, 3);
    EXPECT_EQ(request.FileName, WinMngr->Selected()->GetCaptionHint());
    EXPECT_EQ(request.Filters.size(), 13u);
}

TEST_F(FileCommandsInTheMainWindow, ARealSaveDialogWritesTheIconIcotoolLists)
{
    // Skips the test where the external tool is not installed.
    if (!test::HaveTool("icotool"))
        GTEST_SKIP() << "icotool is missing";
    RegisterDocumentFormats();
    Start();
    TMessageBoxDialogService dialogs;
    // Takes the place of the scripted FDialogs so that a real dialog opens. The service is a local
    // object, so FDialogs is put back as soon as the command returns.
    SetDialogService(&dialogs);
    const QString folder = test::NewTempFolder();
    // The document's path supplies the dialog's starting folder, which is where the bare name
    // typed later ends up.
    ASSERT_TRUE(WinMngr->New(folder + "/start.ico"));
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(32, 32, bc32Bits);
    icon->AddNewImage(16, 16, bc32Bits);
    WinMngr->Selected()->SetImage(std::move(icon));
    WinMngr->Selected()->SetModified(true);
    QCoreApplication::processEvents();

    bool driven = false;
    // Queued before the command, since actSaveAs blocks while the dialog is open. The zero timer
    // fires inside the dialog's modal loop and finds it as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Save As");
        EXPECT_EQ(dialog->selectedNameFilter(), "Windows Icon (*.ico)");
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(name, nullptr);
        ASSERT_NE(types, nullptr);
        // The type is chosen first: choosing it may rewrite the name's extension.
        types->setFocus();
        // Home goes to the first entry and Down to the second, the Windows icon, whatever was
        // selected before.
        QTest::keyClick(types, Qt::Key_Home);
        QTest::keyClick(types, Qt::Key_Down);
        name->setFocus();
        name->selectAll();
        // Typed without an extension, so the .ico of the written file has to come from the chosen
        // type.
        QTest::keyClicks(name, "typed");
        QTest::keyClick(name, Qt::Key_Return);
        // Reached if the asserts above passed; they leave the lambda and not the test, so the flag
        // is checked after the command.
        driven = true;
    });
    FWindow->Catalogue().Execute("actSaveAs");
    SetDialogService(&FDialogs);
    EXPECT_TRUE(driven);
    const QString written = folder + "/typed.ico";
    ASSERT_TRUE(QFileInfo::exists(written));
    QByteArray listing;
    // The file is read by a separate program, which shows that it is a valid icon with both sizes
    // and not just one this program can read back.
    ASSERT_EQ(test::RunTool("icotool", {"-l", written}, &listing), 0);
    EXPECT_TRUE(listing.contains("--width=32 --height=32")) << listing.toStdString();
    EXPECT_TRUE(listing.contains("--width=16 --height=16")) << listing.toStdString();
    EXPECT_EQ(WinMngr->Selected()->GetCaptionHint(), written);
}

// Saves a mask through the menu, clears the selection, loads the file again and compares the
// pixels.
TEST_F(FileCommandsInTheMainWindow, ASelectionSavedAndLoadedThroughTheMenuComesBackEqual)
{
    RegisterDocumentFormats();
    Start();
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(WinMngr->New(folder + "/masked.ico"));
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(24, 24, bc32Bits);
    WinMngr->Selected()->SetImage(std::move(icon));
    TSelection& selection = *WinMngr->Selected()->GetImage()->FSelection;
    // A grey mask: opaque grey levels, as the selection keeps them.
    TGPBitmap mask(24, 24);
    // The formula yields a grey level and the factor 0x010101 copies it into three channels: x =
    // 5, y = 3 gives 185 + 33 = 218, or 0xFFDADADA.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            mask.ScanLine(y)[x] = 0xFF000000u | uint32_t((x * 37 + y * 11) & 0xFF) * 0x010101u;
    selection.SetMask(mask);
    // Taken from the selection and not from the painted bitmap, so the comparison is with the mask
    // as the selection holds it.
    const TGPBitmap saved = selection.FMask;
    QCoreApplication::processEvents();

    const QString file = folder + "/mask.png";
    FDialogs.AnswerFile(TFileAnswer{{file}, 1});
    ASSERT_TRUE(FWindow->Action("actSaveSelection")->isEnabled());
    FWindow->Action("actSaveSelection")->trigger();
    ASSERT_TRUE(QFileInfo::exists(file));
    // The mask must be gone before loading, otherwise the final comparison would pass without the
    // file being read.
    SelMngr->Deselect();
    ASSERT_FALSE(selection.HasMask());
    QCoreApplication::processEvents();
    FDialogs.AnswerFile(TFileAnswer{{file}, 1});
    FWindow->Action("actLoadSelection")->trigger();
    ASSERT_TRUE(selection.HasMask());
    EXPECT_TRUE(test::SameArgb(selection.FMask, saved));

    ASSERT_EQ(FDialogs.FileRequests.size(), 2u);
    // Saving and loading a selection both offer PNG alone, with the same default suffix.
    for (const TFileRequest& request : FDialogs.FileRequests) {
        ASSERT_EQ(request.Filters.size(), 1u);
        EXPECT_EQ(TMessageBoxDialogService::FilterText(request.Filters[0]), "Portable Network Graphic (*.png)");
        EXPECT_EQ(request.DefaultSuffix, "png");
    }
    EXPECT_EQ(FDialogs.FileRequests[0].Title, "Save As");
    EXPECT_EQ(FDialogs.FileRequests[0].FileName, "Untitled");
    EXPECT_EQ(FDialogs.FileRequests[1].Title, "Open");
}

TEST_F(FileCommandsInTheMainWindow, TheOpenDialogListsNamesWithoutRegardToCase)
{
    const QString folder = test::NewTempFolder();
    // The content does not matter, as the dialog filters by name. A.ICO tests the case, and ._d
    // has a leading dot, which hides a file on Unix.
    for (const char* name : {"A.ICO", "b.ico", "c.png", "._d"})
        ASSERT_TRUE(test::WriteAll(folder + "/" + name, "x"));
    Start();
    TFileRequest request = FWindow->FileCommands().OpenRequest();
    request.Folder = folder;
    // Counted from 1 in the open list, where entry 3 is the Windows icon because the entry for all
    // formats comes first.
    request.FilterIndex = 3;
    // The dialog is shown without a modal loop, so the test can go on and inspect it directly.
    const auto dialog = TMessageBoxDialogService::CreateFileDialog(request);
    dialog->show();
    auto* list = dialog->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    // Reads the rows under the list's current root and sorts them, so the dialog's own sort order
    // has no influence.
    const auto names = [&] {
        QStringList shown;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            shown << list->model()->index(row, 0, list->rootIndex()).data().toString();
        shown.sort();
        return shown;
    };
    // The dialog lists the folder in the background.
    const QStringList icons{"A.ICO", "b.ico"};
    // Compares the whole list, so c.png and ._d must be absent. The wait ends as soon as the names
    // match and gives up after 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return names() == icons; }, 10000)) << names().join(' ').toStdString();
    // Filters counts from 0, so 15 is the last of the 16 entries, the Macintosh binaries with the
    // pattern ._*. The dotted file must be listed under it.
    dialog->selectNameFilter(TMessageBoxDialogService::FilterText(request.Filters[15]));
    EXPECT_TRUE(QTest::qWaitFor([&] { return names() == QStringList{"._d"}; }, 10000))
        << names().join(' ').toStdString();
}

} // namespace velto
