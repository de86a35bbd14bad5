/*
 * Converts between Windows-1252 bytes and Qt strings through a 32-entry table, and decodes UTF-7
 * text. Both Windows-1252 directions share the table: decoding indexes it and encoding searches
 * it, so changing one entry alters both. The UTF-7 decoder stands apart and collects each base64
 * run as UTF-16 units before adding them to the result. No conversion reports an error or keeps
 * state between calls.
 */
#include "Platform/CodePage.h"

#include <string>

namespace velto {

namespace {

// 0x80..0x9F; the five unassigned bytes map to the control characters of the same
// value, as Windows does.
const char16_t HighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QString TCodePage::FromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        text[i] = QChar(b >= 0x80 && b < 0xA0 ? HighTable[b - 0x80] : char16_t(b));
    }
    return text;
}

QByteArray TCodePage::ToWindows1252(const QString& text)
{
    QByteArray bytes(text.size(), '?');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            bytes[i] = char(c);
            continue;
        }
        // Code points 0x80 to 0x9F go through the table too: U+20AC sits at index 0 and becomes
        // byte 0x80, while U+0080 has no entry and keeps the '?' the array was filled with.
        for (int k = 0; k < 32; ++k)
            if (HighTable[k] == c) {
                bytes[i] = char(0x80 + k);
                break;
            }
    }
    return bytes;
}

namespace {

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

QString TCodePage::FromUtf7(QByteArrayView bytes)
{
    QString text;
    std::u16string units;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        const char c = bytes[i];
        if (c != '+') {
            text += QChar(char16_t(uint8_t(c)));
            ++i;
            continue;
        }
        ++i;
        if (i < n && bytes[i] == '-') {
            text += QLatin1Char('+');
            ++i;
            continue;
        }
        uint32_t bits = 0;
        int count = 0;
        units.clear();
        while (i < n) {
            const int value = Base64Value(bytes[i]);
            if (value < 0)
                break;
            // Six bits arrive per character and sixteen leave per unit. In "+AGE-" the values 0, 6
            // and 4 make the 18-bit number 388; shifting out the 2 spare bits gives 97, the letter
            // "a". Bits of earlier units are masked off or pushed out at the top.
            bits = (bits << 6) | uint32_t(value);
            count += 6;
            if (count >= 16) {
                count -= 16;
                units.push_back(char16_t((bits >> count) & 0xFFFF));
            }
            ++i;
        }
        if (i < n && bytes[i] == '-')
            ++i;
        // Only whole characters: a surrogate without its partner is dropped.
        for (size_t k = 0; k < units.size(); ++k) {
            const char16_t unit = units[k];
            if (QChar::isHighSurrogate(unit) && k + 1 < units.size() && QChar::isLowSurrogate(units[k + 1])) {
                text += QChar(unit);
                text += QChar(units[++k]);
            } else if (!QChar::isSurrogate(unit)) {
                text += QChar(unit);
            }
        }
    }
    return text;
}

} // namespace velto
