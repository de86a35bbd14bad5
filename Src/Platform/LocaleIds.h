#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace velto {

// A Windows language identifier (the language in the low 10 bits, the territory or
// script variant in the high 6) with its language tag and English name. Names read
// "Language (Territory)", with the script in front of the territory where a language
// is written in more than one; every name is unique.
struct TLocaleId {
    uint16_t Id;
    const char* Tag;
    const char16_t* Name;

    QString NameText() const { return QString::fromUtf16(Name); }
};

// The locales the system knows, by identifier ascending.
std::span<const TLocaleId> LocaleIds();

// The locale of an identifier, or null when the table has none (0, language-neutral,
// among them).
const TLocaleId* FindLocaleId(uint16_t Id);

} // namespace velto
