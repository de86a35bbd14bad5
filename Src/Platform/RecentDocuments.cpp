/*
 * Puts a file into the user's list of recently used documents, or refreshes the entry it already
 * has there. Add gathers the entry's URI, type and time; NewList then writes a whole document, or
 * UpdatedList edits the bytes of the existing one. For that, UpdatedList cuts our entry out by the
 * scanned offsets and wraps it in the root's tags, RewrittenEntry copies this small document while
 * filling in what is new or lacking, and the result is spliced back. An empty array means failure
 * along this path, and Add then returns before it writes anything.
 */
#include "Platform/RecentDocuments.h"

#include "Platform/SafeFile.h"
#include "Platform/XbelLayout.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace velto {

namespace {

// Elements are matched by these URIs and not by prefix, since a list may bind prefixes of its own.
const QString BookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString MimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString MetadataOwner = QStringLiteral("http://freedesktop.org");

// What one entry of ours carries.
struct TEntry {
    QString Uri;
    QString MimeType;
    QString Now;
};

// The attributes still belong to the element after writeEmptyElement, because the writer leaves
// the tag open until the next content.
void WriteApplication(QXmlStreamWriter& out, const TEntry& entry, qlonglong count)
{
    out.writeEmptyElement(BookmarkNs, QStringLiteral("application"));
    out.writeAttribute(QStringLiteral("name"), QString::fromLatin1(TRecentDocuments::ApplicationName));
    out.writeAttribute(QStringLiteral("exec"), QString::fromLatin1(TRecentDocuments::ApplicationExec));
    out.writeAttribute(QStringLiteral("modified"), entry.Now);
    out.writeAttribute(QStringLiteral("count"), QString::number(count));
}

void WriteApplications(QXmlStreamWriter& out, const TEntry& entry, qlonglong count)
{
    out.writeStartElement(BookmarkNs, QStringLiteral("applications"));
    WriteApplication(out, entry, count);
    out.writeEndElement();
}

void WriteMimeType(QXmlStreamWriter& out, const TEntry& entry)
{
    out.writeEmptyElement(MimeNs, QStringLiteral("mime-type"));
    out.writeAttribute(QStringLiteral("type"), entry.MimeType);
}

void WriteMetadata(QXmlStreamWriter& out, const TEntry& entry)
{
    out.writeStartElement(QStringLiteral("metadata"));
    out.writeAttribute(QStringLiteral("owner"), MetadataOwner);
    WriteMimeType(out, entry);
    WriteApplications(out, entry, 1);
    out.writeEndElement();
}

// The nesting is what the depth tests in RewrittenEntry count on: xbel is 1, bookmark 2, info 3,
// metadata 4, mime-type and applications 5, application 6.
void WriteBookmark(QXmlStreamWriter& out, const TEntry& entry)
{
    out.writeStartElement(QStringLiteral("bookmark"));
    out.writeAttribute(QStringLiteral("href"), entry.Uri);
    out.writeAttribute(QStringLiteral("added"), entry.Now);
    out.writeAttribute(QStringLiteral("modified"), entry.Now);
    out.writeAttribute(QStringLiteral("visited"), entry.Now);
    out.writeStartElement(QStringLiteral("info"));
    WriteMetadata(out, entry);
    out.writeEndElement();
    out.writeEndElement();
}

QByteArray NewList(const TEntry& entry)
{
    QByteArray data;
    QXmlStreamWriter out(&data);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    // Declared before the root is started, the namespaces land in the root's own tag, where later
    // entries find their prefixes.
    out.writeNamespace(BookmarkNs, QStringLiteral("bookmark"));
    out.writeNamespace(MimeNs, QStringLiteral("mime"));
    out.writeStartElement(QStringLiteral("xbel"));
    out.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    WriteBookmark(out, entry);
    out.writeEndElement();
    out.writeEndDocument();
    return data;
}

// Rewrites a list that holds at most our entry, token by token, and returns what stands
// inside its root afterwards: our entry refreshed, or a new one. Empty when it does not
// parse.
QByteArray RewrittenEntry(const QByteArray& old, const TEntry& entry)
{
    QByteArray data;
    QXmlStreamReader in(old);
    QXmlStreamWriter out(&data);
    // Offsets into data; -1 means that the root's start or end has not been met.
    qsizetype innerFrom = -1;
    qsizetype innerTo = -1;
    int depth = 0;
    bool found = false;
    bool inOurs = false;        // inside our bookmark
    int skipDepth = 0;          // inside an element of ours being replaced
    bool inOurMetadata = false; // the freedesktop metadata of our bookmark
    bool appWritten = false;
    bool typeWritten = false;
    bool metadataWritten = false;
    bool infoSeen = false;
    while (!in.atEnd()) {
        const QXmlStreamReader::TokenType token = in.readNext();
        // What was written so far is dropped, so half an entry never reaches the list.
        if (in.hasError())
            return {};
        // The replacement is already written, so everything up to and including the old element's
        // end tag is swallowed. skipDepth starts at 1 for the element itself, and a child raises
        // it to 2 and back. depth must be kept up here too, or the level tests after the skipped
        // element would be off.
        if (skipDepth > 0) {
            if (token == QXmlStreamReader::StartElement)
                ++skipDepth;
            else if (token == QXmlStreamReader::EndElement)
                --skipDepth;
            if (token == QXmlStreamReader::EndElement)
                --depth;
            else if (token == QXmlStreamReader::StartElement)
                ++depth;
            continue;
        }
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const auto name = in.name();
            if (depth == 1) {
                if (name != u"xbel" || !in.namespaceUri().isEmpty())
                    return {};
                // Empty characters close the start tag, so the inside starts here.
                out.writeCurrentToken(in);
                out.writeCharacters(QString());
                innerFrom = data.size();
                continue;
            }
            if (depth == 2 && name == u"bookmark" && !found &&
                in.attributes().value(QStringLiteral("href")) == entry.Uri) {
                found = inOurs = true;
                out.writeStartElement(QStringLiteral("bookmark"));
                // The two times are replaced in their places and the other attributes, such as
                // "added", are copied. Those that were lacking are appended afterwards.
                for (const QXmlStreamAttribute& attribute : in.attributes()) {
                    const auto key = attribute.qualifiedName();
                    if (key == u"modified" || key == u"visited")
                        out.writeAttribute(key.toString(), entry.Now);
                    else
                        out.writeAttribute(attribute);
                }
                if (!in.attributes().hasAttribute(QStringLiteral("modified")))
                    out.writeAttribute(QStringLiteral("modified"), entry.Now);
                if (!in.attributes().hasAttribute(QStringLiteral("visited")))
                    out.writeAttribute(QStringLiteral("visited"), entry.Now);
                continue;
            }
            if (inOurs && depth == 3 && name == u"info")
                infoSeen = true;
            // Metadata of another owner never sets the flag, so it is copied through unchanged.
            if (inOurs && depth == 4 && name == u"metadata" &&
                in.attributes().value(QStringLiteral("owner")) == MetadataOwner)
                inOurMetadata = metadataWritten = true;
            if (inOurMetadata && in.namespaceUri() == MimeNs && name == u"mime-type") {
                WriteMimeType(out, entry);
                typeWritten = true;
                skipDepth = 1;
                continue;
            }
            if (inOurMetadata && in.namespaceUri() == BookmarkNs && name == u"application" &&
                in.attributes().value(QStringLiteral("name")) == QLatin1String(TRecentDocuments::ApplicationName)) {
                // A count of 4 becomes 5. A missing or unreadable count converts to 0 and so
                // becomes 1.
                WriteApplication(out, entry, in.attributes().value(QStringLiteral("count")).toLongLong() + 1);
                appWritten = true;
                skipDepth = 1;
                continue;
            }
            out.writeCurrentToken(in);
            continue;
        }
        // depth still counts the element that is closing, as it is lowered only at the end of this
        // block. Missing parts are written before the end tag is copied, so they land inside the
        // element.
        if (token == QXmlStreamReader::EndElement) {
            const auto name = in.name();
            // The applications element is there but lists others only, so ours joins them instead
            // of opening a second applications element.
            if (inOurMetadata && in.namespaceUri() == BookmarkNs && name == u"applications" && !appWritten) {
                WriteApplication(out, entry, 1);
                appWritten = true;
            }
            // The last chance to add what our metadata lacked. Clearing the flag keeps later
            // elements from being taken for its content.
            if (inOurMetadata && depth == 4) {
                if (!typeWritten)
                    WriteMimeType(out, entry);
                if (!appWritten)
                    WriteApplications(out, entry, 1);
                inOurMetadata = false;
            }
            // An info element that lacks our metadata gets a complete one, with a count of 1.
            if (inOurs && depth == 3 && name == u"info" && !metadataWritten) {
                WriteMetadata(out, entry);
                metadataWritten = true;
            }
            // An entry without any info element gets one here, just before its own end tag.
            if (inOurs && depth == 2) {
                if (!infoSeen) {
                    out.writeStartElement(QStringLiteral("info"));
                    WriteMetadata(out, entry);
                    out.writeEndElement();
                }
                inOurs = false;
            }
            if (depth == 1) {
                // The root closed without our bookmark, so a new one is written. innerTo is taken
                // before the root's end tag is copied, which leaves that tag out of the result.
                if (!found) {
                    WriteBookmark(out, entry);
                    out.writeCharacters(QStringLiteral("\n"));
                }
                innerTo = data.size();
            }
            --depth;
        }
        out.writeCurrentToken(in);
    }
    // Covers input that ends without a complete root; the offsets could not be used then.
    if (in.hasError() || depth != 0 || innerFrom < 0 || innerTo < innerFrom)
        return {};
    return data.mid(innerFrom, innerTo - innerFrom);
}

