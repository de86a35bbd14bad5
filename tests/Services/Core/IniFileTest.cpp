/*
 * Pins down the text format that TIniFile reads and writes, mostly in memory and at the end with
 * real files. Reading is tolerant: lines that make no sense are skipped, names ignore case, and a
 * value that cannot be converted gives the caller's default. Writing is strict, with a byte order
 * mark, CRLF line ends and entries in the order they were first added. Several tests send data
 * through both sides, so a change to one has to fit the other.
 */
#include "Services/Core/IniFile.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace velto {

// Lines before the first section, comments and lines without a key or an equals sign are dropped.
// The first value of a key wins, so the second author is ignored. A repeated section continues the
// earlier one, and a header without its closing bracket is no header, so Late still lands in
// General. Values split at the first equals sign, which keeps A=B whole.
TEST(IniFile, TolerantReader)
{
    TIniFile ini;
    ini.LoadFromData("\xEF\xBB\xBF"
                     "stray=before any section\r\n"
                     "; a comment\n"
                     "[General]\r\n"
                     "  Author = Someone \r\n"
                     "no equals sign\n"
                     "=no key\n"
                     "author=second wins not\n"
                     "[MSG]\n"
                     "msgEmpty=\n"
                     "msgText=A=B\n"
                     "[general]\n"
                     "Version=3\n"
                     "[broken\n"
                     "Late=still general");
    EXPECT_EQ(ini.ReadSections(), QStringList({"General", "MSG"}));
    EXPECT_EQ(ini.ReadString("GENERAL", "AUTHOR", "x"), "Someone");
    EXPECT_EQ(ini.ReadString("MSG", "msgText", "x"), "A=B");
    EXPECT_EQ(ini.ReadString("MSG", "msgEmpty", "x"), "");
    EXPECT_EQ(ini.ReadString("MSG", "missing", "x"), "x");
    // Keys keep the spelling and order of their first appearance, although lookups ignore case.
    EXPECT_EQ(ini.ReadSection("General"), QStringList({"Author", "Version", "Late"}));
    EXPECT_FALSE(ini.ValueExists("General", "stray"));
}

TEST(IniFile, OneSectionReadsAsTheWholeFileReadsIt)
{
    const QByteArray data = "\xEF\xBB\xBF[MSG]\nmsgText=A\n[ General ]\nAuthor=Someone\nauthor=not this\n"
                            "[Other]\nAuthor=other\n[general]\nVersion=3\n[broken\nLate=still general\n";
    TIniFile whole, one;
    whole.LoadFromData(data);
    // Reading a single section cannot stop at the next header, because General is continued after
    // Other and both parts have to be merged.
    one.LoadSectionFromData(data, "GENERAL");
    EXPECT_EQ(one.ReadSections(), QStringList({"General"}));
    EXPECT_EQ(one.ReadSection("General"), whole.ReadSection("General"));
    // The two defaults differ on purpose: if a key were missing on both sides, x and y would not
    // match and the test would fail.
    for (const char* key : {"Author", "Version", "Late"})
        EXPECT_EQ(one.ReadString("General", key, "x"), whole.ReadString("General", key, "y")) << key;
    EXPECT_FALSE(one.SectionExists("MSG"));
}

TEST(IniFile, WritesUtf8WithByteOrderMarkInOrder)
{
    TIniFile ini;
    ini.WriteString("Global", "Zeta", QString::fromUtf8("\xC3\xBC"));
    // The smallest 32-bit integer is written as a subtraction because 2147483648 does not fit an
    // int before the minus sign is applied.
    ini.WriteInteger("Global", "Alpha", -2147483647 - 1);
    ini.WriteBool("Other", "Flag", true);
    // Overwrites the first entry under another spelling. The value changes to 0, but the line
    // keeps its place and its old name Zeta.
    ini.WriteBool("global", "zeta", false);
    // A line break inside a value would start a new line in the file and be read as something
    // else, so it is stored as one space.
    ini.WriteString("Other", "Text", "two\r\nlines");
    EXPECT_EQ(ini.SaveToData(), QByteArray("\xEF\xBB\xBF"
                                           "[Global]\r\nZeta=0\r\nAlpha=-2147483648\r\n\r\n"
                                           "[Other]\r\nFlag=1\r\nText=two lines\r\n\r\n"));
}

TEST(IniFile, IntegerForms)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Hexadecimal values may use the full 32 bits and wrap to negative numbers, so 0x80000000 is
    // the smallest integer. Decimal values must fit the signed range, so 2147483648 gives the
    // default 99. A sign after the prefix, a bare prefix and a fraction are refused as well.
    const Case cases[] = {{"12", 12},
                          {"-2147483648", -2147483647 - 1},
                          {"0x80000000", -2147483647 - 1},
                          {"0X40800000", 0x40800000},
                          {"$FF", 255},
                          {" 7 ", 7},
                          {"yes", 99},
                          {"", 99},
                          {"2147483648", 99},
                          {"0x100000000", 99},
                          {"0x", 99},
                          {"0x-1", 99},
                          {"1.5", 99}};
    for (const Case& c : cases) {
        TIniFile ini;
        ini.WriteString("S", "K", c.text);
        EXPECT_EQ(ini.ReadInteger("S", "K", 99), c.expected) << c.text;
    }
    TIniFile ini;
    ini.WriteString("S", "B", "5");
    ini.WriteString("S", "N", "yes");
    // A number other than 0 counts as true. Text that is no number gives the default, which is why
    // N is read with both.
    EXPECT_TRUE(ini.ReadBool("S", "B", false));
    EXPECT_FALSE(ini.ReadBool("S", "N", false));
    EXPECT_TRUE(ini.ReadBool("S", "N", true));
}

