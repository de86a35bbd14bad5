#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace velto {

// One element of a layout file: its name, its attributes in the order they are written
// and its child elements.
struct TLayoutElement {
    QString Name;
    std::vector<std::pair<QString, QString>> Attributes;
    std::vector<TLayoutElement> Children;

    // Empty for a missing attribute; HasAttribute tells the two apart.
    QString Attribute(const QString& Key) const;
    bool HasAttribute(const QString& Key) const;
    void SetAttribute(const QString& Key, const QString& Value);
    // The first child of that name, none without one.
    const TLayoutElement* Child(const QString& ChildName) const;
};

enum class TZoneKind { zkPanel, zkHorz, zkVert, zkTabs };

// A zone of a dock site: a panel, a split of its children side by side (HORZ) or one
// above the other (VERT), or a tab group. Size is the zone's extent along its parent
// split and DSize its share of the parent's extent; both mean nothing for a tab's panel
// or a site's root.
struct TDockZone {
    TZoneKind Kind = TZoneKind::zkPanel;
    QString Id;
    bool Visible = true;
    int FloatWidth = 0;
    int FloatHeight = 0;
    int Size = 0;
    double DSize = 0;
    // The document area, around which the docked panels sit.
    bool IsSpace = false;
    int ActiveTab = 0;
    std::vector<TDockZone> Children;
};

// A dock site: the main window's docked site, or a floating window at its bounds.
struct TDockSiteLayout {
    bool Floating = false;
    QString Id;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    TDockZone Zone;
};

// The zone tree of a layout file, with the elements of the program's own that sit
// beside the sites in the root element (the bar flags).
struct TDockLayout {
    std::vector<TDockSiteLayout> Sites;
    std::vector<TLayoutElement> AppInfo;
};

// The layout file: an XML document whose root "sitelist" holds one "site" per dock site
// or floating window, each with its tree of "zone" elements. Written one element a line
// with CR LF line ends, one tab a nesting level, after the XML declaration.
class TDockLayoutFile {
public:
    static constexpr qint64 MaxFileSize = 1024 * 1024;
    static constexpr int MaxDepth = 32;
    // The bound of every pixel size and position in a layout file.
    static constexpr int MaxCoordinate = 100000;
    static inline const QString DocumentAreaId = QStringLiteral("frmMain.pnlWork");
    static inline const QString DockSiteId = QStringLiteral("frmMain.LMDDockSite1");

    // Parses and checks a whole file: well-formed XML within the size cap, the
    // "sitelist" root, known zone kinds, numbers in range, at most one docked site
    // holding exactly one document area outside every tab group. None when any check
    // fails.
    static std::optional<TDockLayout> Parse(const QByteArray& Text);
    // The file's text for a layout, its AppInfo elements after the sites.
    static QByteArray Write(const TDockLayout& Layout);

    // Shares keep fifteen significant digits, as the stored files do.
    static QString FormatShare(double Value);
};

} // namespace velto
