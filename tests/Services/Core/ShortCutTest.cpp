/*
 * Checks the conversion between Qt key events, 16-bit shortcut values and their display texts. A
 * value is a key code in the low byte plus modifier bits: 0x2000 for Shift, 0x4000 for Ctrl and
 * 0x8000 for Alt. One table drives the tests from key to value to text and from value back to key;
 * a sweep over all codes then covers what the table leaves out.
 */
#include "Services/Core/ShortCut.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto Keypad = Qt::KeypadModifier;

// Value joins both directions: it is the expected result for Key and Modifiers and the source of
// Text. For example, Ctrl+S is 0x4000 + 83 = 16467. Several rows may share a value, as Ctrl with =
// and Ctrl with + do.
struct TCodecCase {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    TShortCut Value;
    const char* Text;
};

// Keys as Qt reports them, their values and the texts of those values.
const TCodecCase CodecCases[] = {
    {Qt::Key_S, Ctrl, 16467, "Ctrl+S"},
    {Qt::Key_F5, Shift, 8308, "Shift+F5"},
    {Qt::Key_X, Alt, 32856, "Alt+X"},
    {Qt::Key_S, Ctrl | Shift, 24659, "Ctrl+Shift+S"},
    {Qt::Key_5, Keypad, 101, "Num+5"},
    // Keypad 5 without Num Lock is Clear under X11.
    {Qt::Key_Clear, Ctrl | Keypad, 16396, "Ctrl+Clear"},
    {Qt::Key_Delete, Keypad, 46, "Del"},
    {Qt::Key_Equal, Ctrl, 16571, "Ctrl+="},
    {Qt::Key_Plus, Ctrl, 16571, "Ctrl+="},
    // X11 reports Shift+1 as "!".
    {Qt::Key_Exclam, Ctrl | Shift, 24625, "Ctrl+Shift+1"},
    {Qt::Key_BracketLeft, Ctrl, 16603, "Ctrl+["},
    {Qt::Key_F24, {}, 135, "F24"},
    {Qt::Key_PageDown, Ctrl, 16418, "Ctrl+PgDown"},
    {Qt::Key_PageUp, Ctrl, 16417, "Ctrl+PgUp"},
    {Qt::Key_Minus, Ctrl, 16573, "Ctrl+-"},
    {Qt::Key_0, Ctrl, 16432, "Ctrl+0"},
    {Qt::Key_Delete, {}, 46, "Del"},
    {Qt::Key_Backspace, {}, 8, "Backspace"},
    {Qt::Key_Enter, Keypad, 13, "Return"},
    {Qt::Key_Plus, Keypad, 107, "Num++"},
    {Qt::Key_Slash, Keypad, 111, "Num+/"},
    {Qt::Key_Comma, Keypad, 108, "Num+,"},
    {Qt::Key_Home, Keypad, 36, "Home"},
    {Qt::Key_ParenRight, Shift | Alt, 0xA030, "Alt+Shift+0"},
    {Qt::Key_QuoteDbl, Shift, 8414, "Shift+'"},
    {Qt::Key_AsciiTilde, Shift, 8384, "Shift+`"},
    {Qt::Key_Backtab, Shift, 8201, "Shift+Tab"},
};

TEST(ShortCutTest, KeysGiveTheirValuesAndTexts)
{
    for (const TCodecCase& c : CodecCases) {
        SCOPED_TRACE(c.Text);
        const TShortCut value = ShortCutFromKey(c.Key, c.Modifiers);
        EXPECT_EQ(value, c.Value);
        EXPECT_EQ(ShortCutToText(value), QString::fromLatin1(c.Text));
    }
}

