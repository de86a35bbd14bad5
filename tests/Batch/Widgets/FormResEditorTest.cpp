/*
 * Drives the resource editor form the way a user does and checks the libraries and programs it
 * writes. Answers for file dialogs and message boxes are queued on FDialogs before the action that
 * needs them, and FDialogs keeps the requests and messages for checking afterwards. The properties
 * dialog is modal, so two helpers arm a handler first and then open it. Saved files are read back
 * with the extractor classes, with the PE reader and, where installed, with wrestool and icotool.
 */
#include "Batch/Widgets/FormResEditor.h"
#include "Batch/Extractors.h"
#include "Batch/Widgets/FormResProperties.h"
#include "Platform/PEResourceReader.h"
#include "ResourceFixture.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QUrl>

#include <atomic>
#include <thread>

namespace velto {

namespace {

using ResEditor = test::ResourceFixture;

// A real executable to edit; the test that copies it is skipped where this path does not exist.
const QString Stub = QStringLiteral("/usr/share/nsis/Stubs/zlib-x86-unicode");

// Types the display name in the properties dialog of the selected item and presses Enter.
void NameInProperties(TfrmResEditor& Editor, int Index, const QString& Name)
{
    QWidget* image = Editor.lstIcons->InnerImage();
    const QPoint cell = test::ResourceFixture::Cell(*Editor.lstIcons, Index);
    QTest::mouseClick(image, Qt::LeftButton, {}, cell);
    QTest::mouseDClick(image, Qt::LeftButton, {}, cell);
    bool driven = false;
    // The handler is armed between the double click and the final release, because the dialog is
    // expected to open during that release. A failed ASSERT inside the lambda leaves just the
    // lambda, so driven stays false and the check at the end also reports it.
    test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmResProp*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->edtName->setFocus();
        dialog->edtName->selectAll();
        for (const QChar c : Name) {
            // keyClick takes a char, so a character outside ASCII is sent as a key event that
            // carries the text and no key code. In "Bêta" this applies to the second letter.
            if (c.unicode() < 128)
                QTest::keyClick(dialog->edtName, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, dialog->edtName, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QTest::keyClick(dialog->edtName, Qt::Key_Return);
        driven = true;
    });
    QTest::mouseRelease(image, Qt::LeftButton, {}, cell);
    EXPECT_TRUE(driven);
}

// Sets the resource name (and language) of the selected item through the dialog.
void RenameInProperties(TfrmResEditor& Editor, const QString& ResName, uint16_t Language = 0)
{
    // Armed before the trigger, since the dialog has to be answered while trigger() is still
    // running.
    test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmResProp*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->edtResName->setFocus();
        dialog->edtResName->selectAll();
        QTest::keyClicks(dialog->edtResName, ResName);
        // Set on each call, so leaving Language out selects 0, the neutral language, rather than
        // keeping the one the item had.
        dialog->SetLanguageID(Language);
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    Editor.actProperties->trigger();
}

// The raw bytes of every resource of a file, by type, name and language.
std::map<QString, QByteArray> Resources(const QString& File)
{
    // Keys read type/name/language, so the prefix "#14/" finds the icon groups. A resource that
    // fails to load is kept as "?" and still shows up in a comparison; a file that cannot be
    // opened gives an empty map.
    std::map<QString, QByteArray> all;
    TPEResourceReader reader;
    if (!reader.Open(File))
        return all;
    for (const TResourceType& type : reader.GetTypes())
        for (const TResourceName& name : type.Names)
            for (const uint16_t language : reader.GetLanguages(type.Type, name.Name))
                all[type.Type.ToText() + "/" + name.Name.ToText() + "/" + QString::number(language)] =
                    reader.Load(type.Type, name.Name, language).value_or(QByteArray("?"));
    return all;
}

} // namespace

TEST_F(ResEditor, NewIconLibraryIsBuiltNamedSavedAndReopened)
{
    // The 256 pixel image is given width and height 0, because an icon directory holds each in one
    // byte and 0 stands for 256.
    const QString a =
        Icon("alpha.ico", {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}, {test::Png(256, 256, 2), 0, 0, 1, 32}});
    const QString b = Icon("beta.ico", {{test::MakeBitmapImage(32, 3), 32, 32, 1, 32}});
    auto editor = Editor(rtIcon);
    EXPECT_EQ(editor->windowTitle(), "Icon Resource Editor");
    EXPECT_EQ(editor->actNew->text(), "New Icon Library");
    EXPECT_FALSE(editor->actSave->isEnabled());
    FDialogs.AnswerFile(TFileAnswer{{a, b}});
    Click(*editor, editor->actAdd);
    // Adding alpha a second time makes a third item: equal captions are allowed, and the numbering
    // goes on to #3.
    FDialogs.AnswerFile(TFileAnswer{{a}});
    Click(*editor, editor->actAdd);
    ASSERT_EQ(FDialogs.FileRequests.size(), 2u);
    EXPECT_EQ(FDialogs.FileRequests[0].Kind, TFileDialogKind::fkOpenMultiple);
    EXPECT_EQ(FDialogs.FileRequests[0].Filters[0].Patterns, QStringList{"*.ico"});
    EXPECT_EQ(Captions(*editor->lstIcons), (QStringList{"alpha", "beta", "alpha"}));
    EXPECT_EQ(ResNames(*editor->lstIcons), (QStringList{"#1", "#2", "#3"}));
    EXPECT_FALSE(dynamic_cast<TGDIListItemPicture*>(editor->lstIcons->GetItem(1))->Picture().IsNull());
    EXPECT_TRUE(editor->actSave->isEnabled());

