/*
 * Tests the list from its arithmetic upwards: layout and text shortening with plain numbers and no
 * widget, then cell sizes, selection, clicks, rubber band, drawing, scrolling and hints on a real
 * TGDIList. ListFixture supplies a filled list whose handlers write to a log. Tests send mouse
 * events to the inner image at points derived from GetPosition, then compare the selected indexes,
 * the log or single pixels. Batch calls change the items without drawing, and DrawItems or the
 * first paint brings the picture up to date. Nothing is drawn before a list is shown, so tests
 * that need drawing or the mouse call ShowExposed first.
 */
#include "Workspace/GDIList.h"

#include "Model/GDIColors.h"

#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace velto {

namespace {

// Waits until the window is really on screen. Without this, the first paint, which creates the
// buffer, might not have happened yet.
void ShowExposed(QWidget& widget)
{
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

std::unique_ptr<TGDIListItem> Item(const QString& text = QString())
{
    auto item = std::make_unique<TGDIListItem>();
    item->SetCaption(text);
    return item;
}

TEST(GDIListLayout, PositionsHitTestsAndExtentPerDirection)
{
    // Cells of 10 x 8 with gaps of 2 in a view of 40 x 30, with 7 items. A column step is 12 and a
    // row step 10, so three columns end at 2 + 3 * 12 = 38 and fit into 40.
    TListLayout vert{10, 8, 2, 40, 30, TScrollDirection::sdVert, 7, 0};
    EXPECT_EQ(vert.PerLine(), 3);
    EXPECT_EQ(vert.Position(0, false), (TPoint{2, 2}));
    // Item 4 is in column 1 and row 1: 2 + 12 = 14 and 2 + 10 = 12.
    EXPECT_EQ(vert.Position(4, false), (TPoint{14, 12}));
    // The last item starts at 22. Its height of 8 and a closing gap of 2 complete the extent of
    // 32.
    EXPECT_EQ(vert.ScrollSize(), 22 + 8 + 2);
    // The page is one more than the view height. The scroll bar maximum is worked out with this
    // extra one in mind.
    EXPECT_EQ(vert.PageSize(), 31);
    struct Case {
        int X, Y, Index, NoSpace;
    };
    // IndexAt gives -1 in a gap, while IndexAtNoSpace picks an item nearby. The gap at x 12 goes
    // to the cell on its right, 1; x 38 is past the third column and stays at 2; (14, 22) would be
    // item 7 and is held to the last one, 6. Negative points go to 0.
    const Case vertCases[] = {
        {2, 2, 0, 0},   {11, 9, 0, 0}, {1, 5, -1, 0},   {12, 5, -1, 1}, {14, 5, 1, 1},  {26, 12, 5, 5},
        {38, 2, -1, 2}, {2, 22, 6, 6}, {14, 22, -1, 6}, {-3, 5, -1, 0}, {5, -1, -1, 0}, {200, 200, -1, 6},
    };
    for (const Case& c : vertCases) {
        EXPECT_EQ(vert.IndexAt(c.X, c.Y), c.Index) << c.X << "," << c.Y;
        EXPECT_EQ(vert.IndexAtNoSpace(c.X, c.Y), c.NoSpace) << c.X << "," << c.Y;
    }
    // Row 1 starts at 12, so scrolled by 10 it appears at 2. The hit test adds the scroll again
    // and finds the same item.
    vert.Scroll = 10;
    EXPECT_EQ(vert.Position(3, true), (TPoint{2, 2}));
    EXPECT_EQ(vert.IndexAt(3, 3), 3);

    // In this direction items run down a column first and then to the right. Two cells and their
    // gaps need 2 + 8 + 2 + 8 = 20 of the 21 pixels; the gap after the last cell does not have to
    // fit.
    TListLayout horiz{10, 8, 2, 40, 21, TScrollDirection::sdHoriz, 5, 0};
    EXPECT_EQ(horiz.PerLine(), 2);
    EXPECT_EQ(horiz.Position(3, false), (TPoint{14, 12}));
    // Item 4 is in column 2, which starts at 2 + 2 * 12 = 26.
    EXPECT_EQ(horiz.ScrollSize(), 26 + 10 + 2);
    EXPECT_EQ(horiz.PageSize(), 41);
    EXPECT_EQ(horiz.IndexAt(14, 12), 3);
    EXPECT_EQ(horiz.IndexAt(14, 22), -1);
    // Below the second row the row is held at 1, so the result is item 3 and not the first item of
    // the next column.
    EXPECT_EQ(horiz.IndexAtNoSpace(14, 22), 3);
    EXPECT_EQ(horiz.IndexAtNoSpace(300, 0), 4);
    horiz.Scroll = 12;
    EXPECT_EQ(horiz.Position(2, true), (TPoint{2, 2}));
    EXPECT_EQ(horiz.IndexAt(3, 3), 2);

    // An empty list has no nearest item either, so both searches give -1, and the extent is 0
    // without the outer gaps.
    const TListLayout empty{10, 8, 2, 40, 30, TScrollDirection::sdVert, 0, 0};
    EXPECT_EQ(empty.IndexAt(3, 3), -1);
    EXPECT_EQ(empty.IndexAtNoSpace(3, 3), -1);
    EXPECT_EQ(empty.ScrollSize(), 0);
}

TEST(GDIListLayout, AListNarrowerThanACellHasOneColumnThatTheHitTestFinds)
{
    // A step of 54 does not fit into 30, yet there is one column. Rows are 24 apart: item 2 starts
    // at 4 + 2 * 24 = 52, and y 30 is in item 1, which covers 28..47.
    const TListLayout narrow{50, 20, 4, 30, 100, TScrollDirection::sdVert, 3, 0};
    EXPECT_EQ(narrow.PerLine(), 1);
    EXPECT_EQ(narrow.Position(2, false), (TPoint{4, 52}));
    EXPECT_EQ(narrow.IndexAt(10, 30), 1);
    // With size and gap both 0 the step is still 1, which keeps the division in the hit test
    // valid.
    const TListLayout zero{0, 0, 0, 30, 100, TScrollDirection::sdVert, 3, 0};
    EXPECT_EQ(zero.StepX(), 1);
    EXPECT_EQ(zero.IndexAt(0, 0), 0);
}

TEST(GDIListLayout, VisibleRangeCoversTheCellsThatMeetTheView)
{
    // The 100 rows have an extent of 1002 pixels, so 1189 is a position past the end. It must not
    // give an unusable range.
    for (int scroll : {0, 7, 33, 500, 1189}) {
        const TListLayout layout{10, 8, 2, 40, 30, TScrollDirection::sdVert, 300, scroll};
        // The range is half open: first belongs to it and last does not.
        const auto [first, last] = layout.VisibleRange();
        for (int i = 0; i < 300; ++i) {
            const TPoint p = layout.Position(i, true);
            const bool meets = p.Y < 30 && p.Y + 8 > 0;
            if (meets) {
                EXPECT_TRUE(i >= first && i < last) << scroll << " item " << i;
            }
        }
        // A loose upper limit of eight rows of three. The range may hold a few cells beyond the
        // view but must not grow with the number of items.
        EXPECT_LE(last - first, 3 * 8);
    }
}

// Sharing an edge is enough: a band ending at 10 touches a cell that starts at 10, and one
// starting at 15 touches a cell that ends at 15. One pixel further away is a miss.
TEST(GDIListLayout, BandTouchesOnClosedIntervals)
{
    const TGPRectF cell{10, 10, 5, 5};
    EXPECT_TRUE(BandTouches({0, 0, 10, 10}, cell));
    EXPECT_TRUE(BandTouches({15, 15, 3, 3}, cell));
    EXPECT_FALSE(BandTouches({16, 0, 3, 30}, cell));
    EXPECT_FALSE(BandTouches({0, 0, 9, 30}, cell));
}

TEST(GDIListText, TruncTextEndsInDotsAndFits)
{
    // Ten units per character make the expected lengths easy to work out.
    const auto measure = [](const QString& s) { return double(s.size() * 10); };
    EXPECT_EQ(TruncateText("abc", 30, measure), "abc");
    // The full text needs 60. "abc..." would need 60 as well, so two letters remain, with a width
    // of 50.
    EXPECT_EQ(TruncateText("abcdef", 59, measure), "ab...");
    // The dots alone need 30 and do not fit, but they are still returned rather than an empty
    // text.
    EXPECT_EQ(TruncateText("abcdef", 10, measure), "...");
    EXPECT_EQ(TruncateText("", 0, measure), "");
    EXPECT_EQ(TruncateText(QString(100, 'a'), 505, measure), QString(47, 'a') + "...");
    // 47 letters and the dots are exactly 500 wide, yet one more letter is dropped. A shortened
    // text has to be narrower than the room, while an unshortened one may fill it exactly, as
    // "abc" does with 30.
    EXPECT_EQ(TruncateText(QString(100, 'a'), 500, measure), QString(46, 'a') + "...");
}

TEST(GDIListText, DejaVuCaptionsFitTheirRoom)
{
    // The expected text widths depend on the font, so a different application font is reported
    // here first.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "DejaVu Sans");
    TGDIList list;
    list.resize(90, 200);
    list.SetItemType(TItemType::itLargeList);
    ShowExposed(list);
    TGDIListItem* item = list.GetItem(list.Add(Item("A caption much too long for its cell")));
    // The text gets what the bitmap leaves of the cell width.
    const int room = item->GetWidth() - item->Bitmap().GetWidth();
    EXPECT_TRUE(item->GetSmallText().endsWith("..."));
    EXPECT_LT(item->GetTextSize(item->GetSmallText()).width(), room);
    // More than the dots has to remain, otherwise the fit above would prove little.
    EXPECT_GT(item->GetSmallText().size(), 3);
    TGDIListItem* tiny = list.GetItem(list.Add(Item("Wide")));
    // Leaves 3 pixels for the text. The caption is set again afterwards, so the short text being
    // checked was made for this width.
    tiny->SetWidth(item->Bitmap().GetWidth() + 3);
    tiny->SetCaption("Wide");
    EXPECT_EQ(tiny->GetSmallText(), "...");
}

TEST(GDIListText, ACaptionReachingIntoTheClippedEdgeEndsInDots)
{
    TGDIList list;
    list.resize(200, 200);
    list.SetItemType(TItemType::itLargeList);
    ShowExposed(list);
    TGDIListItem* item = list.GetItem(list.Add(Item("Icon 1000 (4)")));
    const int bitmap = item->Bitmap().GetWidth();
    // Rounded up, so that the cell widths below are whole pixels that do not cut the measured
    // text.
    const int text = int(std::ceil(item->GetTextSize("Icon 1000 (4)").width()));
    // Wide enough for the caption in the room the shortening allows, not in the clip.
    for (const int spare : {0, 2})
        for (const bool fits : {false, true}) {
            // Without the extra 4, the caption gets its own width plus 0 or 2. Even the 2 spare
            // pixels do not save it from the dots, because the clip takes some of the room. With
            // the extra 4 it is shown in full.
            item->SetWidth(bitmap + text + spare + (fits ? 4 : 0));
            item->SetCaption("Icon 1000 (4)");
            EXPECT_EQ(item->GetSmallText().endsWith("..."), !fits) << spare;
            // Whichever text was chosen, it must not reach into the clipped part.
            EXPECT_LE(item->GetTextSize(item->GetSmallText()).width(), item->TextClipWidth()) << spare;
        }
}

TEST(GDIListCells, CellSizePerItemType)
{
    // Four different sizes, so that a type using the wrong one is noticed.
    class Sizes : public TGDIListItem {
    public:
        int GetSmallSize() override { return 14; }
        int GetMediumSize() override { return 24; }
        int GetLargeSize() override { return 40; }
        int GetTextItemSize() override { return 17; }
    };
    TGDIList list;
    list.resize(120, 200);
    ShowExposed(list);
    TGDIListItem* item = list.GetItem(list.Add(std::make_unique<Sizes>()));
    // List types take the full width of the inner image, thumbnails are square, and the custom
    // type has 50 x 50 until other sizes are set.
    const int w = list.InnerImage()->width();
    struct Case {
        TItemType Type;
        int Width, Height;
        bool Text, Bitmap;
    };
    const Case cases[] = {
        {TItemType::itSmallThumb, 14, 14, false, true}, {TItemType::itMediumThumb, 24, 24, false, true},
        {TItemType::itLargeThumb, 40, 40, false, true}, {TItemType::itSmallList, w, 14, true, true},
        {TItemType::itMediumList, w, 24, true, true},   {TItemType::itLargeList, w, 40, true, true},
        {TItemType::itText, w, 17, true, false},        {TItemType::itCustom, 50, 50, true, true},
    };
    for (const Case& c : cases) {
        list.SetItemType(c.Type);
        EXPECT_EQ(item->GetWidth(), c.Width) << int(c.Type);
        EXPECT_EQ(item->GetHeight(), c.Height) << int(c.Type);
        EXPECT_EQ(item->GetShowText(), c.Text) << int(c.Type);
        EXPECT_EQ(item->GetShowBitmap(), c.Bitmap) << int(c.Type);
    }
    // After the bitmap, the thumbnail is as high as the cell less 2.
    list.SetItemType(TItemType::itLargeList);
    EXPECT_EQ(item->Bitmap().GetHeight(), 38);
}

TEST(GDIListCells, CustomItemHelperSizes)
{
    TGDIList list;
    list.SetItemType(TItemType::itCustom);
    TCustomItemHelper helper(&list);
    helper.Resize(40);
    // On an empty list the helper changes nothing, so the width is still 50.
    EXPECT_EQ(list.GetCustomItemWidth(), 50);
    auto first = Item("x");
    first->SetTextPosition(TTextPosition::tpUnderBitmap);
    TGDIListItem* item = list.GetItem(list.AddBatch(std::move(first)));
    helper.Resize(40);
    EXPECT_EQ(list.GetCustomItemWidth(), 40);
    // With the text under the bitmap the height is 40 plus 15 for the text line, while the bitmap
    // is 2 smaller than the cell width.
    EXPECT_EQ(list.GetCustomItemHeight(), 55);
    EXPECT_EQ(item->GetWidth(), 40);
    EXPECT_EQ(item->GetHeight(), 55);
    EXPECT_EQ(item->Bitmap().GetWidth(), 38);
    // Hiding the text also takes its line away, from the item and from the list's custom height
    // alike: 55 becomes 40. Showing it again brings back 55.
    helper.ShowText(false);
    EXPECT_FALSE(item->GetShowText());
    EXPECT_EQ(item->GetHeight(), 40);
    EXPECT_EQ(list.GetCustomItemHeight(), 40);
    helper.ShowText(true);
    EXPECT_EQ(item->GetHeight(), 55);
}

// A list of N small thumbnails in one row per Columns, shown.
struct ListFixture {
    // Showing the list is left to the test, since the selection rules can be tested on a hidden
    // list as well.
    explicit ListFixture(int count, TSelectionType type = TSelectionType::stMultipple, int distance = 0)
    {
        List.SetSelectionType(type);
        List.SetItemDistance(distance);
        List.resize(150, 200);
        for (int i = 0; i < count; ++i)
            List.AddBatch(Item(QString("Item %1").arg(i)));
        List.OnClicked = [this](QObject*) { Log.push_back("clicked"); };
        List.OnItemClicked = [this](QObject*, int index, Qt::MouseButton b) {
            Log.push_back("item " + std::to_string(index) + (b == Qt::RightButton ? " right" : ""));
        };
        List.OnItemDblClicked = [this](QObject*) { Log.push_back("dbl"); };
        List.OnItemReordered = [this](QObject*, int from, int to) {
            Log.push_back("reordered " + std::to_string(from) + " " + std::to_string(to));
        };
    }
    // The default cells are 12 pixels, so 6 is the middle. In the list types the cell is wider,
    // and the point is then near its left end but still inside.
    QPoint Centre(int index) const
    {
        const TPoint p = List.GetPosition(index, true);
        return QPoint(p.X + 6, p.Y + 6);
    }
    // Walks the items from the front, so the result is in index order whatever the order of
    // selection was.
    std::vector<int> SelectedIndexes() const
    {
        std::vector<int> indexes;
        for (int i = 0; i < List.GetCount(); ++i)
            if (List.IsSelect(List.GetItem(i)))
                indexes.push_back(i);
        return indexes;
    }
    void Click(int index, Qt::KeyboardModifiers keys = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(List.InnerImage(), button, keys, Centre(index));
    }
    TGDIList List;
    std::vector<std::string> Log;
};

TEST(GDIListSelection, HandleSelectionRules)
{
    ListFixture f(6);
    TGDIList& list = f.List;
    list.HandleSelection(2);
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{2}));
    list.HandleSelection(4, Qt::ControlModifier);
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{2, 4}));
    // Ctrl on a selected item removes it, yet the item becomes the last selected one, from which
    // the next Shift range starts.
    list.HandleSelection(2, Qt::ControlModifier);
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{4}));
    EXPECT_EQ(list.GetLastSelected(), 2);
    // The range runs from 2 to 5 and replaces the old selection. The start stays at 2, so Shift on
    // 0 afterwards gives 0..2 and not 0..5.
    list.HandleSelection(5, Qt::ShiftModifier);
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(list.GetLastSelected(), 2);
    list.HandleSelection(0, Qt::ShiftModifier);
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{0, 1, 2}));
    // Adds 5 and moves the start of the range there. Ctrl with Shift on 3 then adds 3..5 to 0..2
    // without removing anything.
    list.HandleSelection(5, Qt::ControlModifier);
    list.HandleSelection(3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // A right click inside a multiple selection keeps it, while the left click that follows
    // reduces it to one item.
    list.HandleSelection(1, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(f.SelectedIndexes().size(), 6u);
    list.HandleSelection(1);
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{1}));
    list.HandleSelection(9);
    list.HandleSelection(-1);
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{1}));
    // Turning selection off does not clear what is selected. It only blocks changes, and Select
    // reports this with -1.
    list.SetSelectionType(TSelectionType::stNone);
    list.HandleSelection(3);
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{1}));
    EXPECT_EQ(list.Select(list.GetItem(3)), -1);
}

