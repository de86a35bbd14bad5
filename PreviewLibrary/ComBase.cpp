/*
 * Converts GUIDs to and from braced text. Parsing walks the string against a fixed pattern,
 * gathers the hex digits into bytes in reading order and builds the integer fields from them; a
 * mismatch gives an empty optional.
 */
#include "ComBase.h"

#include <cstdio>

namespace velto {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<GUID> GuidFromString(const char* Text)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters.
    static constexpr const char* Pattern = "{........-....-....-....-............}";
    if (!Text)
        return std::nullopt;
    uint8_t bytes[16] = {};
    int nibble = 0;
    for (int i = 0; i < 38; ++i) {
        // A shorter string stops here at its terminator, which matches neither a pattern character
        // nor a hex digit, so nothing beyond it is read.
        const char c = Text[i];
        if (Pattern[i] != '.') {
            if (c != Pattern[i])
                return std::nullopt;
            continue;
        }
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // Two digits fill one byte, high half first: '6' then 'd' gives 0x06, then 0x6D.
        bytes[nibble / 2] = uint8_t(bytes[nibble / 2] << 4 | digit);
        ++nibble;
    }
    if (Text[38] != '\0')
        return std::nullopt;
    GUID id{};
    id.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    id.Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    id.Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        id.Data4[i] = bytes[8 + i];
    return id;
}

std::string GuidToString(const GUID& Id)
{
    // 38 characters plus the terminator.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(Id.Data1),
                  unsigned(Id.Data2), unsigned(Id.Data3), Id.Data4[0], Id.Data4[1], Id.Data4[2], Id.Data4[3],
                  Id.Data4[4], Id.Data4[5], Id.Data4[6], Id.Data4[7]);
    return text;
}

} // namespace velto
