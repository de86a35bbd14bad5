/*
 * Checks how subjects notify their observers and what the coordinate subject computes from its
 * points. TRecorder objects write themselves into one shared log, so a test can compare the calls
 * and their order after Notify. Observers are held as plain pointers, so an observer has to be
 * detached before it is freed, even in the middle of a notification.
 */
#include "Model/ObserverBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velto {

namespace {

// The log is held by reference and shared, so it has to outlive its recorders.
class TRecorder : public IObserver {
public:
    TRecorder(std::vector<TRecorder*>& log) : FLog(log) {}
    void UpdateObserver(TSubject* Subject) override
    {
        Last = Subject;
        // The entry is made before the callback runs, so a recorder is logged even when its
        // callback detaches it.
        FLog.push_back(this);
        if (OnUpdate)
            OnUpdate();
    }
    TSubject* Last = nullptr;
    std::function<void()> OnUpdate;

private:
    std::vector<TRecorder*>& FLog;
};

} // namespace

// Attaching b a second time neither adds a call nor moves it, and a null pointer is ignored.
// Detaching twice, or detaching an observer that was never attached, has no effect.
TEST(ObserverBase, NotifiesInAttachOrderOncePerObserver)
{
    std::vector<TRecorder*> log;
    TRecorder a(log), b(log), c(log);
    TSubject subject;
    subject.Attach(&b);
    subject.Attach(&a);
    subject.Attach(&b);
    subject.Attach(&c);
    subject.Attach(nullptr);
    subject.Notify();
    EXPECT_EQ(log, (std::vector<TRecorder*>{&b, &a, &c}));
    EXPECT_EQ(a.Last, &subject);

    log.clear();
    subject.Detach(&a);
    subject.Detach(&a);
    TRecorder never(log);
    subject.Detach(&never);
    subject.Notify();
    EXPECT_EQ(log, (std::vector<TRecorder*>{&b, &c}));
}

// A walk must cope with changes to the list it runs over. Here b is detached before its turn and
// is skipped, while the newcomer waits for the next notification, so the first log holds a and c
// and the second c and late.
TEST(ObserverBase, ObserversMayDetachAndAttachDuringANotification)
{
    std::vector<TRecorder*> log;
    TRecorder a(log), b(log), c(log), late(log);
    TSubject subject;
    subject.Attach(&a);
    subject.Attach(&b);
    subject.Attach(&c);
    // a removes itself and the next one, and brings in a newcomer.
    a.OnUpdate = [&] {
        subject.Detach(&a);
        subject.Detach(&b);
        subject.Attach(&late);
    };
    subject.Notify();
    EXPECT_EQ(log, (std::vector<TRecorder*>{&a, &c}));
    log.clear();
    subject.Notify();
    EXPECT_EQ(log, (std::vector<TRecorder*>{&c, &late}));

    // An observer that detaches and is freed inside the walk is never called again.
    log.clear();
    auto* temporary = new TRecorder(log);
    subject.Attach(temporary);
    // In attach order c comes before the temporary observer, so the object is gone before the walk
    // would reach it.
    c.OnUpdate = [&] {
        subject.Detach(temporary);
        delete temporary;
        temporary = nullptr;
    };
    subject.Notify();
    EXPECT_EQ(log, (std::vector<TRecorder*>{&c, &late}));
}

// One observer is attached to all nine subjects, so its last sender tells which subject really
// notified.
TEST(ObserverBase, ManagerHoldsNineDistinctSubjects)
{
    TSubjectManager manager;
    const std::vector<TSubject*> subjects = {
        manager.FZoomChanged.get(),   manager.FWindowSelected.get(), manager.FCoordinateChanged.get(),
        manager.FWindowClosed.get(),  manager.FImageChanged.get(),   manager.FAllLayersChanged.get(),
        manager.FImageSelected.get(), manager.FPaletteChanged.get(), manager.FWorkspaceChanged.get()};
    std::vector<TRecorder*> log;
    TRecorder observer(log);
    for (TSubject* subject : subjects) {
        ASSERT_NE(subject, nullptr);
        subject->Attach(&observer);
    }
    manager.FPaletteChanged->Notify();
    EXPECT_EQ(observer.Last, manager.FPaletteChanged.get());
    // Index 2 is the coordinate subject, and the cast confirms that the object really has the
    // derived type.
    EXPECT_NE(dynamic_cast<TCoordinateChangedSubject*>(subjects[2]), nullptr);
}

// Sizes count both end points: from (2, 3) to (5, 7) is 3 + 1 by 4 + 1, and the length is sqrt(9 +
// 16) + 1 = 6. Moving the stop to (0, 1), before the start, still gives positive sizes because the
// distance is taken without its sign.
TEST(ObserverBase, CoordinatesSizeLengthAndColour)
{
    TCoordinateChangedSubject subject;
    subject.FOutOfScope = true;
    subject.SetStart({2, 3});
    EXPECT_FALSE(subject.FOutOfScope);
    subject.SetStop({5, 7});
    EXPECT_EQ(subject.FSize, (TPoint{4, 5}));
    EXPECT_EQ(subject.FLength, 6.0);
    subject.SetStop({0, 1});
    EXPECT_EQ(subject.FSize, (TPoint{3, 3}));
    // sqrt(8) = 2.828..., two decimals, plus 1.
    EXPECT_DOUBLE_EQ(subject.FLength, 3.83);

    // Without a canvas back buffer the colour fields stay.
    subject.FR = 9;
    subject.SetStop({0, 0});
    EXPECT_EQ(subject.FR, 9);

    TGPBitmap buffer(4, 4);
    buffer.Fill(0xFFFF0000u);
    // From here on the stop point also picks the colour under it; pure red gives hue 0 with
    // saturation and brightness at 100.
    subject.SetBackBufferSource([&] { return &buffer; });
    subject.SetStop({1, 1});
    EXPECT_EQ(subject.FR, 255);
    EXPECT_EQ(subject.FG, 0);
    EXPECT_EQ(subject.FHue, 0);
    EXPECT_EQ(subject.FSat, 100);
    EXPECT_EQ(subject.FBr, 100);
    // The buffer is 4 pixels wide, so x = 4 lies just outside; the colour fields become 0 instead
    // of keeping the red from before.
    subject.SetStop({4, 1});
    EXPECT_EQ(subject.FR, 0);
    EXPECT_EQ(subject.FG, 0);
    EXPECT_EQ(subject.FB, 0);
    EXPECT_EQ(subject.FBr, 0);
}

} // namespace velto