TEST(GDIListSelection, AlwaysSelectedKeepsOneItem)
{
    ListFixture f(3, TSelectionType::stSingle);
    TGDIList& list = f.List;
    // Switching this on selects the first item at once, as nothing was selected.
    list.SetAlwaysSelected(true);
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{0}));
    // The only selected item cannot be taken back: the call returns -1 and changes nothing.
    EXPECT_EQ(list.UnSelect(list.GetItem(0)), -1);
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{0}));
    list.Select(list.GetItem(2));
    // Removing the selected item itself moves the selection to the first one.
    list.Remove(list.GetItem(2));
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{0}));
    ShowExposed(list);
    // A click below the three items, which would otherwise clear the selection.
    QTest::mouseClick(list.InnerImage(), Qt::LeftButton, Qt::NoModifier, QPoint(140, 190));
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{0}));
}

TEST(GDIListSelection, OutOfRangeIndexesDoNothing)
{
    ListFixture f(3);
    TGDIList& list = f.List;
    list.Delete(5);
    list.Delete(-1);
    // Index 3 equals the count and is out of range here, although Insert accepts it further down.
    list.Exchange(0, 3);
    list.Insert(4, Item());
    list.Insert(-1, Item());
    list.DrawItem(7);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetSelectedItem(0), nullptr);
    EXPECT_EQ(list.GetPosition(9, false), (TPoint{0, 0}));
    EXPECT_EQ(list.Remove(nullptr), -1);
    // Inserting at the count is allowed and appends.
    list.Insert(3, Item("end"));
    EXPECT_EQ(list.GetItem(3)->GetText(), "end");
}

