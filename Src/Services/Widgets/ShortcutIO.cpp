/*
 * Holds the shortcut value of each action in one shared table and moves those values to and from
 * an ini file. SetActionShortCut updates the table and the key shown by Qt together, and
 * ActionsWithShortCut answers the reverse question from the same table. TShortcutIO reads the file
 * into a TIniFile, then goes through its forms one by one. The actions of a form come from its
 * registry in ScreenForms, so a form has to be registered there before loading or saving reaches
 * its actions.
 */
#include "Services/Widgets/ShortcutIO.h"

#include "Services/Core/IniFile.h"
#include "Services/Widgets/ComponentRegistry.h"
#include "Services/Widgets/ScreenForms.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeySequence>
#include <QWidget>

#include <algorithm>

namespace velto {

namespace {

// Every action's value and, for the dispatch, the actions of every value. Actions are
// known by their address: a destroyed one is forgotten when it is no longer an action.
class TActionShortCuts {
public:
    TShortCut Of(const QAction* Action) const { return FValues.value(Address(Action), scNone); }

    // Keeps both tables in step. An unchanged value returns early, so the action keeps its place
    // among those sharing it; a changed one puts it at the end of the new value's list.
    void Set(QAction* Action, TShortCut ShortCut)
    {
        const auto old = FValues.find(Address(Action));
        if (old != FValues.end()) {
            if (*old == ShortCut)
                return;
            Unlist(Address(Action), *old);
        } else {
            // Connected only on the action's first value, which gives one handler per action
            // however often the value changes.
            QObject::connect(Action, &QObject::destroyed, [this](QObject* gone) { Forget(gone); });
        }
        FValues.insert(Address(Action), ShortCut);
        // An action without a shortcut stays in FValues but is not listed, so looking up scNone
        // yields an empty list.
        if (ShortCut != scNone)
            FActions[ShortCut].push_back(Action);
    }

    // The reference points into the table, so it must not be held across a Set, which may change
    // or drop that list. Copy it first when the loop over it can alter shortcuts.
    const std::vector<QAction*>& With(TShortCut ShortCut) const
    {
        static const std::vector<QAction*> none;
        const auto found = FActions.find(ShortCut);
        return found == FActions.end() ? none : *found;
    }

private:
    // Gives a QAction and the QObject reported by its destroyed signal the same key, without
    // touching the object.
    static const void* Address(const void* Object) { return Object; }

    void Unlist(const void* Action, TShortCut ShortCut)
    {
        const auto list = FActions.find(ShortCut);
        if (list == FActions.end())
            return;
        std::erase_if(*list, [Action](QAction* listed) { return Address(listed) == Action; });
        if (list->empty())
            FActions.erase(list);
    }

    void Forget(const QObject* Action)
    {
        const auto found = FValues.find(Address(Action));
        if (found == FValues.end())
            return;
        Unlist(Address(Action), *found);
        FValues.erase(found);
    }

    QHash<const void*, TShortCut> FValues;
    QHash<TShortCut, std::vector<QAction*>> FActions;
};

TActionShortCuts& ShortCuts()
{
    static TActionShortCuts shortCuts;
    return shortCuts;
}

} // namespace

TShortCut ActionShortCut(const QAction* Action)
{
    return Action ? ShortCuts().Of(Action) : scNone;
}

void SetActionShortCut(QAction* Action, TShortCut ShortCut)
{
    if (!Action)
        return;
    ShortCuts().Set(Action, ShortCut);
    const TKeyCombination key = KeyFromShortCut(ShortCut);
    Action->setShortcutContext(Qt::WidgetShortcut);
    Action->setShortcut(key.Key ? QKeySequence(QKeyCombination(key.Modifiers, Qt::Key(key.Key))) : QKeySequence());
}

const std::vector<QAction*>& ActionsWithShortCut(TShortCut ShortCut)
{
    return ShortCuts().With(ShortCut);
}

TShortcutIO::TShortcutIO(const QString& FileName, std::vector<QWidget*> Forms)
    : FileName(FileName), FForms(std::move(Forms))
{
}

std::optional<TShortCut> TShortcutIO::ParseValue(const QString& Text)
{
    // The limit of five digits keeps the sum below within an int and counts leading zeros, so
    // "000070" is refused although its value is small. "65536" passes here and fails the range
    // test. A sign fails the digit test.
    const QString digits = Text.trimmed();
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    int value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value > 0xFFFF)
        return std::nullopt;
    const auto shortCut = TShortCut(value);
    // Zero skips the key checks, since "no shortcut" is a valid stored value and differs from
    // unusable text, which gives nullopt.
    if (shortCut != scNone && (!IsKnownShortCutKey(shortCut) || !IsShortcutValid(shortCut)))
        return std::nullopt;
    return shortCut;
}

// A form that ScreenForms does not know gives an empty list, not an error.
std::vector<QAction*> TShortcutIO::FormActions(QWidget* Form)
{
    std::vector<QAction*> actions;
    if (TComponentRegistry* components = ScreenForms().ComponentsOf(Form))
        for (QObject* component : components->Objects())
            if (auto* action = qobject_cast<QAction*>(component))
                actions.push_back(action);
    return actions;
}

std::optional<QByteArray> TShortcutIO::Read() const
{
    QFile file(FileName);
    if (!QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return std::nullopt;
    // Asks for one byte over the limit, so a file that grew after the size check is still noticed.
    QByteArray data = file.read(MaxFileSize + 1);
    if (data.size() > MaxFileSize || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

bool TShortcutIO::Load()
{
    const std::optional<QByteArray> data = Read();
    if (!data)
        return false;
    TIniFile ini;
    ini.LoadFromData(*data);
    // The per-form methods work on this pointer and do nothing while it is null. It refers to a
    // local object and so has to be cleared before returning.
    INIFile = &ini;
    for (QWidget* form : FForms)
        LoadActionShortcuts(form);
    INIFile = nullptr;
    return true;
}

bool TShortcutIO::Save()
{
    // What else the file holds stays; a file that is there but cannot be read is kept.
    std::optional<QByteArray> data;
    if (QFileInfo(FileName).exists() && !(data = Read()))
        return false;
    TIniFile ini;
    // Starting from the present contents is what preserves foreign sections and keys; with no file
    // yet, the ini starts empty.
    if (data)
        ini.LoadFromData(*data);
    INIFile = &ini;
    for (QWidget* form : FForms)
        SaveActionShortcuts(form);
    INIFile = nullptr;
    // A file that already holds exactly these bytes is left as it is.
    return (data && ini.SaveToData() == *data) || ini.SaveToFile(FileName);
}

void TShortcutIO::LoadActionShortcuts(QWidget* Form)
{
    if (!INIFile || !Form)
        return;
    const QString section = Form->objectName();
    for (QAction* action : FormActions(Form)) {
        const std::optional<QString> text = INIFile->Value(section, action->objectName());
        // A missing key and an unusable value both clear the action's shortcut, so loading never
        // leaves an earlier one in place.
        SetActionShortCut(action, text ? ParseValue(*text).value_or(scNone) : scNone);
    }
}

void TShortcutIO::SaveActionShortcuts(QWidget* Form)
{
    if (!INIFile || !Form)
        return;
    const QString section = Form->objectName();
    for (QAction* action : FormActions(Form))
        INIFile->WriteInteger(section, action->objectName(), ActionShortCut(action));
}

} // namespace velto
