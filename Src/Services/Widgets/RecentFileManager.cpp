/*
 * Keeps a fixed-length list of recent file names, latest first, and shows it in a pop-up menu and
 * up to two attached lists. The names are copied out of the settings object on construction and
 * back into it on destruction; in between only the array changes. Add, Clear and the two menu
 * setters finish by refilling the menus. A click in the pop-up travels through OnPopupClick and
 * Select to the OnSelected callback.
 */
#include "Services/Widgets/RecentFileManager.h"

#include "Platform/RecentDocuments.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace velto {

TRecentFileManager* RecentFileMngr = nullptr;

TRecentFileManager::TRecentFileManager(std::unique_ptr<TRecentFilesSetting> Setting)
    : FSetting(std::move(Setting)), FPopUp(std::make_unique<QMenu>())
{
    for (int i = 1; i <= Count; ++i)
        FRecentFiles[size_t(i - 1)] = FSetting->Recent(i);
    RefreshMenu();
}

TRecentFileManager::~TRecentFileManager()
{
    // The names have to be back in the settings object before it is released below.
    for (int i = 1; i <= Count; ++i)
        FSetting->Recent(i) = FRecentFiles[size_t(i - 1)];
    FRecentFileMenu.reset();
    FRecentFileMenu2.reset();
    FPopUp.reset();
    FSetting.reset();
}

void TRecentFileManager::Add(const QString& FileName)
{
    const auto found = std::find(FRecentFiles.begin(), FRecentFiles.end(), FileName);
    if (found != FRecentFiles.end()) {
        BringToTop(int(found - FRecentFiles.begin()) + 1);
    } else {
        // Shifting from the back overwrites the last name and leaves slot 0 free for the new one.
        std::move_backward(FRecentFiles.begin(), FRecentFiles.end() - 1, FRecentFiles.end());
        FRecentFiles[0] = FileName;
    }
    TRecentDocuments::Add(FileName);
    RefreshMenu();
}

// Reorders the array only, so a caller other than Add must call RefreshMenu for the menus to
// follow. With A, B, C, D and Index 3, the rotation covers the first three and gives C, A, B, D.
void TRecentFileManager::BringToTop(int Index)
{
    if (Index < 1 || Index > Count)
        return;
    std::rotate(FRecentFiles.begin(), FRecentFiles.begin() + (Index - 1), FRecentFiles.begin() + Index);
}

void TRecentFileManager::Clear()
{
    for (QString& entry : FRecentFiles)
        entry.clear();
    RefreshMenu();
}

QString TRecentFileManager::GetRecentFile(int Index) const
{
    if (Index < 1 || Index > Count)
        return {};
    return FRecentFiles[size_t(Index - 1)];
}

void TRecentFileManager::RefreshMenu()
{
    if (FRecentFileMenu)
        FRecentFileMenu->Fill(*this);
    if (FRecentFileMenu2)
        FRecentFileMenu2->Fill(*this);
    // The handler of a clicked entry may add a file and so refill the pop-up while that
    // entry's signal still runs: old entries go once control is back in the event loop.
    for (QAction* old : FPopUp->actions()) {
        FPopUp->removeAction(old);
        old->deleteLater();
    }
    for (int i = 1; i <= Count; ++i) {
        const QString& fileName = FRecentFiles[size_t(i - 1)];
        if (fileName.isEmpty())
            continue;
        QAction* item = FPopUp->addAction(Caption(i, fileName));
        item->setToolTip(fileName);
        // The click handler reads the name from here, because the caption carries a number and
        // doubled ampersands.
        item->setData(fileName);
        QObject::connect(item, &QAction::triggered, FPopUp.get(), [this, item] { OnPopupClick(item); });
    }
}

void TRecentFileManager::SetMenu(std::unique_ptr<IRecentFilesMenuList> List)
{
    FRecentFileMenu = std::move(List);
    RefreshMenu();
}

void TRecentFileManager::SetMenu2(std::unique_ptr<IRecentFilesMenuList> List)
{
    FRecentFileMenu2 = std::move(List);
    RefreshMenu();
}

void TRecentFileManager::Select(const QString& FileName) const
{
    if (OnSelected)
        OnSelected(FileName);
}

QString TRecentFileManager::Caption(int Index, const QString& FileName)
{
    QString name = FileName;
    return QString::number(Index) + QStringLiteral(": ") + name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void TRecentFileManager::OnPopupClick(QAction* Sender)
{
    if (Sender)
        Select(Sender->data().toString());
}

} // namespace velto
