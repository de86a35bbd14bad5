/*
 * Lists the installed language files, switches the program between them, downloads new ones and
 * draws the lines that show them. Files are read through a size-limited loader into a separate INI
 * object, so looking at one leaves the active language alone. A download first lands under a
 * unique name in the user's folder, is checked there, and then is either renamed onto its final
 * name or deleted. The manager passes bare file names around and resolves them to a path when
 * needed, so a fresh user copy is picked up by name.
 */
#include "Services/Widgets/LanguageManager.h"

#include "Services/Core/DialogService.h"
#include "Services/Core/DownloadJob.h"
#include "Services/Core/IniFile.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/ComponentRegistry.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QUrl>

#include <cstdio>

#include <algorithm>

namespace velto {

TLanguageManager* LanguageMngr = nullptr;

namespace {

const QString LanguageExtension = QStringLiteral(".lng");

// The file's section "General" as INI text, unless the file is unreadable or larger
// than a language file may be.
bool LoadLanguageFile(const QString& FileNameAndPath, TIniFile& Ini)
{
    QFile file(FileNameAndPath);
    // The size is tested before opening, so a file known to be too large is not read at all.
    if (file.size() > TLanguageEnumerator::MaxFileSize || !file.open(QIODevice::ReadOnly))
        return false;
    // Asking for one byte more than the limit exposes a file that grew after the size test: a full
    // read of limit + 1 bytes is refused.
    const QByteArray data = file.read(TLanguageEnumerator::MaxFileSize + 1);
    if (data.size() > TLanguageEnumerator::MaxFileSize)
        return false;
    Ini.LoadSectionFromData(data, QStringLiteral("General"));
    return true;
}

TLanguageInfo ReadInfo(const QFileInfo& File)
{
    TLanguageInfo info;
    info.FileName = File.fileName();
    info.FileNameAndPath = File.absoluteFilePath();
    // One read of the file for both names.
    TIniFile ini;
    // When loading fails both names stay empty, but the entry is still returned and so still
    // appears in the list.
    if (LoadLanguageFile(info.FileNameAndPath, ini)) {
        info.Name = ini.ReadString(QStringLiteral("General"), QStringLiteral("LanguageName"), QString());
        info.LocalizedName =
            ini.ReadString(QStringLiteral("General"), QStringLiteral("LocalizedLanguageName"), QString());
    }
    // Only the last suffix is replaced, so "a.b.lng" looks for "a.b.jpg", the same name under
    // which DownloadLanguage stores a flag.
    const QString flag = File.absolutePath() + "/" + File.completeBaseName() + ".jpg";
    if (QFileInfo(flag).isFile())
        info.FlagNameAndPath = flag;
    return info;
}

double VersionOf(const QString& FileNameAndPath)
{
    return TIniFile::ParseFloat(TLanguageEnumerator::ReadGeneral(FileNameAndPath, QStringLiteral("Version")))
        .value_or(0.0);
}

// While it lives, the busy cursor shows and no input event reaches any object; paint,
// timer and socket events go on.
class TInputBlocker : public QObject {
public:
    TInputBlocker()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A filter on the application object sees an event before the object it is meant for, so
        // one filter covers all windows.
        if (qApp)
            qApp->installEventFilter(this);
    }
    ~TInputBlocker() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
        // Qt keeps override cursors on a stack, so the one pushed by the constructor needs exactly
        // one restore.
        QApplication::restoreOverrideCursor();
    }

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        // Close is held back too, so that a window cannot be closed underneath the function that
        // is still waiting in its own event loop.
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
};

