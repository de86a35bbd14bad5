/*
 * Reads and writes XPM pictures held in memory. Decode cuts the text into its quoted strings,
 * takes the sizes from the first, builds a table from pixel code to ARGB value out of the colour
 * lines, and looks up each pixel of the rows in it. Encode goes the other way: it numbers the
 * distinct colours, gives each number a code of equal length and writes the header, colour lines
 * and rows. Decoding gives up with no bitmap at the first malformed part.
 */
#include "Formats/XpmCodec.h"

#include "Formats/DecodeLimits.h"
#include "Formats/X11Colors.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velto {

namespace {

// CodeKey packs one character into each byte of a 64-bit key, so eight is the most that fits
// without losing characters.
constexpr int MaxCharsPerPixel = 8;

// The quoted strings of the file in order, comments skipped. Escapes are kept as
// they stand: pixel codes never need them.
bool SplitStrings(std::string_view text, std::vector<std::string_view>& out)
{
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos)
                return false;
            i = end + 2;
        } else if (c == '"') {
            size_t end = i + 1;
            while (end < text.size() && text[end] != '"') {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string. The jump may pass the end of the text, which the check after the
                // loop catches.
                if (text[end] == '\\')
                    ++end;
                ++end;
            }
            if (end >= text.size())
                return false;
            out.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            ++i;
        }
    }
    return true;
}

std::vector<std::string_view> Words(std::string_view s)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        const size_t start = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        if (i > start)
            words.push_back(s.substr(start, i - start));
    }
    return words;
}

bool ToInt(std::string_view s, int& value)
{
    // The whole word has to be a number: "16x" stops at the x and is refused.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size();
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The result is 0xAARRGGBB: full alpha for a real colour, and 0 for "None" in any letter case.
std::optional<uint32_t> ParseColour(std::string_view value)
{
    if (EqualsNoCase(value, "none"))
        return 0u;
    if (!value.empty() && value[0] == '#') {
        // The digits split evenly into three channels of n each, so 3, 6, 9 or 12 digits pass.
        // With nine, "#123456789" gives the parts 123, 456 and 789, and each drops its last digit:
        // 0x12, 0x45, 0x78.
        const std::string_view digits = value.substr(1);
        if (digits.empty() || digits.size() % 3 != 0 || digits.size() > 12)
            return std::nullopt;
        const size_t n = digits.size() / 3;
        uint32_t channels[3];
        for (size_t c = 0; c < 3; ++c) {
            unsigned v = 0;
            const std::string_view part = digits.substr(c * n, n);
            const auto [end, error] = std::from_chars(part.data(), part.data() + n, v, 16);
            if (error != std::errc() || end != part.data() + n)
                return std::nullopt;
            // Scale to 8 bits: one digit repeats (#F00 is #FF0000), more keep the top byte.
            channels[c] = n == 1 ? v * 17u : (n == 2 ? v : v >> (4 * (n - 2)));
        }
        return 0xFF000000u | (channels[0] << 16) | (channels[1] << 8) | channels[2];
    }
    if (const auto rgb = LookupX11Color(value))
        return 0xFF000000u | *rgb;
    return std::nullopt;
}

// A colour line: the pixel code, then key/value pairs where a value may be several
// words ("c light goldenrod"). The colour visual wins over grey and mono.
std::optional<uint32_t> ParseColourLine(std::string_view spec)
{
    static const char* const keys[] = {"c", "g", "g4", "m", "s"};
    std::string values[5];
    int current = -1;
    for (const std::string_view word : Words(spec)) {
        int key = -1;
        for (int k = 0; k < 5; ++k)
            if (word == keys[k])
                key = k;
        // A key name counts as a key only once the current key has a value. In "s c c red" the
        // first c is therefore the value of s, and the second starts the colour.
        if (key >= 0 && (current < 0 || !values[current].empty())) {
            current = key;
            values[current].clear();
            continue;
        }
        if (current < 0)
            return std::nullopt;
        if (!values[current].empty())
            values[current] += ' ';
        values[current] += word;
    }
    // Tried in order of preference: colour, grey, four-level grey, mono. A value that cannot be
    // parsed falls through to the next key; the symbolic name under s is never tried as a colour.
    for (const int k : {0, 1, 2, 3}) {
        if (values[k].empty())
            continue;
        if (const auto colour = ParseColour(values[k]))
            return colour;
    }
    return std::nullopt;
}

uint64_t CodeKey(std::string_view code)
{
    // Codes within one picture have the same length, so different codes cannot give the same key.
    uint64_t key = 0;
    for (const char c : code)
        key = (key << 8) | static_cast<unsigned char>(c);
    return key;
}

} // namespace

bool TXpmCodec::IsXpm(const QByteArray& data)
{
    // White space may precede the marker, but the marker has to lie within the first 256 bytes.
    const QByteArray head = data.left(256).trimmed();
    return head.startsWith("/* XPM */");
}

