#pragma once

#include "Services/Core/ShortCut.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QAction;
class QWidget;

namespace velto {

// The shortcut value kept on an action, 0 when it has none.
TShortCut ActionShortCut(const QAction* Action);
// Gives the action its value; its key is shown by menus only (the key itself reaches the
// command through the program's own dispatch, never through Qt's shortcut map).
void SetActionShortCut(QAction* Action, TShortCut ShortCut);
// The actions holding a value, in the order they got it.
const std::vector<QAction*>& ActionsWithShortCut(TShortCut ShortCut);

class TIniFile;

// A shortcut file: section = a form's name, key = the name of one of its actions, value
// = the action's shortcut as a decimal number, 0 for none. It covers the given forms'
// actions in their creation order; keys of other actions and other sections stay.
class TShortcutIO {
public:
    // Larger files are refused: a shortcut file of the program's actions is a few kB.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    TShortcutIO(const QString& FileName, std::vector<QWidget*> Forms);

    // Gives every action the value the file holds for it, none where the file has no
    // usable value. False, with no action changed, when the file is missing, not a
    // regular file, unreadable or too large.
    bool Load();
    // Writes the actions' values through a temporary file, keeping what else the file
    // holds; a file already holding them is not written again. False, with the file as
    // it was, when it cannot be read or written.
    bool Save();
    void LoadActionShortcuts(QWidget* Form);
    void SaveActionShortcuts(QWidget* Form);

    // The value a file's text stands for: a decimal number of 0 to 65535 whose key the
    // table knows and that a user may assign; none otherwise.
    static std::optional<TShortCut> ParseValue(const QString& Text);
    // The forms' actions, in creation order.
    static std::vector<QAction*> FormActions(QWidget* Form);

private:
    // The file's bytes; none when it is not a readable regular file of at most MaxFileSize.
    std::optional<QByteArray> Read() const;

    QString FileName;
    std::vector<QWidget*> FForms;
    TIniFile* INIFile = nullptr;
};

} // namespace velto
