/*
 * Checks the zoom steps, the zoom text, the reading of typed zooms and the scroll arithmetic of
 * TZoomBase. The step and text tests call static functions; the others go through a fake view of
 * 400 by 300 that stores what it is told. The fixture puts its own subject manager in the global
 * pointer and attaches a counter to the zoom subject, so tests can also check how often observers
 * hear of a change.
 */
#include "Workspace/ZoomBase.h"

#include "Model/ObserverBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {

namespace {

// A view that keeps the canvas's zoom rule and records repaint switches.
class FakeZoomView : public IZoomView {
public:
    int GetZoom() const override { return Zoom; }
    // Zero and below become 1, values up to 100 are kept, and larger ones drop to a whole hundred:
    // 250 / 100 * 100 gives 200 in integers.
    void SetZoom(int zoom) override { Zoom = zoom <= 0 ? 1 : zoom > 100 ? zoom / 100 * 100 : zoom; }
    int GetHorzPosition() const override { return Horz; }
    int GetVertPosition() const override { return Vert; }
    void SetHorzPosition(int position) override { Horz = position; }
    void SetVertPosition(int position) override { Vert = position; }
    int GetClientWidth() const override { return Width; }
    int GetClientHeight() const override { return Height; }
    void SetZoomFit() override { Zoom = FitZoom; }
    void SetZoomOriginal() override { Zoom = 100; }
    void SetAllowRepaint(bool allow) override { Repaint.push_back(allow); }

    int Zoom = 100;
    int Horz = 0;
    int Vert = 0;
    int Width = 400;
    int Height = 300;
    int FitZoom = 33;
    std::vector<bool> Repaint;
};

// Hands the base class whichever view the test sets; null stands for no open image.
class TestZoom : public TZoomBase {
public:
    IZoomView* GetImage() const override { return View; }
    IZoomView* View = nullptr;
};

class CountingObserver : public IObserver {
public:
    void UpdateObserver(TSubject*) override { ++Count; }
    int Count = 0;
};

class ZoomBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The zoom code reaches its observers through this global, so it is set before a test
        // runs. TearDown clears it because Subjects dies with the fixture and the pointer would
        // dangle.
        SubjectMngr = &Subjects;
        Subjects.FZoomChanged->Attach(&Notified);
        Zoom.View = &View;
    }
    void TearDown() override { SubjectMngr = nullptr; }

    TSubjectManager Subjects;
    CountingObserver Notified;
    FakeZoomView View;
    TestZoom Zoom;
};

} // namespace

TEST(ZoomSteps, NextAndPreviousStep)
{
    // The next step lies strictly above the zoom, so 150 goes to 200. At 10000 there is none left,
    // and 20000, already beyond it, comes back unchanged.
    const std::pair<int, int> next[] = {{100, 200}, {150, 200}, {10000, 10000}, {1, 2}, {66, 100}, {20000, 20000}};
    for (const auto& [zoom, expected] : next)
        EXPECT_EQ(TZoomBase::GetNextZoom(zoom), expected) << zoom;
    // The way down is strict too: 70 goes to 66. Above the top step it does move, from 20000 to
    // 10000, while 2 and 1 stay.
    const std::pair<int, int> prev[] = {{100, 66}, {70, 66}, {2, 2}, {1, 1}, {3, 2}, {20000, 10000}, {10000, 6400}};
    for (const auto& [zoom, expected] : prev)
        EXPECT_EQ(TZoomBase::GetPrevZoom(zoom), expected) << zoom;
}

TEST(ZoomSteps, ZoomTextHasFiveCharactersOfNumberAtMostBeforeItsBlank)
{
    // Number and blank share five characters: "6400 " just fits, while "10000" leaves no room for
    // the blank.
    EXPECT_EQ(TZoomBase::FormatZoom(66), "66 %");
    EXPECT_EQ(TZoomBase::FormatZoom(6400), "6400 %");
    EXPECT_EQ(TZoomBase::FormatZoom(10000), "10000%");
}

TEST_F(ZoomBaseTest, TypedTextsAreAppliedClampedOrRefused)
{
    struct Case {
        const char* text;
        bool accepted;
        int zoom;
        const char* shown;
    };
    // A number is read from the front, so "20000%" and " 300 % and more" pass. It is then held to
    // 2 to 10000, and the view may round it, as with 250. Zero, negatives and a number too big for
    // 32 bits are refused, not clamped.
    const Case cases[] = {
        {"abc", false, 100, "100 %"},
        {"", false, 100, "100 %"},
        {"0", false, 100, "100 %"},
        {"-5", false, 100, "100 %"},
        {"1", true, 2, "2 %"},
        {"66", true, 66, "66 %"},
        {"250", true, 200, "200 %"},
        {"20000%", true, 10000, "10000%"},
        {"123456789012", false, 100, "100 %"},
        {" 300 % and more", true, 300, "300 %"},
        {"0x20", false, 100, "100 %"},
    };
    for (const Case& c : cases) {
        // Set back for each case, so a refused text must leave exactly 100 behind.
        View.Zoom = 100;
        EXPECT_EQ(Zoom.SetZoom(QString(c.text)), c.accepted) << c.text;
        EXPECT_EQ(View.Zoom, c.zoom) << c.text;
        EXPECT_EQ(Zoom.GetZoomStr(), c.shown) << c.text;
    }
}