std::optional<TGPBitmap> TXpmCodec::Decode(const QByteArray& data)
{
    if (!IsXpm(data))
        return std::nullopt;
    std::vector<std::string_view> strings;
    if (!SplitStrings(std::string_view(data.constData(), size_t(data.size())), strings) || strings.empty())
        return std::nullopt;
    const std::vector<std::string_view> values = Words(strings[0]);
    int width = 0, height = 0, colours = 0, cpp = 0;
    if (values.size() < 4 || !ToInt(values[0], width) || !ToInt(values[1], height) || !ToInt(values[2], colours) ||
        !ToInt(values[3], cpp))
        return std::nullopt;
    // The strings must cover the header, the colour lines and the rows; extra ones at the end are
    // ignored. Checking this first keeps the reserve below within the number of strings really
    // present.
    if (!IsImportableSize(width, height) || cpp < 1 || cpp > MaxCharsPerPixel || colours < 1 ||
        size_t(colours) + size_t(height) + 1 > strings.size())
        return std::nullopt;

    std::unordered_map<uint64_t, uint32_t> table;
    table.reserve(size_t(colours));
    for (int i = 1; i <= colours; ++i) {
        const std::string_view line = strings[size_t(i)];
        // The code is cut off by position and not by words, since a space is a valid code
        // character. With one character per pixel, "  c #F00" maps the space to 0xFFFF0000.
        if (line.size() < size_t(cpp))
            return std::nullopt;
        const auto colour = ParseColourLine(line.substr(size_t(cpp)));
        if (!colour)
            return std::nullopt;
        // If a code is defined twice, emplace keeps the first colour.
        table.emplace(CodeKey(line.substr(0, size_t(cpp))), *colour);
    }

    TGPBitmap bitmap(width, height);
    if (bitmap.IsNull())
        return std::nullopt;
    const size_t rowChars = size_t(width) * size_t(cpp);
    for (int y = 0; y < height; ++y) {
        const std::string_view row = strings[size_t(colours) + 1 + size_t(y)];
        // A short row fails the picture, while characters beyond the width are ignored.
        if (row.size() < rowChars)
            return std::nullopt;
        uint32_t* dst = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const auto found = table.find(CodeKey(row.substr(size_t(x) * size_t(cpp), size_t(cpp))));
            if (found == table.end())
                return std::nullopt;
            dst[x] = found->second;
        }
    }
    return bitmap;
}

namespace {

// Printable characters that need no escape inside a C string.
constexpr std::string_view CodeChars =
    " .XoO+@#$%&*=-;:>,<1234567890qwertyuipasdfghjklzxcvbnmMNBVCZASDFGHJKLPIUYTREWQ!~^/()_`'][{}|";

std::string CodeOf(size_t index, int charsPerPixel)
{
    // Writes the index in base 92, lowest digit first. With two characters, index 0 is two spaces,
    // 92 is a space and a dot, and 93 is two dots.
    std::string code(size_t(charsPerPixel), ' ');
    for (int i = 0; i < charsPerPixel; ++i) {
        code[size_t(i)] = CodeChars[index % CodeChars.size()];
        index /= CodeChars.size();
    }
    return code;
}

std::string Identifier(const QString& name)
{
    // Characters that cannot start an identifier are dropped until the first letter or underscore;
    // later ones become underscores. "16 my-icon" gives my_icon.
    std::string id;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
        const bool digit = u >= '0' && u <= '9';
        if (letter || (digit && !id.empty()))
            id += char(u);
        else if (!id.empty())
            id += '_';
    }
    return id.empty() ? std::string("image") : id;
}

} // namespace

bool TXpmCodec::Encode(const TGPBitmap& bitmap, const QString& name, QByteArray& out)
{
    out.clear();
    if (bitmap.IsNull())
        return false;
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    // Transparent pixels share one key outside the colour range.
    constexpr uint32_t NoneKey = 0xFF000000u;
    // indexOf finds a colour's number, colors lists the colours in order of first appearance, and
    // pixels holds the number for each pixel.
    std::unordered_map<uint32_t, size_t> indexOf;
    std::vector<uint32_t> colors;
    std::vector<size_t> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Alpha 127 becomes "None" and alpha 128 a fully opaque colour, as the format has no
            // partial transparency.
            const uint32_t key = (row[x] >> 24) < 128 ? NoneKey : (row[x] & 0xFFFFFFu);
            const auto [it, added] = indexOf.emplace(key, colors.size());
            if (added)
                colors.push_back(key);
            pixels[size_t(y) * size_t(w) + size_t(x)] = it->second;
        }
    }
    // One character serves up to 92 colours and two up to 8464, so the 93rd colour lengthens every
    // code.
    int charsPerPixel = 1;
    for (size_t capacity = CodeChars.size(); capacity < colors.size(); capacity *= CodeChars.size())
        ++charsPerPixel;
    std::vector<std::string> codes;
    codes.reserve(colors.size());
    for (size_t i = 0; i < colors.size(); ++i)
        codes.push_back(CodeOf(i, charsPerPixel));

    std::string text = "/* XPM */\nstatic char *" + Identifier(name) + "[] = {\n";
    text += '"' + std::to_string(w) + ' ' + std::to_string(h) + ' ' + std::to_string(colors.size()) + ' ' +
            std::to_string(charsPerPixel) + "\",\n";
    // Exactly "#RRGGBB" and the terminating zero.
    char hex[8];
    for (size_t i = 0; i < colors.size(); ++i) {
        text += '"' + codes[i] + " c ";
        if (colors[i] == NoneKey) {
            text += "None";
        } else {
            std::snprintf(hex, sizeof(hex), "#%06X", unsigned(colors[i]));
            text += hex;
        }
        text += "\",\n";
    }
    // The extra 4 per row are the two quotes, the comma and the line break.
    text.reserve(text.size() + size_t(h) * (size_t(w) * size_t(charsPerPixel) + 4));
    for (int y = 0; y < h; ++y) {
        text += '"';
        for (int x = 0; x < w; ++x)
            text += codes[pixels[size_t(y) * size_t(w) + size_t(x)]];
        text += y + 1 < h ? "\",\n" : "\"\n";
    }
    text += "};\n";
    out = QByteArray(text.data(), qsizetype(text.size()));
    return true;
}

} // namespace velto
