/*
 * Checks that adding a file to the desktop's shared list of recent documents, an XML file in XBEL
 * form, records its type and our use of it and leaves what other programs wrote. A case puts a
 * list in place or starts with none, calls Add, and then looks at the outcome through ReadList or
 * compares raw bytes. ReadList drops order, spacing and comments, so the byte comparisons cover
 * what it cannot see. The cases share the one path FileName gives, so the fixture removes that
 * file before each of them.
 */
#include "Platform/RecentDocuments.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace velto {

namespace {

// A list as another program leaves it: one foreign entry with metadata of its own and a
// second application on a file we add later.
const char* ForeignList = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///tmp/other.txt" added="2020-01-01T00:00:00.000000Z" modified="2020-01-02T00:00:00.000000Z" visited="2020-01-03T00:00:00.000000Z">
    <title>Other &amp; more</title>
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="text/plain"/>
        <bookmark:groups><bookmark:group>Editors</bookmark:group></bookmark:groups>
        <bookmark:applications>
          <bookmark:application name="gedit" exec="&apos;gedit %u&apos;" modified="2020-01-02T00:00:00.000000Z" count="7"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
  <bookmark href="SHARED" added="2021-05-05T00:00:00.000000Z" modified="2021-05-05T00:00:00.000000Z" visited="2021-05-05T00:00:00.000000Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="application/octet-stream"/>
        <bookmark:applications>
          <bookmark:application name="gimp" exec="&apos;gimp %u&apos;" modified="2021-05-05T00:00:00.000000Z" count="2"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)";

// One bookmark as read back: its attributes and applications by name with their counts.
struct TBookmark {
    // Times stay as the text in the file, so an equal string means the attribute was not
    // rewritten, not even to another form of the same moment.
    QString Added;
    QString Modified;
    QString MimeType;
    QString Title;
    QStringList Groups;
    // The count is kept as text, and an application without a count attribute gets an empty
    // string.
    QMap<QString, QString> Counts;
};

// Reads the list in one pass. A bookmark's start tag comes before its children, so current holds
// the address under which the elements that follow are filed. Names are compared without their
// prefix, so bookmark:application and bm:application read the same. Two bookmarks with one address
// would merge here, so the size of the result counts different addresses.
QMap<QString, TBookmark> ReadList(const QString& fileName)
{
    QFile file(fileName);
    // The ASSERT macros return without a value and do not compile in a function that returns one,
    // hence EXPECT.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader in(&file);
    QMap<QString, TBookmark> list;
    QString current;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = in.attributes();
        if (in.name() == u"bookmark") {
            current = attributes.value("href").toString();
            list[current].Added = attributes.value("added").toString();
            list[current].Modified = attributes.value("modified").toString();
        } else if (in.name() == u"mime-type") {
            list[current].MimeType = attributes.value("type").toString();
        } else if (in.name() == u"application") {
            list[current].Counts[attributes.value("name").toString()] = attributes.value("count").toString();
        } else if (in.name() == u"title") {
            list[current].Title = in.readElementText();
        } else if (in.name() == u"group") {
            list[current].Groups << in.readElementText();
        }
    }
    // The loop also stops at a syntax error, so without this check a list broken halfway would
    // pass for a short one.
    EXPECT_FALSE(in.hasError()) << in.errorString().toStdString();
    return list;
}

class RecentDocuments : public ::testing::Test {
protected:
    // The changed variable lasts for the whole process. Once the folder stands in front, the test
    // for it holds and later cases do not add it again.
    void SetUp() override
    {
        // The types come from the system's MIME database, which the private data folders
        // of a test process do not hold.
        if (!qEnvironmentVariable("XDG_DATA_DIRS").contains("/usr/share:"))
            qputenv("XDG_DATA_DIRS", "/usr/share:" + qgetenv("XDG_DATA_DIRS"));
        QFile::remove(TRecentDocuments::FileName());
        FFolder = test::NewTempFolder();
    }
    QString NewFile(const QString& name, const QByteArray& data)
    {
        const QString path = FFolder + '/' + name;
        EXPECT_TRUE(test::WriteAll(path, data));
        return path;
    }
    // Gives the address in the form the list's href uses: percent-encoded and pure ASCII, so
    // Latin-1 loses nothing. A space becomes %20, while "&" stays as it is.
    static QString Uri(const QString& path) { return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()); }

    QString FFolder;
};