struct ClickCase {
    const char* Name;
    TSelectionType Type;
    // Selected one after another with Ctrl, so the last entry is also the start of a Shift range.
    std::vector<int> Before;
    int Target; // -1: a gap
    Qt::KeyboardModifiers Keys;
    Qt::MouseButton Button;
    std::vector<int> After;
    std::vector<std::string> Events;
};

TEST(GDIListClicks, TableOfClicksOnAShownList)
{
    // For the Shift rows the last entry of Before is the start: {1} with target 4 gives 1..4, and
    // {0, 5} with target 3 and Ctrl adds 3..5 to 0. A click in a gap raises "clicked" without an
    // item, and the item event comes even where nothing can be selected.
    const ClickCase cases[] = {
        {"single", TSelectionType::stSingle, {}, 2, Qt::NoModifier, Qt::LeftButton, {2}, {"clicked", "item 2"}},
        {"single replaces",
         TSelectionType::stSingle,
         {1},
         3,
         Qt::NoModifier,
         Qt::LeftButton,
         {3},
         {"clicked", "item 3"}},
        {"ctrl adds",
         TSelectionType::stMultipple,
         {1},
         3,
         Qt::ControlModifier,
         Qt::LeftButton,
         {1, 3},
         {"clicked", "item 3"}},
        {"ctrl on selected toggles at release",
         TSelectionType::stMultipple,
         {1, 3},
         3,
         Qt::ControlModifier,
         Qt::LeftButton,
         {1},
         {"clicked", "item 3"}},
        {"shift range",
         TSelectionType::stMultipple,
         {1},
         4,
         Qt::ShiftModifier,
         Qt::LeftButton,
         {1, 2, 3, 4},
         {"clicked", "item 4"}},
        {"ctrl shift adds range",
         TSelectionType::stMultipple,
         {0, 5},
         3,
         Qt::ControlModifier | Qt::ShiftModifier,
         Qt::LeftButton,
         {0, 3, 4, 5},
         {"clicked", "item 3"}},
        {"right keeps multiple",
         TSelectionType::stMultipple,
         {1, 2, 3},
         2,
         Qt::NoModifier,
         Qt::RightButton,
         {1, 2, 3},
         {"clicked", "item 2 right"}},
        {"left reduces at release",
         TSelectionType::stMultipple,
         {1, 2, 3},
         2,
         Qt::NoModifier,
         Qt::LeftButton,
         {2},
         {"clicked", "item 2"}},
        {"gap clears", TSelectionType::stMultipple, {1, 2}, -1, Qt::NoModifier, Qt::LeftButton, {}, {"clicked"}},
        {"gap with ctrl keeps",
         TSelectionType::stMultipple,
         {1, 2},
         -1,
         Qt::ControlModifier,
         Qt::LeftButton,
         {1, 2},
         {"clicked"}},
        {"none selects nothing",
         TSelectionType::stNone,
         {},
         2,
         Qt::NoModifier,
         Qt::LeftButton,
         {},
         {"clicked", "item 2"}},
    };
    for (const ClickCase& c : cases) {
        // The distance of 4 creates the gaps that the rows with target -1 click into.
        ListFixture f(8, c.Type, 4);
        ShowExposed(f.List);
        // Only the multiple type can build up each Before list, so the type under test is set
        // afterwards.
        f.List.SetSelectionType(TSelectionType::stMultipple);
        for (int i : c.Before)
            f.List.HandleSelection(i, Qt::ControlModifier);
        f.List.SetSelectionType(c.Type);
        // Only the events of the click itself are compared.
        f.Log.clear();
        if (c.Target >= 0) {
            f.Click(c.Target, c.Keys, c.Button);
        } else {
            // Exactly in the gap before item 1.
            const TPoint p = f.List.GetPosition(1, true);
            QTest::mouseClick(f.List.InnerImage(), c.Button, c.Keys, QPoint(p.X - 1, p.Y + 3));
        }
        EXPECT_EQ(f.SelectedIndexes(), c.After) << c.Name;
        EXPECT_EQ(f.Log, c.Events) << c.Name;
    }
}

