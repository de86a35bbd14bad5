/*
 * Keeps a changing list of items at the end of an existing menu, behind the menu's fixed items. A
 * Fill method clears the old items, adds new ones through Add and stores in each action's data
 * what a click will need; OnItemClick reads it back. The lists are snapshots, so Fill must run
 * again before changes show.
 */
#include "MainWindow/DynamicMenu.h"

#include "Services/Core/Settings.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>

#include <algorithm>

namespace velto {

namespace {

// Menus take a single ampersand as the mark of a shortcut letter, and a doubled one shows as
// itself: "R&D.ico" becomes "R&&D.ico".
QString Literal(QString Caption)
{
    return Caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

// Counts the items already present, so the fixed ones must be in the menu first. With 3 of them
// the list starts at index 3, and whatever is appended later is removed by Clear.
TDynamicMenu::TDynamicMenu(QMenu* MenuItem)
    : FMenuItem(MenuItem), FFirstItemIndex(static_cast<int>(MenuItem->actions().size()))
{
}

TDynamicMenu::~TDynamicMenu()
{
    Clear();
}

QAction* TDynamicMenu::Add(const QString& Caption, bool Checked)
{
    auto* action = new QAction(this);
    action->setText(Caption);
    // Only a ticked item is made checkable, so the others show no empty box. This comes before
    // setChecked, as only a checkable action can show a tick.
    action->setCheckable(Checked);
    action->setChecked(Checked);
    connect(action, &QAction::triggered, this, [this, action] { OnItemClick(action); });
    if (FMenuItem)
        FMenuItem->addAction(action);
    return action;
}

void TDynamicMenu::Clear()
{
    while (FMenuItem && FMenuItem->actions().size() > FFirstItemIndex) {
        // The same index is used each time because the rest moves up: with 5 actions and a first
        // index of 2, three rounds remove them. Actions owned by someone else are taken out of the
        // menu but not deleted.
        QAction* action = FMenuItem->actions().at(FFirstItemIndex);
        FMenuItem->removeAction(action);
        if (action->parent() == this)
            action->deleteLater();
    }
}

TWindowListDynamicMenu::TWindowListDynamicMenu(QMenu* MenuItem) : TDynamicMenu(MenuItem) {}

void TWindowListDynamicMenu::Fill()
{
    Clear();
    if (!WinMngr)
        return;
    for (int index = 0; index < WinMngr->GetCount(); ++index) {
        TfrmCanvas* wnd = WinMngr->GetWindow(index);
        if (!wnd)
            continue;
        QAction* action = Add(Literal(QFileInfo(wnd->GetCaptionHint()).fileName()), wnd == WinMngr->Selected());
        // The guarded pointer turns null when the window is destroyed, so a click on an outdated
        // item finds nothing instead of a dangling pointer.
        action->setData(QVariant::fromValue(QPointer<QObject>(wnd)));
    }
}

void TWindowListDynamicMenu::OnItemClick(QAction* Sender)
{
    auto* wnd = qobject_cast<TfrmCanvas*>(Sender->data().value<QPointer<QObject>>().data());
    if (!wnd || !WinMngr || WinMngr->IndexOf(wnd) < 0)
        return;
    // A window inside an MDI frame is shown through that frame, otherwise directly. Either happens
    // before it is selected.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(wnd->parentWidget()); frame && !frame->isVisible())
        frame->show();
    else if (!wnd->isVisible())
        wnd->show();
    WinMngr->Select(wnd);
}

TRecentFilesListDynamicMenu::TRecentFilesListDynamicMenu(QMenu* MenuItem, TRecentFileManager* Manager)
    : TDynamicMenu(MenuItem), FManager(Manager)
{
}

TRecentFileManager* TRecentFilesListDynamicMenu::Manager() const
{
    // Falls back to the global manager, looked up at the time of the click.
    return FManager ? FManager : RecentFileMngr;
}

void TRecentFilesListDynamicMenu::Fill(const TRecentFileManager& Source)
{
    Clear();
    // Slots count from 1 up to and including Count. Empty ones are skipped without renumbering: if
    // only 1 and 3 are filled, the captions are built with 1 and 3.
    for (int index = 1; index <= TRecentFileManager::Count; ++index) {
        const QString fileName = Source.GetRecentFile(index);
        if (fileName.isEmpty())
            continue;
        QAction* action = Add(TRecentFileManager::Caption(index, fileName), false);
        action->setData(fileName);
        action->setStatusTip(fileName);
    }
}

void TRecentFilesListDynamicMenu::OnItemClick(QAction* Sender)
{
    if (TRecentFileManager* manager = Manager())
        manager->Select(Sender->data().toString());
}

TWorkspaceListDynamicMenu::TWorkspaceListDynamicMenu(QMenu* MenuItem, QString Folder, TLoadEvent Load)
    : TDynamicMenu(MenuItem), FFolder(std::move(Folder)), FLoad(std::move(Load))
{
}

QStringList TWorkspaceListDynamicMenu::WorkspaceNames(const QString& Folder)
{
    QStringList entries = QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    // Compares without case first and with case only on a tie, so the order does not depend on how
    // the folder lists its files.
    std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    QStringList names;
    for (const QString& entry : entries) {
        if (!entry.endsWith(QLatin1String(".wrk")) && !entry.endsWith(QLatin1String(".key")))
            continue;
        // Both endings are four characters long. A workspace with both files is listed once, and
        // the first in sorted order gives the spelling: "default.key" and "Default.wrk" yield
        // "default".
        const QString name = entry.left(entry.size() - 4);
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

void TWorkspaceListDynamicMenu::Fill()
{
    Clear();
    const QString current = Setting ? Setting->Workspace.Get() : QString();
    // The data holds the plain name, without doubled ampersands, because it is passed to FLoad.
    for (const QString& name : WorkspaceNames(FFolder))
        Add(Literal(name), name == current)->setData(name);
}

void TWorkspaceListDynamicMenu::OnItemClick(QAction* Sender)
{
    if (FLoad)
        FLoad(Sender->data().toString());
}

TLanguagesListDynamicMenu::TLanguagesListDynamicMenu(QMenu* MenuItem) : TDynamicMenu(MenuItem) {}

void TLanguagesListDynamicMenu::Fill()
{
    Clear();
    const QString current = Setting ? Setting->LanguageFile.Get() : QString();
    const TLanguageEnumerator languages;
    for (int i = 0; i < languages.Count(); ++i) {
        const TLanguageInfo info = languages.GetLanguage(i);
        // The tick follows the file name, compared exactly, and not the caption the user sees.
        QAction* action = Add(Literal(LanguageLineText(info)), info.FileName == current);
        action->setData(info.FileName);
        action->setToolTip(info.FileName);
        action->setStatusTip(info.FileName);
    }
}

void TLanguagesListDynamicMenu::OnItemClick(QAction* Sender)
{
    if (LanguageMngr)
        LanguageMngr->ApplyLanguage(Sender->data().toString());
}

} // namespace velto
