/*
 * Exercises the resource editor where it touches files and background work: converting 16-bit
 * libraries, failing saves, filling thumbnails, dropping files and remembering window places.
 * Input files are built or damaged byte by byte, and the checks compare whole files and folder
 * listings, so a changed byte or a leftover copy shows. For the thumbnail tests a SlowExtractor
 * replaces the editor's own extractor and stops in each read at a semaphore held in TReads, which
 * lets the test act while a read is known to be in flight. Dialog answers are queued before the
 * call that asks for them.
 */
#include "Batch/Extractors.h"
#include "Batch/Widgets/FormExtract.h"
#include "Batch/Widgets/FormResEditor.h"
#include "Batch/Widgets/ResourceCommands.h"
#include "Model/VTMultiImage.h"
#include "Platform/ByteOrder.h"
#include "Platform/TemplateLibrary.h"
#include "ResourceFixture.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSemaphore>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <thread>

namespace velto {

namespace {

using ResEditorJobs = test::ResourceFixture;

// Sorted by name so that tests can compare with a literal list, and with hidden files included so
// that leftovers cannot escape it.
QStringList FilesIn(const QString& Folder)
{
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Low byte first: 0x1234 is written as 34 12.
void Put16(QByteArray& Bytes, uint32_t Value)
{
    Bytes.append(char(Value & 0xFF));
    Bytes.append(char((Value >> 8) & 0xFF));
}

// A 16-bit library of one-image icon groups numbered from 10, with display names.
QByteArray SixteenBitLibrary(const std::vector<QByteArray>& Images, const QList<QByteArray>& Names)
{
    std::vector<test::TNEResource> resources;
    // Image numbers start at 1 and link each group to its picture.
    uint16_t member = 1;
    for (size_t i = 0; i < Images.size(); ++i) {
        QByteArray directory;
        Put16(directory, 0);
        Put16(directory, 1);
        Put16(directory, 1);
        // The directory states 16 x 16 for every entry, so the images passed in must have that
        // size.
        directory.append(char(16));
        directory.append(char(16));
        directory.append(2, '\0');
        Put16(directory, 1);
        Put16(directory, 32);
        // The 32-bit size goes out as two halves, low one first: 0x00010468 becomes 0x0468 and
        // 0x0001.
        Put16(directory, uint32_t(Images[i].size() & 0xFFFF));
        Put16(directory, uint32_t(Images[i].size() >> 16));
        Put16(directory, member);
        resources.push_back({RT_GROUP_ICON, uint16_t(10 + i), directory, {}, {}});
        // The number goes up only here, after the directory above has recorded it, so both
        // resources carry the same one.
        resources.push_back({RT_ICON, member++, Images[i], {}, {}});
    }
    // With no images the library still gets one resource of another type, which makes it a library
    // without icon groups and not an empty one.
    if (resources.empty())
        resources.push_back({10, 1, "data", {}, {}});
    return test::BuildNEFile(resources, Names);
}

// Appends a section after the last one, as data that other parts of the image may refer
// to, so that the resource section cannot grow.
QByteArray AppendSection(QByteArray File)
{
    // Offset 60 of the file holds the position of the PE header. The section table follows the 24
    // bytes of signature and file header and the optional header, whose size is read at +20; each
    // entry takes 40 bytes.
    const uint32_t nt = Le32(File.constData() + 60);
    const uint32_t table = nt + 24 + Le16(File.constData() + nt + 20);
    const uint32_t count = Le16(File.constData() + nt + 6);
    const qsizetype last = table + 40 * (count - 1);
    // The new section starts at the next 4096-byte boundary after the last one, measured by the
    // larger of its virtual and raw sizes. A section at 0x3000 with size 0x1234 ends at 0x4234,
    // which gives 0x5000.
    const uint32_t va = (Le32(File.constData() + last + 12) +
                         std::max(Le32(File.constData() + last + 8), Le32(File.constData() + last + 16)) + 0xFFF) &
                        ~0xFFFu;
    // File data is aligned to 512 bytes: a file of 0x1A10 bytes is padded to 0x1C00.
    const uint32_t raw = uint32_t(File.size() + 0x1FF) & ~0x1FFu;
    File.append(QByteArray(raw - File.size(), '\0'));
    File.append(QByteArray(0x200, 'd'));
    QByteArray header(40, '\0');
    header.replace(0, 5, ".data");
    SetLe32(header.data() + 8, 0x200);
    SetLe32(header.data() + 12, va);
    SetLe32(header.data() + 16, 0x200);
    SetLe32(header.data() + 20, raw);
    SetLe32(header.data() + 36, 0xC0000040);
    // Overwrites the 40 bytes behind the last table entry and inserts nothing, so every file
    // offset stays valid. The headers must have that much room left.
    File.replace(table + 40 * count, 40, header);
    // Only the low byte of the section count is written, which is enough while the new count stays
    // below 256.
    File[nt + 6] = char(count + 1);
    // The image size grows to the end of the new section, for which one page is enough.
    SetLe32(File.data() + nt + 24 + 56, va + 0x1000);
    return File;
}

// Gives each index its own opaque colour, such as 0xFF050301 for 0 and 0xFF0F0903 for 2. None is
// 0, the value Centre() returns for a missing picture.
uint32_t GroupColor(int Index)
{
    return 0xFF000000u | uint32_t((Index + 1) * 0x050301);
}

// What a slow extractor did; the test keeps it, as the window frees the extractor.
struct TReads {
    // Each permit lets one read finish, so the test decides how many thumbnails come through.
    QSemaphore Gate;
    // Gets a permit as each read begins; acquiring it proves that a read is under way.
    QSemaphore Entered;
    // Atomic because the reading thread writes these while the test's thread looks at them.
    std::atomic<int> Returned{0};
    std::atomic<bool> Overlapped{false};
};

// Groups whose thumbnails are one colour each and wait for the test's gate; it notes
// whether a read ran while the file's ".bak" copy existed (a save had begun).
class SlowExtractor : public TMultiImageExrtactor {
public:
    SlowExtractor(const QString& File, int Count, TReads& Reads)
        : TMultiImageExrtactor(File, false), FFile(File), FReads(Reads)
    {
        // The count is set directly, as no file is parsed for it.
        FIconNumber = Count;
    }
    bool Load(int, TVTMultiImage&) override { return false; }
    bool Extract(int, const QString&) override { return false; }
    QString GetResName(int Index) const override { return QString("#%1").arg(Index + 1); }
    int GetResCount(int) const override { return 1; }
    bool LoadThumbnail(int Index, TVTMultiImage& Doc) override
    {
        // Tested on both sides of the wait, since a save could begin while the read stands at the
        // gate.
        if (QFileInfo::exists(FFile + ".bak"))
            FReads.Overlapped = true;
        // Signalled before waiting. In the opposite order the test would hear of the read only
        // after letting it through.
        FReads.Entered.release();
        FReads.Gate.acquire();
        const int i = Doc.AddNewImage(16, 16, bc32Bits);
        Doc.GetImage(i)->FBitmap.Fill(GroupColor(Index));
        if (QFileInfo::exists(FFile + ".bak"))
            FReads.Overlapped = true;
        // Counted once the picture is complete but before it is handed back, so a full count does
        // not yet mean that the list shows it.
        ++FReads.Returned;
        return true;
    }

private:
    QString FFile;
    TReads& FReads;
};

// Returns 0 for an item that is not a picture or has none yet, which lets a test poll until a
// thumbnail has arrived.
uint32_t Centre(const TGDIListItem* Item)
{
    auto* picture = dynamic_cast<const TGDIListItemPicture*>(Item);
    if (!picture || picture->Picture().IsNull())
        return 0;
    const TGPBitmap& b = picture->Picture();
    return b.GetPixel(b.GetWidth() / 2, b.GetHeight() / 2);
}

} // namespace

TEST_F(ResEditorJobs, SixteenBitLibrariesAreConvertedOnRequest)
{
    const std::vector<QByteArray> images = {test::MakeBitmapImage(16, 1), test::MakeBitmapImage(16, 2),
                                            test::MakeBitmapImage(16, 3)};
    const QString old = FFolder + "/old.icl";
    ASSERT_TRUE(test::WriteAll(old, SixteenBitLibrary(images, {"ICL", "One", "Two", "Three"})));
    const QString empty = FFolder + "/empty.icl";
    ASSERT_TRUE(test::WriteAll(empty, SixteenBitLibrary({}, {})));
    const QString target = FFolder + "/old_32Bit.icl";
    auto editor = Editor(rtIcon);

    // No: the window stays as it was.
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    // The answer No was queued beforehand because the question comes up inside this call. No file
    // request may follow it.
    editor->OpenFile(old);
    EXPECT_EQ(MessageTexts(), QStringList{"16 bit libraries are deprecated. Convert to 32 bit library?"});
    EXPECT_TRUE(FDialogs.FileRequests.empty());
    EXPECT_EQ(editor->FileName, "Untitled");
    EXPECT_TRUE(editor->IsNew);

    // Yes: the save request offers "<name>_32Bit"; the result opens with its names.
    FDialogs.PressButton(TMsgDlgBtn::mbYes);
    FDialogs.AnswerFile(TFileAnswer{{target}});
    editor->OpenFile(old);
    ASSERT_EQ(FDialogs.FileRequests.size(), 1u);
    EXPECT_EQ(FDialogs.FileRequests[0].FileName, "old_32Bit");
    EXPECT_EQ(FDialogs.FileRequests[0].Kind, TFileDialogKind::fkSave);
    EXPECT_EQ(editor->FileName, target);
    EXPECT_TRUE(editor->IsLib);
    EXPECT_EQ(Captions(*editor->lstIcons), (QStringList{"One", "Two", "Three"}));
    // An extra check with an outside tool where it is installed; 14 is the resource type of icon
    // groups.
    if (test::HaveTool("wrestool")) {
        EXPECT_EQ(test::Wrestool(target).filter("--type=14 ").size(), 3);
    }
    // The reference for the two attempts below, neither of which may change the target.
    const QByteArray converted = test::ReadAll(target);

    // An existing target answered No is not touched; a file without groups fails and
    // leaves the existing target as it was.
    FDialogs.Messages.clear();
    // Answers are queued in the order of the questions: convert, where to, and whether to
    // overwrite.
    FDialogs.PressButton(TMsgDlgBtn::mbYes);
    FDialogs.AnswerFile(TFileAnswer{{target}});
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    editor->OpenFile(old);
    EXPECT_EQ(test::ReadAll(target), converted);
    EXPECT_EQ(MessageTexts().last(), "The file old_32Bit.icl already exists. Overwrite?");
    FDialogs.Messages.clear();
    FDialogs.PressButton(TMsgDlgBtn::mbYes);
    FDialogs.AnswerFile(TFileAnswer{{target}});
    // Overwriting is agreed to this time, yet the conversion fails, so the old target may be given
    // up only after the new one has succeeded.
    FDialogs.PressButton(TMsgDlgBtn::mbYes);
    editor->OpenFile(empty);
    EXPECT_EQ(MessageTexts().last(), "Cannot open file empty.icl!");
    EXPECT_EQ(test::ReadAll(target), converted);
    EXPECT_EQ(FilesIn(FFolder), (QStringList{"empty.icl", "old.icl", "old_32Bit.icl"}));
}

TEST_F(ResEditorJobs, FailedSavesLeaveTheFileAsItWas)
{
    const QString icon = Icon("a.ico", {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}});
    const QString big = Icon("big.ico", {{test::Png(256, 256, 7), 0, 0, 1, 32}});
    const QString library = FFolder + "/lib.icl";
    {
        // The inner block destroys this window before another one opens the file it saved.
        auto maker = Editor(rtIcon);
        maker->AddFiles({icon, icon});
        FDialogs.AnswerFile(TFileAnswer{{library}});
        ASSERT_TRUE(maker->Save());
    }
    const QByteArray saved = test::ReadAll(library);

