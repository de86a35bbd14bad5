/*
 * Checks that TDockLayoutFile reads and writes a docking layout without loss and refuses texts
 * that break its rules. One sample feeds the first two tests: it is parsed, compared and written
 * back, or altered by a replacement so that a rule fails. The last test goes the other way,
 * building a layout in memory, writing it and parsing the result. A refused text gives an empty
 * optional, so a result is tested before it is read.
 */
#include "Services/Widgets/DockLayout.h"

#include <gtest/gtest.h>

#include <QRect>

namespace velto {

namespace {

// A docked site of Tools beside the document area and a floating Info panel, in the
// writer's own form.
const QByteArray Written = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                           "<sitelist>\r\n"
                           "\t<site id=\"frmMain.LMDDockSite1\">\r\n"
                           "\t\t<zone kind=\"HORZ\">\r\n"
                           "\t\t\t<zone kind=\"PANEL\" id=\"frmMain.pnlTools\" visible=\"1\" floatwidth=\"66\" "
                           "floatheight=\"336\" size=\"32\" dsize=\"0.0235640648011782\"/>\r\n"
                           "\t\t\t<zone kind=\"PANEL\" id=\"frmMain.pnlWork\" visible=\"1\" floatwidth=\"382\" "
                           "floatheight=\"450\" size=\"1106\" dsize=\"0.976435935198822\" isspace=\"1\"/>\r\n"
                           "\t\t</zone>\r\n"
                           "\t</site>\r\n"
                           "\t<site floating=\"1\" left=\"-20\" top=\"30\" width=\"200\" height=\"100\">\r\n"
                           "\t\t<zone kind=\"PANEL\" id=\"frmMain.pnlInfo\" visible=\"0\" floatwidth=\"200\" "
                           "floatheight=\"100\"/>\r\n"
                           "\t</site>\r\n"
                           "\t<toolbars MainToolbarVisible=\"1\" StatusbarVisible=\"0\"/>\r\n"
                           "</sitelist>\r\n";

} // namespace

TEST(DockLayoutFile, WhatIsReadIsWrittenBackByteForByte)
{
    const std::optional<TDockLayout> layout = TDockLayoutFile::Parse(Written);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->Sites.size(), 2u);
    const TDockZone& docked = layout->Sites[0].Zone;
    EXPECT_EQ(docked.Kind, TZoneKind::zkHorz);
    ASSERT_EQ(docked.Children.size(), 2u);
    EXPECT_TRUE(docked.Children[1].IsSpace);
    EXPECT_EQ(docked.Children[0].Size, 32);
    EXPECT_DOUBLE_EQ(docked.Children[0].DSize, 0.0235640648011782);
    const TDockSiteLayout& floating = layout->Sites[1];
    EXPECT_TRUE(floating.Floating);
    // The floating site's left edge is -20, so negative positions have to survive reading.
    EXPECT_EQ(QRect(floating.Left, floating.Top, floating.Width, floating.Height), QRect(-20, 30, 200, 100));
    EXPECT_FALSE(floating.Zone.Visible);
    // An element beside the sites, here toolbars, is kept with its attributes in AppInfo instead
    // of being dropped.
    ASSERT_EQ(layout->AppInfo.size(), 1u);
    EXPECT_EQ(layout->AppInfo[0].Attribute("StatusbarVisible"), "0");
    // Comparing bytes also covers what the fields above do not: tabs, line ends, attribute order,
    // the digits of shares, and attributes such as isspace that are written only where they were
    // read.
    EXPECT_EQ(TDockLayoutFile::Write(*layout), Written);
}