TEST(GDIListClicks, MultipleSelectionReducesAtReleaseNotAtPress)
{
    ListFixture f(5);
    ShowExposed(f.List);
    for (int i : {0, 1, 2})
        f.List.HandleSelection(i, Qt::ControlModifier);
    // The press hits one of three selected items and must leave the selection alone. The reduction
    // to one item waits for the release.
    QTest::mousePress(f.List.InnerImage(), Qt::LeftButton, Qt::NoModifier, f.Centre(1));
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{0, 1, 2}));
    QTest::mouseRelease(f.List.InnerImage(), Qt::LeftButton, Qt::NoModifier, f.Centre(1));
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{1}));
}

TEST(GDIListClicks, SelectOnMouseDownAndDoubleClick)
{
    ListFixture f(5, TSelectionType::stSingle);
    f.List.SetSelectOnMouseDown(true);
    ShowExposed(f.List);
    QTest::mousePress(f.List.InnerImage(), Qt::LeftButton, Qt::NoModifier, f.Centre(2));
    // The events come with the press in this mode, and the release must not raise them a second
    // time.
    EXPECT_EQ(f.Log, (std::vector<std::string>{"clicked", "item 2"}));
    QTest::mouseRelease(f.List.InnerImage(), Qt::LeftButton, Qt::NoModifier, f.Centre(2));
    EXPECT_EQ(f.Log.size(), 2u);
    f.List.SetSelectOnMouseDown(false);
    f.Log.clear();
    QTest::mouseClick(f.List.InnerImage(), Qt::LeftButton, Qt::NoModifier, f.Centre(3));
    QTest::mouseDClick(f.List.InnerImage(), Qt::LeftButton, Qt::NoModifier, f.Centre(3));
    QTest::mouseRelease(f.List.InnerImage(), Qt::LeftButton, Qt::NoModifier, f.Centre(3));
    // The double click first reports an ordinary click with its item, and only then "dbl".
    EXPECT_EQ(f.Log, (std::vector<std::string>{"clicked", "item 3", "clicked", "item 3", "dbl"}));
    f.List.SetAllowDoubleClick(false);
    f.Log.clear();
    QTest::mouseDClick(f.List.InnerImage(), Qt::LeftButton, Qt::NoModifier, f.Centre(3));
    QTest::mouseRelease(f.List.InnerImage(), Qt::LeftButton, Qt::NoModifier, f.Centre(3));
    // With double clicks off, the ordinary click remains and just the last entry is missing.
    EXPECT_EQ(f.Log, (std::vector<std::string>{"clicked", "item 3"}));
}

