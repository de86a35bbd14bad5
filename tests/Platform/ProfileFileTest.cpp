/*
 * Checks that an INI profile can be loaded, edited and saved without disturbing the bytes around
 * the edit, and that UTF-7 text is decoded. Most cases pass bytes to LoadFromData, change them
 * through WriteString, DeleteKey or EraseSection and compare SaveToData with the exact bytes
 * expected, so comments, order, line ends and encoding all count. One case goes through real files
 * with Load and Save instead. The UTF-7 table at the end stands apart and needs no profile.
 */
#include "Platform/ProfileFile.h"
#include "Platform/CodePage.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <unistd.h>

using namespace velto;
using namespace velto::test;

namespace {

// Puts the byte-order mark FF FE before the string's units as they lie in memory, so the two agree
// on a little-endian host only. "a" becomes FF FE 61 00; the sizes are passed because the text is
// full of zero bytes.
QByteArray Utf16(const QString& Text)
{
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(reinterpret_cast<const char*>(Text.utf16()), qsizetype(Text.size()) * qsizetype(2));
}

const QString Mixed = "; written by hand\r\n"
                      "[.ShellClassInfo]\r\n"
                      "IconFile=Velto_Customization_{1}.ico\r\n"
                      "; keep me\r\n"
                      "IconIndex=0\r\n"
                      "InfoTip=Photos\r\n"
                      "\r\n"
                      "[ViewState]\r\n"
                      "Mode=\r\n"
                      "Vid=\r\n"
                      "garbage line\r\n";

} // namespace

TEST(ProfileFile, AnUnchangedFileWritesBackByteForByteInEitherEncoding)
{
    // The arrays with zero bytes carry their length, since a plain literal would end at the first
    // zero. In the last one, 00 D8 is the lone high surrogate D800 and 0A 00 the line feed after
    // it.
    for (const QByteArray& data :
         {Utf16(Mixed), TCodePage::ToWindows1252(Mixed), TCodePage::ToWindows1252(QString(Mixed).remove('\r')),
          QByteArray("[a]\nk=v"), QByteArray(),
          // Mixed line ends, a doubled carriage return and one before the end of the file.
          QByteArray("[a]\nk=v\r\nj=w\r\r\n\n; x\r\n"), QByteArray("[a]\r\nk=v\r"), QByteArray("\r\r\n\r"),
          // UTF-16 text that starts with either byte-order mark, and a lone surrogate.
          QByteArray("\xFF\xFE\xFF\xFE\x61\x00", 6), QByteArray("\xFF\xFE\xFE\xFF\x61\x00", 6),
          QByteArray("\xFF\xFE\x00\xD8\x0A\x00", 6)}) {
        TProfileFile profile;
        profile.LoadFromData(data);
        EXPECT_EQ(profile.SaveToData(), data) << data.toStdString();
    }
}

TEST(ProfileFile, EditsChangeOnlyTheirLinesAndKeepTheEncoding)
{
    struct Row {
        const char* Name;
        QByteArray Data;
    };
    for (const Row& row : {Row{"utf-16", Utf16(Mixed)}, Row{"1252", TCodePage::ToWindows1252(Mixed)}}) {
        TProfileFile profile;
        profile.LoadFromData(row.Data);
        // Section and key are asked for in another letter case than the file has, while Keys gives
        // back the file's own spelling and order.
        EXPECT_EQ(profile.ReadString(".shellclassinfo", "iconindex"), "0") << row.Name;
        EXPECT_EQ(profile.Keys(".ShellClassInfo"), (QStringList{"IconFile", "IconIndex", "InfoTip"})) << row.Name;
        profile.DeleteKey(".ShellClassInfo", "IconFile");
        profile.DeleteKey(".ShellClassInfo", "IconIndex");
        profile.WriteString(".ShellClassInfo", "InfoTip", "Fotos é");
        // A key the section lacks goes after its last key, ahead of the blank line that parts it
        // from the next section.
        profile.WriteString(".ShellClassInfo", "IconResource", "x.ico,-4");
        profile.WriteString("New", "k", "v");
        const QString expected = "; written by hand\r\n"
                                 "[.ShellClassInfo]\r\n"
                                 "; keep me\r\n"
                                 "InfoTip=Fotos é\r\n"
                                 "IconResource=x.ico,-4\r\n"
                                 "\r\n"
                                 "[ViewState]\r\n"
                                 "Mode=\r\n"
                                 "Vid=\r\n"
                                 "garbage line\r\n"
                                 "[New]\r\n"
                                 "k=v\r\n";
        const QByteArray saved = profile.SaveToData();
        // The input's mark decides the expected encoding. The é in the new value makes the
        // difference visible: E9 in Windows-1252, E9 00 in UTF-16.
        EXPECT_EQ(saved, row.Data.startsWith("\xFF\xFE") ? Utf16(expected) : TCodePage::ToWindows1252(expected))
            << row.Name;
        TProfileFile again;
        again.LoadFromData(saved);
        EXPECT_EQ(again.ReadString(".ShellClassInfo", "InfoTip"), "Fotos é") << row.Name;
        EXPECT_EQ(again.Encoding(), profile.Encoding()) << row.Name;
    }
}