// The eight bytes a PNG file begins with, so that content and file name agree on the type.
const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

} // namespace

TEST_F(RecentDocuments, ANewListHoldsOurEntryWithItsTypeAndApplication)
{
    // The space needs escaping in the address and the "&" in the XML attribute, so one name covers
    // both.
    const QString path = NewFile("icon & co.png", PngSignature);
    ASSERT_TRUE(TRecentDocuments::Add(path));
    ASSERT_TRUE(TRecentDocuments::FileName().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    const auto list = ReadList(TRecentDocuments::FileName());
    ASSERT_EQ(list.size(), 1);
    ASSERT_TRUE(list.contains(Uri(path)));
    EXPECT_TRUE(Uri(path).endsWith("/icon%20&%20co.png"));
    EXPECT_EQ(list[Uri(path)].MimeType, "image/png");
    EXPECT_EQ(list[Uri(path)].Counts.value(TRecentDocuments::ApplicationName), "1");
    // Neither the group nor others may read the list, as it tells which files the user opened.
    EXPECT_EQ(QFileInfo(TRecentDocuments::FileName()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // A second, independent parser reads the list where the tool is installed; elsewhere this part
    // is skipped.
    if (test::HaveTool("xmllint")) {
        QByteArray out;
        const QString query =
            QString("string(//*[local-name()='bookmark'][@href='%1']//*[local-name()='mime-type']/@type)")
                .arg(Uri(path));
        // The query goes by local-name() because the prefixes are not declared to XPath. The
        // output is trimmed since the tool ends it with a line break.
        ASSERT_EQ(test::RunTool("xmllint", {"--xpath", query, TRecentDocuments::FileName()}, &out), 0);
        EXPECT_EQ(out.trimmed(), "image/png");
    }
}

TEST_F(RecentDocuments, ForeignEntriesKeepEverythingAndASharedEntryGainsUs)
{
    const QString shared = NewFile("shared.png", PngSignature);
    // These are the first four bytes of an icon file. The length is given because the literal
    // starts with a zero byte.
    const QString mine = NewFile("mine.ico", QByteArray("\0\0\1\0", 4));
    // The placeholder becomes the address of a file that exists, so that adding this file meets an
    // entry another program made.
    ASSERT_TRUE(
        test::WriteAll(TRecentDocuments::FileName(), QByteArray(ForeignList).replace("SHARED", Uri(shared).toUtf8())));

    ASSERT_TRUE(TRecentDocuments::Add(shared));
    ASSERT_TRUE(TRecentDocuments::Add(mine));
    // The second call must raise the count in the entry of the first and not add another bookmark,
    // so three entries remain in all.
    ASSERT_TRUE(TRecentDocuments::Add(mine));
    const auto list = ReadList(TRecentDocuments::FileName());
    ASSERT_EQ(list.size(), 3);

    // The map is const, so the operator returns a copy, which the reference keeps alive. A missing
    // address would give an empty bookmark and fail the comparisons.
    const TBookmark& other = list["file:///tmp/other.txt"];
    EXPECT_EQ(other.Added, "2020-01-01T00:00:00.000000Z");
    EXPECT_EQ(other.Modified, "2020-01-02T00:00:00.000000Z");
    EXPECT_EQ(other.Title, "Other & more");
    EXPECT_EQ(other.Groups, QStringList{"Editors"});
    EXPECT_EQ(other.Counts, (QMap<QString, QString>{{"gedit", "7"}}));

    const TBookmark& both = list[Uri(shared)];
    // The time of adding stays because the entry is older than our use. The time of change moves
    // on, and the general type gives way to the one found for the file.
    EXPECT_EQ(both.Added, "2021-05-05T00:00:00.000000Z");
    EXPECT_NE(both.Modified, "2021-05-05T00:00:00.000000Z");
    EXPECT_EQ(both.MimeType, "image/png");
    EXPECT_EQ(both.Counts, (QMap<QString, QString>{{"gimp", "2"}, {TRecentDocuments::ApplicationName, "1"}}));

    EXPECT_EQ(list[Uri(mine)].Counts, (QMap<QString, QString>{{TRecentDocuments::ApplicationName, "2"}}));
}

TEST_F(RecentDocuments, EveryByteOutsideOurEntryStaysAsWritten)
{
    const QString shared = NewFile("shared.png", PngSignature);
    const QString mine = NewFile("mine.ico", QByteArray("\0\0\1\0", 4));
    // Odd but sound: a comment, CRLF line ends, single quotes and an instruction.
    const QByteArray before = QByteArray(ForeignList)
                                  .replace("SHARED", Uri(shared).toUtf8())
                                  .replace("\n", "\r\n")
                                  .replace("<title>", "<!-- kept --><?keep me?><title x='1'>");
    ASSERT_TRUE(test::WriteAll(TRecentDocuments::FileName(), before));
    const qsizetype sharedFrom = before.indexOf("<bookmark href=\"" + Uri(shared).toUtf8());
    // The 11 is the length of "</bookmark>", which puts sharedTo just past the entry.
    const qsizetype sharedTo = before.indexOf("</bookmark>", sharedFrom) + 11;

    ASSERT_TRUE(TRecentDocuments::Add(shared));
    const QByteArray refreshed = test::ReadAll(TRecentDocuments::FileName());
    EXPECT_EQ(refreshed.left(sharedFrom), before.left(sharedFrom));
    // The entry itself may grow, so the part after it is measured from the end of the file.
    EXPECT_EQ(refreshed.right(before.size() - sharedTo), before.mid(sharedTo));

    ASSERT_TRUE(TRecentDocuments::Add(mine));
    const QByteArray added = test::ReadAll(TRecentDocuments::FileName());
    // A new entry goes right before the closing root tag, so all bytes up to the old place of that
    // tag must be unchanged.
    const qsizetype end = refreshed.lastIndexOf("</xbel>");
    EXPECT_EQ(added.left(end), refreshed.left(end));
    EXPECT_TRUE(added.endsWith("</xbel>\r\n"));
    const auto list = ReadList(TRecentDocuments::FileName());
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list["file:///tmp/other.txt"].Title, "Other & more");
    EXPECT_EQ(list[Uri(shared)].Counts.value(TRecentDocuments::ApplicationName), "1");
    EXPECT_EQ(list[Uri(mine)].MimeType, "image/vnd.microsoft.icon");
}

TEST_F(RecentDocuments, AnEmptyListAndOneWithoutOurPrefixesGainOurEntry)
{
    const QString path = NewFile("a.png", PngSignature);
    // The first root closes itself and declares no prefix, so it has to be opened and given what
    // our entry needs. The second binds the bookmark namespace to "bm" and has no type. Its count
    // of 4 becomes 5 only if our application is recognised under that other prefix.
    for (const QByteArray& list :
         {QByteArray("<?xml version='1.0'?>\n<xbel version='1.0'/>\n"),
          QByteArray("<xbel version='1.0' xmlns:bm='http://www.freedesktop.org/standards/desktop-bookmarks'>\n"
                     "<bookmark href='" +
                     Uri(path).toUtf8() +
                     "'><info><metadata owner='http://freedesktop.org'><bm:applications>"
                     "<bm:application name='Velto2' count='4'/></bm:applications></metadata></info></bookmark>\n"
                     "</xbel>\n")}) {
        ASSERT_TRUE(test::WriteAll(TRecentDocuments::FileName(), list));
        ASSERT_TRUE(TRecentDocuments::Add(path)) << list.constData();
        const auto read = ReadList(TRecentDocuments::FileName());
        ASSERT_EQ(read.size(), 1) << list.constData();
        EXPECT_EQ(read[Uri(path)].MimeType, "image/png");
        EXPECT_EQ(read[Uri(path)].Counts.value(TRecentDocuments::ApplicationName),
                  list.contains("count='4'") ? "5" : "1");
    }
}

TEST_F(RecentDocuments, AListThatDoesNotParseIsLeftAlone)
{
    const QString path = NewFile("a.png", PngSignature);
    // An empty file fails too, although a missing one is created. In the last row the bookmark is
    // sound and the fault comes after it, so the whole list must be parsed before anything is
    // written.
    for (const QByteArray& bad : {QByteArray("<xbel><bookmark href='x'>"), QByteArray("not xml at all"),
                                  QByteArray("<?xml version='1.0'?><other/>"), QByteArray(),
                                  QByteArray("<xbel><bookmark href='x'></bookmark><a></xbel>")}) {
        ASSERT_TRUE(test::WriteAll(TRecentDocuments::FileName(), bad));
        EXPECT_FALSE(TRecentDocuments::Add(path)) << bad.constData();
        EXPECT_EQ(test::ReadAll(TRecentDocuments::FileName()), bad);
    }
}

} // namespace velto
