/*
 * Finds byte offsets in a bookmark list in a single forward pass, without building a tree. Scan
 * drives a cursor over the bytes and keeps a stack of open element names, whose depth tells the
 * root, its children and deeper elements apart. The cursor's parsing methods consume one construct
 * each and report a fault as false, which Scan turns into an empty result at once. Names are views
 * into the list, so the list must stay alive during the scan, and only attribute values that
 * decide something are copied.
 */
#include "Platform/XbelLayout.h"

#include <QByteArray>

#include <cstring>
#include <vector>

namespace velto {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Bytes from 0x80 up count as name characters, so names in multi-byte UTF-8 pass without being
// decoded. The parameter is unsigned because a plain char can be negative there and would fail the
// comparison.
bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsDigit(char c, bool Hex)
{
    return (c >= '0' && c <= '9') || (Hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// A cursor over the list that fails for good at the first fault.
class TXbelScanner {
public:
    explicit TXbelScanner(QByteArrayView List) : FBegin(List.data()), FPos(List.data()), FEnd(List.data() + List.size())
    {
    }

    qsizetype Offset() const { return FPos - FBegin; }
    bool AtEnd() const { return FPos >= FEnd; }
    // Gives '\0' past the end, so callers can compare with a wanted character without testing for
    // the end first.
    char Peek(qsizetype Ahead = 0) const { return FEnd - FPos > Ahead ? FPos[Ahead] : '\0'; }
    bool StartsWith(const char* Text) const
    {
        const size_t length = std::strlen(Text);
        return size_t(FEnd - FPos) >= length && std::memcmp(FPos, Text, length) == 0;
    }
    // Does not check the range: callers first make sure with StartsWith, Peek or AtEnd that the
    // bytes are there.
    void Skip(qsizetype Count) { FPos += Count; }
    // The result tells whether there was any space, which is required before an attribute but
    // optional around '='.
    bool SkipSpace()
    {
        const char* from = FPos;
        while (FPos < FEnd && IsSpace(*FPos))
            ++FPos;
        return FPos != from;
    }
    // Moves past the next Text; false when there is none.
    bool SkipPast(const char* Text)
    {
        const size_t length = std::strlen(Text);
        // memchr jumps to the next possible start and memcmp decides. A mismatch moves on by one
        // byte only, so overlapping starts are found: in "--->" the search for "-->" fails at the
        // first dash and succeeds at the second.
        for (const char* at = FPos; size_t(FEnd - at) >= length; ++at) {
            at = static_cast<const char*>(std::memchr(at, Text[0], size_t(FEnd - at)));
            if (!at || size_t(FEnd - at) < length)
                return false;
            if (std::memcmp(at, Text, length) == 0) {
                FPos = at + length;
                return true;
            }
        }
        return false;
    }

    bool Name(QByteArrayView& Out)
    {
        const char* from = FPos;
        if (FPos >= FEnd || !IsNameStart(static_cast<unsigned char>(*FPos)))
            return false;
        while (FPos < FEnd && IsNameChar(static_cast<unsigned char>(*FPos)))
            ++FPos;
        Out = QByteArrayView(from, FPos - from);
        return true;
    }

    // A reference at '&': one of the five predefined entities or a character number.
    // Appends the character to Decoded when one is asked for; a character outside ASCII
    // is appended as a byte no URI holds, so it never compares equal.
    bool Reference(QByteArray* Decoded)
    {
        ++FPos;
        if (Peek() == '#') {
            ++FPos;
            const bool hex = Peek() == 'x';
            if (hex)
                ++FPos;
            unsigned value = 0;
            const char* digits = FPos;
            // Eight digits at most keep the value within 32 bits, as even eight hexadecimal ones
            // end at 0xFFFFFFFF. A ninth digit stands where ';' is expected and fails the check
            // below.
            while (FPos < FEnd && IsDigit(*FPos, hex) && FPos - digits < 8) {
                const char c = *FPos++;
                // Setting bit 0x20 turns a letter into lower case, so 'F' gives 15. For "&#x2F;"
                // the value goes from 2 to 2 * 16 + 15 = 47, which is '/'.
                value = value * (hex ? 16 : 10) + unsigned(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            }
            if (FPos == digits || Peek() != ';' || value == 0 || value > 0x10FFFF)
                return false;
            ++FPos;
            if (Decoded)
                Decoded->append(value < 0x80 ? char(value) : '\xFF');
            return true;
        }
        // The names include their ';', so "&ampx" matches none of them.
        static constexpr std::pair<const char*, char> entities[] = {
            {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& [name, character] : entities)
            if (StartsWith(name)) {
                FPos += std::strlen(name);
                if (Decoded)
                    Decoded->append(character);
                return true;
            }
        return false;
    }

    // A quoted attribute value; Decoded gets its characters when asked for.
    bool Value(QByteArray* Decoded)
    {
        // The value ends at the same kind of quote that opened it; the other kind is plain data.
        // References are resolved on the way, so a stored "a&amp;b" compares equal to the URI
        // "a&b".
        const char quote = Peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++FPos;
        while (FPos < FEnd && *FPos != quote) {
            if (*FPos == '<')
                return false;
            if (*FPos == '&') {
                if (!Reference(Decoded))
                    return false;
                // Reference has already moved past its ';', so the step at the loop's end must not
                // run.
                continue;
            }
            if (Decoded)
                Decoded->append(*FPos);
            ++FPos;
        }
        if (FPos >= FEnd)
            return false;
        ++FPos;
        return true;
    }

    // Text up to the next '<': its references must be sound; outside the root only
    // white space may stand.
    bool Text(bool InsideRoot)
    {
        // Without another '<' the text runs to the end of the list; Scan then fails if an element
        // is still open.
        const char* next = static_cast<const char*>(std::memchr(FPos, '<', size_t(FEnd - FPos)));
        const char* stop = next ? next : FEnd;
        if (!InsideRoot) {
            for (; FPos < stop; ++FPos)
                if (!IsSpace(*FPos))
                    return false;
            return true;
        }
        while (FPos < stop) {
            // Jumping from one '&' to the next avoids looking at plain text byte by byte here.
            const char* amp = static_cast<const char*>(std::memchr(FPos, '&', size_t(stop - FPos)));
            if (!amp) {
                FPos = stop;
                break;
            }
            FPos = amp;
            if (!Reference(nullptr) || FPos > stop)
                return false;
        }
        return true;
    }

private:
    const char* FBegin;
    const char* FPos;
    const char* FEnd;
};

// The encoding named by the declaration "<?xml ... ?>" must be UTF-8.
bool Declaration(TXbelScanner& In)
{
    // The caller has matched the five characters "<?xml". A declaration without an encoding
    // passes, since XML then takes UTF-8 as the default.
    In.Skip(5);
    for (;;) {
        const bool spaced = In.SkipSpace();
        if (In.StartsWith("?>")) {
            In.Skip(2);
            return true;
        }
        QByteArrayView name;
        QByteArray value;
        // Space is demanded only once "?>" is ruled out: the end may follow the last value
        // directly, but another name may not.
        if (!spaced || !In.Name(name))
            return false;
        In.SkipSpace();
        if (In.Peek() != '=')
            return false;
        In.Skip(1);
        In.SkipSpace();
        if (!In.Value(&value))
            return false;
        // Encoding names ignore case, so "utf-8" passes as well.
        if (name == "encoding" && value.toUpper() != "UTF-8")
            return false;
    }
}

// A document type without an internal subset, quoted parts included.
bool DocumentType(TXbelScanner& In)
{
    // Inside quotes both '>' and '[' are data, so the open quote is remembered until its match. A
    // '[' outside quotes starts an internal subset and is refused.
    In.Skip(9);
    char quote = '\0';
    for (; !In.AtEnd(); In.Skip(1)) {
        const char c = In.Peek();
        if (quote) {
            if (c == quote)
                quote = '\0';
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            return false;
        } else if (c == '>') {
            In.Skip(1);
            return true;
        }
    }
    return false;
}

} // namespace

// For the list <xbel><bookmark href="a"/></xbel> and the URI "a", the root's start tag spans 0 to
// 6, the entry 6 to 26, and RootEnd is 26. The "To" offsets lie just past the closing '>'.
std::optional<TXbelLayout> TXbelLayout::Scan(QByteArrayView List, QByteArrayView Uri)
{
    TXbelScanner in(List);
    // A byte order mark is stepped over so that the declaration is recognised, yet offsets still
    // count its three bytes.
    if (in.StartsWith("\xEF\xBB\xBF"))
        in.Skip(3);
    // "<?xml-stylesheet" is an instruction, not the declaration.
    if (in.StartsWith("<?xml") && IsSpace(in.Peek(5)) && !Declaration(in))
        return std::nullopt;
    TXbelLayout layout;
    // Outermost name first. A size of 0 means outside the root and 1 means directly inside it.
    std::vector<QByteArrayView> open;
    bool rootSeen = false;
    bool inEntry = false;
    QByteArray href;
    while (!in.AtEnd()) {
        if (in.Peek() != '<') {
            if (!in.Text(!open.empty()))
                return std::nullopt;
            continue;
        }
        // Taken before anything is consumed, since RootFrom, EntryFrom and RootEnd all need the
        // position of the tag's '<'.
        const qsizetype tagFrom = in.Offset();
        if (in.StartsWith("<?")) {
            in.Skip(2);
            QByteArrayView target;
            // A second declaration or one after other content is a fault.
            if (!in.Name(target) || target.compare("xml", Qt::CaseInsensitive) == 0 || !in.SkipPast("?>"))
                return std::nullopt;
        } else if (in.StartsWith("<!--")) {
            in.Skip(4);
            if (!in.SkipPast("-->"))
                return std::nullopt;
        } else if (in.StartsWith("<![CDATA[")) {
            if (open.empty() || !in.SkipPast("]]>"))
                return std::nullopt;
        } else if (in.StartsWith("<!DOCTYPE")) {
            if (rootSeen || !DocumentType(in))
                return std::nullopt;
        } else if (in.StartsWith("</")) {
            in.Skip(2);
            QByteArrayView name;
            if (!in.Name(name) || open.empty() || name != open.back())
                return std::nullopt;
            in.SkipSpace();
            if (in.Peek() != '>')
                return std::nullopt;
            in.Skip(1);
            open.pop_back();
            // After the pop a depth of 1 means that a child of the root was closed. While inEntry
            // is set, that child can only be the entry found, because elements nested in it close
            // at a greater depth.
            if (open.size() == 1 && inEntry) {
                layout.EntryTo = in.Offset();
                inEntry = false;
            }
            if (open.empty())
                layout.RootEnd = tagFrom;
        } else {
            in.Skip(1);
            QByteArrayView name;
            if (!in.Name(name))
                return std::nullopt;
            const bool root = open.empty();
            // A second root is refused even when the first was an empty tag, which never entered
            // the stack.
            if (root && (rootSeen || name != "xbel"))
                return std::nullopt;
            // Once an entry is found, later bookmarks with the same URI are no longer compared.
            // Bookmarks inside folders lie deeper and are not candidates.
            const bool candidate = open.size() == 1 && name == "bookmark" && layout.EntryFrom < 0;
            bool matches = false;
            bool empty = false;
            for (;;) {
                const bool spaced = in.SkipSpace();
                if (in.Peek() == '>') {
                    in.Skip(1);
                    break;
                }
                if (in.StartsWith("/>")) {
                    in.Skip(2);
                    empty = true;
                    break;
                }
                QByteArrayView attribute;
                if (!spaced || !in.Name(attribute))
                    return std::nullopt;
                in.SkipSpace();
                if (in.Peek() != '=')
                    return std::nullopt;
                in.Skip(1);
                in.SkipSpace();
                // Only the values that decide something are decoded.
                const bool wanted = (candidate && attribute == "href") || (root && attribute == "xmlns");
                // Value appends to its buffer, so the text of the previous attribute has to go
                // first.
                href.clear();
                if (!in.Value(wanted ? &href : nullptr))
                    return std::nullopt;
                if (candidate && attribute == "href")
                    matches = href == Uri;
                // The root lies in no namespace.
                if (root && attribute == "xmlns" && !href.isEmpty())
                    return std::nullopt;
            }
            if (root) {
                rootSeen = true;
                layout.RootFrom = tagFrom;
                layout.RootTo = in.Offset();
                layout.RootEmpty = empty;
            }
            if (matches) {
                layout.EntryFrom = tagFrom;
                // An empty tag ends the entry right here; otherwise its end is known only when the
                // closing tag is met.
                if (empty)
                    layout.EntryTo = in.Offset();
                else
                    inEntry = true;
            }
            if (!empty)
                open.push_back(name);
        }
    }
    // A list that ends with an element still open, or that holds no root at all, is not
    // well-formed.
    if (!rootSeen || !open.empty())
        return std::nullopt;
    return layout;
}

} // namespace velto
