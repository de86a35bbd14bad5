/*
 * Checks the table of locale identifiers as a whole, then a few entries against known values. The
 * first test walks the table in order and looks each entry up again; the second starts from the
 * identifier and compares tag and display name.
 */
#include "Platform/LocaleIds.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace velto {

TEST(LocaleIds, IdentifiersAndNamesAreUniqueAndReadBack)
{
    const auto locales = LocaleIds();
    ASSERT_GT(locales.size(), 200u);
    QSet<QString> names;
    // Text, a space and one pair of parentheses at the end, as in "German (Germany)".
    const QRegularExpression shape(QStringLiteral("^[^()]+ \\([^()]+\\)$"));
    for (size_t i = 0; i < locales.size(); ++i) {
        const TLocaleId& locale = locales[i];
        SCOPED_TRACE(locale.Tag);
        if (i > 0) {
            // Strictly rising order also rules out duplicate identifiers.
            EXPECT_LT(locales[i - 1].Id, locale.Id);
        }
        // The low ten bits hold the language: 0x0409 gives 9, and both 0x241A and 0x281A give
        // 0x1A.
        EXPECT_NE(locale.Id & 0x3FF, 0) << "a language is named";
        EXPECT_TRUE(shape.match(locale.NameText()).hasMatch()) << locale.NameText().toStdString();
        EXPECT_FALSE(names.contains(locale.NameText()));
        names.insert(locale.NameText());
        // Compares addresses, so the lookup must return the table's own entry.
        EXPECT_EQ(FindLocaleId(locale.Id), &locale);
    }
}

TEST(LocaleIds, WellKnownIdentifiers)
{
    const struct {
        uint16_t Id;
        const char* Tag;
        const char* Name;
    } cases[] = {
        {0x0409, "en-US", "English (United States)"},
        {0x0809, "en-GB", "English (United Kingdom)"},
        {0x0407, "de-DE", "German (Germany)"},
        {0x040C, "fr-FR", "French (France)"},
        {0x0411, "ja-JP", "Japanese (Japan)"},
        {0x0804, "zh-CN", "Chinese (China)"},
        {0x0C0A, "es-ES", "Spanish (Spain)"},
        {0x241A, "sr-Latn-RS", "Serbian (Latin, Serbia)"},
        {0x281A, "sr-Cyrl-RS", "Serbian (Cyrillic, Serbia)"},
        {0x0443, "uz-Latn-UZ", "Uzbek (Latin, Uzbekistan)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tag);
        const TLocaleId* locale = FindLocaleId(c.Id);
        ASSERT_NE(locale, nullptr);
        EXPECT_STREQ(locale->Tag, c.Tag);
        EXPECT_EQ(locale->NameText(), QString::fromUtf8(c.Name));
    }
    EXPECT_EQ(FindLocaleId(0), nullptr);
    EXPECT_EQ(FindLocaleId(0x1234), nullptr);
    EXPECT_EQ(FindLocaleId(0xFFFF), nullptr);
}

} // namespace velto
