/*
 * Drives the resource commands through the main window: the menu actions that open the icon and
 * cursor editors, the Extract command, and opening a library file directly. Dialogs here run
 * modally and block the call that opens them, so a test first arms a callback with WhenModal, then
 * triggers the action, and checks the values that the callback stored once the call returns. Input
 * libraries are made on the spot with icotool and mingw-w64, by the resource editor itself, or
 * byte by byte for the Macintosh case. Extracted groups end up as documents in WinMngr, where
 * their images are compared with the input.
 */
#include "Batch/Widgets/ResourceCommands.h"
#include "Batch/Extractors.h"
#include "Batch/Widgets/FormExtract.h"
#include "Batch/Widgets/FormResEditor.h"
#include "MainWindow/MainMenus.h"
#include "MainWindow/MainWindowFixture.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "ResourceFixture.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

namespace velto {

namespace {

class ResourceCommands : public test::MainWindowFixture {
public:
    void Begin()
    {
        // Called first in each test. The formats and the extraction of resource files are
        // registered before the window starts, and the commands are connected after Start, because
        // they need the window and its catalogue.
        RegisterDocumentFormats();
        RegisterFileRoadExtraction();
        Start();
        ConnectResourceCommands(FWindow->Catalogue(), *FWindow);
        FWindow->Catalogue().UpdateAll();
        FFolder = test::NewTempFolder();
    }
    QString FFolder;
};

QMenu* SubMenu(const QList<QAction*>& Actions, const QString& Title)
{
    for (QAction* action : Actions)
        if (action->menu() && action->text().remove('&') == Title)
            return action->menu();
    return nullptr;
}

QAction* Item(QMenu* Menu, const QString& Name)
{
    // Accepting null lets a SubMenu lookup that found nothing be passed straight in; the test then
    // fails on its own null check instead of crashing here.
    if (!Menu)
        return nullptr;
    for (QAction* action : Menu->actions())
        if (action->objectName() == Name)
            return action;
    return nullptr;
}

struct TEditorSeen {
    // Remains false when no editor appeared or the modal window was of another class, since a
    // failed assertion in the callback leaves only the callback.
    bool Shown = false;
    QString Title;
    QString NewCaption;
    TResType Kind = rtIcon;
    QString FileName;
    QStringList Captions;
};

// Looks at the resource editor once it runs, then closes it.
void WhenEditor(TEditorSeen& Seen)
{
    // Must be armed before the action that opens the editor, because that call returns only after
    // the editor has closed. Seen is held by reference and has to live until then; the values are
    // copied out while the editor still exists.
    test::WhenModal([&Seen](QWidget* modal) {
        auto* editor = qobject_cast<TfrmResEditor*>(modal);
        ASSERT_NE(editor, nullptr);
        test::WaitForFirstActivation(editor);
        Seen.Shown = true;
        Seen.Title = editor->windowTitle();
        Seen.NewCaption = editor->actNew->text();
        Seen.Kind = editor->ResType();
        Seen.FileName = editor->FileName;
        Seen.Captions = test::ResourceFixture::Captions(*editor->lstIcons);
        QTest::mouseClick(editor->btnClose, Qt::LeftButton);
    });
}

QString WritePicture(const QString& Path, int Side, uint32_t Argb)
{
    QImage image(Side, Side, QImage::Format_ARGB32);
    image.fill(Argb);
    // An empty path reports a failed save.
    return image.save(Path) ? Path : QString();
}

} // namespace

TEST_F(ResourceCommands, MenusOpenTheEditorOfTheirKind)
{
    Begin();
    QMenu* file = SubMenu(FWindow->Menus().MenuBar->actions(), "File");
    QMenu* tools = SubMenu(FWindow->Menus().MenuBar->actions(), "Tools");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(tools, nullptr);
    const struct {
        // A function rather than a pointer, so the action is looked up when its case runs and a
        // missing one fails under that case's trace.
        std::function<QAction*()> Find;
        const char* Title;
        const char* NewCaption;
        TResType Kind;
    } cases[] = {
        {[&] { return Item(SubMenu(file->actions(), "New"), "actNewIcl"); }, "Icon Resource Editor", "New Icon Library",
         rtIcon},
        {[&] { return Item(FWindow->Menus().NewDropDown, "actNewCul"); }, "Cursor Resource Editor",
         "New Cursor Library", rtCursor},
        {[&] { return Item(tools, "actResEditIcl"); }, "Icon Resource Editor", "New Icon Library", rtIcon},
        {[&] { return Item(tools, "actResEditCul"); }, "Cursor Resource Editor", "New Cursor Library", rtCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        QAction* action = c.Find();
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isEnabled());
        TEditorSeen seen;
        WhenEditor(seen);
        // Returns after the callback has closed the editor, so seen is complete on the next line.
        action->trigger();
        ASSERT_TRUE(seen.Shown);
        EXPECT_EQ(seen.Title, c.Title);
        EXPECT_EQ(seen.NewCaption, c.NewCaption);
        EXPECT_EQ(seen.Kind, c.Kind);
        EXPECT_EQ(seen.FileName, "Untitled");
    }
}

TEST_F(ResourceCommands, ExtractOpensTheChosenGroupsAsDocuments)
{
    Begin();
    const QString a = FFolder + "/a.ico";
    const QString b = FFolder + "/b.ico";
    if (test::RunTool("icotool", {"-c", "-o", a, WritePicture(FFolder + "/a16.png", 16, 0xFFFF0000),
                                  WritePicture(FFolder + "/a32.png", 32, 0xFF00FF00)}) != 0 ||
        test::RunTool("icotool", {"-c", "-o", b, WritePicture(FFolder + "/b48.png", 48, 0xFF0000FF)}) != 0)
        GTEST_SKIP() << "icotool missing";
    const QString dll =
        test::BuildResourceDll(FFolder, "lib", QString("1 ICON \"%1\"\n2 ICON \"%2\"\n").arg(a, b), false);
    if (dll.isEmpty() || !test::HaveTool("wrestool"))
        GTEST_SKIP() << "mingw-w64 tools or wrestool missing";
    // Answers the file dialog that the command opens before the Extract dialog.
    FDialogs.AnswerFile(TFileAnswer{{dll}});
    QString title;
    test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmExtract*>(modal);
        ASSERT_NE(dialog, nullptr);
        test::WaitForFirstActivation(dialog);
        title = dialog->windowTitle();
        QTest::mouseClick(dialog->lstRes->InnerImage(), Qt::LeftButton, {},
                          test::ResourceFixture::Cell(*dialog->lstRes, 0));
        // Control adds the second cell to the selection; a plain click would leave just one group
        // chosen and one document opened.
        QTest::mouseClick(dialog->lstRes->InnerImage(), Qt::LeftButton, Qt::ControlModifier,
                          test::ResourceFixture::Cell(*dialog->lstRes, 1));
        dialog->lstRes->setFocus();
        QTest::keyClick(dialog->lstRes, Qt::Key_Return);
    });
    QMenu* file = SubMenu(FWindow->Menus().MenuBar->actions(), "File");
    ASSERT_NE(Item(file, "actExtract"), nullptr);
    Item(file, "actExtract")->trigger();
    EXPECT_EQ(title, "Extract - " + dll);
    ASSERT_EQ(WinMngr->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Resources are numbered from 1 and windows from 0, so window 0 is compared with group 1,
        // which holds the 16 and 32 pixel images.
        const QString group = FFolder + QString("/group%1.ico").arg(i + 1);
        ASSERT_EQ(test::RunTool("wrestool", {"-x", "--type=14", QString("--name=%1").arg(i + 1), "-o", group, dll}), 0);
        QStringList sizes;
        QByteArray out;
        test::RunTool("icotool", {"-l", group}, &out);
        for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
            // Takes the text after "--width=" up to the next space, so "--width=16 --height=16"
            // yields 16 here and 16 for the height.
            const QString width = line.section("--width=", 1).section(' ', 0, 0);
            const QString height = line.section("--height=", 1).section(' ', 0, 0);
            sizes << width + "x" + height;
        }
        TVTMultiImage* doc = WinMngr->GetWindow(i)->GetImage();
        QStringList ours;
        for (int f = 0; f < doc->GetImageCount(); ++f)
            ours << QString("%1x%2").arg(doc->GetImage(f)->GetWidth()).arg(doc->GetImage(f)->GetHeight());
        // Sorted on both sides because the order of the images within a group is not what is being
        // tested.
        sizes.sort();
        ours.sort();
        EXPECT_EQ(ours, sizes);
    }
}

