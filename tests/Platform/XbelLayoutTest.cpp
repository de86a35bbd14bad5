/*
 * Checks the scanner that finds byte positions in an XBEL bookmark list: the root's start tag, the
 * entry for one address and the root's end tag. One test cuts the text at the reported positions
 * and compares it with a table, then lets Qt's own XML reader confirm that the table's lists are
 * well formed. The other feeds in lists that must give no layout at all, among them some that are
 * valid XML but not a list the scanner accepts.
 */
#include "Platform/XbelLayout.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace velto {

namespace {

// The address as it reads with XML references resolved. The lists write its & as &amp; or &#38;
// and both must match, while %20 is compared as it stands.
const QByteArray Uri = "file:///home/u/a%20b&c.ico";

// The text of a layout's parts, so a table can say where they lie.
struct TParts {
    QByteArray Root;
    QByteArray Entry;
    QByteArray AfterEnd;
};

// Positions are byte offsets into the list, with each end just past its part. A negative EntryFrom
// means no entry was found and a negative RootEnd means the root has no end tag; both leave the
// part empty. AfterEnd runs to the end of the list, so it includes a trailing line break.
TParts Parts(const QByteArray& List, const TXbelLayout& Layout)
{
    TParts parts;
    parts.Root = List.mid(Layout.RootFrom, Layout.RootTo - Layout.RootFrom);
    if (Layout.EntryFrom >= 0)
        parts.Entry = List.mid(Layout.EntryFrom, Layout.EntryTo - Layout.EntryFrom);
    if (Layout.RootEnd >= 0)
        parts.AfterEnd = List.mid(Layout.RootEnd);
    return parts;
}

} // namespace

TEST(XbelLayout, FindsTheRootAndTheFirstMatchingEntryAmongEveryKindOfContent)
{
    struct TCase {
        const char* What;
        QByteArray List;
        QByteArray Root;
        QByteArray Entry;
        QByteArray AfterEnd;
    };
    const QByteArray entry =
        "<bookmark href=\"file:///home/u/a%20b&amp;c.ico\" added=\"x\"><info><y/></info></bookmark>";
    const TCase cases[] = {
        {"GTK's own layout",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n  xmlns:bookmark=\"b\">\n  " + entry +
             "\n</xbel>\n",
         "<xbel version=\"1.0\"\n  xmlns:bookmark=\"b\">", entry, "</xbel>\n"},
        {"not listed", "<xbel><bookmark href=\"file:///other\"/></xbel>", "<xbel>", "", "</xbel>"},
        {"an empty root", "<?xml version='1.0'?><xbel version='1.0'/>\n", "<xbel version='1.0'/>", "", ""},
        {"a byte-order mark, CRLF and a comment",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- a > b -->\r\n<xbel>\r\n" + entry + "\r\n</xbel >\r\n", "<xbel>",
         entry, "</xbel >\r\n"},
        {"the second of two equal entries is not ours",
         "<xbel>" + entry + QByteArray(entry).replace("added", "visited") + "</xbel>", "<xbel>", entry, "</xbel>"},
        {"single quotes, a character number and an empty entry",
         "<xbel><bookmark href='file:///home/u/a%20b&#38;c.ico'/></xbel>", "<xbel>",
         "<bookmark href='file:///home/u/a%20b&#38;c.ico'/>", "</xbel>"},
        {"a nested bookmark is no entry",
         "<xbel><folder><bookmark href=\"file:///home/u/a%20b&amp;c.ico\"/></folder></xbel>", "<xbel>", "", "</xbel>"},
        {"CDATA, an instruction, references and a '>' in text and values",
         "<?xml-stylesheet href='s'?><!DOCTYPE xbel SYSTEM \"a>b\"><xbel t='a>b'><![CDATA[<x>]]>&lt;&#x41;></xbel>",
         "<xbel t='a>b'>", "", "</xbel>"},
        {"non-ASCII names and text",
         "<xbel><bookmark href=\"file:///\xC3\xA9\"><t\xC3\xA9>\xE6\x97\xA5</t\xC3\xA9></bookmark></xbel>", "<xbel>",
         "", "</xbel>"},
    };
    for (const TCase& test : cases) {
        const std::optional<TXbelLayout> layout = TXbelLayout::Scan(test.List, Uri);
        ASSERT_TRUE(layout) << test.What;
        const TParts parts = Parts(test.List, *layout);
        EXPECT_EQ(parts.Root, test.Root) << test.What;
        EXPECT_EQ(parts.Entry, test.Entry) << test.What;
        EXPECT_EQ(parts.AfterEnd, test.AfterEnd) << test.What;
        // In this table only a root closed in its own start tag has nothing from an end tag on, so
        // an empty AfterEnd stands for RootEmpty.
        EXPECT_EQ(layout->RootEmpty, test.AfterEnd.isEmpty()) << test.What;
        // Qt's strict reader agrees that the list parses.
        QXmlStreamReader strict(test.List);
        // atEnd also turns true after an error, so the loop ends on a bad list too and hasError
        // tells the two apart.
        while (!strict.atEnd())
            strict.readNext();
        EXPECT_FALSE(strict.hasError()) << test.What << ": " << strict.errorString().toStdString();
    }
}

TEST(XbelLayout, RefusesListsThatDoNotParseOrAreNoBookmarkList)
{
    // Several rows are well formed but still refused: a root in a namespace, an encoding other
    // than UTF-8 and a document type that declares entities. The character numbers test the range:
    // 0 is no XML character and 0x110000 is one past the last Unicode code point.
    const QByteArray bad[] = {
        "",
        "   ",
        "not xml at all",
        "<xbel>",
        "<xbel><bookmark href='x'>",
        "<xbel></xbel><xbel/>",
        "<xbel><a></b></xbel>",
        "<xbel><a x=1/></xbel>",
        "<xbel><a x='1'y='2'/></xbel>",
        "<xbel><a x='<'/></xbel>",
        "<xbel><a x='1/></xbel>",
        "<xbel>&nbsp;</xbel>",
        "<xbel>a & b</xbel>",
        "<xbel>&#0;</xbel>",
        "<xbel>&#x110000;</xbel>",
        "<xbel>&#123456789;</xbel>",
        "<xbel><!-- open </xbel>",
        "<xbel><![CDATA[ open</xbel>",
        "<xbel><?pi open </xbel>",
        "text<xbel/>",
        "<xbel/>text",
        "<![CDATA[x]]><xbel/>",
        "<other/>",
        "<b:xbel xmlns:b='u'/>",
        "<xbel xmlns='urn:x'/>",
        "<?xml version='1.0' encoding='ISO-8859-1'?><xbel/>",
        "<?xml version='1.0' encoding=UTF-8?><xbel/>",
        "<xbel/><?xml version='1.0'?>",
        "<!DOCTYPE xbel [<!ENTITY e 'x'>]><xbel>&e;</xbel>",
        "<xbel/><!DOCTYPE xbel>",
        "<1xbel/>",
        "<xbel><bookmark href='x'/>",
    };
    for (const QByteArray& list : bad)
        EXPECT_FALSE(TXbelLayout::Scan(list, Uri)) << list.constData();
}

} // namespace velto