// Only our entry is rewritten, so a long list costs one scan and one copy: the entry is
// refreshed inside a copy of the root's start tag, whose namespace prefixes it uses, and
// every other byte of the list stays as it was. Empty when the list is no bookmark list
// or does not parse.
QByteArray UpdatedList(const QByteArray& old, const TEntry& entry)
{
    // The URI is percent-encoded and therefore plain ASCII, so toLatin1 loses nothing.
    const std::optional<TXbelLayout> layout = TXbelLayout::Scan(old, entry.Uri.toLatin1());
    if (!layout)
        return {};
    QByteArray root = old.mid(layout->RootFrom, layout->RootTo - layout->RootFrom);
    // A root without content ends in "/>"; these two characters give way to ">", so that an entry
    // can stand inside it.
    if (layout->RootEmpty)
        root = root.chopped(2) + '>';
    const bool listed = layout->EntryFrom >= 0;
    const QByteArray ours = listed ? old.mid(layout->EntryFrom, layout->EntryTo - layout->EntryFrom) : QByteArray();
    // With no entry listed, ours is empty and the document is just the root's two tags, which
    // makes RewrittenEntry add a new bookmark.
    const QByteArray inner = RewrittenEntry(root + ours + "</xbel>", entry);
    if (inner.isEmpty())
        return {};
    // A listed entry is replaced where it stands, so it keeps its position in the list.
    if (listed)
        return old.left(layout->EntryFrom) + inner + old.mid(layout->EntryTo);
    // The single root tag is replaced by an opening tag, the new entry and a closing tag.
    if (layout->RootEmpty)
        return old.left(layout->RootFrom) + root + inner + "</xbel>" + old.mid(layout->RootTo);
    return old.left(layout->RootEnd) + inner + old.mid(layout->RootEnd);
}

} // namespace