    NameInProperties(*editor, 1, QString::fromUtf8("Bêta"));
    EXPECT_EQ(Captions(*editor->lstIcons), (QStringList{"alpha", QString::fromUtf8("Bêta"), "alpha"}));

    const QString library = FFolder + "/lib.icl";
    FDialogs.AnswerFile(TFileAnswer{{library}});
    Click(*editor, editor->actSave);
    ASSERT_EQ(FDialogs.FileRequests.size(), 3u);
    EXPECT_EQ(FDialogs.FileRequests[2].Kind, TFileDialogKind::fkSave);
    EXPECT_EQ(FDialogs.FileRequests[2].DefaultSuffix, "icl");
    EXPECT_EQ(FDialogs.FileRequests[2].FileName, "Untitled");
    EXPECT_EQ(MessageTexts(), QStringList{"File saved successfully!"});
    // The form disappears after a successful save; pending events are run first so that this has
    // taken effect.
    QApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
    // The exact listing, hidden files included, shows that no temporary or backup file stays
    // beside a library saved for the first time.
    EXPECT_EQ(QDir(FFolder).entryList(QDir::Files | QDir::Hidden), (QStringList{"alpha.ico", "beta.ico", "lib.icl"}));

    if (test::HaveTool("wrestool") && test::HaveTool("icotool")) {
        // Type 14 is the icon group. The names 1 to 3 are the numbers the editor showed as #1 to
        // #3, stored with language 0.
        const QStringList listing = test::Wrestool(library);
        for (int group = 1; group <= 3; ++group)
            EXPECT_TRUE(listing.contains(QString("--type=14 --name=%1 --language=0").arg(group))) << group;
        EXPECT_TRUE(listing.contains("--type=301 --name=1 --language=0")) << listing.join('\n').toStdString();
        // Group 3 was added from alpha again, so sources[2] is a. Comparing image lists shows that
        // both of alpha's images, the bitmap and the PNG, survive the way into the library and out
        // again.
        const QStringList sources = {a, b, a};
        for (int group = 1; group <= 3; ++group) {
            const QString out = FFolder + QString("/g%1.ico").arg(group);
            ASSERT_EQ(
                test::RunTool("wrestool", {"-x", "--type=14", QString("--name=%1").arg(group), "-o", out, library}), 0);
            EXPECT_EQ(test::IcotoolList(out), test::IcotoolList(sources[group - 1])) << group;
        }
    }

    // Reopened from the Open button's recent list, the captions are the names typed.
    editor.reset();
    // A second form has to take the recent entry and the captions from what was stored, since the
    // first editor is already destroyed.
    auto again = Editor(rtIcon);
    ASSERT_FALSE(again->mnuRecent->actions().isEmpty());
    again->mnuRecent->actions().first()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(again->FileName, library);
    EXPECT_EQ(Captions(*again->lstIcons), (QStringList{"alpha", QString::fromUtf8("Bêta"), "alpha"}));
    EXPECT_EQ(again->lblFileName->text(), library);
}