// Fetches URL into a new private file of Folder and waits for it without taking input;
// the file's path, empty after a failure (nothing left behind).
QString FetchBlocking(const QUrl& URL, const QString& Folder, qint64 MaxSize)
{
    QString file;
    try {
        // Failing to find a free name throws; it is turned into the same empty result as a failed
        // download, so callers test one thing.
        file = TPathUtilities::GetUniqueFileName(Folder);
    } catch (const std::exception&) {
        return {};
    }
    bool success = false;
    {
        // The inner scope ends the blocker before the function returns; otherwise a message box
        // shown next by the caller could not be clicked.
        TInputBlocker blocker;
        QEventLoop loop;
        // The callback holds success and loop by reference, so both must outlive the download. The
        // job is declared after them and is therefore released first.
        auto job = TDownloadJob::Download(URL.toString(), file, MaxSize, [&](bool ok) {
            success = ok;
            loop.quit();
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!success) {
        QFile::remove(file);
        return {};
    }
    return file;
}

// Moves Source onto Target in one step, replacing what is there.
bool ReplaceFile(const QString& Source, const QString& Target)
{
    // A rename works only within one file system. That holds for downloads because they are
    // written into the folder of their target.
    return std::rename(QFile::encodeName(Source).constData(), QFile::encodeName(Target).constData()) == 0;
}

// A flag is a JPEG of at most 64 KiB and 256 x 256 pixels that decodes.
bool IsFlagPicture(const QString& FileName)
{
    if (QFileInfo(FileName).size() > TLanguageManager::MaxFlagSize)
        return false;
    QImageReader reader(FileName, "jpeg");
    // The dimensions are asked for first and tested before read(), so an oversized picture is
    // turned down without decoding its pixels.
    const QSize size = reader.size();
    return reader.canRead() && size.isValid() && size.width() <= 256 && size.height() <= 256 && !reader.read().isNull();
}

} // namespace

TLanguageEnumerator::TLanguageEnumerator()
{
    Refresh();
}

void TLanguageEnumerator::Refresh()
{
    // The user's folder comes first, so its copy of a name is the one kept.
    std::vector<QFileInfo> files;
    for (const QString& folder : {TPathUtilities::GetUserLanguagePath(), TPathUtilities::GetLanguagePath()}) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList({"*" + LanguageExtension}, QDir::Files | QDir::Readable | QDir::Hidden);
        // The comparison is case-sensitive: "De.lng" and "de.lng" count as two names and both
        // stay.
        for (const QFileInfo& entry : entries)
            if (std::none_of(files.begin(), files.end(),
                             [&](const QFileInfo& known) { return known.fileName() == entry.fileName(); }))
                files.push_back(entry);
    }
    // The sort ignores case, and being stable it leaves names that differ only in case in the
    // order found, the user's folder first.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return QString::compare(a.fileName(), b.fileName(), Qt::CaseInsensitive) < 0;
    });
    // Cutting after the sort drops the last names in order, with 130 files the final 30, and
    // cutting before ReadInfo means the dropped files are never opened.
    if (files.size() > size_t(MaxLanguages))
        files.resize(MaxLanguages);
    FLanguages.clear();
    for (const QFileInfo& file : files)
        FLanguages.push_back(ReadInfo(file));
}

TLanguageInfo TLanguageEnumerator::GetLanguage(int Index) const
{
    if (Index < 0 || Index >= Count())
        return {};
    return FLanguages[size_t(Index)];
}

QString TLanguageEnumerator::ReadGeneral(const QString& FileNameAndPath, const QString& Key)
{
    TIniFile ini;
    if (!LoadLanguageFile(FileNameAndPath, ini))
        return {};
    return ini.ReadString(QStringLiteral("General"), Key, QString());
}

void TLanguageManager::ApplyLanguage(const QString& FileName)
{
    // The setting takes the name as given, not the resolved path, and is skipped when no settings
    // object exists.
    if (Setting)
        Setting->LanguageFile = FileName;
    // The new file must be set before the components are translated, since they take their texts
    // from Lang. The applied event and the menu follow, so both already see the new language.
    Lang.SetFileName(TPathUtilities::ResolveLanguageFile(FileName));
    Lang.ApplyLanguage(ApplicationComponents());
    if (FOnApplied)
        FOnApplied();
    RefreshLanguageMenu();
}

void TLanguageManager::SetMenu(ILanguageListMenu* Menu)
{
    // The pointer is used again by each later refresh, so a menu must be taken out with null
    // before it is destroyed.
    FLanguageMenu = Menu;
    RefreshLanguageMenu();
}

void TLanguageManager::RefreshLanguageMenu()
{
    if (FLanguageMenu)
        FLanguageMenu->Fill();
}

bool TLanguageManager::IsNewer(const QString& ExistingNameAndPath, const QString& NewNameAndPath)
{
    // Only a strictly higher version counts: equal versions, or two files that both lack one, are
    // not newer.
    return VersionOf(NewNameAndPath) > VersionOf(ExistingNameAndPath);
}

QString TLanguageManager::DownloadName(const QUrl& URL)
{
    // The last segment is cut out while still encoded, so an encoded slash does not act as a
    // separator. "a%2Fb.lng" becomes "a/b.lng" as a whole and is then refused below.
    const QString encoded = URL.path(QUrl::FullyEncoded);
    const QString name = QUrl::fromPercentEncoding(encoded.mid(encoded.lastIndexOf('/') + 1).toUtf8());
    // The result is appended to a folder path, so separators, control characters and a leading
    // dot, which includes "..", are ruled out.
    const bool plain = !name.contains('/') && !name.contains('\\') && !name.startsWith('.') &&
                       std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 32; });
    if (!plain || name.size() > MaxDownloadNameLength || name.size() <= LanguageExtension.size() ||
        !name.endsWith(LanguageExtension, Qt::CaseInsensitive))
        return {};
    return name;
}

bool TLanguageManager::UpdateIfNeeded(const QString& ExistingName, const QString& NewNameAndPath)
{
    // The comparison uses whichever copy is found by name, but writing goes to the user's folder,
    // so a copy in the program's own folder is left untouched.
    const QString installed = TPathUtilities::ResolveLanguageFile(ExistingName);
    const QString target = TPathUtilities::GetUserLanguagePath() + "/" + ExistingName;
    if ((installed.isEmpty() || IsNewer(installed, NewNameAndPath)) && ReplaceFile(NewNameAndPath, target))
        return true;
    // Also reached when the rename fails, so the temporary file does not stay behind in the
    // folder.
    QFile::remove(NewNameAndPath);
    return false;
}

