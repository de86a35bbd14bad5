#pragma once

#include <QString>
#include <Qt>

#include <cstdint>

namespace velto {

// A keyboard shortcut as the program stores it: the key's code in the low byte plus
// scShift, scCtrl and scAlt; 0 is no shortcut. Key codes: letters and digits as their
// capital ASCII codes, Backspace 8, Tab 9, Clear 12, Enter 13, Escape 27, Space 32,
// Page Up, Page Down, End, Home and the arrows 33-40, Insert 45, Delete 46, keypad digits
// 96-105 and keypad operators 106-111 (*, +, separator, -, decimal point, /), F1-F24
// 112-135 and the punctuation keys of the US layout 186-192 and 219-222.
using TShortCut = uint16_t;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

struct TKeyCombination {
    int Key = 0;
    Qt::KeyboardModifiers Modifiers;
};

// The value of a Qt key with its modifiers; 0 for a key outside the table, a lone
// modifier or a key held with Meta. Keypad keys other than digits and operators count as
// their main keys; a symbol typed with Shift counts as the key that carries it.
TShortCut ShortCutFromKey(int Key, Qt::KeyboardModifiers Modifiers);
// The Qt key and modifiers of a value (keypad codes with the keypad modifier); key 0 for
// 0 or a code outside the table.
TKeyCombination KeyFromShortCut(TShortCut ShortCut);
// Qt's portable text of the value's key ("Ctrl+S", "Shift+F5", "Del"); empty for 0 or a
// code outside the table.
QString ShortCutToText(TShortCut ShortCut);
// A shortcut the user may assign: it holds Ctrl or Alt, or its key is F1 to F24, or it
// has no key.
bool IsShortcutValid(TShortCut ShortCut);
// Whether the value's key code is one of the table's.
bool IsKnownShortCutKey(TShortCut ShortCut);

} // namespace velto