TEST_F(ResEditor, CursorLibraryKeepsHotSpots)
{
    // The hot spot 300, 260 does not fit in single bytes, and the picture is larger than 256
    // pixels, so its directory size is given as 0.
    const QString c = test::WriteIcon(FFolder + "/big.cur", true, {{test::Png(320, 300, 1), 0, 0, 300, 260}});
    auto editor = Editor(rtCursor);
    EXPECT_EQ(editor->windowTitle(), "Cursor Resource Editor");
    EXPECT_EQ(editor->actNew->text(), "New Cursor Library");
    FDialogs.AnswerFile(TFileAnswer{{c}});
    Click(*editor, editor->actAdd);
    EXPECT_EQ(Captions(*editor->lstIcons), QStringList{"big"});
    const QString library = FFolder + "/arrows.cul";
    FDialogs.AnswerFile(TFileAnswer{{library}});
    Click(*editor, editor->actSave);
    EXPECT_EQ(FDialogs.FileRequests.back().DefaultSuffix, "cul");
    EXPECT_EQ(FDialogs.FileRequests.back().Filters[0].Patterns, QStringList{"*.cul"});
    ASSERT_EQ(MessageTexts(), QStringList{"File saved successfully!"});
    if (test::HaveTool("wrestool")) {
        EXPECT_TRUE(test::Wrestool(library).contains("--type=12 --name=1 --language=0"));
    }
    TCursorExtract cursors(library, false);
    ASSERT_EQ(cursors.IconNumber(), 1);
    EXPECT_EQ(cursors.GetName(0), "big");
    ASSERT_TRUE(cursors.Extract(0, FFolder + "/back.cur"));
    const QByteArray back = test::ReadAll(FFolder + "/back.cur");
    // The reads below need the 6 byte header and one 16 byte directory entry, 22 bytes together.
    ASSERT_GE(back.size(), 22);
    // In a cursor file the hot spot is two little-endian words at offsets 10 and 12: 300 is stored
    // as 0x2C 0x01, which gives 44 + 256. The casts keep a byte above 127 from turning negative.
    EXPECT_EQ(uint8_t(back[10]) | uint8_t(back[11]) << 8, 300);
    EXPECT_EQ(uint8_t(back[12]) | uint8_t(back[13]) << 8, 260);
}

TEST_F(ResEditor, ChangingAProgramsIconKeepsEverythingElse)
{
    if (!QFileInfo::exists(Stub) || !test::HaveTool("wrestool") || !test::HaveTool("icotool"))
        GTEST_SKIP() << "nsis stubs, wrestool or icotool missing";
    const QString exe = FFolder + "/setup.exe";
    ASSERT_TRUE(QFile::copy(Stub, exe));
    // QFile::copy carries over the permissions of the source, so the copy of a read-only stub
    // needs owner write access before the editor can save to it.
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::WriteOwner);
    // Taken before the edit: the bytes for the backup check, the map for comparing resource by
    // resource.
    const QByteArray original = test::ReadAll(exe);
    const auto before = Resources(exe);
    const QString icon =
        Icon("new.ico", {{test::Png(48, 48, 1), 48, 48, 1, 32}, {test::MakeBitmapImage(16, 2), 16, 16, 1, 32}});

    auto editor = Editor(rtIcon, exe);
    EXPECT_FALSE(editor->IsLib);
    ASSERT_EQ(ResNames(*editor->lstIcons), QStringList{"#103"});
    // With no display name to show, the caption falls back to the resource name.
    EXPECT_EQ(Captions(*editor->lstIcons), QStringList{"#103"});
    SelectOnly(*editor->lstIcons, 0);
    FDialogs.AnswerFile(TFileAnswer{{icon}});
    Click(*editor, editor->actChange);
    EXPECT_EQ(FDialogs.FileRequests.back().Kind, TFileDialogKind::fkOpen);
    auto* changed = dynamic_cast<TGDIListItemResource*>(editor->lstIcons->GetItem(0));
    ASSERT_NE(changed, nullptr);
    // Change swaps the images but keeps the identity of the group, so whatever refers to icon 103
    // in language 1033 still finds it.
    EXPECT_EQ(changed->FResName, "#103");
    EXPECT_EQ(changed->LanguageID, 1033);
    Click(*editor, editor->actSave);
    ASSERT_EQ(MessageTexts(), QStringList{"File saved successfully!"});

    // Saving over an existing program leaves its previous content, byte for byte, in a .bak file
    // beside it.
    EXPECT_EQ(test::ReadAll(exe + ".bak"), original);
    const QString out = FFolder + "/103.ico";
    ASSERT_EQ(test::RunTool("wrestool", {"-x", "--type=14", "--name=103", "-o", out, exe}), 0);
    EXPECT_EQ(test::IcotoolList(out), test::IcotoolList(icon));
    auto after = Resources(exe);
    for (const auto& [key, bytes] : before) {
        // Types 3 and 14 are the icon images and icon groups, which a changed icon has to rewrite;
        // the rest must come through untouched.
        if (key.startsWith("#3/") || key.startsWith("#14/"))
            continue;
        // A key missing after the save is created here as an empty array, which then differs from
        // any original that had content. This is why the map is not const.
        EXPECT_EQ(after[key], bytes) << key.toStdString();
    }
    // The new library above carries a type 301 resource; changing the icon of a program must not
    // add one.
    for (const auto& [key, bytes] : after)
        EXPECT_FALSE(key.startsWith("#301/")) << key.toStdString();
    if (test::HaveTool("objdump")) {
        // Exit code 0 means objdump could still parse the section table and the PE headers after
        // the rewrite.
        EXPECT_EQ(test::RunTool("objdump", {"-h", "-p", exe}), 0);
    }
}

