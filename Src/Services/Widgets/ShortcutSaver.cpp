/*
 * Builds an HTML page of commands and their current shortcuts, as one table with a section each
 * for menus, panels and tools. Text empties the line buffer, writes the frame and calls the
 * section writers in page order; they all append to that buffer through Line, which is joined at
 * the end. Menus are walked recursively, while panels and tools take their actions from
 * TShortcutIO::FormActions. Every row is laid out to fill the same five columns, so a change to
 * one cell's span must be balanced in its row.
 */
#include "Services/Widgets/ShortcutSaver.h"

#include "Services/Core/Language.h"
#include "Services/Widgets/ShortcutIO.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>

namespace velto {

namespace {

QString Escaped(const QString& Text)
{
    return Text.toHtmlEscaped();
}

// Drops the first ampersand only: "&File" becomes "File", and a caption without one is returned
// unchanged.
QString WithoutFirstMark(QString Caption)
{
    const qsizetype mark = Caption.indexOf(QLatin1Char('&'));
    if (mark >= 0)
        Caption.remove(mark, 1);
    return Caption;
}

} // namespace

TShortcutSaver::TShortcutSaver(TShortcutSources Sources) : FSources(std::move(Sources)) {}

void TShortcutSaver::Line(int Tabs, const QString& Text)
{
    f.append(QString(Tabs, QLatin1Char('\t')) + Text);
}

QString TShortcutSaver::Text()
{
    f.clear();
    const QString title = Escaped(Lang.ReadMessage("msgSrtTitle", "Velto 2 Keyboard Shortcuts"));
    Line(0, QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"));
    Line(0, QStringLiteral("<html>"));
    Line(1, QStringLiteral("<head>"));
    Line(2, QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html;charset=UTF-8\">"));
    Line(2, QStringLiteral("<title>") + title + QStringLiteral("</title>"));
    Line(2, QStringLiteral("<style type=\"text/css\" media=\"screen\">"));
    // The comment opened in this line is closed by the next one, so the two have to stay together.
    Line(3, QStringLiteral("<!-- .shortcutcols {border-bottom: thin solid gray }"));
    Line(3, QStringLiteral("body{font-family:Arial, Helvetica, Geneva, Swiss, SunSans-Regular} -->"));
    Line(2, QStringLiteral("</style>"));
    Line(1, QStringLiteral("</head>"));
    Line(1, QStringLiteral("<body bgcolor=\"#ffffff\">"));
    Line(2, QStringLiteral("<h1>") + title + QStringLiteral("</h1>"));
    Line(2, QStringLiteral("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"));
    WriteMenus();
    WritePanel();
    WriteTools();
    Line(2, QStringLiteral("</table>"));
    Line(1, QStringLiteral("</body>"));
    Line(0, QStringLiteral("</html>"));
    // The join puts line ends between the lines only; the last line gets its own here.
    return f.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool TShortcutSaver::SaveToFile(const QString& FileName)
{
    const QByteArray data = Text().toUtf8();
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as failure. Cancelling discards the temporary file, and the target is
    // replaced only by a successful commit.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void TShortcutSaver::WriteTitle(const QString& Title)
{
    Line(3, QStringLiteral("<tr>"));
    Line(4, QStringLiteral("<td colspan=\"5\">"));
    Line(5, QStringLiteral("<h2>&nbsp;</h2>"));
    Line(5, QStringLiteral("<h2>") + Escaped(Title) + QStringLiteral("</h2>"));
    Line(4, QStringLiteral("</td>"));
    Line(3, QStringLiteral("</tr>"));
    Line(3, QStringLiteral("<tr>"));
    // The three header cells span 3, 1 and 1 columns, which puts the shortcut heading over the
    // fifth column, where WriteItem places the key text.
    Line(4, QStringLiteral("<th  colspan=\"3\" align=\"left\">") +
                Escaped(Lang.ReadMessage("msgSrtCommand", "Command")) + QStringLiteral("</th>"));
    Line(4, QStringLiteral("<th width=\"400\"></th>"));
    Line(4, QStringLiteral("<th align=\"left\">") + Escaped(Lang.ReadMessage("msgShortcut", "Shortcut")) +
                QStringLiteral("</th>"));
    Line(3, QStringLiteral("</tr>"));
}

void TShortcutSaver::WriteHead(const QString& Heading)
{
    Line(3, QStringLiteral("<tr>"));
    Line(4, QStringLiteral("<td colspan=\"5\" bgcolor=\"#cccccc\"></td>"));
    Line(3, QStringLiteral("</tr>"));
    Line(3, QStringLiteral("<tr>"));
    Line(4, QStringLiteral("<td colspan=\"5\" bgcolor=\"#cccccc\">") + Escaped(Heading) + QStringLiteral("</td>"));
    Line(3, QStringLiteral("</tr>"));
}

// N is the number of columns left for the caption and shortcut; the rest become blank cells that
// indent the row. Actions whose object name does not start with "act" get no row.
void TShortcutSaver::WriteItem(QAction* Action, int N)
{
    if (!Action || !Action->objectName().startsWith(QLatin1String("act")))
        return;
    N = std::clamp(N, 1, 5);
    const TShortCut shortCut = ActionShortCut(Action);
    const QString text = ShortCutToText(shortCut);
    // The caption takes over the shortcut's column when there is none. For N = 4, one blank cell
    // is followed by a caption of 3 and a shortcut of 1, or by a caption of 4 alone.
    const int span = text.isEmpty() ? N : N - 1;
    Line(3, QStringLiteral("<tr>"));
    for (int i = 0; i < 5 - N; ++i)
        Line(4, QStringLiteral("<td width=\"40\"></td>"));
    Line(4, QStringLiteral("<td class=\"shortcutcols\" colspan=\"%1\" valign=\"top\">").arg(span) +
                Escaped(Action->text()) + QStringLiteral("</td>"));
    if (!text.isEmpty())
        Line(4, QStringLiteral("<td class=\"shortcutcols\">") + Escaped(text) + QStringLiteral("</td>  "));
    Line(3, QStringLiteral("</tr>"));
}

void TShortcutSaver::WriteMenus()
{
    WriteTitle(Lang.ReadMessage("msgStrMenu", "Application Menus"));
    if (FSources.MainMenu)
        WriteMenuItems(FSources.MainMenu->actions(), 0);
}

// An item with a submenu becomes a heading and its entries follow one level deeper. Depth 0 is the
// menu bar, whose menus get a grey heading; deeper submenus get a plain row with a single indent
// cell, whatever their depth.
void TShortcutSaver::WriteMenuItems(const QList<QAction*>& Items, int Depth)
{
    for (QAction* item : Items) {
        const QString caption = WithoutFirstMark(item->text());
        if (QMenu* menu = item->menu()) {
            if (Depth == 0) {
                WriteHead(caption);
            } else {
                Line(3, QStringLiteral("<tr>"));
                Line(4, QStringLiteral("<td width=\"40\"></td>"));
                Line(4, QStringLiteral("<td colspan=\"4\">") + Escaped(caption) + QStringLiteral(" ></td>"));
                Line(3, QStringLiteral("</tr>"));
            }
            WriteMenuItems(menu->actions(), Depth + 1);
        } else if (!item->isSeparator() && item->text() != QLatin1String("-")) {
            // Each level gives up one column to indentation: an entry directly in a menu has Depth
            // 1 and N = 4, one in its submenu Depth 2 and N = 3.
            WriteItem(item, 5 - Depth);
        }
    }
}

void TShortcutSaver::WritePanel()
{
    WriteTitle(Lang.ReadMessage("msgStrPanel", "Panel Menus"));
    for (QWidget* form : FSources.Panels) {
        const QString name = form->objectName();
        // These two forms are recognised by object name, so renaming them would bring them into
        // the panel section.
        if (name == QLatin1String("frmTools") || name == QLatin1String("frmToolProperties"))
            continue;
        WriteHead(form->windowTitle());
        // The value 4 gives the same indent as a first-level menu entry.
        for (QAction* action : TShortcutIO::FormActions(form))
            WriteItem(action, 4);
    }
}

void TShortcutSaver::WriteTools()
{
    WriteTitle(Lang.ReadMessage("msgStrTool", "Tools"));
    if (FSources.Tools)
        for (QAction* action : TShortcutIO::FormActions(FSources.Tools))
            WriteItem(action, 4);
}

} // namespace velto