    // The copy's place is a folder: nothing is saved.
    ASSERT_TRUE(QDir(FFolder).mkdir("lib.icl.bak"));
    FDialogs.Messages.clear();
    {
        auto editor = Editor(rtIcon, library);
        SelectOnly(*editor->lstIcons, 0);
        // The deletion gives the save a change to write and marks the window as modified.
        Click(*editor, editor->actDelete);
        Click(*editor, editor->actSave);
        EXPECT_EQ(MessageTexts(), QStringList{"Cannot save file. Make sure it is not read-only or compressed."});
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->Modified);
        // The change is dropped before the window goes out of scope, so that it no longer counts
        // as unsaved.
        editor->Modified = false;
    }
    EXPECT_EQ(test::ReadAll(library), saved);
    ASSERT_TRUE(QDir(FFolder).rmdir("lib.icl.bak"));

    // A section after the resources that cannot move: the engine fails, the window keeps
    // its list and changes, and no copy is left.
    const QString blocked = FFolder + "/blocked.icl";
    ASSERT_TRUE(test::WriteAll(blocked, AppendSection(saved)));
    const QByteArray before = test::ReadAll(blocked);
    FDialogs.Messages.clear();
    {
        auto editor = Editor(rtIcon, blocked);
        ASSERT_EQ(editor->lstIcons->GetCount(), 2);
        // Three 256 x 256 pictures make the resources outgrow their section, whose way is blocked
        // by the appended one. The list then holds 2 + 3 = 5 items.
        editor->AddFiles({big, big, big});
        Click(*editor, editor->actSave);
        EXPECT_EQ(MessageTexts(), QStringList{"Cannot save file. Make sure it is not read-only or compressed."});
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->lstIcons->GetCount(), 5);
        EXPECT_TRUE(editor->Modified);
        EXPECT_TRUE(editor->actSave->isEnabled());
        editor->Modified = false;
    }
    EXPECT_EQ(test::ReadAll(blocked), before);

    // A new library whose addition fails over an existing file leaves that file.
    FDialogs.Messages.clear();
    {
        auto editor = Editor(rtIcon);
        const QString vanishing = Icon("vanishing.ico", {{test::MakeBitmapImage(16, 9), 16, 16, 1, 32}});
        editor->AddFiles({vanishing});
        // The file is overwritten after it was added: the list already has its item, but the icon
        // can no longer be read when the save needs it.
        ASSERT_TRUE(test::WriteAll(vanishing, "gone"));
        FDialogs.AnswerFile(TFileAnswer{{library}});
        FDialogs.PressButton(TMsgDlgBtn::mbYes);
        Click(*editor, editor->actSave);
        EXPECT_EQ(MessageTexts(), (QStringList{"The file lib.icl already exists. Overwrite?",
                                               "Cannot save file. Make sure it is not read-only or compressed."}));
        editor->Modified = false;
    }
    EXPECT_EQ(test::ReadAll(library), saved);
    // Holds only files the test made itself, so no ".bak" or half-written file has survived any of
    // the three failures.
    EXPECT_EQ(FilesIn(FFolder), (QStringList{"a.ico", "big.ico", "blocked.icl", "lib.icl", "vanishing.ico"}));
}