TEST(ProfileFile, EditsKeepTheLineEndsOfTheOtherLines)
{
    struct Row {
        QByteArray Data;
        QByteArray Expected;
    };
    const Row rows[] = {
        // A new key takes the first line's end; the lines around it keep theirs.
        {"[a]\nk=v\r\n[b]\r\nx=1\r\r\n", "[a]\nk=v\r\nn=1\n[b]\r\nx=2\r\n"},
        // Added at the end of a file without a final line end, it ends the file the same way.
        {"[b]\r\nx=1\r\n[a]\r\nk=v", "[b]\r\nx=2\r\n[a]\r\nk=v\r\nn=1"},
    };
    for (const Row& row : rows) {
        TProfileFile profile;
        profile.LoadFromData(row.Data);
        profile.WriteString("a", "n", "1");
        // In the first row the extra carriage return of "x=1\r\r\n" belongs to the old line's text
        // and not to its end, so it goes with the old value and "\r\n" stays.
        profile.WriteString("b", "x", "2");
        EXPECT_EQ(profile.SaveToData(), row.Expected) << row.Data.toStdString();
    }
    // Deleting the last line hands its end to the line before it; a new section ends the
    // file with a line end.
    TProfileFile profile;
    profile.LoadFromData("[a]\nk=v\nj=w");
    profile.DeleteKey("a", "j");
    EXPECT_EQ(profile.SaveToData(), QByteArray("[a]\nk=v"));
    // The last line, "k=v", has no end at this point and must get one before the new header can
    // follow it.
    profile.WriteString("c", "m", "3");
    EXPECT_EQ(profile.SaveToData(), QByteArray("[a]\nk=v\n[c]\nm=3\n"));
}

TEST(ProfileFile, ErasedSectionsLeaveTheOthersAndAFileOfNoSectionIsEmpty)
{
    TProfileFile profile;
    profile.LoadFromData(TCodePage::ToWindows1252(Mixed));
    EXPECT_FALSE(profile.IsEmpty());
    // The section takes its comment and its trailing blank line with it. The comment above the
    // first header belongs to no section and stays.
    profile.EraseSection(".ShellClassInfo");
    EXPECT_FALSE(profile.SectionExists(".ShellClassInfo"));
    EXPECT_EQ(profile.SaveToData(),
              QByteArray("; written by hand\r\n[ViewState]\r\nMode=\r\nVid=\r\ngarbage line\r\n"));
    profile.EraseSection("viewstate");
    EXPECT_TRUE(profile.IsEmpty());
}

TEST(ProfileFile, OnlyRegularFilesOfAtMostAMebibyteAreRead)
{
    const QString dir = NewTempFolder();
    ASSERT_TRUE(WriteAll(dir + "/ok.ini", "[a]\r\nk=v\r\n"));
    // The filler is one long comment, so the size alone can make the load fail.
    ASSERT_TRUE(WriteAll(dir + "/big.ini", "[a]\r\n" + QByteArray(5 * 1024 * 1024, ';')));
    ASSERT_EQ(::symlink((dir + "/ok.ini").toUtf8().constData(), (dir + "/link.ini").toUtf8().constData()), 0);
    TProfileFile profile;
    EXPECT_TRUE(profile.Load(dir + "/ok.ini"));
    EXPECT_EQ(profile.ReadString("a", "k"), "v");
    // A missing file counts as loaded and empty, and the values of the file read before are gone.
    EXPECT_TRUE(profile.Load(dir + "/missing.ini"));
    EXPECT_TRUE(profile.IsEmpty());
    // The empty name leaves the path of the folder itself, which is no regular file. The link
    // points to a file that loads by its own name.
    for (const char* bad : {"/big.ini", "/link.ini", ""}) {
        EXPECT_FALSE(profile.Load(dir + bad)) << bad;
        EXPECT_TRUE(profile.IsEmpty()) << bad;
    }
    // Saving replaces the file through a rename: a link in its place is not followed.
    profile.Load(dir + "/ok.ini");
    profile.WriteString("a", "k", "w");
    ASSERT_TRUE(profile.Save(dir + "/ok.ini"));
    EXPECT_EQ(ReadAll(dir + "/ok.ini"), "[a]\r\nk=w\r\n");
}

TEST(Utf7, DecodesTheRfcExamplesAndDropsBrokenRuns)
{
    // "+AOk-" holds the base64 digits 0, 14 and 36, whose first 16 bits are 00E9, or é. A run ends
    // at "-", which is swallowed, at another character outside base64, which is kept, or at the
    // end of the text. "+2D3eAA-" is the pair D83D DE00, but "+2D0-" holds only its first half and
    // yields nothing.
    const std::vector<std::pair<QByteArray, QString>> rows = {
        {"+AOk-", QString::fromUtf8("é")},
        {"Hi Mom -+Jjo--!", QString::fromUtf8("Hi Mom -☺-!")},
        {"+ZeVnLIqe-", QString::fromUtf8("日本語")},
        {"A+ImIDkQ.", QString::fromUtf8("A≢Α.")},
        {"1 +- 1", "1 + 1"},
        {"+2D3eAA-", QString::fromUtf8("\U0001F600")},
        {"+2D0-x", "x"},
        {"caf+AOk", QString::fromUtf8("café")},
        {"+", ""},
        {"", ""},
    };
    for (const auto& [bytes, text] : rows)
        EXPECT_EQ(TCodePage::FromUtf7(bytes), text) << bytes.toStdString();
}
