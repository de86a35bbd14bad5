#pragma once

#include "Services/Widgets/FormShortcuts.h"

#include <QString>
#include <QStringList>

class QAction;

namespace velto {

// The printable summary of the shortcuts: an HTML page listing the menus, the panels and
// the tools with each command's current shortcut.
class TShortcutSaver {
public:
    explicit TShortcutSaver(TShortcutSources Sources);

    // Writes the page as UTF-8 with CR LF line ends through a temporary file; false, with
    // any old file kept, when it cannot be written.
    bool SaveToFile(const QString& FileName);
    // The page's text.
    QString Text();

    void WriteMenus();
    void WriteMenuItems(const QList<QAction*>& Items, int Depth);
    void WritePanel();
    void WriteTools();
    void WriteItem(QAction* Action, int N);

private:
    void Line(int Tabs, const QString& Text);
    void WriteTitle(const QString& Title);
    void WriteHead(const QString& Heading);

    TShortcutSources FSources;
    QStringList f;
};

} // namespace velto