TEST_F(ResEditorJobs, ThumbnailsLandOnTheirOwnGroupsAndStopBeforeASave)
{
    const QString icon = Icon("a.ico", {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}});
    const QString library = FFolder + "/lib.icl";
    {
        auto maker = Editor(rtIcon);
        maker->AddFiles({icon, icon, icon, icon, icon, icon});
        FDialogs.AnswerFile(TFileAnswer{{library}});
        ASSERT_TRUE(maker->Save());
    }
    auto editor = Editor(rtIcon);
    TReads reads;
    TReads* extractor = &reads;
    editor->Extractor = std::make_unique<SlowExtractor>(library, 6, reads);
    // The filler works on a plain pointer to the extractor, so the extractor is set first and has
    // to stay until the filler has stopped.
    editor->Filler = std::make_unique<TResourceEditorListFiller>(editor->Extractor.get());
    editor->Filler->Fill(editor->lstIcons);
    // With a name set and the new-file mark off, the save below writes to the library without
    // asking for a file.
    editor->IsNew = false;
    editor->FileName = library;
    ASSERT_EQ(editor->lstIcons->GetCount(), 6);

    // Group 0 is read; meanwhile group 1 is deleted and group 2 changed.
    ASSERT_TRUE(extractor->Entered.tryAcquire(1, 5000));
    // The acquired permit shows that the first read is waiting at the gate, so both edits happen
    // in the middle of the fill.
    SelectOnly(*editor->lstIcons, 1);
    Click(*editor, editor->actDelete);
    // After the deletion, row 1 holds the group named "#3".
    SelectOnly(*editor->lstIcons, 1);
    editor->ChangeFile(icon);
    // Four permits let four reads finish and no more.
    extractor->Gate.release(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return extractor->Returned.load() == 4; }, 5000));
    // The count alone is not enough, as a finished thumbnail still has to reach the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Centre(editor->lstIcons->GetItem(2)) != 0; }, 5000));
    EXPECT_EQ(ResNames(*editor->lstIcons), (QStringList{"#1", "#3", "#4", "#5", "#6"}));
    // Rows 0, 1 and 2 now hold groups 0, 2 and 3. Results matched by row number and not by group
    // would put the wrong colours here.
    EXPECT_EQ(Centre(editor->lstIcons->GetItem(0)), GroupColor(0));
    EXPECT_NE(Centre(editor->lstIcons->GetItem(1)), GroupColor(2)) << "the changed group shows its file";
    EXPECT_EQ(Centre(editor->lstIcons->GetItem(2)), GroupColor(3));

    // A save stops the filler first: no read overlaps it. The thumbnail in flight ends
    // when the gate opens.
    std::thread opener([extractor] {
        // The gate is opened from a second thread because the click blocks this one until the read
        // has ended; opened from here it would come too late, and both sides would wait for each
        // other. The 100 permits are more than the fill can use.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        extractor->Gate.release(100);
    });
    Click(*editor, editor->actSave);
    opener.join();
    EXPECT_EQ(MessageTexts().last(), "File saved successfully!");
    EXPECT_FALSE(extractor->Overlapped.load());
}

