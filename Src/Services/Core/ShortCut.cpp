/*
 * Translates between Qt keys with modifiers and the 16-bit shortcut value the program stores.
 * ShortCutFromKey turns the key into a code through CodeOfKey and then adds the modifier bits;
 * KeyFromShortCut masks the low byte, looks it up with KeyOfCode and turns the bits back into Qt
 * modifiers. Both lookups read the same constant tables, so a code added for one direction has to
 * make sense in the other. ShortCutToText and IsKnownShortCutKey build on the reverse direction,
 * and no state is kept between calls.
 */
#include "Services/Core/ShortCut.h"

#include <QKeySequence>

#include <array>

namespace velto {

namespace {

// Both ends are inclusive and the keys between them are found by offset, so F5 is 112 + 4 = 116.
constexpr int vkF1 = 112;
constexpr int vkF24 = 135;
constexpr int vkNumpad0 = 96;

struct TKeyCode {
    int Key;
    int Code;
};

// Keys whose code does not follow from their Qt value by a range. The first entry of a
// code is the key it gives back.
constexpr std::array<TKeyCode, 50> MainKeys = {{
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
    // The symbols of the digit row typed with Shift, as X11 reports them.
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
}};

// The keypad operators in code order from 106.
constexpr std::array<int, 6> KeypadOperators = {Qt::Key_Asterisk, Qt::Key_Plus,   Qt::Key_Comma,
                                                Qt::Key_Minus,    Qt::Key_Period, Qt::Key_Slash};

// Tries the ranges first and the tables last; 0 means the key has no code. Keypad picks between
// two codes for one Qt key: Key_5 is 101 on the keypad and 53 on the main row.
int CodeOfKey(int Key, bool Keypad)
{
    if (Key >= Qt::Key_A && Key <= Qt::Key_Z)
        return Key;
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        return Keypad ? vkNumpad0 + (Key - Qt::Key_0) : Key;
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return vkF1 + (Key - Qt::Key_F1);
    // This has to come before MainKeys, which holds the same six keys with other codes: a keypad
    // Plus is 107, the main one 187. Keypad keys that are no operators, such as Enter, fall
    // through to MainKeys.
    if (Keypad)
        for (size_t i = 0; i < KeypadOperators.size(); ++i)
            if (KeypadOperators[i] == Key)
                return 106 + int(i);
    for (const TKeyCode& entry : MainKeys)
        if (entry.Key == Key)
            return entry.Code;
    return 0;
}

// The reverse of CodeOfKey. Where several keys share a code the first table entry wins, so 9 gives
// Tab rather than Backtab and 187 gives Equal rather than Plus. Keypad is written on every path,
// whatever it held before.
int KeyOfCode(int Code, bool& Keypad)
{
    Keypad = false;
    if ((Code >= 'A' && Code <= 'Z') || (Code >= '0' && Code <= '9'))
        return Code;
    if (Code >= vkF1 && Code <= vkF24)
        return Qt::Key_F1 + (Code - vkF1);
    if (Code >= vkNumpad0 && Code < vkNumpad0 + 10) {
        Keypad = true;
        return Qt::Key_0 + (Code - vkNumpad0);
    }
    if (Code >= 106 && Code <= 111) {
        Keypad = true;
        return KeypadOperators[size_t(Code - 106)];
    }
    for (const TKeyCode& entry : MainKeys)
        if (entry.Code == Code && !(entry.Code >= '0' && entry.Code <= '9'))
            return entry.Key;
    return 0;
}

} // namespace

TShortCut ShortCutFromKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    // The value has no bit for Meta, so the combination is refused; dropping the modifier would
    // make Meta+S look like a plain S.
    if (Modifiers & Qt::MetaModifier)
        return scNone;
    const int code = CodeOfKey(Key, Modifiers.testFlag(Qt::KeypadModifier));
    if (code == 0)
        return scNone;
    // Ctrl+S becomes 83 | 0x4000 = 0x4053. The keypad modifier needs no bit because the code
    // itself already tells keypad keys apart.
    int value = code;
    if (Modifiers & Qt::ShiftModifier)
        value |= scShift;
    if (Modifiers & Qt::ControlModifier)
        value |= scCtrl;
    if (Modifiers & Qt::AltModifier)
        value |= scAlt;
    return TShortCut(value);
}

TKeyCombination KeyFromShortCut(TShortCut ShortCut)
{
    bool keypad = false;
    // The mask strips the modifier bits: 0x4053 leaves 0x53, which is S.
    const int key = KeyOfCode(ShortCut & 0xFF, keypad);
    if (key == 0)
        return {};
    TKeyCombination result{key, {}};
    if (keypad)
        result.Modifiers |= Qt::KeypadModifier;
    if (ShortCut & scShift)
        result.Modifiers |= Qt::ShiftModifier;
    if (ShortCut & scCtrl)
        result.Modifiers |= Qt::ControlModifier;
    if (ShortCut & scAlt)
        result.Modifiers |= Qt::AltModifier;
    return result;
}

bool IsKnownShortCutKey(TShortCut ShortCut)
{
    bool keypad = false;
    return KeyOfCode(ShortCut & 0xFF, keypad) != 0;
}

QString ShortCutToText(TShortCut ShortCut)
{
    const TKeyCombination key = KeyFromShortCut(ShortCut);
    if (key.Key == 0)
        return {};
    return QKeySequence(QKeyCombination(key.Modifiers, Qt::Key(key.Key))).toString(QKeySequence::PortableText);
}

bool IsShortcutValid(TShortCut ShortCut)
{
    const int code = ShortCut & 0xFF;
    // Shift alone is not enough for an ordinary key: Shift+A (0x2041) fails, while Shift+F5
    // (0x2074) passes by its key. With Ctrl or Alt the key code is not looked at, so
    // IsKnownShortCutKey is the separate test for that.
    return (ShortCut & (scCtrl | scAlt)) || (code >= vkF1 && code <= vkF24) || code == 0;
}

} // namespace velto