TEST(ShortCutTest, ValuesGiveKeysThatGiveThemBack)
{
    for (const TCodecCase& c : CodecCases) {
        SCOPED_TRACE(c.Text);
        // The key returned need not be the one in the row: 46 comes from Delete on either block.
        // Only the value has to be the same after the round trip.
        const TKeyCombination key = KeyFromShortCut(c.Value);
        ASSERT_NE(key.Key, 0);
        EXPECT_EQ(ShortCutFromKey(key.Key, key.Modifiers), c.Value);
    }
    EXPECT_EQ(KeyFromShortCut(101).Key, Qt::Key_5);
    EXPECT_EQ(KeyFromShortCut(101).Modifiers, Qt::KeyboardModifiers(Keypad));
    EXPECT_EQ(KeyFromShortCut(16571).Key, Qt::Key_Equal);
    EXPECT_EQ(KeyFromShortCut(24625).Key, Qt::Key_1);
    EXPECT_EQ(KeyFromShortCut(24625).Modifiers, Qt::KeyboardModifiers(Ctrl | Shift));
    // Letters, digits, F-keys, the 16 main keys, 11 punctuation keys and 16 keypad keys,
    // each with every modifier, survive the round trip.
    int known = 0;
    // Each code is tried bare, with each modifier alone and with all three (0xE000). Codes without
    // a key are skipped, and the total below keeps too many from being skipped unnoticed.
    for (int code = 1; code < 256; ++code)
        for (const int mods : {0, 0x2000, 0x4000, 0x8000, 0xE000}) {
            const TShortCut value = TShortCut(code | mods);
            const TKeyCombination key = KeyFromShortCut(value);
            if (key.Key == 0)
                continue;
            ++known;
            EXPECT_EQ(ShortCutFromKey(key.Key, key.Modifiers), value) << value;
            EXPECT_FALSE(ShortCutToText(value).isEmpty()) << value;
        }
    // 103 keys with 5 modifier sets make 515. Adding a key to the conversion means raising the
    // matching count here.
    EXPECT_EQ(known, (26 + 10 + 24 + 16 + 11 + 16) * 5);
}

TEST(ShortCutTest, KeysOutsideTheTableHaveNoValue)
{
    EXPECT_EQ(ShortCutFromKey(Qt::Key_Control, Ctrl), 0);
    EXPECT_EQ(ShortCutFromKey(Qt::Key_Shift, Shift), 0);
    EXPECT_EQ(ShortCutFromKey(Qt::Key_Print, {}), 0);
    EXPECT_EQ(ShortCutFromKey(Qt::Key_Adiaeresis, Ctrl), 0);
    EXPECT_EQ(ShortCutFromKey(Qt::Key_VolumeUp, {}), 0);
    EXPECT_EQ(ShortCutFromKey(Qt::Key_unknown, Ctrl), 0);
    // A value has no bit for Meta, so the combination is refused rather than shortened to Ctrl+S.
    EXPECT_EQ(ShortCutFromKey(Qt::Key_S, Qt::MetaModifier | Ctrl), 0);
    // These have no key in their low byte, with or without Ctrl; 136 is the first code after F24.
    for (const TShortCut value : {TShortCut(0), TShortCut(1), TShortCut(0x4000 | 200), TShortCut(0x4000 | 255),
                                  TShortCut(0x4000 | 47), TShortCut(136)}) {
        EXPECT_EQ(KeyFromShortCut(value).Key, 0) << value;
        EXPECT_TRUE(ShortCutToText(value).isEmpty()) << value;
        // Zero is left out of this check because it stands for no shortcut.
        EXPECT_FALSE(value != 0 && IsKnownShortCutKey(value)) << value;
    }
}

TEST(ShortCutTest, ValidShortcutsHoldCtrlOrAltOrAnFKey)
{
    // Shift alone isn't enough for a letter, digit or Delete, since those keys are needed for
    // typing and editing. An F-key needs no modifier, and 0 is valid so that a command can go
    // without a shortcut.
    const std::pair<TShortCut, bool> cases[] = {
        {ShortCutFromKey(Qt::Key_A, Shift), false},
        {ShortCutFromKey(Qt::Key_A, {}), false},
        {ShortCutFromKey(Qt::Key_Delete, {}), false},
        {ShortCutFromKey(Qt::Key_F5, Shift), true},
        {ShortCutFromKey(Qt::Key_X, Alt), true},
        {ShortCutFromKey(Qt::Key_S, Ctrl), true},
        {ShortCutFromKey(Qt::Key_F1, {}), true},
        {ShortCutFromKey(Qt::Key_F24, {}), true},
        {0, true},
        {ShortCutFromKey(Qt::Key_1, Shift), false},
    };
    for (const auto& [value, valid] : cases)
        EXPECT_EQ(IsShortcutValid(value), valid) << value;
}

} // namespace
} // namespace velto