TEST_F(ResourceCommands, ACursorLibraryOpensOnCursorsAndEditsTheLibrary)
{
    Begin();
    // The size and hot spot are all above 255, so a value squeezed into one byte would show: 300
    // would become 44 and 260 would become 4.
    const QString cur = test::WriteIcon(FFolder + "/hot.cur", true, {{test::Png(320, 300, 1), 0, 0, 300, 260}});
    const QString cul = FFolder + "/hot.cul";
    {
        // The library is made with the editor itself. The scope destroys that editor before the
        // library is opened, so the one seen later is a new window.
        std::unique_ptr<TfrmResEditor> maker(CreateForm<TfrmResEditor>());
        maker->SetResType(rtCursor);
        maker->show();
        QApplication::processEvents();
        maker->AddFiles({cur});
        FDialogs.AnswerFile(TFileAnswer{{cul}});
        ASSERT_TRUE(maker->Save());
    }
    struct {
        bool Selector = false;
        bool Edit = false;
        QString Type;
        QStringList Captions;
    } seen;
    TEditorSeen editor;
    test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmExtract*>(modal);
        ASSERT_NE(dialog, nullptr);
        test::WaitForFirstActivation(dialog);
        seen.Selector = dialog->cmbType->isVisible();
        seen.Edit = dialog->btnEdit->isVisible();
        seen.Type = dialog->cmbType->currentText();
        seen.Captions = test::ResourceFixture::Captions(*dialog->lstRes);
        // Armed from inside the first callback, because clicking Edit opens the second modal
        // window.
        WhenEditor(editor);
        QTest::mouseClick(dialog->btnEdit, Qt::LeftButton);
    });
    ASSERT_TRUE(FWindow->OpenFile(cul));
    EXPECT_TRUE(seen.Selector);
    EXPECT_TRUE(seen.Edit);
    EXPECT_EQ(seen.Type, "Cursors");
    // The number in the list, the name taken from hot.cur, and the number of images in the group.
    EXPECT_EQ(seen.Captions, QStringList{"1: hot (1)"});
    ASSERT_TRUE(editor.Shown);
    EXPECT_EQ(editor.Kind, rtCursor);
    EXPECT_EQ(editor.FileName, cul);
    EXPECT_EQ(editor.Captions, QStringList{"hot"});

    // Extracted, the cursor keeps its hot spot.
    test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmExtract*>(modal);
        ASSERT_NE(dialog, nullptr);
        test::WaitForFirstActivation(dialog);
        QTest::mouseClick(dialog->btnExtract, Qt::LeftButton);
    });
    // The same file is opened again, this time leaving the dialog through Extract, which produces
    // the document.
    ASSERT_TRUE(FWindow->OpenFile(cul));
    ASSERT_EQ(WinMngr->GetCount(), 1);
    auto* cursor = dynamic_cast<TVTCursor*>(WinMngr->GetWindow(0)->GetImage());
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(cursor->GetImageCount(), 1);
    EXPECT_EQ(cursor->GetImage(0)->GetWidth(), 320);
    auto* frame = dynamic_cast<TVTImageCursor*>(cursor->GetImage(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->FHotSpotX, 300);
    EXPECT_EQ(frame->FHotSpotY, 260);
}

