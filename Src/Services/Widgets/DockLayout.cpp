/*
 * Converts a dock layout between its XML text and typed sites and zones. Parse first lets
 * ReadElements build a plain element tree, then ReadSite and ReadZone turn that into a layout,
 * checking ranges and structure; a failure in any of them travels up as an empty optional, so a
 * caller gets a whole layout or none. Write goes the other way, from zones to elements to text.
 * Elements under the root that are not sites are carried through as they are in AppInfo.
 */
#include "Services/Widgets/DockLayout.h"

#include <QXmlStreamReader>

#include <cmath>

namespace velto {

QString TLayoutElement::Attribute(const QString& Key) const
{
    for (const auto& [key, value] : Attributes)
        if (key == Key)
            return value;
    // A missing attribute and an empty one look alike here; HasAttribute tells them apart.
    return {};
}

bool TLayoutElement::HasAttribute(const QString& Key) const
{
    for (const auto& attribute : Attributes)
        if (attribute.first == Key)
            return true;
    return false;
}

void TLayoutElement::SetAttribute(const QString& Key, const QString& Value)
{
    for (auto& attribute : Attributes)
        if (attribute.first == Key) {
            // Replaced in place, so the attribute keeps its position. New ones go to the end,
            // which makes the order of the calls the order in the written file.
            attribute.second = Value;
            return;
        }
    Attributes.emplace_back(Key, Value);
}

const TLayoutElement* TLayoutElement::Child(const QString& ChildName) const
{
    for (const TLayoutElement& child : Children)
        if (child.Name == ChildName)
            return &child;
    return nullptr;
}

namespace {

std::optional<TLayoutElement> ReadElements(QXmlStreamReader& reader)
{
    // Holds the elements still open, outermost first. An element moves into its parent's Children
    // when it closes, and the last one to close becomes the root.
    std::vector<TLayoutElement> stack;
    std::optional<TLayoutElement> root;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The depth is tested before the push, so exactly MaxDepth nested elements pass. This
            // limit also bounds the recursion in ReadZone and WriteElement.
            if (root || int(stack.size()) >= TDockLayoutFile::MaxDepth)
                return std::nullopt;
            TLayoutElement element;
            element.Name = reader.name().toString();
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element.Attributes.emplace_back(attribute.qualifiedName().toString(), attribute.value().toString());
            stack.push_back(std::move(element));
            break;
        }
        case QXmlStreamReader::EndElement: {
            // The stack cannot be empty here: the reader reports an end only for an element it has
            // started, and mismatched tags are an error.
            TLayoutElement done = std::move(stack.back());
            stack.pop_back();
            if (stack.empty())
                root = std::move(done);
            else
                stack.back().Children.push_back(std::move(done));
            break;
        }
        case QXmlStreamReader::Characters:
            // The indentation between elements passes; other text is refused, as the element tree
            // has no place for it.
            if (!reader.isWhitespace())
                return std::nullopt;
            break;
        default:
            break;
        }
    }
    // Malformed or truncated XML ends the loop like a normal end does, so the error has to be
    // asked for before the root is trusted.
    if (reader.hasError())
        return std::nullopt;
    return root;
}