TEST_F(ResEditorJobs, ClosingMidFillReturnsOnceTheThumbnailInFlightEnds)
{
    const QString library = FFolder + "/lib.icl";
    // Only gives the window an existing file; the thumbnails come from the slow extractor.
    ASSERT_TRUE(CreateTemplateLibrary(library));
    auto editor = Editor(rtIcon);
    TReads reads;
    TReads* extractor = &reads;
    editor->Extractor = std::make_unique<SlowExtractor>(library, 4, reads);
    editor->Filler = std::make_unique<TResourceEditorListFiller>(editor->Extractor.get());
    editor->Filler->Fill(editor->lstIcons);
    ASSERT_TRUE(extractor->Entered.tryAcquire(1, 5000));
    std::atomic<bool> released{false};
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // Set before the gate opens, so a close that returned without waiting for the read would
        // find it still false.
        released = true;
        extractor->Gate.release(1);
    });
    editor->close();
    // Checked before the join, after which it would be true in any case.
    EXPECT_TRUE(released.load());
    // One of four thumbnails finished, so the close waited for the read in flight and started no
    // other.
    EXPECT_EQ(extractor->Returned.load(), 1);
    opener.join();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->Extractor, nullptr);
}

TEST_F(ResEditorJobs, DropsAddLocalIconFilesInOrder)
{
    const QString a = Icon("a.ico", {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}});
    const QString b = Icon("b.ico", {{test::MakeBitmapImage(32, 2), 32, 32, 1, 32}});
    const QString c = Icon("c.ico", {{test::Png(48, 48, 3), 48, 48, 1, 32}});
    const QString png = FFolder + "/d.png";
    ASSERT_TRUE(test::WriteAll(png, test::Png(8, 8, 4)));
    QByteArray cut = test::ReadAll(c);
    // Half the file is gone, so the picture is shorter than its directory entry says.
    cut.truncate(cut.size() / 2);
    const QString truncated = FFolder + "/cut.ico";
    ASSERT_TRUE(test::WriteAll(truncated, cut));
    QByteArray hostile = test::ReadAll(a);
    // The entry follows the 6-byte header and has its data size at offset 8; the value claims
    // nearly 2 GB.
    SetLe32(hostile.data() + 6 + 8, 0x7FFFFFF0);
    const QString bad = FFolder + "/hostile.ico";
    ASSERT_TRUE(test::WriteAll(bad, hostile));
    QByteArray many = test::ReadAll(a);
    // Bytes 4 and 5 are the image count, now 65535 in a file that holds one image.
    many[4] = char(0xFF);
    many[5] = char(0xFF);
    const QString count = FFolder + "/count.ico";
    ASSERT_TRUE(test::WriteAll(count, many));

    auto editor = Editor(rtIcon);
    QMimeData mime;
    // Three good icons stand among a PNG, a remote address and the three damaged files, and not in
    // alphabetical order, so the result shows both the filtering and the order.
    mime.setUrls({QUrl::fromLocalFile(c), QUrl::fromLocalFile(png), QUrl("https://example.com/remote.ico"),
                  QUrl::fromLocalFile(a), QUrl::fromLocalFile(truncated), QUrl::fromLocalFile(bad),
                  QUrl::fromLocalFile(count), QUrl::fromLocalFile(b)});
    const QPoint at = editor->lstIcons->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.get(), &drop);
    // Waits for the job to end as well as for the count, so that a wrong item added late would
    // still be seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lstIcons->GetCount() >= 3 && !editor->JobRunning(); }, 5000));
    EXPECT_EQ(Captions(*editor->lstIcons), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(ResNames(*editor->lstIcons), (QStringList{"#1", "#2", "#3"}));
    // Files that cannot be used are skipped without a message.
    EXPECT_TRUE(FDialogs.Messages.empty());
}