namespace {

void AppendBig32(QByteArray& Bytes, uint32_t Value)
{
    // Highest byte first, the order Macintosh files use: 256 becomes 00 00 01 00.
    for (int shift = 24; shift >= 0; shift -= 8)
        Bytes.append(char((Value >> shift) & 0xFF));
}

void AppendBig16(QByteArray& Bytes, uint32_t Value)
{
    Bytes.append(char((Value >> 8) & 0xFF));
    Bytes.append(char(Value & 0xFF));
}

// An AppleSingle file whose resource fork holds one 'icns' resource.
QByteArray AppleSingle(const QByteArray& Icns)
{
    QByteArray data;
    // In a resource fork's data area each resource is preceded by its length.
    AppendBig32(data, uint32_t(Icns.size()));
    data += Icns;
    QByteArray types;
    // Both counts in the map are stored as one less than the real number, hence the zeros.
    AppendBig16(types, 0); // one type
    types += "icns";
    AppendBig16(types, 0); // one resource
    // The list of resources starts 10 bytes into the type list: 2 for the count of types and 8 for
    // the one type entry.
    AppendBig16(types, 2 + 8);
    AppendBig16(types, 128);
    // The resource has the id 128, and 0xFFFF says that it has no name. The next four bytes hold
    // its attributes and its offset in the data area, both 0, and the last four are reserved.
    AppendBig16(types, 0xFFFF);
    AppendBig32(types, 0);
    AppendBig32(types, 0);
    // The map starts with 24 bytes left zero, followed by two offsets of 2 bytes, so the type list
    // begins at 28. The types take 2 + 8 + 12 = 22 bytes, which puts the empty name list at 50,
    // the end of the map.
    QByteArray map(24, '\0');
    AppendBig16(map, 28);
    AppendBig16(map, uint32_t(28 + types.size()));
    map += types;
    QByteArray fork;
    // The fork header gives the offsets of data and map, then their lengths. It takes 16 bytes and
    // is padded to 256, where the data begins; an icon of 1000 bytes makes 1004 bytes of data and
    // puts the map at 1260.
    AppendBig32(fork, 256);
    AppendBig32(fork, 256 + uint32_t(data.size()));
    AppendBig32(fork, uint32_t(data.size()));
    AppendBig32(fork, uint32_t(map.size()));
    fork.append(256 - 16, '\0');
    fork += data + map;
    QByteArray file;
    AppendBig32(file, 0x00051600u);
    AppendBig32(file, 0x00020000u);
    file.append(16, '\0');
    // One entry follows, with id 2 for the resource fork. The file header takes 4 + 4 + 16 + 2 =
    // 26 bytes and the entry 12, so the fork starts at 38.
    AppendBig16(file, 1);
    AppendBig32(file, 2);
    AppendBig32(file, 26 + 12);
    AppendBig32(file, uint32_t(fork.size()));
    return file + fork;
}

} // namespace