TEST_F(ZoomBaseTest, StepsKeepThePointUnderThePointerInTheMiddle)
{
    View.Horz = 50;
    View.Vert = 20;
    Zoom.ZoomIn(TPoint{100, 60});
    EXPECT_EQ(View.Zoom, 200);
    EXPECT_EQ(View.Horz, 100); // 2 * (100 + 50) - 400 / 2
    EXPECT_EQ(View.Vert, 10);  // 2 * (60 + 20) - 300 / 2
    // Repainting is switched off once and on again once, so zoom and both scroll positions change
    // without a paint in between.
    EXPECT_EQ(View.Repaint, std::vector<bool>({false, true}));
    EXPECT_EQ(Notified.Count, 1);

    // With no point given the middle of the client area is used, 200, 150. The negative results
    // show that the zoom code does not limit scrolling itself.
    Zoom.ZoomOut();
    EXPECT_EQ(View.Zoom, 100);
    EXPECT_EQ(View.Horz, -50); // (200 + 100) / 2 - 400 / 2: the middle stays the middle
    EXPECT_EQ(View.Vert, -70); // (150 + 10) / 2 - 300 / 2

    View.Zoom = 2;
    Zoom.ZoomOut();
    EXPECT_EQ(View.Zoom, 2);
    View.Zoom = 10000;
    Zoom.ZoomIn();
    EXPECT_EQ(View.Zoom, 10000);
}

TEST_F(ZoomBaseTest, ARectangleFillsTheViewAndScrollsWithTheZoomTheCanvasTook)
{
    // The width would allow 400 / 100 = 4 times and the height 300 / 50 = 6 times; the smaller
    // wins, so the whole rectangle fits.
    Zoom.SetZoom(TGPRectF{100, 100, 100, 50});
    EXPECT_EQ(View.Zoom, 400);
    EXPECT_EQ(View.Horz, 400); // 4 * 150 - 200
    EXPECT_EQ(View.Vert, 350); // 4 * 125 - 150

    // 160 by 120 would fit at 250 %; the canvas takes 200 %, and the centre goes to the
    // middle at 200 %.
    View.Zoom = 100;
    View.Horz = View.Vert = 0;
    // The centre is 80, 60, so 2 * 80 - 200 = -40 and 2 * 60 - 150 = -30. Scrolling with the 250 %
    // asked for would give 0 for both.
    Zoom.SetZoom(TGPRectF{0, 0, 160, 120});
    EXPECT_EQ(View.Zoom, 200);
    EXPECT_EQ(View.Horz, -40);
    EXPECT_EQ(View.Vert, -30);

    // A rectangle of no size counts one image pixel; the zoom stays within the limits.
    View.Zoom = 100;
    Zoom.SetZoom(TGPRectF{10, 10, 0, 0});
    EXPECT_EQ(View.Zoom, 10000);
    View.Zoom = 100;
    Zoom.SetZoom(TGPRectF{0, 0, 1e6f, 1e6f});
    EXPECT_EQ(View.Zoom, 2);
}

TEST_F(ZoomBaseTest, FitAndActualPixelsNotify)
{
    Zoom.ZoomFit();
    EXPECT_EQ(View.Zoom, 33);
    Zoom.ZoomOrig();
    EXPECT_EQ(View.Zoom, 100);
    // A zero passed as a number is raised to 2, unlike the typed "0", which is refused.
    Zoom.SetZoom(0);
    EXPECT_EQ(View.Zoom, 2);
    Zoom.SetZoom(50000);
    EXPECT_EQ(View.Zoom, 10000);
    EXPECT_EQ(Notified.Count, 4);
}

TEST_F(ZoomBaseTest, WithoutAViewNothingHappens)
{
    Zoom.View = nullptr;
    // With no view even unreadable text counts as accepted.
    EXPECT_TRUE(Zoom.SetZoom(QString("abc")));
    Zoom.ZoomIn();
    Zoom.ZoomOut(TPoint{1, 1});
    Zoom.SetZoom(TGPRectF{0, 0, 5, 5});
    Zoom.SetZoom(300);
    Zoom.ZoomFit();
    Zoom.ZoomOrig();
    EXPECT_EQ(Zoom.GetZoomStr(), "");
    EXPECT_EQ(Notified.Count, 0);
    EXPECT_EQ(View.Zoom, 100);
}

} // namespace velto