bool TLanguageManager::DownloadLanguage(const QString& URL)
{
    const QUrl url = TWebUtilities::ResolveAddress(URL);
    const QString name = DownloadName(url);
    // The suffix is cut by length, which also suits ".LNG": "de.lng" and "de.LNG" both give "de".
    // An empty name stays empty and base is then not used for a flag.
    const QString base = name.left(name.size() - LanguageExtension.size());
    const QString folder = TPathUtilities::GetUserLanguagePath();
    QDir().mkpath(folder);
    // An unacceptable name starts no transfer and falls into the error branch below.
    const QString file = name.isEmpty() ? QString() : FetchBlocking(url, folder, TLanguageEnumerator::MaxFileSize);
    bool kept = false;
    // Requiring a "LanguageName" turns away a body that arrived whole but is something else, such
    // as a web page.
    if (file.isEmpty() || TLanguageEnumerator::ReadGeneral(file, QStringLiteral("LanguageName")).isEmpty()) {
        if (!file.isEmpty())
            QFile::remove(file);
        ShowMessageDlg(
            Lang.ReadMessage(QStringLiteral("msgDownloadError"), QStringLiteral("Error downloading language file!")),
            TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    } else if ((kept = UpdateIfNeeded(name, file))) {
        // The placeholder is filled after the translation is looked up, so translators can put %s1
        // anywhere in the sentence.
        const QString question = Lang.ReadMessage(QStringLiteral("msgDownloadSuccess"),
                                                  QStringLiteral("Download successful. Change language to %s1 ?"))
                                     .replace(QStringLiteral("%s1"), base);
        if (ShowMessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes)
            ApplyLanguage(name);
    } else {
        ShowMessageDlg(Lang.ReadMessage(QStringLiteral("msgNoUpdate"),
                                        QStringLiteral("You already have the latest version of the language file.")),
                       TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
    }
    // Depends on the name alone, so the flag is fetched even when the language file was not
    // replaced.
    if (!name.isEmpty()) {
        // The flag lies in the language file's server folder.
        QUrl flagUrl = url;
        const QString path = url.path(QUrl::FullyEncoded);
        // The path is already percent-encoded, so the new last segment must be encoded as well:
        // "/lang/my%20file.lng" leads to "/lang/my%20file.jpg".
        flagUrl.setPath(path.left(path.lastIndexOf('/') + 1) +
                            QString::fromUtf8(QUrl::toPercentEncoding(base + ".jpg")),
                        QUrl::StrictMode);
        const QString flag = FetchBlocking(flagUrl, folder, MaxFlagSize);
        // A missing or unsuitable flag is dropped without a message, as a language works without
        // one.
        if (!flag.isEmpty() && (!IsFlagPicture(flag) || !ReplaceFile(flag, folder + "/" + base + ".jpg")))
            QFile::remove(flag);
    }
    // Refilled even if ApplyLanguage has just done so, because the flag arrived after that.
    RefreshLanguageMenu();
    return kept;
}

QString LanguageLineText(const TLanguageInfo& Info)
{
    return Info.LocalizedName + " (" + Info.Name + ")";
}

QImage LoadLanguageFlag(const TLanguageInfo& Info)
{
    constexpr qint64 MaxFlagBytes = 64 * 1024;
    constexpr int MaxFlagSide = 256;
    // A flag beside a language file need not have come through DownloadLanguage, so the limits are
    // tested again here.
    if (Info.FlagNameAndPath.isEmpty() || QFileInfo(Info.FlagNameAndPath).size() > MaxFlagBytes)
        return {};
    QImageReader reader(Info.FlagNameAndPath, "jpeg");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxFlagSide || size.height() > MaxFlagSide)
        return {};
    return reader.read();
}

void DrawLanguageLine(QPainter& Painter, const QRect& Rect, const QImage& Flag, const QString& Text)
{
    if (!Flag.isNull())
        Painter.drawImage(Rect.left() + 2, Rect.top() + 2, Flag);
    const QFontMetrics metrics(Painter.font());
    // A rectangle 20 high with a font 14 high puts the text 3 pixels below the top.
    const int top = Rect.top() + (Rect.height() - metrics.height()) / 2;
    // The width is held at 0 for rectangles narrower than the 24 pixel indent, where it would turn
    // negative.
    Painter.drawText(QRect(Rect.left() + 24, top, std::max(0, Rect.width() - 24), metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text);
}

} // namespace velto

namespace velto {

void TLanguageLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The view uses the same painter for the next items, so pen and font must be put back
    // afterwards.
    painter->save();
    // The base class is not called, so the background and the selection colour have to be painted
    // here.
    painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    DrawLanguageLine(*painter, option.rect, index.data(LanguageFlagRole).value<QImage>(),
                     index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize TLanguageLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    constexpr int LineHeight = 15;
    const QImage flag = index.data(LanguageFlagRole).value<QImage>();
    // The tallest of three wins: a font of 16 and a flag of 11 give max(15, 18, 13) = 18. A null
    // flag has height 0 and changes nothing.
    return {option.rect.width(), std::max({LineHeight, option.fontMetrics.height() + 2, flag.height() + 2})};
}

} // namespace velto
