/*
 * Drives drags inside the process with simulated mouse events and checks the drop marker, the
 * event order and the resulting item order. DragFixture supplies a shown window with a list of
 * numbered items; a test presses and moves with DragTo, looks at the state while the drag is
 * running, and then releases. TInProcessDrag holds one drag for the whole process, so a test has
 * to end its drag by a release, Escape or Cancel before the next one starts. The later tests cover
 * lists that are changed from their own events, and the choice of target among nested widgets.
 */
#include "Workspace/GDIList.h"

#include "Workspace/InProcessDrag.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velto {

namespace {

// A row of thumbnails with gaps, dragging allowed, in a shown window with room for a
// second control beside it.
struct DragFixture {
    explicit DragFixture(int count = 6)
    {
        Window.resize(400, 220);
        // The window is the parent and deletes the list.
        List = new TGDIList(&Window);
        List->setGeometry(0, 0, 150, 200);
        List->SetSelectionType(TSelectionType::stMultipple);
        List->SetItemDistance(4);
        List->SetItemType(TItemType::itLargeThumb);
        List->SetCanDrag(true);
        for (int i = 0; i < count; ++i) {
            auto item = std::make_unique<TGDIListItem>();
            item->SetCaption(QString::number(i));
            List->AddBatch(std::move(item));
        }
        // The handlers capture this, so the fixture has to stay where it was constructed.
        List->OnItemClicked = [this](QObject*, int index, Qt::MouseButton) {
            Log.push_back("item " + std::to_string(index));
        };
        List->OnItemReordered = [this](QObject*, int from, int to) {
            Log.push_back("reordered " + std::to_string(from) + " " + std::to_string(to));
        };
        // Turns the two results into one text: "end dropped on target" for an accepted drop, "end
        // none" for a cancelled or refused one.
        List->OnEndDrag = [this](QWidget* target, bool dropped) {
            Log.push_back(std::string("end ") + (dropped ? "dropped" : "none") + (target ? " on target" : ""));
        };
        Window.show();
        // EXPECT is used because gtest's fatal assertions cannot stand in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    // Gives the point dx, dy from the upper left corner of a cell, in the coordinates in which the
    // mouse events are sent to the image.
    QPoint Cell(int index, int dx, int dy) const
    {
        const TPoint p = List->GetPosition(index, true);
        return QPoint(p.X + dx, p.Y + dy);
    }
    QWidget* Image() const { return List->InnerImage(); }
    // Press on item from, then move in steps to the point (image coordinates).
    void DragTo(int from, const QPoint& to)
    {
        const QPoint start = Cell(from, 10, 10);
        QTest::mousePress(Image(), Qt::LeftButton, Qt::NoModifier, start);
        // Six pixels are just enough to start the drag, so the next move already counts as
        // dragging. The button stays down, and the caller releases it after looking at the marker.
        QTest::mouseMove(Image(), start + QPoint(6, 0));
        QTest::mouseMove(Image(), to);
    }
    std::vector<QString> Captions() const
    {
        std::vector<QString> captions;
        for (int i = 0; i < List->GetCount(); ++i)
            captions.push_back(List->GetItem(i)->GetText());
        return captions;
    }
    QWidget Window;
    TGDIList* List;
    std::vector<std::string> Log;
};

// Captions are the original indexes as text, so Order({1, 0, 2}) describes a list whose first two
// items changed places.
std::vector<QString> Order(std::initializer_list<int> numbers)
{
    std::vector<QString> order;
    for (int n : numbers)
        order.push_back(QString::number(n));
    return order;
}

TEST(GDIListDrag, MovingFiveOrFewerPixelsStartsNoDrag)
{
    DragFixture f;
    const QPoint start = f.Cell(0, 10, 10);
    QTest::mousePress(f.Image(), Qt::LeftButton, Qt::NoModifier, start);
    // Both axes stay at 5, although the straight distance is about 7. The limit is therefore
    // tested per axis, and 6 on one axis alone passes it.
    QTest::mouseMove(f.Image(), start + QPoint(5, 5));
    EXPECT_FALSE(TInProcessDrag::Active());
    QTest::mouseMove(f.Image(), start + QPoint(6, 0));
    EXPECT_TRUE(TInProcessDrag::Active());
    // The source is the list itself, not the inner image that received the mouse events.
    EXPECT_EQ(TInProcessDrag::Source(), f.List);
    // Escape ends the drag without a target while the button is still down, which is why a release
    // follows at the end.
    QTest::keyClick(f.Image(), Qt::Key_Escape);
    EXPECT_FALSE(TInProcessDrag::Active());
    EXPECT_EQ(f.Log.back(), "end none");
    QTest::mouseRelease(f.Image(), Qt::LeftButton, Qt::NoModifier, start);
}

TEST(GDIListDrag, ReordersInBothDirectionsWithTheMarkerBeforeOrAfterTheCell)
{
    // Onto and RightHalf choose the release point. Order and Events are the expected results,
    // except for the closing end entry, which is the same for each case and is added in the loop.
    struct Case {
        int From;
        int Onto;
        bool RightHalf;
        std::vector<QString> Order;
        std::vector<std::string> Events;
        int MarkerX; // relative to the cell
    };
    // The insert place is Onto, plus one for the right half, less one if the item comes from
    // further left. 0 onto the right of 2 gives 3 - 1 = 2; 4 onto the right of 0 gives 1. The
    // marker is centred in the gap of 4: 32 + 2 - 1 = 33 after the cell, -2 - 1 = -3 before it.
    // Dropping 0 on itself shows a marker but raises no reorder.
    const Case cases[] = {
        {0, 2, true, Order({1, 2, 0, 3, 4, 5}), {"item 0", "reordered 0 2", "item 2"}, 32 + 2 - 1},
        {0, 2, false, Order({1, 0, 2, 3, 4, 5}), {"item 0", "reordered 0 1", "item 1"}, -2 - 1},
        {3, 1, false, Order({0, 3, 1, 2, 4, 5}), {"item 3", "reordered 3 1", "item 1"}, -2 - 1},
        {4, 0, true, Order({0, 4, 1, 2, 3, 5}), {"item 4", "reordered 4 1", "item 1"}, 32 + 2 - 1},
        {0, 0, false, Order({0, 1, 2, 3, 4, 5}), {"item 0"}, -2 - 1},
    };
    for (const Case& c : cases) {
        DragFixture f;
        f.List->HandleSelection(c.From);
        f.List->DrawItems();
        // Cells are 32 wide, so 25 is in the right half and 5 in the left.
        f.DragTo(c.From, f.Cell(c.Onto, c.RightHalf ? 25 : 5, 10));
        ASSERT_TRUE(TInProcessDrag::Active());
        const TGPRectF marker = f.List->GetDropMarker();
        EXPECT_EQ(int(marker.X), f.Cell(c.Onto, 0, 0).x() + c.MarkerX) << c.From << "->" << c.Onto;
        EXPECT_EQ(marker.Width, 2);
        EXPECT_EQ(marker.Height, 32);
        if (c.From == 0 && c.Onto == 2 && c.RightHalf) {
            QDir().mkpath("shots");
            EXPECT_TRUE(f.List->grab().toImage().save("shots/list-drop-marker.png"));
        }
        // The log restarts with an entry written by hand. The "item" entry that opens each Events
        // list comes from here and not from the release.
        f.Log.clear();
        f.Log.push_back("item " + std::to_string(c.From));
        QTest::mouseRelease(f.Image(), Qt::LeftButton, Qt::NoModifier, f.Cell(c.Onto, c.RightHalf ? 25 : 5, 10));
        EXPECT_FALSE(TInProcessDrag::Active());
        std::vector<std::string> events = c.Events;
        // Even a drop that moves nothing counts as accepted by a target.
        events.push_back("end dropped on target");
        EXPECT_EQ(f.Log, events) << c.From << "->" << c.Onto;
        EXPECT_EQ(f.Captions(), c.Order) << c.From << "->" << c.Onto;
        // The moved item stays selected.
        EXPECT_TRUE(f.List->IsSelect(f.List->GetSelectedItem(0)));
        EXPECT_EQ(f.List->GetSelectedItem(0)->GetText(), QString::number(c.From));
        // A width of 0 means that no marker is shown.
        EXPECT_EQ(f.List->GetDropMarker().Width, 0);
    }
}

TEST(GDIListDrag, VerticalPreviewMarkerIsAHorizontalBar)
{
    DragFixture f;
    // With this direction the marker lies above or below a cell, and the vertical half decides.
    // The point (10, 25) is in the left half but the lower one, so item 0 goes after item 3: 4 - 1
    // = 3.
    f.List->SetReorderPreviewDirection(TScrollDirection::sdHoriz);
    f.List->HandleSelection(0);
    f.DragTo(0, f.Cell(3, 10, 25));
    const TGPRectF marker = f.List->GetDropMarker();
    EXPECT_EQ(int(marker.Y), f.Cell(3, 0, 0).y() + 32 + 2 - 1);
    EXPECT_EQ(marker.Height, 2);
    EXPECT_EQ(marker.Width, 32);
    QTest::mouseRelease(f.Image(), Qt::LeftButton, Qt::NoModifier, f.Cell(3, 10, 25));
    EXPECT_EQ(f.Captions(), Order({1, 2, 3, 0, 4, 5}));
}

TEST(GDIListDrag, DropsOnAnotherListAndOnAPlainWidgetReachTheirHandlers)
{
    DragFixture f;
    auto* other = new TGDIList(&f.Window);
    other->setGeometry(200, 0, 150, 200);
    other->show();
    std::vector<std::string> received;
    other->OnDragOver = [&](QObject* sender, QObject* source, int, int, TDragState state) {
        // For a list, the sender is its inner image, since that is the registered target.
        EXPECT_EQ(sender, other->InnerImage());
        // Only entering is logged, so the number of moves over the target does not matter.
        // Returning true accepts the drag.
        if (state == TDragState::dsDragEnter)
            received.push_back(source == f.List ? "enter from list" : "enter");
        return true;
    };
    other->OnDragDrop = [&](QObject*, QObject* source, int x, int y) {
        received.push_back("drop " + std::string(source == f.List ? "from list " : "") + std::to_string(x) + "," +
                           std::to_string(y));
    };
    f.List->HandleSelection(1);
    // The events go to the source image even while the pointer is over the other list. The point
    // is therefore mapped to the window and then made relative to the source image, and the drop
    // has to arrive as 20,30 in the other image.
    const QPoint overOther =
        other->InnerImage()->mapTo(&f.Window, QPoint(20, 30)) - f.Image()->mapTo(&f.Window, QPoint());
    f.DragTo(1, overOther);
    // The source list shows no marker while another widget is the target.
    EXPECT_TRUE(f.List->GetDropMarker().Width == 0);
    QTest::mouseRelease(f.Image(), Qt::LeftButton, Qt::NoModifier, overOther);
    EXPECT_EQ(received, (std::vector<std::string>{"enter from list", "drop from list 20,30"}));
    // A drop elsewhere raises no reorder in the source. The order of its items is left to the
    // handler.
    EXPECT_EQ(f.Log, (std::vector<std::string>{"end dropped on target"}));
    EXPECT_EQ(f.Captions(), Order({0, 1, 2, 3, 4, 5}));

    auto* plain = new QWidget(&f.Window);
    plain->setGeometry(160, 205, 30, 10);
    plain->show();
    QObject* droppedSource = nullptr;
    // An ordinary widget becomes a target through two callbacks, one that accepts and one that
    // takes the drop.
    TInProcessDrag::RegisterTarget(
        plain, [](QObject*, QObject*, int, int, TDragState) { return true; },
        [&](QObject*, QObject* source, int, int) { droppedSource = source; });
    const QPoint overPlain = plain->mapTo(&f.Window, QPoint(5, 5)) - f.Image()->mapTo(&f.Window, QPoint());
    f.Log.clear();
    f.DragTo(1, overPlain);
    QTest::mouseRelease(f.Image(), Qt::LeftButton, Qt::NoModifier, overPlain);
    EXPECT_EQ(droppedSource, f.List);
    // Deleting the widget has to take its registration with it, or a later move could still find
    // it.
    delete plain;
    EXPECT_FALSE(TInProcessDrag::IsRegistered(plain));
}

TEST(GDIListDrag, ADragReleasedOverNoTargetTellsItsSource)
{
    DragFixture f;
    f.List->HandleSelection(2);
    // To the right of the list and below its lower edge, where no target is registered.
    const QPoint outside = QPoint(300, 210) - f.Image()->mapTo(&f.Window, QPoint());
    f.DragTo(2, outside);
    QTest::mouseRelease(f.Image(), Qt::LeftButton, Qt::NoModifier, outside);
    EXPECT_EQ(f.Log, (std::vector<std::string>{"end none"}));
    EXPECT_EQ(f.Captions(), Order({0, 1, 2, 3, 4, 5}));
}

TEST(GDIListDrag, WithoutCanDragTheListRefusesItsOwnDrop)
{
    DragFixture f;
    f.List->SetCanDrag(false);
    // Only external dragging is allowed. The drag still starts, but the list is no target for it:
    // it shows no marker, and the release ends with none.
    f.List->SetCanDragExternal(true);
    f.List->HandleSelection(0);
    f.DragTo(0, f.Cell(2, 25, 10));
    ASSERT_TRUE(TInProcessDrag::Active());
    EXPECT_EQ(f.List->GetDropMarker().Width, 0);
    QTest::mouseRelease(f.Image(), Qt::LeftButton, Qt::NoModifier, f.Cell(2, 25, 10));
    EXPECT_EQ(f.Log, (std::vector<std::string>{"end none"}));
    EXPECT_EQ(f.Captions(), Order({0, 1, 2, 3, 4, 5}));
}

// Owners that clear or refill the list from its events and item calls.
class SelfRemoving : public TGDIListItem {
public:
    void MouseDown(TGDIList* Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) override
    {
        // The list gives up the item while the item's own method is still running. The write that
        // follows needs the object to be alive, so its destruction must wait until the press has
        // been dealt with.
        Sender->Remove(this);
        FText = "still alive until the press is handled";
    }
};

TEST(GDIListOwners, ClearingOrRefillingFromEventsRunsClean)
{
    DragFixture f;
    // Replaces the items during the click on item 4. Afterwards that index no longer exists, and
    // the list must not use the old item or index.
    f.List->OnItemClicked = [&](QObject*, int, Qt::MouseButton) {
        f.List->Clear();
        for (int i = 0; i < 3; ++i)
            f.List->Add(std::make_unique<TGDIListItem>());
    };
    QTest::mouseClick(f.Image(), Qt::LeftButton, Qt::NoModifier, f.Cell(4, 10, 10));
    EXPECT_EQ(f.List->GetCount(), 3);
    f.List->OnItemClicked = [&](QObject*, int, Qt::MouseButton) { f.List->Clear(); };
    QTest::mouseClick(f.Image(), Qt::LeftButton, Qt::NoModifier, f.Cell(1, 10, 10));
    EXPECT_EQ(f.List->GetCount(), 0);

    f.List->Add(std::make_unique<TGDIListItem>());
    f.List->Add(std::make_unique<SelfRemoving>());
    // The earlier handler would clear the list and hide the result, which has to be one remaining
    // item.
    f.List->OnItemClicked = nullptr;
    QTest::mouseClick(f.Image(), Qt::LeftButton, Qt::NoModifier, f.Cell(1, 10, 10));
    EXPECT_EQ(f.List->GetCount(), 1);

    for (int i = 0; i < 4; ++i)
        f.List->Add(std::make_unique<TGDIListItem>());
    f.List->SetCanDrag(true);
    // The list is emptied in the middle of the drop, after the move and before the release has
    // been handled to its end.
    f.List->OnItemReordered = [&](QObject*, int, int) { f.List->Clear(); };
    f.List->HandleSelection(0);
    f.DragTo(0, f.Cell(3, 25, 10));
    QTest::mouseRelease(f.Image(), Qt::LeftButton, Qt::NoModifier, f.Cell(3, 25, 10));
    EXPECT_EQ(f.List->GetCount(), 0);
}

TEST(InProcessDrag, TheTopmostTargetDecidesAndLeaveIsReported)
{
    QWidget window;
    window.resize(100, 100);
    auto* outer = new QWidget(&window);
    outer->setGeometry(0, 0, 100, 100);
    auto* inner = new QWidget(outer);
    inner->setGeometry(10, 10, 30, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<std::string> log;
    // Builds a callback that logs under the given name. The log is captured by reference and has
    // to outlive the registrations.
    const auto over = [&](const char* name) {
        return [&log, name](QObject*, QObject*, int, int, TDragState state) {
            log.push_back(std::string(name) + (state == TDragState::dsDragEnter   ? " enter"
                                               : state == TDragState::dsDragLeave ? " leave"
                                                                                  : " move"));
            return true;
        };
    };
    // A target may be registered without a drop callback.
    TInProcessDrag::RegisterTarget(outer, over("outer"), nullptr);
    TInProcessDrag::RegisterTarget(inner, over("inner"), nullptr);
    QObject source;
    ASSERT_TRUE(TInProcessDrag::Begin(&source));
    // A second drag is refused while one is active, even from the same source.
    EXPECT_FALSE(TInProcessDrag::Begin(&source));
    // This point lies in both widgets, but only the inner one is told.
    TInProcessDrag::Move(window.mapToGlobal(QPoint(20, 20)));
    TInProcessDrag::Move(window.mapToGlobal(QPoint(21, 20)));
    TInProcessDrag::Move(window.mapToGlobal(QPoint(70, 70)));
    // Removes the current target during the drag, and its child with it. The expected log has no
    // "outer leave", and the next move finds no target.
    delete outer;
    TInProcessDrag::Move(window.mapToGlobal(QPoint(71, 70)));
    EXPECT_EQ(TInProcessDrag::CurrentTarget(), nullptr);
    TInProcessDrag::Cancel();
    EXPECT_EQ(log, (std::vector<std::string>{"inner enter", "inner move", "inner leave", "outer enter"}));
    EXPECT_FALSE(TInProcessDrag::Active());
}

} // namespace

} // namespace velto