TEST(GDIListClicks, AListNarrowerThanACellHitsItsSingleColumn)
{
    ListFixture f(4, TSelectionType::stSingle);
    f.List.SetItemType(TItemType::itCustom);
    f.List.SetCustomItemWidth(200);
    f.List.SetCustomItemHeight(30);
    f.List.SetItemType(TItemType::itCustom);
    ShowExposed(f.List);
    // Cells of 200 do not fit into a list of 150, so there is one column. With rows of 30 and no
    // gaps, y 45 is in row 1.
    QTest::mouseClick(f.List.InnerImage(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 45));
    EXPECT_EQ(f.SelectedIndexes(), (std::vector<int>{1}));
}

TEST(GDIListRubberBand, SelectsTouchingCellsAndTogglesWithCtrl)
{
    ListFixture f(30);
    ShowExposed(f.List);
    // 12-pixel cells, 12 per row in 150 pixels less the bar.
    f.List.HandleSelection(0);
    QWidget* image = f.List.InnerImage();
    // Starts below the three rows of items, where no cell is hit, so a band begins instead of a
    // click on an item.
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(13, 200 - 5));
    QTest::mouseMove(image, QPoint(30, 200 - 6));
    EXPECT_TRUE(f.List.IsDrawingSelection());
    // The band now covers x 13..30 and y 14..195. It misses column 0, which ends at 12, and
    // touches columns 1 and 2 from row 1 downwards.
    QTest::mouseMove(image, QPoint(30, 14));
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(30, 14));
    const int perRow = f.List.Layout().PerLine();
    // With 12 cells per row these are 13, 14, 25 and 26. Item 0, selected before, has to be gone,
    // since a band without Ctrl replaces the selection.
    std::vector<int> expected;
    for (int i = 0; i < 30; ++i)
        if (i % perRow >= 1 && i % perRow <= 2 && i / perRow >= 1)
            expected.push_back(i);
    EXPECT_EQ(f.SelectedIndexes(), expected);
    EXPECT_FALSE(f.List.IsDrawingSelection());
    // Ctrl toggles the cells that were selected when the band started.
    QTest::mousePress(image, Qt::LeftButton, Qt::ControlModifier, QPoint(100, 199));
    // QTest::mouseMove takes no modifiers, so the move is sent in the general form to keep Ctrl
    // held.
    QTest::mouseEvent(QTest::MouseMove, image, Qt::NoButton, Qt::ControlModifier, QPoint(14, 14));
    QTest::mouseRelease(image, Qt::LeftButton, Qt::ControlModifier, QPoint(14, 14));
    std::vector<int> toggled;
    for (int i = 0; i < 30; ++i) {
        const int c = i % perRow, r = i / perRow;
        // From x 14 to 100 the band meets columns 1 to 8, again from row 1 downwards.
        const bool inBand = c >= 1 && c <= 8 && r >= 1;
        const bool was = std::find(expected.begin(), expected.end(), i) != expected.end();
        // An item ends up selected if just one of the two holds: it is in the band, or it was
        // selected before. The old four are all in the band and so drop out.
        if (inBand != was)
            toggled.push_back(i);
    }
    EXPECT_EQ(f.SelectedIndexes(), toggled);
}