TEST_F(ResourceCommands, AMacintoshFileOffersNeitherKindsNorEditing)
{
    Begin();
    const QString png = WritePicture(FFolder + "/m32.png", 32, 0xFF3060A0);
    const QString icns = FFolder + "/m.icns";
    if (!test::HaveTool("png2icns") || test::RunTool("png2icns", {icns, png}) != 0)
        GTEST_SKIP() << "png2icns missing";
    const QString apple = FFolder + "/apple.bin";
    ASSERT_TRUE(test::WriteAll(apple, AppleSingle(test::ReadAll(icns))));
    // Both start as true, so the test also fails if the dialog never appears and the callback does
    // not run.
    bool selector = true;
    bool edit = true;
    QStringList captions;
    test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmExtract*>(modal);
        ASSERT_NE(dialog, nullptr);
        test::WaitForFirstActivation(dialog);
        selector = dialog->cmbType->isVisible() || dialog->lblType->isVisible();
        edit = dialog->btnEdit->isVisible();
        captions = test::ResourceFixture::Captions(*dialog->lstRes);
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    });
    // Opening counts as successful even though the dialog is cancelled; the absence of new windows
    // is checked separately.
    ASSERT_TRUE(FWindow->OpenFile(apple));
    EXPECT_FALSE(selector);
    EXPECT_FALSE(edit);
    EXPECT_EQ(captions.size(), 1);
    EXPECT_EQ(WinMngr->GetCount(), 0);
}

} // namespace velto