TEST_F(ResEditor, EditRules)
{
    const QString a = Icon("a.ico", {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}});
    const QString b = Icon("b.ico", {{test::MakeBitmapImage(32, 2), 32, 32, 1, 32}});
    const QString png = FFolder + "/x.png";
    ASSERT_TRUE(test::WriteAll(png, test::Png(8, 8, 3)));
    auto editor = Editor(rtIcon);
    editor->AddFiles({a, b, a});
    ASSERT_EQ(ResNames(*editor->lstIcons), (QStringList{"#1", "#2", "#3"}));

    // Renaming: upper case; a pair that exists (also written "#0012" against "#12") is refused.
    SelectOnly(*editor->lstIcons, 0);
    // Becomes ABC with language 0, the pair that the last item runs into below.
    RenameInProperties(*editor, "abc");
    SelectOnly(*editor->lstIcons, 1);
    RenameInProperties(*editor, "#12", 1033);
    SelectOnly(*editor->lstIcons, 2);
    // Both attempts are refused and the item stays #3. This one matches ABC with the default
    // language 0; the next is read as #12 with 1033, which the second item already has.
    RenameInProperties(*editor, "ABC");
    RenameInProperties(*editor, "#0012", 1033);
    EXPECT_EQ(ResNames(*editor->lstIcons), (QStringList{"ABC", "#12", "#3"}));
    EXPECT_EQ(MessageTexts(), (QStringList{"The resource name and language pair already exists!",
                                           "The resource name and language pair already exists!"}));
    // Another language is another pair; leading zeros go.
    RenameInProperties(*editor, "#0012", 0);
    // Two items now share the name #12 and differ in language, 1033 against 0.
    EXPECT_EQ(ResNames(*editor->lstIcons), (QStringList{"ABC", "#12", "#12"}));

    // A just-added item deleted unsaved; the save still succeeds.
    SelectOnly(*editor->lstIcons, 0);
    Click(*editor, editor->actDelete);
    EXPECT_EQ(editor->lstIcons->GetCount(), 2);
    EXPECT_FALSE(editor->actDelete->isEnabled());
    const QString library = FFolder + "/rules.icl";
    FDialogs.AnswerFile(TFileAnswer{{library}});
    Click(*editor, editor->actSave);
    EXPECT_EQ(MessageTexts().last(), "File saved successfully!");
    TIcoExtract saved(library, false);
    // Groups with one name in two languages are saved and counted separately.
    ASSERT_EQ(saved.IconNumber(), 2);
    EXPECT_EQ(saved.GetResName(0), "#12");
    EXPECT_EQ(saved.GetResName(1), "#12");

    // Opened again: groups from the file keep their name and language in the dialog,
    // and Change keeps them too.
    auto again = Editor(rtIcon, library);
    ASSERT_EQ(again->lstIcons->GetCount(), 2);
    SelectOnly(*again->lstIcons, 1);
    // Neither the name nor language 7 reaches the item, because this group was read from the file.
    RenameInProperties(*again, "OTHER", 7);
    EXPECT_EQ(ResNames(*again->lstIcons), (QStringList{"#12", "#12"}));
    again->ChangeFile(b);
    auto* item = dynamic_cast<TGDIListItemResource*>(again->lstIcons->GetItem(1));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FResName, "#12");
    // The expected language is taken from the saved library, so the image and source path come
    // from b while the identity stays that of the file.
    EXPECT_EQ(item->LanguageID, saved.GetLangID(1));
    EXPECT_EQ(item->FFileName, b);

    // Not a Windows binary.
    FDialogs.Messages.clear();
    // Cleared so that no question about unsaved changes can join the single message expected
    // below.
    again->Modified = false;
    again->OpenFile(png);
    EXPECT_EQ(MessageTexts(), QStringList{"The file x.png is not a 32 or 64 bit Windows file!"});
}