TEST(GDIListRubberBand, ScrollsAtTheEdge)
{
    ListFixture f(300);
    ShowExposed(f.List);
    ASSERT_FALSE(f.List.ScrollBar()->isHidden());
    QWidget* image = f.List.InnerImage();
    // The narrow strip to the right of the last column, the only free place when the items fill
    // the view. The check below makes sure that no cell is hit.
    const QPoint gap(image->width() - 2, 5);
    ASSERT_EQ(f.List.GetIndex(gap.x(), gap.y()), -1);
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, gap);
    QTest::mouseMove(image, QPoint(5, image->height() + 30));
    // The distance from the last pixel row, height - 1, to the pointer at height + 30 is 31, and
    // the list scrolls by that much.
    EXPECT_EQ(f.List.ScrollPosition(), 31);
    // The band is drawn over the items in that repaint.
    const TGPRectF band = f.List.GetSelectionRect();
    // From y 5 to 30 pixels below the edge, the band is taller than the view even without the
    // scrolled distance.
    EXPECT_GT(band.Height, float(image->height() - 1));
    const QImage shot = f.List.grab().toImage();
    QDir().mkpath("shots");
    EXPECT_TRUE(shot.save("shots/list-rubber-band.png"));
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, image->height() + 30));
}

TEST(GDIListDrawing, NothingDrawsBeforeTheFirstPaintWhichDrawsEveryItem)
{
    class Counting : public TGDIListItem {
    public:
        explicit Counting(int* draws) : FDraws(draws) {}
        void DrawAdditional(TGPGraphics&, float, float) override { ++*FDraws; }
        int* FDraws;
    };
    // Declared before the list, so the counter is still there while the items point to it.
    int draws = 0;
    TGDIList list;
    list.resize(150, 200);
    for (int i = 0; i < 10; ++i)
        list.Add(std::make_unique<Counting>(&draws));
    // Without a buffer this call has nothing to draw on and returns without creating one.
    list.DrawItems();
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(list.InnerImage()->GetBitmap(), nullptr);
    ShowExposed(list);
    // A lower limit only, because showing may paint more than once.
    EXPECT_GE(draws, 10);
    draws = 0;
    // Adding, deleting, exchanging, inserting and removing in batch form must not draw, even
    // though the list is now visible.
    for (int i = 0; i < 5; ++i)
        list.AddBatch(std::make_unique<Counting>(&draws));
    list.DeleteBatch(0);
    list.ExchangeBatch(1, 2);
    list.InsertBatch(0, std::make_unique<Counting>(&draws));
    list.RemoveBatch(list.GetItem(3));
    EXPECT_EQ(draws, 0);
    list.ClearBatch();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(GDIListDrawing, DrawItemsDrawsOnlyTheCellsInView)
{
    class Counting : public TGDIListItem {
    public:
        explicit Counting(std::vector<int>* drawn, int id) : FDrawn(drawn), FId(id) {}
        void DrawAdditional(TGPGraphics&, float, float) override { FDrawn->push_back(FId); }
        std::vector<int>* FDrawn;
        int FId;
    };
    std::vector<int> drawn;
    TGDIList list;
    list.resize(150, 200);
    for (int i = 0; i < 2000; ++i)
        list.AddBatch(std::make_unique<Counting>(&drawn, i));
    ShowExposed(list);
    // Row 50 starts at 50 * 12 = 600, so the view begins exactly at a row, far from both ends.
    list.SetScrollPosition(600);
    drawn.clear();
    list.DrawItems();
    ASSERT_FALSE(drawn.empty());
    // A view of 200 meets 17 rows of at most 12 cells, about 204 items. The limit leaves some room
    // but rules out drawing all 2000.
    EXPECT_LT(drawn.size(), 250u);
    const TListLayout layout = list.Layout();
    for (int i = 0; i < 2000; ++i) {
        const TPoint p = layout.Position(i, true);
        // The other half of the check: a cell that meets the view, even partly, must be among
        // those drawn.
        if (p.Y < layout.ViewHeight && p.Y + layout.H > 0) {
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), i), drawn.end()) << i;
        }
    }
}

