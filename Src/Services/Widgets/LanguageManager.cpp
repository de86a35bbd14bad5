#include "Services/Widgets/LanguageManager.h"

#include "Services/Core/IniFile.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/ComponentRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace velto {

TLanguageManager* LanguageMngr = nullptr;

namespace {

const QString LanguageExtension = QStringLiteral(".lng");

// The file as INI text, unless it is unreadable or larger than a language file may be.
bool LoadLanguageFile(const QString& FileNameAndPath, TIniFile& Ini)
{
    QFile file(FileNameAndPath);
    if (file.size() > TLanguageEnumerator::MaxFileSize || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.read(TLanguageEnumerator::MaxFileSize + 1);
    if (data.size() > TLanguageEnumerator::MaxFileSize)
        return false;
    Ini.LoadFromData(data);
    return true;
}

TLanguageInfo ReadInfo(const QFileInfo& File)
{
    TLanguageInfo info;
    info.FileName = File.fileName();
    info.FileNameAndPath = File.absoluteFilePath();
    // One read of the file for both names.
    TIniFile ini;
    if (LoadLanguageFile(info.FileNameAndPath, ini)) {
        info.Name = ini.ReadString(QStringLiteral("General"), QStringLiteral("LanguageName"), QString());
        info.LocalizedName =
            ini.ReadString(QStringLiteral("General"), QStringLiteral("LocalizedLanguageName"), QString());
    }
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
        for (const QFileInfo& entry : entries)
            if (std::none_of(files.begin(), files.end(),
                             [&](const QFileInfo& known) { return known.fileName() == entry.fileName(); }))
                files.push_back(entry);
    }
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return QString::compare(a.fileName(), b.fileName(), Qt::CaseInsensitive) < 0;
    });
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
    if (Setting)
        Setting->LanguageFile = FileName;
    Lang.SetFileName(TPathUtilities::ResolveLanguageFile(FileName));
    Lang.ApplyLanguage(ApplicationComponents());
    if (FOnApplied)
        FOnApplied();
    RefreshLanguageMenu();
}

void TLanguageManager::SetMenu(ILanguageListMenu* Menu)
{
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
    return VersionOf(NewNameAndPath) > VersionOf(ExistingNameAndPath);
}

QString LanguageLineText(const TLanguageInfo& Info)
{
    return Info.LocalizedName + " (" + Info.Name + ")";
}

QImage LoadLanguageFlag(const TLanguageInfo& Info)
{
    constexpr qint64 MaxFlagBytes = 64 * 1024;
    constexpr int MaxFlagSide = 256;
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
    const int top = Rect.top() + (Rect.height() - metrics.height()) / 2;
    Painter.drawText(QRect(Rect.left() + 24, top, std::max(0, Rect.width() - 24), metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text);
}

} // namespace velto

namespace velto {

void TLanguageLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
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
    return {option.rect.width(), std::max({LineHeight, option.fontMetrics.height() + 2, flag.height() + 2})};
}

} // namespace velto