// A missing attribute reads as Default; a present one must be a number in range.
std::optional<int> IntAttribute(const TLayoutElement& element, const char* key, int Default, int low, int high)
{
    if (!element.HasAttribute(key))
        return Default;
    bool ok = false;
    // Spaces around the number are accepted, so " 12 " gives 12, while "12px" and a present but
    // empty attribute are refused and do not fall back to the default.
    const int value = element.Attribute(key).trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<bool> BoolAttribute(const TLayoutElement& element, const char* key, bool Default)
{
    // Only the numbers 0 and 1 are accepted; a word such as "true" fails as a whole.
    const auto value = IntAttribute(element, key, Default ? 1 : 0, 0, 1);
    if (!value)
        return std::nullopt;
    return *value == 1;
}

std::optional<TDockZone> ReadZone(const TLayoutElement& element, int& spaces, bool inTabs)
{
    // Reads one zone and, by recursion, those below it. The count in spaces is shared by the whole
    // tree, so that ReadSite can judge the total; inTabs says that the parent is a tab zone.
    constexpr int max = TDockLayoutFile::MaxCoordinate;
    if (element.Name != "zone")
        return std::nullopt;
    TDockZone zone;
    const QString kind = element.Attribute("kind");
    if (kind == "PANEL")
        zone.Kind = TZoneKind::zkPanel;
    else if (kind == "HORZ")
        zone.Kind = TZoneKind::zkHorz;
    else if (kind == "VERT")
        zone.Kind = TZoneKind::zkVert;
    else if (kind == "TABS")
        zone.Kind = TZoneKind::zkTabs;
    else
        return std::nullopt;
    const auto visible = BoolAttribute(element, "visible", true);
    const auto isSpace = BoolAttribute(element, "isspace", false);
    const auto floatWidth = IntAttribute(element, "floatwidth", 0, 0, max);
    const auto floatHeight = IntAttribute(element, "floatheight", 0, 0, max);
    const auto size = IntAttribute(element, "size", 0, 0, max);
    if (!visible || !isSpace || !floatWidth || !floatHeight || !size)
        return std::nullopt;
    zone.Visible = *visible;
    zone.IsSpace = *isSpace;
    zone.FloatWidth = *floatWidth;
    zone.FloatHeight = *floatHeight;
    zone.Size = *size;
    if (element.HasAttribute("dsize")) {
        bool ok = false;
        zone.DSize = element.Attribute("dsize").trimmed().toDouble(&ok);
        // The finite test is needed besides the range: a NaN compares false with both 0 and 1 and
        // would pass. Without the attribute the share keeps the value a new TDockZone has.
        if (!ok || !std::isfinite(zone.DSize) || zone.DSize < 0 || zone.DSize > 1)
            return std::nullopt;
    }
    zone.Id = element.Attribute("id");
    // A panel is a leaf: it needs an id and may not have children. The space is a panel too, but
    // cannot be a tab.
    if (zone.Kind == TZoneKind::zkPanel) {
        if (zone.Id.isEmpty() || !element.Children.empty())
            return std::nullopt;
        if (zone.IsSpace) {
            if (inTabs)
                return std::nullopt;
            ++spaces;
        }
        return zone;
    }
    // The other kinds need at least one child and cannot be the space. Inside tabs they are
    // refused altogether, so a tab zone holds panels and nothing else.
    if (zone.IsSpace || element.Children.empty() || (inTabs && zone.Kind != TZoneKind::zkPanel))
        return std::nullopt;
    for (const TLayoutElement& child : element.Children) {
        auto childZone = ReadZone(child, spaces, zone.Kind == TZoneKind::zkTabs);
        if (!childZone)
            return std::nullopt;
        zone.Children.push_back(std::move(*childZone));
    }
    // With 3 children the index may be 0 to 2. The child list is not empty at this point, so the
    // default of 0 always fits.
    const auto active = IntAttribute(element, "activetab", 0, 0, int(zone.Children.size()) - 1);
    if (!active)
        return std::nullopt;
    zone.ActiveTab = *active;
    return zone;
}

std::optional<TDockSiteLayout> ReadSite(const TLayoutElement& element, int& docked)
{
    constexpr int max = TDockLayoutFile::MaxCoordinate;
    TDockSiteLayout site;
    const auto floating = BoolAttribute(element, "floating", false);
    // Positions may be negative, sizes may not. A site must also have exactly one child, its root
    // zone.
    const auto left = IntAttribute(element, "left", 0, -max, max);
    const auto top = IntAttribute(element, "top", 0, -max, max);
    const auto width = IntAttribute(element, "width", 0, 0, max);
    const auto height = IntAttribute(element, "height", 0, 0, max);
    if (!floating || !left || !top || !width || !height || element.Children.size() != 1)
        return std::nullopt;
    site.Floating = *floating;
    site.Id = element.Attribute("id");
    site.Left = *left;
    site.Top = *top;
    site.Width = *width;
    site.Height = *height;
    int spaces = 0;
    auto zone = ReadZone(element.Children.front(), spaces, false);
    if (!zone)
        return std::nullopt;
    // A docked site must contain exactly one space in its whole zone tree, a floating one none.
    if (site.Floating ? spaces != 0 : spaces != 1)
        return std::nullopt;
    // The counter moves only for docked sites, since the left side is tested first. It belongs to
    // Parse and spans the sites, so the second docked one fails the file.
    if (!site.Floating && ++docked > 1)
        return std::nullopt;
    site.Zone = std::move(*zone);
    return site;
}

QString Escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Each character is looked at once, so the ampersands written here are not escaped again:
    // "a&b" gives "a&amp;b".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        // A reader turns these into spaces in an attribute unless they are references.
        case '\t':
            out += QLatin1String("&#9;");
            break;
        case '\n':
            out += QLatin1String("&#10;");
            break;
        case '\r':
            out += QLatin1String("&#13;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

void WriteElement(const TLayoutElement& element, int level, QString& out)
{
    out += QString(level, QLatin1Char('\t'));
    out += QLatin1Char('<') + element.Name;
    for (const auto& [key, value] : element.Attributes)
        out += QLatin1Char(' ') + key + QLatin1String("=\"") + Escaped(value) + QLatin1Char('"');
    // An element without children closes itself; otherwise the children are written one tab deeper
    // and the end tag returns to this level.
    if (element.Children.empty()) {
        out += QLatin1String("/>\r\n");
        return;
    }
    out += QLatin1String(">\r\n");
    for (const TLayoutElement& child : element.Children)
        WriteElement(child, level + 1, out);
    out += QString(level, QLatin1Char('\t')) + QLatin1String("</") + element.Name + QLatin1String(">\r\n");
}

const char* KindName(TZoneKind kind)
{
    switch (kind) {
    case TZoneKind::zkHorz:
        return "HORZ";
    case TZoneKind::zkVert:
        return "VERT";
    case TZoneKind::zkTabs:
        return "TABS";
    case TZoneKind::zkPanel:
        // Panel shares the return at the end, so the function returns a name on every path.
        break;
    }
    return "PANEL";
}

// Split children carry their size and share; a tab's panel and a site's root do not.
TLayoutElement ZoneElement(const TDockZone& zone, bool splitChild)
{
    TLayoutElement element;
    element.Name = QStringLiteral("zone");
    element.SetAttribute("kind", KindName(zone.Kind));
    if (zone.Kind == TZoneKind::zkPanel) {
        element.SetAttribute("id", zone.Id);
        element.SetAttribute("visible", zone.Visible ? "1" : "0");
        element.SetAttribute("floatwidth", QString::number(zone.FloatWidth));
        element.SetAttribute("floatheight", QString::number(zone.FloatHeight));
    } else if (zone.Kind == TZoneKind::zkTabs) {
        element.SetAttribute("activetab", QString::number(zone.ActiveTab));
    }
    if (splitChild) {
        element.SetAttribute("size", QString::number(zone.Size));
        element.SetAttribute("dsize", TDockLayoutFile::FormatShare(zone.DSize));
    }
    // Written only when set, as ReadZone takes a missing attribute for false.
    if (zone.IsSpace)
        element.SetAttribute("isspace", "1");
    // Decides for the children, not for this zone: only those placed directly in a horizontal or
    // vertical split get "size" and "dsize".
    const bool split = zone.Kind == TZoneKind::zkHorz || zone.Kind == TZoneKind::zkVert;
    for (const TDockZone& child : zone.Children)
        element.Children.push_back(ZoneElement(child, split));
    return element;
}

} // namespace

QString TDockLayoutFile::FormatShare(double Value)
{
    // Up to 15 significant digits without trailing zeros, with a point whatever the locale: 0.5
    // gives "0.5" and a third gives "0.333333333333333".
    return QString::number(Value, 'g', 15);
}

std::optional<TDockLayout> TDockLayoutFile::Parse(const QByteArray& Text)
{
    // Tested before any parsing, so an oversized text costs no work.
    if (Text.size() > MaxFileSize)
        return std::nullopt;
    QXmlStreamReader reader(Text);
    const auto root = ReadElements(reader);
    if (!root || root->Name != "sitelist")
        return std::nullopt;
    TDockLayout layout;
    int docked = 0;
    for (const TLayoutElement& child : root->Children) {
        if (child.Name != "site") {
            // Copied with all its attributes and children, without checks on its content beyond
            // those of ReadElements.
            layout.AppInfo.push_back(child);
            continue;
        }
        auto site = ReadSite(child, docked);
        if (!site)
            return std::nullopt;
        layout.Sites.push_back(std::move(*site));
    }
    return layout;
}

QByteArray TDockLayoutFile::Write(const TDockLayout& Layout)
{
    TLayoutElement root;
    root.Name = QStringLiteral("sitelist");
    for (const TDockSiteLayout& site : Layout.Sites) {
        TLayoutElement element;
        element.Name = QStringLiteral("site");
        if (site.Floating) {
            element.SetAttribute("floating", "1");
            element.SetAttribute("left", QString::number(site.Left));
            element.SetAttribute("top", QString::number(site.Top));
            element.SetAttribute("width", QString::number(site.Width));
            element.SetAttribute("height", QString::number(site.Height));
        } else {
            // A docked site is written with its id alone; on reading, its position and size then
            // take the default of 0.
            element.SetAttribute("id", site.Id);
        }
        element.Children.push_back(ZoneElement(site.Zone, false));
        root.Children.push_back(std::move(element));
    }
    // These follow all the sites, wherever they stood between them in the text that was read.
    for (const TLayoutElement& info : Layout.AppInfo)
        root.Children.push_back(info);
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
    WriteElement(root, 0, out);
    return out.toUtf8();
}

} // namespace velto