TEST(GDIListDrawing, SelectedAndUnselectedFrames)
{
    ListFixture f(3, TSelectionType::stSingle);
    // Leaves background between the cells, which the last check reads one pixel to the left of
    // item 0.
    f.List.SetItemDistance(2);
    ShowExposed(f.List);
    f.List.HandleSelection(1);
    f.List.DrawItems();
    const TGPBitmap& buffer = *f.List.InnerImage()->GetBitmap();
    const TPoint p0 = f.List.GetPosition(0, true);
    const TPoint p1 = f.List.GetPosition(1, true);
    EXPECT_EQ(buffer.GetPixel(p0.X, p0.Y), TGDIColors::BtnShadow());
    EXPECT_EQ(buffer.GetPixel(p1.X, p1.Y), TGDIColors::BtnFrame());
    // Offset 11 is the last pixel of a 12 pixel cell, so the frame is checked at two opposite
    // corners.
    EXPECT_EQ(buffer.GetPixel(p1.X + 11, p1.Y + 11), TGDIColors::BtnFrame());
    EXPECT_EQ(buffer.GetPixel(p0.X - 1, p0.Y), f.List.GetBGColor());
}

TEST(GDIListDrawing, ACheckerChangeRunsEveryBitmapRedraw)
{
    class Counting : public TGDIListItem {
    public:
        explicit Counting(int* redraws) : FRedraws(redraws) {}
        // Counts and then lets the base class do the work, because the pixel check below needs a
        // bitmap that was really redrawn.
        void BitmapRedraw() override
        {
            ++*FRedraws;
            TGDIListItem::BitmapRedraw();
        }
        int* FRedraws;
    };
    // The defaults are shared by the whole process. They are kept here and set again at the end,
    // for the sake of later tests.
    const uint32_t c1 = TGDIImage::DefCheckColor1(), c2 = TGDIImage::DefCheckColor2();
    const TCheckSize size = TGDIImage::DefCheckSize();
    int redraws = 0;
    TGDIList list;
    ShowExposed(list);
    for (int i = 0; i < 4; ++i)
        list.AddBatch(std::make_unique<Counting>(&redraws));
    // Drops whatever adding the items counted.
    redraws = 0;
    // The call goes to the images, not to this list. The list has to learn of it through its own
    // image and pass it on to the items.
    TGDIImage::SetCheckerAll(0xFF000000u, 0xFFFFFFFFu, csSmall);
    EXPECT_EQ(redraws, 4);
    EXPECT_EQ(list.GetItem(0)->Bitmap().GetPixel(0, 0), 0xFF000000u);
    TGDIImage::SetCheckerAll(c1, c2, size);
}

