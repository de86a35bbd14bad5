/*
 * Checks an edit box for file names that guards its text in two ways. Typed characters that a name
 * may not hold are dropped, while text set by code is kept and shown on a coloured background if
 * it is not a valid name.
 */
#include "Workspace/NameEdit.h"

#include "Model/GDIColors.h"

#include <gtest/gtest.h>

#include <QTest>

namespace velto {

namespace {

uint32_t BaseColor(const TNameEdit& edit)
{
    return edit.palette().color(QPalette::Base).rgba();
}

} // namespace

TEST(NameEdit, ColourShowsWhetherTheTextIsAName)
{
    const std::pair<const char*, bool> cases[] = {
        {"name", true}, {"", false},    {":", false},   {"a*b", false},  {"a.b", true}, {"x\"y", false},
        {"a|", false},  {"<a>", false}, {"a/b", false}, {"a\\b", false}, {"?", false},  {"n\u00e9v\u20ac", true}};
    for (const auto& [text, valid] : cases) {
        TNameEdit edit;
        int changes = 0;
        edit.OnChange = [&](QObject*) { ++changes; };
        // Qt reports a change only when the text differs, so the seed makes even the empty case
        // count as one.
        edit.setText("seed");
        edit.setText(QString::fromUtf8(text));
        EXPECT_EQ(edit.IsAllowed(), valid) << text;
        EXPECT_EQ(BaseColor(edit), valid ? TGDIColors::Window() : 0xFFFF6464u) << text;
        EXPECT_EQ(changes, 2) << text;
    }
}

TEST(NameEdit, RefusedCharactersCannotBeTyped)
{
    TNameEdit edit;
    QTest::keyClicks(&edit, "a:b*c?d.e");
    EXPECT_EQ(edit.text(), "abcd.e");
    edit.SetAllowPoint(false);
    EXPECT_FALSE(edit.GetAllowPoint());
    QTest::keyClicks(&edit, ".f");
    EXPECT_EQ(edit.text(), "abcd.ef");
    // The point typed earlier stays in the text, so forbidding points makes the whole text
    // invalid.
    EXPECT_FALSE(edit.IsAllowed());
    edit.SetAllowPoint(true);
    QTest::keyClicks(&edit, ".");
    EXPECT_EQ(edit.text(), "abcd.ef.");
    EXPECT_TRUE(edit.IsAllowed());
}

TEST(NameEdit, CharactersAboveLatin1AreAllowed)
{
    TNameEdit edit;
    // These characters are outside Latin 1, so each is sent as a key event that carries its own
    // text.
    for (const QString& c : {QString::fromUtf8("\u20ac"), QString::fromUtf8("\u0416")})
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, c, Qt::NoModifier);
    EXPECT_EQ(edit.text(), QString::fromUtf8("\u20ac\u0416"));
    EXPECT_TRUE(edit.IsAllowed());
    EXPECT_TRUE(edit.IsName(QString::fromUtf8("\u00ff")));
    EXPECT_FALSE(edit.IsName(QString::fromUtf8("\u2215:")));
}

} // namespace velto