TEST(DockLayoutFile, FilesOutsideTheRulesAreRefused)
{
    // The replacement hits every match, so the patterns below are ones that occur once in the
    // sample. visible="0" does not touch StatusbarVisible="0", because matching is case-sensitive.
    // A pattern that matched nothing would leave a valid text and fail the test.
    const auto edited = [](const char* from, const char* to) {
        QByteArray text = Written;
        text.replace(from, to);
        return text;
    };
    // MaxDepth nested splits plus the panel inside them go one level too deep. The panel is marked
    // as the document area so that the lack of one is not the reason for the refusal.
    QByteArray deep = "<sitelist><site>";
    for (int i = 0; i < TDockLayoutFile::MaxDepth; ++i)
        deep += "<zone kind=\"VERT\">";
    deep += "<zone kind=\"PANEL\" id=\"frmMain.pnlWork\" isspace=\"1\"/>";
    for (int i = 0; i < TDockLayoutFile::MaxDepth; ++i)
        deep += "</zone>";
    deep += "</site></sitelist>";
    // The document area has to occur exactly once, so none and two are both refused. Shares end at
    // 1, which 1.5 exceeds. Two tabs have indexes 0 and 1, so activetab 2 points past the last
    // one.
    const struct {
        const char* Name;
        QByteArray Text;
    } cases[] = {
        {"empty", ""},
        {"text inside", edited("<toolbars", "words<toolbars")},
        {"no document area", edited(" isspace=\"1\"", "")},
        {"two document areas", edited("id=\"frmMain.pnlTools\"", "isspace=\"1\" id=\"frmMain.pnlTools\"")},
        {"document area floating", edited("id=\"frmMain.pnlInfo\"", "isspace=\"1\" id=\"frmMain.pnlInfo\"")},
        {"two docked sites", edited("floating=\"1\"", "floating=\"0\"")},
        {"share above one", edited("dsize=\"0.0235640648011782\"", "dsize=\"1.5\"")},
        {"share not a number", edited("dsize=\"0.0235640648011782\"", "dsize=\"nan\"")},
        {"size not a number", edited("size=\"32\"", "size=\"3x2\"")},
        {"size too large", edited("size=\"32\"", "size=\"100001\"")},
        {"visible not a flag", edited("visible=\"0\"", "visible=\"2\"")},
        {"panel without id", edited(" id=\"frmMain.pnlInfo\"", "")},
        {"split without zones", edited("<zone kind=\"PANEL\" id=\"frmMain.pnlInfo\"", "<zone kind=\"VERT\"")},
        {"front tab out of range", "<sitelist><site><zone kind=\"HORZ\"><zone kind=\"PANEL\" id=\"frmMain.pnlWork\" "
                                   "isspace=\"1\"/><zone kind=\"TABS\" activetab=\"2\"><zone kind=\"PANEL\" "
                                   "id=\"frmMain.pnlInfo\"/><zone kind=\"PANEL\" id=\"frmMain.pnlTools\"/></zone>"
                                   "</zone></site></sitelist>"},
        {"nested too deep", deep},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(TDockLayoutFile::Parse(c.Text)) << c.Name;
}

TEST(DockLayoutFile, SharesKeepFifteenDigitsAndNamesAreEscaped)
{
    EXPECT_EQ(TDockLayoutFile::FormatShare(0.814432989690722), "0.814432989690722");
    // One third has no end in decimal, so it is cut to fifteen digits; the value above already has
    // fifteen and comes back unchanged.
    EXPECT_EQ(TDockLayoutFile::FormatShare(1.0 / 3), "0.333333333333333");
    EXPECT_EQ(TDockLayoutFile::FormatShare(0.5), "0.5");
    TDockLayout layout;
    TDockSiteLayout site;
    // The smallest layout Parse accepts: one docked site whose zone is the document area.
    site.Zone.Id = TDockLayoutFile::DocumentAreaId;
    site.Zone.IsSpace = true;
    layout.Sites.push_back(site);
    TLayoutElement note;
    note.Name = "toolbars";
    // An XML reader turns a raw tab or line end in an attribute into a space, so the writer has to
    // escape these as well as the markup signs and quotes.
    note.SetAttribute("Note", "a<b & \"c\"\t\r\nd");
    layout.AppInfo.push_back(note);
    const std::optional<TDockLayout> back = TDockLayoutFile::Parse(TDockLayoutFile::Write(layout));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->AppInfo[0].Attribute("Note"), "a<b & \"c\"\t\r\nd");
}

} // namespace velto
