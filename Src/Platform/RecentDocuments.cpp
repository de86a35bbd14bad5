#include "Platform/RecentDocuments.h"

#include "Platform/SafeFile.h"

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

const QString BookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString MimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString MetadataOwner = QStringLiteral("http://freedesktop.org");

// What one entry of ours carries.
struct TEntry {
    QString Uri;
    QString MimeType;
    QString Now;
};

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
    out.writeNamespace(BookmarkNs, QStringLiteral("bookmark"));
    out.writeNamespace(MimeNs, QStringLiteral("mime"));
    out.writeStartElement(QStringLiteral("xbel"));
    out.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    WriteBookmark(out, entry);
    out.writeEndElement();
    out.writeEndDocument();
    return data;
}

// Copies the list token by token; only the inside of our own entry changes. Empty when
// the list is no bookmark list or does not parse.
QByteArray UpdatedList(const QByteArray& old, const TEntry& entry)
{
    QByteArray data;
    QXmlStreamReader in(old);
    QXmlStreamWriter out(&data);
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
        if (in.hasError())
            return {};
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
            if (depth == 1 && (name != u"xbel" || !in.namespaceUri().isEmpty()))
                return {};
            if (depth == 2 && name == u"bookmark" && !found &&
                in.attributes().value(QStringLiteral("href")) == entry.Uri) {
                found = inOurs = true;
                out.writeStartElement(QStringLiteral("bookmark"));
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
                WriteApplication(out, entry, in.attributes().value(QStringLiteral("count")).toLongLong() + 1);
                appWritten = true;
                skipDepth = 1;
                continue;
            }
            out.writeCurrentToken(in);
            continue;
        }
        if (token == QXmlStreamReader::EndElement) {
            const auto name = in.name();
            if (inOurMetadata && in.namespaceUri() == BookmarkNs && name == u"applications" && !appWritten) {
                WriteApplication(out, entry, 1);
                appWritten = true;
            }
            if (inOurMetadata && depth == 4) {
                if (!typeWritten)
                    WriteMimeType(out, entry);
                if (!appWritten)
                    WriteApplications(out, entry, 1);
                inOurMetadata = false;
            }
            if (inOurs && depth == 3 && name == u"info" && !metadataWritten) {
                WriteMetadata(out, entry);
                metadataWritten = true;
            }
            if (inOurs && depth == 2) {
                if (!infoSeen) {
                    out.writeStartElement(QStringLiteral("info"));
                    WriteMetadata(out, entry);
                    out.writeEndElement();
                }
                inOurs = false;
            }
            if (depth == 1 && !found) {
                WriteBookmark(out, entry);
                out.writeCharacters(QStringLiteral("\n"));
            }
            --depth;
        }
        out.writeCurrentToken(in);
    }
    if (in.hasError() || depth != 0)
        return {};
    return data;
}

} // namespace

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
    const QString path = QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
    TEntry entry;
    entry.Uri = QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
    entry.MimeType = QMimeDatabase().mimeTypeForFile(path).name();
    if (entry.MimeType.isEmpty())
        entry.MimeType = QStringLiteral("application/octet-stream");
    entry.Now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);

    const QString listName = TRecentDocuments::FileName();
    QByteArray data;
    QFile old(listName);
    const bool exists = old.exists();
    if (exists) {
        if (!old.open(QIODevice::ReadOnly))
            return false;
        data = UpdatedList(old.readAll(), entry);
        if (data.isEmpty())
            return false;
    } else {
        data = NewList(entry);
        if (!QDir().mkpath(QFileInfo(listName).absolutePath()))
            return false;
    }
    // The list names the user's files: a new one is the user's alone, an old one keeps its mode.
    return WriteFileAtomically(listName, data,
                               exists ? QFileDevice::Permissions() : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace velto