TEST(IniFile, FloatsUseDotWhateverTheLocaleAndAcceptComma)
{
    // While this object lives the decimal separator is a comma, so code that formats or parses
    // with the locale would fail here.
    test::CommaDecimalLocale comma;
    const double values[] = {0.3, -1.25, 1e-7, 123456.789, 0.0};
    TIniFile ini;
    for (size_t i = 0; i < std::size(values); ++i)
        ini.WriteFloat("F", QString::number(i), values[i]);
    TIniFile copy;
    copy.LoadFromData(ini.SaveToData());
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_FALSE(copy.ReadString("F", QString::number(i), "").contains(','));
        // Compared exactly, not approximately: enough digits must be written to restore the same
        // double.
        EXPECT_EQ(copy.ReadFloat("F", QString::number(i), 42.0), values[i]);
    }
    copy.WriteString("F", "Comma", "2,5");
    copy.WriteString("F", "Bad", "abc");
    copy.WriteString("F", "Inf", "inf");
    EXPECT_EQ(copy.ReadFloat("F", "Comma", 0), 2.5);
    EXPECT_EQ(copy.ReadFloat("F", "Bad", 4.5), 4.5);
    // Infinity is treated like unreadable text, so callers never receive it from a file.
    EXPECT_EQ(copy.ReadFloat("F", "Inf", 4.5), 4.5);
}

TEST(IniFile, EraseAndDelete)
{
    TIniFile ini;
    ini.WriteString("A", "One", "1");
    ini.WriteString("A", "Two", "2");
    ini.WriteString("B", "Three", "3");
    // Removal ignores case just as lookup does.
    ini.DeleteKey("a", "ONE");
    ini.EraseSection("b");
    EXPECT_EQ(ini.ReadSections(), QStringList({"A"}));
    EXPECT_EQ(ini.ReadSection("A"), QStringList({"Two"}));
}

TEST(IniFile, KeysThatWouldNotReadBackAreRefused)
{
    TIniFile ini;
    // Each of these would change its meaning when read back: an empty key is dropped, a=b splits
    // into key a, [x] becomes a section and ;c a comment. WriteString refuses them without telling
    // the caller.
    for (const char* key : {"", "a=b", "[x]", ";c"})
        ini.WriteString("S", key, "v");
    EXPECT_TRUE(ini.ReadSection("S").isEmpty());
}

TEST(IniFile, FileRoundTripAndFailedWriteKeepsOldFile)
{
    const QString folder = test::NewTempFolder();
    const QString path = folder + "/sub/dir/config.cfg";
    TIniFile ini(path);
    // A missing file is no error and simply gives an empty object.
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    ini.WriteString("Global", "Theme", "Dark");
    // The folders sub and dir do not exist yet, so saving has to create them.
    ASSERT_TRUE(ini.UpdateFile());
    TIniFile back(path);
    EXPECT_EQ(back.ReadString("Global", "Theme", ""), "Dark");

    const QByteArray before = test::ReadAll(path);
    // 200 characters cannot fit under the 16 byte limit set below, so this save has to break off
    // partway.
    ini.WriteString("Global", "Theme", QString(200, 'L'));
    {
        test::FileSizeLimit limit(16);
        EXPECT_FALSE(ini.UpdateFile());
    }
    // The old bytes survive, so a failed save must not have written over the file in place.
    EXPECT_EQ(test::ReadAll(path), before);
}

TEST(IniFile, ManyKeysAndSectionsReadInLinearTime)
{
    // A hundred thousand keys in one section and as many sections: a quadratic reader would
    // not finish.
    QByteArray data = "[S]\n";
    for (int i = 0; i < 100000; ++i)
        data += "K" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    for (int i = 0; i < 100000; ++i)
        data += "[T" + QByteArray::number(i) + "]\n";
    data += "[s]\nk0=duplicate\nExtra=1\n";
    TIniFile ini;
    ini.LoadFromData(data);
    // K0 to K99999 are 100000 keys and Extra is one more. k0 in the second [s] block is a
    // duplicate and adds nothing.
    EXPECT_EQ(ini.ReadSection("S").size(), 100001);
    EXPECT_EQ(ini.ReadInteger("s", "k99999", 0), 99999);
    EXPECT_EQ(ini.ReadString("S", "K0", ""), "0");
    // The 100000 T sections and S, whose second block is merged into the first.
    EXPECT_EQ(ini.ReadSections().size(), 100001);
    ini.DeleteKey("S", "k1");
    EXPECT_FALSE(ini.ValueExists("S", "K1"));
    // K2, T6 and Extra come after the removed entries, so these reads would fail if a removal left
    // the lookup pointing at old places.
    EXPECT_EQ(ini.ReadInteger("S", "K2", 0), 2);
    ini.EraseSection("T5");
    EXPECT_TRUE(ini.SectionExists("T6"));
    EXPECT_EQ(ini.ReadInteger("s", "extra", 0), 1);
}

TEST(IniFile, OversizedFileIsNotRead)
{
    const QString path = test::NewTempFolder() + "/big.ini";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The start of the file is valid, so a missing K below shows that the size alone caused the
    // refusal and that nothing was kept from a partial read.
    file.write("[S]\nK=V\n");
    // Extends the file to one byte above the limit without writing that much data by hand.
    file.resize(TIniFile::MaxFileSize + 1);
    file.close();
    TIniFile ini;
    EXPECT_FALSE(ini.LoadFromFile(path));
    EXPECT_FALSE(ini.ValueExists("S", "K"));
}

} // namespace velto