TEST(GDIListScroll, BarExtentPullBackWheelAndScrollOperations)
{
    ListFixture f(40, TSelectionType::stSingle);
    f.List.SetItemType(TItemType::itSmallList);
    ShowExposed(f.List);
    QScrollBar* bar = f.List.ScrollBar();
    ASSERT_FALSE(bar->isHidden());
    const TListLayout layout = f.List.Layout();
    // 40 rows of 12 make 480. As the page is the view height plus 1, the maximum is 480 less the
    // view height: with a view of 200, 480 - 201 + 1 = 280.
    EXPECT_EQ(bar->maximum(), 40 * 12 - layout.PageSize() + 1);
    EXPECT_EQ(bar->pageStep(), layout.PageSize());
    // A wheel step of -120 is one notch towards the user and moves the list down by 10 pixels.
    QWheelEvent down(QPointF(5, 5), f.List.mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.List, &down);
    EXPECT_EQ(f.List.ScrollPosition(), 10);
    // Half a notch. The first one moves nothing but is remembered, and the second completes the
    // notch and brings 20.
    QWheelEvent fine(QPointF(5, 5), f.List.mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -60), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.List, &fine);
    EXPECT_EQ(f.List.ScrollPosition(), 10);
    QApplication::sendEvent(&f.List, &fine);
    EXPECT_EQ(f.List.ScrollPosition(), 20);
    f.List.ScrollToEnd();
    EXPECT_EQ(f.List.ScrollPosition(), bar->maximum());
    f.List.ScrollToStart();
    EXPECT_EQ(f.List.ScrollPosition(), 0);
    f.List.HandleSelection(10);
    f.List.ScrollToFirstSelected();
    // Puts the selected item at the upper edge of the view.
    EXPECT_EQ(f.List.ScrollPosition(), 10 * 12);
    f.List.HandleSelection(30);
    f.List.ScrollToFirstSelected();
    // Item 30 starts at 360, beyond the last possible position, so the list stops at the maximum.
    EXPECT_EQ(f.List.ScrollPosition(), bar->maximum());
    f.List.ScrollToStart();
    f.List.ScrollToFirstSelectedEnd();
    // Here the lower edge of item 30, 31 * 12 = 372, lines up with the lower edge of the view.
    // Repeating the call must not move the list.
    EXPECT_EQ(f.List.ScrollPosition(), 31 * 12 - layout.ViewHeight);
    f.List.ScrollToFirstSelectedEnd();
    EXPECT_EQ(f.List.ScrollPosition(), 31 * 12 - layout.ViewHeight);
    // Fewer items pull the position back; the bar goes and the items take the width.
    f.List.ScrollToEnd();
    const int narrow = f.List.GetItem(0)->GetWidth();
    // Batch deletion leaves position and bar alone until DrawItems. Five rows of 12 then fit, so
    // the position goes back to 0.
    while (f.List.GetCount() > 5)
        f.List.DeleteBatch(f.List.GetCount() - 1);
    f.List.DrawItems();
    EXPECT_EQ(f.List.ScrollPosition(), 0);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_GT(f.List.GetItem(0)->GetWidth(), narrow);
    EXPECT_EQ(f.List.GetItem(0)->GetWidth(), f.List.InnerImage()->width());
}

TEST(GDIListHint, HintShowsTheFullTextOfTheItemUnderThePointer)
{
    ListFixture f(3, TSelectionType::stSingle);
    f.List.SetItemType(TItemType::itSmallList);
    f.List.GetItem(1)->SetCaption("A long caption that cannot fit the width of the list at all");
    f.List.GetItem(1)->SetHint("the hint");
    ShowExposed(f.List);
    QTest::mouseMove(f.List.InnerImage(), f.Centre(1));
    // There is no hint window to look at before a hint was shown, so the pointer is tested before
    // it is used.
    ASSERT_NE(f.List.Hint().Window(), nullptr);
    EXPECT_TRUE(f.List.Hint().Window()->isVisible());
    // While text is used as the hint, the full caption takes precedence over the hint that was set
    // for the item.
    EXPECT_EQ(f.List.Hint().GetHint(), f.List.GetItem(1)->GetText());
    f.List.SetShowTextAsHint(false);
    // The setting takes effect with the next mouse move, so the pointer goes one pixel on within
    // the same item.
    QTest::mouseMove(f.List.InnerImage(), f.Centre(1) + QPoint(1, 0));
    EXPECT_EQ(f.List.Hint().GetHint(), "the hint");
    // Below the three rows, where no item is hit, the hint has to disappear.
    QTest::mouseMove(f.List.InnerImage(), QPoint(100, 190));
    EXPECT_FALSE(f.List.Hint().Window()->isVisible());
}

} // namespace

} // namespace velto
