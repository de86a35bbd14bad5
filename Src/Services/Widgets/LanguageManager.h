#pragma once

#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QImage;
class QPainter;
class QRect;
class QUrl;

namespace velto {

// One installed language file.
struct TLanguageInfo {
    QString Name;          // its "LanguageName"
    QString LocalizedName; // its "LocalizedLanguageName"
    QString FileName;      // without folder
    QString FileNameAndPath;
    QString FlagNameAndPath; // the ".jpg" beside it; empty when there is none
};

// The language files of both language folders: each name once, the user's copy before
// the installed one, in name order without regard to case, at most MaxLanguages.
class TLanguageEnumerator {
public:
    static constexpr int MaxLanguages = 100;
    // Files larger than this are listed with empty names, unread.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    TLanguageEnumerator();

    void Refresh();
    int Count() const { return int(FLanguages.size()); }
    // An empty entry for an index outside the list.
    TLanguageInfo GetLanguage(int Index) const;

    // The value of Key in section "General" of a language file, read by itself: the
    // program's current language stays as it is. Empty when the file is unreadable,
    // too large or has no such value.
    static QString ReadGeneral(const QString& FileNameAndPath, const QString& Key);

private:
    std::vector<TLanguageInfo> FLanguages;
};

// The main window's list of languages in the Options menu, as the manager fills it.
class ILanguageListMenu {
public:
    virtual ~ILanguageListMenu() = default;
    virtual void Fill() = 0;
};

// Switches the running program to another language file.
class TLanguageManager {
public:
    // Runs after every form is translated, for what the form walk cannot reach.
    using TAppliedEvent = std::function<void()>;

    TLanguageManager() = default;
    TLanguageManager(const TLanguageManager&) = delete;
    TLanguageManager& operator=(const TLanguageManager&) = delete;

    // Stores FileName as the language setting, opens it (the user's copy first) and
    // translates every form; then the applied event and the menu's refill.
    void ApplyLanguage(const QString& FileName);
    // The menu is not owned; null forgets it.
    void SetMenu(ILanguageListMenu* Menu);
    void RefreshLanguageMenu();
    void SetOnApplied(TAppliedEvent Event) { FOnApplied = std::move(Event); }

    // Whether the language file NewName holds a newer "Version" than ExistingName (a
    // missing or malformed version counts as 0).
    static bool IsNewer(const QString& ExistingNameAndPath, const QString& NewNameAndPath);

    // Downloads the language file URL names into the user's language folder, keeps it
    // only when no copy is installed or it is newer, asks whether to switch to it, then
    // fetches its flag from the same server folder and refills the menu. The name (the
    // address's last segment, decoded) must be a plain name of at most 64 characters
    // ending ".lng"; the body must be whole, at most 4 MiB, and a language file with a
    // "LanguageName". Installed files change only by one rename. While a download runs
    // the busy cursor shows and no input reaches the program. True when a file was kept.
    bool DownloadLanguage(const QString& URL);
    // Keeps NewNameAndPath (in the user's folder) as the user's ExistingName when no copy
    // is installed or it is newer than the installed one, by one rename; otherwise
    // deletes it. True when it was kept.
    bool UpdateIfNeeded(const QString& ExistingName, const QString& NewNameAndPath);
    // The language file name of a download address; empty when it is not acceptable.
    static QString DownloadName(const QUrl& URL);
    static constexpr int MaxDownloadNameLength = 64;
    static constexpr qint64 MaxFlagSize = 64 * 1024;

private:
    ILanguageListMenu* FLanguageMenu = nullptr;
    TAppliedEvent FOnApplied;
};

// The program's language manager; null before the main window made it.
extern TLanguageManager* LanguageMngr;

// A language's flag: a JPEG of at most 64 KiB and 256 x 256 pixels; null otherwise.
QImage LoadLanguageFlag(const TLanguageInfo& Info);
// One line of a language list: the flag (when not null) at the rectangle's left + 2,
// top + 2, the text at left + 24, centred by a line's height.
void DrawLanguageLine(QPainter& Painter, const QRect& Rect, const QImage& Flag, const QString& Text);
// "Localized (Name)", the line's text.
QString LanguageLineText(const TLanguageInfo& Info);

// The role of a language list's items that holds the line's flag (a QImage).
constexpr int LanguageFlagRole = Qt::UserRole + 1;

// Draws the lines of a language list: flag, then the text beside it, at least 15 pixels
// high.
class TLanguageLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace velto