TEST_F(ResEditorJobs, WindowsKeepTheirPlaces)
{
    QRect editorPlace;
    {
        auto editor = Editor(rtIcon);
        // Both position and size are changed, so that neither can match by being the default.
        editor->setGeometry(editor->geometry().translated(31, 17).adjusted(0, 0, 40, 30));
        editorPlace = editor->geometry();
        editor->close();
    }
    // Opened for cursors although the place was stored by an icon window: both kinds share it.
    auto again = Editor(rtCursor);
    EXPECT_EQ(again->geometry(), editorPlace);

    QPoint extractPlace;
    // The first round moves the dialog and the second expects it there; both open it in the same
    // way.
    for (int round = 0; round < 2; ++round) {
        TIcoExtract icons(FFolder + "/none.dll", false);
        TResourceWindows windows;
        test::WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TfrmExtract*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The position is read or changed only after the first activation, when the dialog has
            // settled in its place.
            test::WaitForFirstActivation(dialog);
            if (round == 0) {
                dialog->move(dialog->pos() + QPoint(23, 11));
                extractPlace = dialog->pos();
            } else {
                EXPECT_EQ(dialog->pos(), extractPlace);
            }
            // Ends the modal dialog, so that the Extract call below can return.
            dialog->close();
        });
        windows.Extract(FFolder + "/none.dll", &icons, nullptr, false);
    }
}

} // namespace velto