// A relative XDG_DATA_HOME is ignored just like an empty one, so the list's place never depends on
// the current folder.
QString TRecentDocuments::FileName()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + "/.local/share";
    return home + "/recently-used.xbel";
}

bool TRecentDocuments::Add(const QString& FileName)
{
    if (FileName.isEmpty())
        return false;
    // Entries are found by their URI, so the path is made absolute and cleaned first: "/a/x/../b"
    // and "/a/b" must give one entry, not two.
    const QString path = QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
    TEntry entry;
    entry.Uri = QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
    entry.MimeType = QMimeDatabase().mimeTypeForFile(path).name();
    if (entry.MimeType.isEmpty())
        entry.MimeType = QStringLiteral("application/octet-stream");
    // Taken once, so the added, modified and visited times of a new entry are equal.
    entry.Now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);

    const QString listName = TRecentDocuments::FileName();
    QByteArray data;
    QFile old(listName);
    const bool exists = old.exists();
    if (exists) {
        // A list that exists but cannot be opened ends the call; going on with a new list would
        // lose the user's other entries.
        if (!old.open(QIODevice::ReadOnly))
            return false;
        data = UpdatedList(old.readAll(), entry);
        // The same holds for a list that does not parse: the file stays as it is.
        if (data.isEmpty())
            return false;
    } else {
        data = NewList(entry);
        // The folder may not exist yet when there is no list, and the file cannot be written
        // without it.
        if (!QDir().mkpath(QFileInfo(listName).absolutePath()))
            return false;
    }
    // The list names the user's files: a new one is the user's alone, an old one keeps its mode.
    return WriteFileAtomically(listName, data,
                               exists ? QFileDevice::Permissions() : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace velto