TEST_F(ResEditor, UnsavedChangesAsk)
{
    const QString a = Icon("a.ico", {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}});
    const QString other = FFolder + "/other.icl";
    {
        // Builds a library with one group. The editors under test hold two items, so the item
        // count later tells which content is on show. Its save also puts it on the recent list.
        auto maker = Editor(rtIcon);
        maker->AddFiles({a});
        FDialogs.AnswerFile(TFileAnswer{{other}});
        ASSERT_TRUE(maker->Save());
    }
    FDialogs.Messages.clear();
    const struct {
        const char* Command;
        TMsgDlgBtn Answer;
        // True where the answer must leave the form open with its items and its unsaved state.
        bool Kept;
    } cases[] = {{"New", TMsgDlgBtn::mbCancel, true},      {"New", TMsgDlgBtn::mbNo, false},
                 {"Open", TMsgDlgBtn::mbCancel, true},     {"Open", TMsgDlgBtn::mbNo, false},
                 {"Recent", TMsgDlgBtn::mbCancel, true},   {"Recent", TMsgDlgBtn::mbNo, false},
                 {"Close", TMsgDlgBtn::mbCancel, true},    {"Close", TMsgDlgBtn::mbNo, false},
                 {"CloseBox", TMsgDlgBtn::mbCancel, true}, {"CloseBox", TMsgDlgBtn::mbNo, false},
                 {"Close", TMsgDlgBtn::mbYes, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " " + std::to_string(int(c.Answer)));
        auto editor = Editor(rtIcon);
        editor->AddFiles({a, a});
        // Cleared after the items are added, so that Messages[0] is the question; the answer is
        // queued before the command that raises it.
        FDialogs.Messages.clear();
        FDialogs.PressButton(c.Answer);
        const QString saved = FFolder + "/yes.icl";
        // Yes leads into a save, and an untitled library has to ask for a file name first.
        if (c.Answer == TMsgDlgBtn::mbYes)
            FDialogs.AnswerFile(TFileAnswer{{saved}});
        const std::string command = c.Command;
        if (command == "New")
            Click(*editor, editor->actNew);
        else if (command == "Open") {
            // After No the command goes on to its file dialog and needs an answer. After Cancel it
            // must not get that far, so none is queued.
            if (c.Answer == TMsgDlgBtn::mbNo)
                FDialogs.AnswerFile(TFileAnswer{{other}});
            Click(*editor, editor->actOpen);
        } else if (command == "Recent") {
            ASSERT_FALSE(editor->mnuRecent->actions().isEmpty());
            editor->mnuRecent->actions().first()->trigger();
            QApplication::processEvents();
        } else if (command == "Close")
            QTest::mouseClick(editor->btnClose, Qt::LeftButton);
        else
            editor->close();
        QApplication::processEvents();
        // A lower bound, because answering Yes can add the message about the successful save.
        ASSERT_GE(FDialogs.Messages.size(), 1u);
        EXPECT_EQ(FDialogs.Messages[0].Message, "Save changes to Untitled ?");
        EXPECT_EQ(FDialogs.Messages[0].Buttons.size(), 3u);
        if (c.Kept) {
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->lstIcons->GetCount(), 2);
            EXPECT_TRUE(editor->Modified);
        } else if (command == "Close" || command == "CloseBox") {
            EXPECT_FALSE(editor->isVisible());
        } else {
            EXPECT_FALSE(editor->Modified);
            // New leaves an empty list, and Open and Recent show the one group of other.icl. The
            // Yes case stays last in the table because yes.icl has two groups and would blur this
            // check if it headed the recent list.
            EXPECT_NE(editor->lstIcons->GetCount(), 2);
        }
        if (c.Answer == TMsgDlgBtn::mbYes) {
            EXPECT_EQ(TIcoExtract(saved, false).IconNumber(), 2);
        }
        // Cancel leaves the flag set; clearing it lets the form be destroyed without the question
        // coming up again.
        editor->Modified = false;
    }
}

} // namespace velto
