/*
 * Collects the program's helpers for folders, portable mode, downloads, text, keys, numbers and
 * geometry. Most paths grow from GetApplicationFolder and the portable marker beside the program,
 * which is looked up again on each request, so the folders follow a switch of mode at once. The
 * application folder override, the base web address and the URL opener are process-wide state
 * behind one mutex. Downloads block their caller in a local event loop, and most other helpers are
 * plain functions without memory.
 */
#include "Services/Core/Utilities.h"

#include "Platform/CodePage.h"
#include "Platform/SafeFile.h"
#include "Platform/ShellLink.h"
#include "Services/Core/IniFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace velto {

namespace {

const QString DataFolderName = QStringLiteral("Velto2X");
constexpr int CancelPollMs = 25;
const QString PortableMarker = QStringLiteral("portable");

// Guards the three function-local statics below. It is not recursive, so a holder must not call
// another function that locks it; the accessors copy the value out and release it before doing
// more work.
std::mutex& StateMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& ApplicationFolderOverride()
{
    static QString folder;
    return folder;
}

QUrl& BaseAddress()
{
    static QUrl address(QStringLiteral("https://www.velto.app/"));
    return address;
}

TWebUtilities::TUrlOpener& UrlOpener()
{
    static TWebUtilities::TUrlOpener opener;
    return opener;
}

QString Clean(const QString& path)
{
    return QDir::cleanPath(path);
}

// The mode is a parameter rather than read from the marker, because MakePortable and
// MakeNotPortable need the folders of both modes at the same time.
QString DataFolder(bool portable)
{
    return portable ? TPathUtilities::GetApplicationFolder()
                    : TPathUtilities::GetApplicationDataPath() + "/" + DataFolderName;
}

QString SettingsFolder(bool portable)
{
    return DataFolder(portable) + "/Settings";
}

QString PresetsFolder(bool portable)
{
    return DataFolder(portable) + "/Presets";
}

// Removes the first " (x86)", six characters with the leading space: "C:/Program Files (x86)/App"
// becomes "C:/Program Files/App". A path without it comes back unchanged.
QString WithoutX86(const QString& path)
{
    QString result = path;
    const qsizetype at = result.indexOf(QStringLiteral(" (x86)"));
    if (at >= 0)
        result.remove(at, 6);
    return result;
}

// Found tells a variable that is set but empty from one that is not set. TEMP and TMP, in any
// letter case, fall back to the temporary folder when the environment lacks them.
QString EnvironmentValue(const QString& name, bool& found)
{
    const QByteArray key = name.toLocal8Bit();
    found = qEnvironmentVariableIsSet(key.constData());
    if (found)
        return qEnvironmentVariable(key.constData());
    if (name.compare("TEMP", Qt::CaseInsensitive) == 0 || name.compare("TMP", Qt::CaseInsensitive) == 0) {
        found = true;
        return TPathUtilities::GetUserTempPath();
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------- TPathUtilities

QString TPathUtilities::GetApplicationFolder()
{
    {
        // The inner block ends the lock before the program's own folder is queried.
        std::lock_guard lock(StateMutex());
        if (!ApplicationFolderOverride().isEmpty())
            return ApplicationFolderOverride();
    }
    return Clean(QCoreApplication::applicationDirPath());
}

// An empty folder drops the override, so GetApplicationFolder goes back to the executable's
// folder.
void TPathUtilities::SetApplicationFolder(const QString& folder)
{
    std::lock_guard lock(StateMutex());
    ApplicationFolderOverride() = folder.isEmpty() ? QString() : Clean(folder);
}

QString TPathUtilities::GetApplicationDataPath()
{
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and the usual folder under home
    // is used. The folder is created here, so merely asking for the path can write to disk.
    QString path = qEnvironmentVariable("XDG_DATA_HOME");
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        path = QDir::homePath() + "/.local/share";
    path = Clean(path);
    QDir().mkpath(path);
    return path;
}

QString TPathUtilities::GetCommonApplicationDataPath()
{
    // The presets of the program's own prefix belong to its version, so they come first:
    // <prefix>/bin/Velto2 reads <prefix>/share wherever the prefix is, a build tree's too.
    const QDir program(GetApplicationFolder());
    const QString beside = Clean(program.absolutePath() + "/../share");
    if (program.dirName() == QLatin1String("bin") && QFileInfo(beside + "/" + DataFolderName + "/Presets").isDir())
        return beside;
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders;
    for (const QString& dir : dirs.split(':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            folders << Clean(dir);
    // The first listed folder that really holds presets wins. If none does, the first absolute
    // entry is still returned, so callers must check that the presets exist.
    for (const QString& folder : folders)
        if (QFileInfo(folder + "/" + DataFolderName + "/Presets").isDir())
            return folder;
    return folders.isEmpty() ? QStringLiteral("/usr/share") : folders.first();
}

QString TPathUtilities::GetDataFolder()
{
    return DataFolder(TVersionUtilities::isPortable());
}
QString TPathUtilities::GetConfigFilePath()
{
    return SettingsFolder(TVersionUtilities::isPortable());
}
QString TPathUtilities::GetConfigFileName()
{
    return GetConfigFilePath() + "/config.cfg";
}
QString TPathUtilities::GetPresetsPath()
{
    return PresetsFolder(TVersionUtilities::isPortable());
}
QString TPathUtilities::GetBrushesPath()
{
    return GetPresetsPath() + "/Brushes";
}
QString TPathUtilities::GetGradientsPath()
{
    return GetPresetsPath() + "/Gradients";
}
QString TPathUtilities::GetPalettesPath()
{
    return GetPresetsPath() + "/Palettes";
}
QString TPathUtilities::GetSwatchesPath()
{
    return GetPresetsPath() + "/Swatches";
}
QString TPathUtilities::GetWorkspacePath()
{
    return GetPresetsPath() + "/Workspaces";
}
QString TPathUtilities::GetLanguagePath()
{
    return ResourcePath("Languages");
}
QString TPathUtilities::GetUserLanguagePath()
{
    return GetDataFolder() + "/Languages";
}
QString TPathUtilities::ResolveLanguageFile(const QString& Name)
{
    // Only a single plain name is accepted. A slash, "." or ".." would let the joined path leave
    // the language folders.
    if (Name.isEmpty() || Name.contains(QLatin1Char('/')) || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return {};
    // The user's folder is searched first, so a file there replaces the installed one of the same
    // name.
    for (const QString& folder : {GetUserLanguagePath(), GetLanguagePath()}) {
        const QString path = folder + "/" + Name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}
QString TPathUtilities::GetThemePath()
{
    return ResourcePath("Themes");
}
QString TPathUtilities::GetImageObjectsPath()
{
    return ResourcePath("Objects");
}
QString TPathUtilities::GetHelpPath()
{
    return ResourcePath("Help");
}
QString TPathUtilities::GetTutorialsPath()
{
    return ResourcePath("Tutorials");
}
QString TPathUtilities::GetHtmlPath()
{
    return ResourcePath("Html");
}
QString TPathUtilities::GetTempPath()
{
    return GetDataFolder();
}
QString TPathUtilities::GetUserTempPath()
{
    return Clean(QDir::tempPath());
}

// A folder beside the program wins over the shared one of the install prefix. The second path is
// returned without checking that it exists.
QString TPathUtilities::ResourcePath(const QString& name)
{
    const QString program = GetApplicationFolder();
    const QString beside = program + "/" + name;
    if (QFileInfo(beside).isDir())
        return beside;
    return Clean(program + "/../share/velto2/" + name);
}

QString TPathUtilities::GetSystemPath(int CSIDL)
{
    // The cases that break leave a location to be resolved below; the others return directly. An
    // unlisted CSIDL, or a location Qt cannot name, gives an empty string.
    QStandardPaths::StandardLocation location;
    switch (CSIDL) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        return GetApplicationDataPath();
    case CSIDL_COMMON_APPDATA:
        return GetCommonApplicationDataPath();
    case CSIDL_PERSONAL:
        location = QStandardPaths::DocumentsLocation;
        break;
    case CSIDL_DESKTOPDIRECTORY:
        location = QStandardPaths::DesktopLocation;
        break;
    case CSIDL_MYPICTURES:
        location = QStandardPaths::PicturesLocation;
        break;
    default:
        return {};
    }
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? QString() : Clean(path);
}

bool TPathUtilities::CreateDirForFile(const QString& FileName)
{
    const QString folder = QFileInfo(FileName).absolutePath();
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

// Creates the file to reserve its name and leaves it there empty, so the caller has to delete or
// replace it. Throws when the folder is empty or the file cannot be created; the folder is not
// created here.
QString TPathUtilities::GetUniqueFileName(const QString& Folder)
{
    QTemporaryFile file(Clean(Folder) + "/~vtXXXXXX.tmp");
    file.setAutoRemove(false);
    // The empty folder is tested before open, since the template would otherwise start at the
    // root.
    if (Folder.isEmpty() || !file.open())
        throw std::runtime_error("GetTempFileName error");
    return file.fileName();
}

// Replaces %NAME% with environment values in one pass; inserted values are not expanded again.
// Unknown names and "%%" stay as written. With FOO set to 1, "a%FOO%b%" has the middle "%FOO%b%":
// the first pair gives 1, b is copied, and the last percent sign has no partner and is kept,
// giving "a1b%".
QString TPathUtilities::ExpandPath(const QString& Path)
{
    const qsizetype first = Path.indexOf('%');
    const qsizetype last = Path.lastIndexOf('%');
    if (first < 0 || first == last)
        return Path;
    const QString middle = Path.mid(first, last - first + 1);
    QString expanded;
    qsizetype i = 0;
    while (i < middle.size()) {
        const qsizetype close = middle[i] == '%' ? middle.indexOf('%', i + 1) : -1;
        if (close < 0) {
            expanded += middle[i++];
            continue;
        }
        const QString name = middle.mid(i + 1, close - i - 1);
        bool found = false;
        const QString value = name.isEmpty() ? QString() : EnvironmentValue(name, found);
        expanded += found ? value : middle.mid(i, close - i + 1);
        // Continues after the closing sign, so one percent sign cannot close one name and open the
        // next.
        i = close + 1;
    }
    return Path.left(first) + expanded + Path.mid(last + 1);
}

// A relative path is returned unchanged, and the root is its own parent.
QString TPathUtilities::GetParentDirectory(const QString& Path)
{
    if (!QDir::isAbsolutePath(Path))
        return Path;
    const QString path = Clean(Path);
    return path == "/" ? path : Clean(path + "/..");
}

bool TPathUtilities::GetLinkTarget(const QString& LinkFile, QString& Target, QString& IconFile)
{
    // Cleared before anything can fail, so a false result leaves both outputs empty.
    Target.clear();
    IconFile.clear();
    QFile file(LinkFile);
    if (!file.open(QIODevice::ReadOnly) || file.size() > TShellLink::MaxSize)
        return false;
    const auto info = TShellLink::Read(file.read(TShellLink::MaxSize));
    if (!info)
        return false;
    QString target = info->Target;
    // The relative path serves only when the link names no target. In a link in /home/u/links,
    // "..\docs\a.txt" becomes /home/u/docs/a.txt.
    if (target.isEmpty() && !info->RelativePath.isEmpty()) {
        QString relative = info->RelativePath;
        relative.replace('\\', '/');
        target = Clean(QFileInfo(LinkFile).absolutePath() + "/" + relative);
    }
    // The shortened path is tried only when the written one does not exist, and is not checked
    // itself, so the target returned may still be missing.
    if (!target.isEmpty() && !QFileInfo::exists(target))
        target = WithoutX86(target);
    QString icon = info->IconLocation;
    // A relative icon location is taken against the link's folder, as its target is; a
    // drive-letter or network name stays as written.
    if (!icon.isEmpty() && QDir::isRelativePath(icon) && !icon.contains(':') && !icon.startsWith('\\')) {
        icon.replace('\\', '/');
        icon = Clean(QFileInfo(LinkFile).absolutePath() + "/" + icon);
    }
    if (!icon.isEmpty() && !QFileInfo::exists(icon))
        icon = WithoutX86(icon);
    Target = target;
    IconFile = icon;
    return true;
}

void TPathUtilities::DerefereceLink(QString& FileName, QString& IconFile)
{
    // A separate variable is needed: GetLinkTarget clears its output before it opens the link,
    // which would wipe FileName if that were passed for both. On failure FileName stays as it was,
    // but IconFile is emptied.
    QString target;
    GetLinkTarget(FileName, target, IconFile);
    if (!target.isEmpty())
        FileName = target;
}

QString TPathUtilities::GetURLIcon(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > TIniFile::MaxFileSize)
        return {};
    const QByteArray data = file.readAll();
    // Internet shortcuts are written in the ANSI code page unless they are UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder knows of invalid bytes only after decoding, so hasError has to be asked after
    // this line. One invalid sequence makes the whole file count as ANSI.
    const QString text = utf8.decode(data);
    TIniFile ini;
    ini.LoadFromData(utf8.hasError() ? TCodePage::FromWindows1252(data).toUtf8() : text.toUtf8());
    return ini.ReadString("InternetShortcut", "IconFile", QString());
}

// ---------------------------------------------------------------- TVersionUtilities

bool TVersionUtilities::isPortable()
{
    // Only the marker's existence counts; its content is not read.
    return QFileInfo::exists(TPathUtilities::GetApplicationFolder() + "/" + PortableMarker);
}

// Finds out by really creating a file in the program's folder; the probe is removed again when it
// goes out of scope.
bool TVersionUtilities::CanMakePortable()
{
    QTemporaryFile probe(TPathUtilities::GetApplicationFolder() + "/~vtXXXXXX.tmp");
    return probe.open();
}

// Moves settings and presets beside the program and writes the marker last, so isPortable keeps
// answering false while the files are on their way.
void TVersionUtilities::MakePortable()
{
    CopyFiles(SettingsFolder(false), SettingsFolder(true), true);
    // rmdir removes only empty folders, so anything that could not be moved keeps its folder.
    QDir().rmdir(SettingsFolder(false));
    CopyFiles(PresetsFolder(false), PresetsFolder(true), true);
    QDir().rmdir(PresetsFolder(false));
    QDir().rmdir(DataFolder(false));
    QFile marker(TPathUtilities::GetApplicationFolder() + "/" + PortableMarker);
    marker.open(QIODevice::WriteOnly);
}

// Settings are moved back, but presets are only copied, so the program's folder keeps its own set.
// The marker goes last, after the files are in place.
void TVersionUtilities::MakeNotPortable()
{
    CopyFiles(SettingsFolder(true), SettingsFolder(false), true);
    QDir().rmdir(SettingsFolder(true));
    CopyFiles(PresetsFolder(true), PresetsFolder(false), false);
    QFile::remove(TPathUtilities::GetApplicationFolder() + "/" + PortableMarker);
}

// Copies or moves a tree, replacing files of the same name and keeping others already in Dest.
// Failures of single files are not reported. Links to folders are neither followed nor copied,
// which also keeps a link to a parent from causing endless recursion.
void TVersionUtilities::CopyFiles(const QString& Source, const QString& Dest, bool Move)
{
    // Both paths are made absolute and cleaned so they can be compared as text. The slash added in
    // the test keeps /data/set2 from counting as inside /data/set.
    const QString source = Clean(QFileInfo(Source).absoluteFilePath());
    const QString dest = Clean(QFileInfo(Dest).absoluteFilePath());
    // A destination inside the source would copy itself for ever.
    if (dest == source || dest.startsWith(source + "/"))
        return;
    QDir().mkpath(dest);
    const QDir folder(source);
    if (!folder.exists())
        return;
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString target = dest + "/" + entry.fileName();
        if (entry.isDir() && !entry.isSymLink()) {
            CopyFiles(entry.absoluteFilePath(), target, Move);
            if (Move)
                QDir().rmdir(entry.absoluteFilePath());
            continue;
        }
        if (!entry.isFile())
            continue;
        // Neither rename nor copy overwrites an existing file in Qt, so the old one has to go
        // first.
        QFile::remove(target);
        if (Move) {
            // Where renaming fails the file is copied, and the source is removed only once that
            // copy succeeded.
            if (!QFile::rename(entry.absoluteFilePath(), target) && QFile::copy(entry.absoluteFilePath(), target))
                QFile::remove(entry.absoluteFilePath());
        } else {
            QFile::copy(entry.absoluteFilePath(), target);
        }
    }
}

// Existing user presets with the same names are overwritten, so calling this again resets them;
// presets under other names remain.
void TVersionUtilities::FirstRunFolderInitialization()
{
    CopyFiles(TPathUtilities::GetCommonApplicationDataPath() + "/" + DataFolderName + "/Presets",
              TPathUtilities::GetDataFolder() + "/Presets", false);
}

// Compares the dates of the installed and the user's default workspace file. A missing file, an
// unreadable date or equal dates count as not updated.
bool TVersionUtilities::WasUpdated()
{
    const QFileInfo common(TPathUtilities::GetCommonApplicationDataPath() + "/" + DataFolderName +
                           "/Presets/Workspaces/Default/Default.wrk");
    const QFileInfo user(TPathUtilities::GetWorkspacePath() + "/Default/Default.wrk");
    if (!common.isFile() || !user.isFile())
        return false;
    const QDateTime commonTime = common.lastModified();
    const QDateTime userTime = user.lastModified();
    return commonTime.isValid() && userTime.isValid() && commonTime > userTime;
}

// ---------------------------------------------------------------- TWebUtilities

QUrl TWebUtilities::GetBaseAddress()
{
    std::lock_guard lock(StateMutex());
    return BaseAddress();
}

void TWebUtilities::SetBaseAddress(const QUrl& address)
{
    std::lock_guard lock(StateMutex());
    BaseAddress() = address;
}

// An absolute address passes unchanged. Resolving drops what follows the last slash of the base's
// path, so a base that points to a folder has to end in a slash.
QUrl TWebUtilities::ResolveAddress(const QString& URL)
{
    const QUrl url(URL);
    return url.isRelative() ? GetBaseAddress().resolved(url) : url;
}

// Fetches URL into FileName and returns true only for a complete 2xx answer of at most MaxSize
// bytes. The calling thread waits in a local event loop, in which its other events are handled
// too. Data goes to a QSaveFile, so an existing FileName stays untouched until the commit at the
// end. Cancel may be null, and has to outlive the call otherwise.
bool TWebUtilities::DownloadFile(const QString& URL, const QString& FileName, qint64 MaxSize, int TimeoutMs,
                                 const std::atomic<bool>* Cancel)
{
    const QUrl url = ResolveAddress(URL);
    const auto cancelled = [Cancel] { return Cancel && Cancel->load(); };
    if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http") || MaxSize < 0 || cancelled())
        return false;
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Velto2"));
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // This limits a stall without any data, not the whole transfer; a slow but steady download can
    // take longer.
    request.setTransferTimeout(TimeoutMs);
    // Declared after the manager, so the reply is destroyed first.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    qint64 received = 0;
    bool failed = false;
    // Moves what has arrived into the file. The limit is tested before writing: with a MaxSize of
    // 4096 and 4000 bytes received, a chunk of 200 makes 4200 and is not written.
    auto take = [&] {
        if (failed)
            return;
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (received > MaxSize || file.write(chunk) != chunk.size()) {
            // Set before abort, because abort emits finished at once and handlers may run inside
            // it.
            failed = true;
            reply->abort();
        }
    };
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        // An announced length over the limit stops the transfer before its body is read. The
        // header may be absent, so take still counts the bytes.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > MaxSize) {
            failed = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer's own poll of the cancel flag, on the thread that runs the transfer;
    // no program timer, so a test's virtual clock does not hold it.
    QTimer poll;
    if (Cancel) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (cancelled() && !failed) {
                failed = true;
                reply->abort();
            }
        });
        poll.start(CancelPollMs);
    }
    // If the reply has already finished, its quit signal is past and exec would have nothing to
    // end it.
    if (!reply->isFinished())
        loop.exec();
    poll.stop();
    // Collects bytes left in the reply since the last readyRead; after a failure it does nothing.
    take();
    // Catches a cancel that came after the last poll, before the file is committed.
    failed = failed || cancelled();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Without a length header there is nothing to compare; with one, a different byte count means
    // the body was cut short or altered.
    const bool complete = !length.isValid() || length.toLongLong() == received;
    if (failed || reply->error() != QNetworkReply::NoError || status < 200 || status > 299 || !complete) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

void TWebUtilities::SetUrlOpener(TUrlOpener opener)
{
    std::lock_guard lock(StateMutex());
    UrlOpener() = std::move(opener);
}

// The opener is copied and called outside the lock, so it can use the locking functions itself.
// With none set, the desktop's handler opens the address.
bool TWebUtilities::OpenUrl(const QUrl& url)
{
    TUrlOpener opener;
    {
        std::lock_guard lock(StateMutex());
        opener = UrlOpener();
    }
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

bool TWebUtilities::GoToSite(const QString& URL)
{
    return OpenUrl(QUrl(URL));
}

// An installed page is preferred; otherwise the same page name is opened under the base address.
bool TWebUtilities::OpenHelp(const QString& Page)
{
    const QString local = TPathUtilities::GetHelpPath() + "/" + Page;
    if (QFileInfo(local).isFile())
        return OpenUrl(QUrl::fromLocalFile(local));
    return GoToSite(ResolveAddress("help/" + Page).toString());
}

bool TWebUtilities::OpenTutorial(const QString& Page)
{
    const QString local = TPathUtilities::GetTutorialsPath() + "/" + Page;
    if (QFileInfo(local).isFile())
        return OpenUrl(QUrl::fromLocalFile(local));
    return GoToSite(ResolveAddress("tutorials/" + Page).toString());
}

// ---------------------------------------------------------------- the rest

int TWinVersionUtilities::GetOSType()
{
    return 18;
}

QString TWinVersionUtilities::GetOSName()
{
    return QSysInfo::prettyProductName();
}

QString TStringUtilities::DeleteExtension(const QString& FileName)
{
    // A dot counts only after the last slash of either kind: in "/a.b/file" the dot is at 2 and
    // the slash at 4, so nothing is cut. Without a dot both are -1 or the slash is greater, and
    // the name stays. ".profile" becomes empty.
    const qsizetype dot = FileName.lastIndexOf('.');
    const qsizetype slash = std::max(FileName.lastIndexOf('/'), FileName.lastIndexOf('\\'));
    return dot > slash ? FileName.left(dot) : FileName;
}

QString TStringUtilities::ExtractUnixFileName(const QString& Path)
{
    return Path.mid(Path.lastIndexOf('/') + 1);
}

// The reverse of ListToCSV, which ends each item with a comma. "a,b" and "a,b," both give a and b,
// and "," gives one empty item. There is no quoting, so an item that holds a comma comes back as
// two.
QStringList TStringUtilities::CSVToList(const QString& Text)
{
    if (Text.isEmpty())
        return {};
    // With the text ending in a comma, split yields one empty field after it, which is then
    // removed.
    QStringList fields = (Text.endsWith(',') ? Text : Text + ',').split(',');
    fields.removeLast();
    return fields;
}

QString TStringUtilities::ListToCSV(const QStringList& List)
{
    QString text;
    for (const QString& item : List)
        text += item + ',';
    return text;
}

QString TStringUtilities::RemoveCharFromString(const QString& Text, QChar Ch)
{
    QString text = Text;
    return text.remove(Ch);
}

// An empty SubText gives false here, where QString::startsWith would say true.
bool TStringUtilities::StartsStr(const QString& SubText, const QString& Text)
{
    return !SubText.isEmpty() && SubText.size() <= Text.size() && Text.startsWith(SubText, Qt::CaseSensitive);
}

QByteArray TStringUtilities::ToAnsi(const QString& Text)
{
    // One byte per UTF-16 unit, preset to a question mark for all that does not map: U+00E9
    // becomes 0xE9, and a character stored as a surrogate pair becomes two question marks.
    QByteArray bytes(Text.size(), '?');
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t c = Text.at(i).unicode();
        // Of 0x80..0x9F only the five bytes the code page leaves unassigned map back.
        if (c < 0x80 || (c >= 0xA0 && c < 0x100) || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
            bytes[i] = char(c);
    }
    return bytes;
}

namespace {

// Remembers whether Escape is held by watching the application's events. It sees only events that
// are delivered, so Down cannot change while the event loop is not being run.
class TEscapeWatcher : public QObject {
public:
    bool Down = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat can arrive as pairs of release and press, which would make a held key
            // seem to be let go.
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
                Down = event->type() == QEvent::KeyPress;
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            // Once the application is inactive the release may go to another window, and Down
            // would stay set.
            Down = false;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The first call installs the watcher and reports false, so a press before it goes unnoticed. Long
// work that can be stopped with Escape has to call this early and let events be processed between
// calls.
bool TKeyUtilities::IsEscDown()
{
    static TEscapeWatcher* watcher = nullptr;
    if (!qGuiApp)
        return false;
    if (!watcher) {
        // Owned by the application, which outlives every caller.
        watcher = new TEscapeWatcher;
        watcher->setParent(qGuiApp);
        qGuiApp->installEventFilter(watcher);
    }
    return watcher->Down;
}

// This and the next two report the modifiers as of the events Qt has received, not the hardware's
// state at this moment.
bool TKeyUtilities::IsAltDown()
{
    return QGuiApplication::keyboardModifiers() & Qt::AltModifier;
}
bool TKeyUtilities::IsCtrlDown()
{
    return QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
}
bool TKeyUtilities::IsShiftDown()
{
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

// Rounds Value up to a multiple: 10 with 4 gives (10 + 3) / 4 * 4 = 12, and 12 stays 12.
uint32_t TNumberUtilities::Padd(uint32_t Value, uint32_t Multiple)
{
    if (Multiple == 0)
        return Value;
    // Computed in 64 bits so the sum cannot wrap. A result that does not fit in 32 bits is
    // reported as 0: 0xFFFFFFFF with 4 would need 0x100000000.
    const uint64_t next = (uint64_t(Value) + Multiple - 1) / Multiple * Multiple;
    return next > 0xFFFFFFFFu ? 0 : uint32_t(next);
}

// Takes two lock files, one for Name and one with the prefix "Global-", and returns true only if
// both were free. A lock that was taken is kept even when the other fails.
bool TSysUtilities::CreateMutexes(const QString& Name)
{
    static std::mutex mutex;
    // Never freed: like the named mutexes they stand for, the locks last until the
    // process ends, and a lock left by a dead process counts as stale.
    static auto* held = new std::vector<std::unique_ptr<QLockFile>>;
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath();
    bool all = true;
    std::lock_guard lock(mutex);
    for (const QString& name : {Name, "Global-" + Name}) {
        auto file = std::make_unique<QLockFile>(folder + "/" + name + ".lock");
        // With 0, a lock does not go stale by age, so a program that runs for days keeps it.
        file->setStaleLockTime(0);
        if (file->tryLock(0))
            held->push_back(std::move(file));
        else
            all = false;
    }
    return all;
}

// Starts an executable file detached; anything else is opened through OpenUrl, where Parameters
// are not used.
bool TSysUtilities::Execute(const QString& FileName, const QString& Parameters)
{
    const QFileInfo info(FileName);
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(Parameters));
    const QUrl url(FileName);
    // A scheme of one letter is taken for a drive, so "C:\x" is treated as a file.
    if (!url.isRelative() && url.scheme().size() > 1)
        return TWebUtilities::OpenUrl(url);
    return TWebUtilities::OpenUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

// Path need not exist yet: the search climbs to the nearest existing folder, so /data/new/a.txt is
// measured at /data if only that exists. Returns -1 for blank text or when no usable storage is
// found.
int64_t TSysUtilities::GetDiskFree(const QString& Path)
{
    QString path = Path.trimmed();
    if (path.isEmpty())
        return -1;
    path = Clean(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(path)) {
        const QString parent = Clean(path + "/..");
        // A path that is its own parent is the top, and climbing on would not end.
        if (parent == path)
            return -1;
        path = parent;
    }
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesFree();
}

// Angle of the line from point 1 to point 2 in degrees, rounded to hundredths. Screen y grows
// downward, so the sign is turned: from (0,0) to (0,-10), straight up, gives 90. Converting to
// double before subtracting avoids integer overflow.
double TCoordinateUtilities::GetAngle180(int X1, int Y1, int X2, int Y2)
{
    const double degrees = -std::atan2(double(Y2) - Y1, double(X2) - X1) * 180 / std::numbers::pi;
    return std::nearbyint(degrees * 100) / 100;
}

// Turns -180..180 into a clockwise angle: up goes from 90 to 270 and down from -90 to 90. An angle
// of 0 becomes 360, not 0.
double TCoordinateUtilities::Angle180To360(double A)
{
    return A >= 0 ? 360 - A : -A;
}

double TCoordinateUtilities::GetAngle360(int X1, int Y1, int X2, int Y2)
{
    return Angle180To360(GetAngle180(X1, Y1, X2, Y2));
}

// Finds where a ray from the centre of Rect meets its border, with Angle counted counterclockwise
// from the right. For a 100 by 50 rectangle at (0,0) and 45 degrees, hw is 50 and hh 25; the top
// edge is met at ox = 25, oy = 25, which gives (75, 0).
TPoint TCoordinateUtilities::GetHit(const TGPRect& Rect, int Angle)
{
    const double hw = Rect.Width / 2.0;
    const double hh = Rect.Height / 2.0;
    const double a = Angle * std::numbers::pi / 180;
    // 1000 stands in for the infinite tangent or cotangent on the axes. It pushes the crossing
    // with the parallel edge outside the rectangle, so the other edge is chosen unless the shape
    // is extremely thin.
    const double t = (Angle == 90 || Angle == 270) ? 1000 : std::tan(a);
    const double c = (Angle == 0 || Angle == 360) ? 1000 : 1 / std::tan(a);
    // The quarter turn, 0 to 3, with 360 wrapping to 0. Tangents repeat every 180 degrees, so q is
    // needed to tell an edge from the opposite one.
    const int q = ((Angle / 90) % 4 + 4) % 4;
    // The clamp keeps the conversion to int within range, and a value that is not finite counts as
    // 0.
    auto round = [](double v) { return std::isfinite(v) ? int(std::nearbyint(std::clamp(v, -1e9, 1e9))) : 0; };
    int ox = 0, oy = 0;
    // The four tests are the top, right, bottom and left edge in turn. At a corner two can hold,
    // and the later one then sets the same corner.
    if (-hw <= hh * c && hh * c <= hw && (q == 0 || q == 1)) {
        ox = round(hh * c);
        oy = round(hh);
    }
    if (-hh <= hw * t && hw * t <= hh && (q == 0 || q == 3)) {
        ox = round(hw);
        oy = round(hw * t);
    }
    if (-hw <= -hh * c && -hh * c <= hw && (q == 2 || q == 3)) {
        ox = round(-hh * c);
        oy = round(-hh);
    }
    if (-hh <= -hw * t && -hw * t <= hh && (q == 1 || q == 2)) {
        ox = round(-hw);
        oy = round(-hw * t);
    }
    // oy counts upward from the centre and screen y downward, hence the subtraction.
    return {Rect.X + round(hw) + ox, Rect.Y + round(hh) - oy};
}

// Rotates about the origin by degrees: (1, 0) by 90 gives (0, 1), which looks clockwise where y
// grows downward. X and Y are copies, so a caller may pass the same variables for input and
// output.
void TMathUtilities::Rotate(float Angle, float X, float Y, float& NewX, float& NewY)
{
    const float radians = Angle * float(std::numbers::pi) / 180;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    NewX = X * cosine - Y * sine;
    NewY = Y * cosine + X * sine;
}

// Shifts the centre to the origin, rotates and shifts back. CX and CY are copies too, so writing
// the outputs cannot disturb them.
void TMathUtilities::RotatePoint(float Angle, float X, float Y, float CX, float CY, float& NewX, float& NewY)
{
    Rotate(Angle, X - CX, Y - CY, NewX, NewY);
    NewX += CX;
    NewY += CY;
}

bool TSplashUtilities::ShowSlpash()
{
    return QFileInfo::exists(TPathUtilities::GetApplicationFolder() + "/splash");
}

// Returns -1 for a missing file or a folder, which keeps them apart from an empty file's 0.
int64_t TFileUtilities::FileSize(const QString& FileName)
{
    const QFileInfo info(FileName);
    return info.isFile() ? info.size() : -1;
}

} // namespace velto
