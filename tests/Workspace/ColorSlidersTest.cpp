/*
 * Checks three colour controls built from slider rows: RGB, HSB and a single gray row. A colour
 * set on a control moves its rows, and a moved row raises the change callback and, for HSB,
 * rebuilds the colour from the whole-number positions, so some colours come back altered. That
 * holds for controls that have been shown; before the first paint the rows move without callbacks
 * and the bytes stay as set, which is why many tests call ShowExposed first. Gradients are tested
 * by calling a row's draw handler on a bitmap.
 */
#include "Workspace/ColorSliders.h"

#include "Model/Convert.h"
#include "Workspace/GDITrackBarEdit.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <cmath>

namespace velto {

using test::Channel;
using test::ShowExposed;

namespace {

void ExpectNearColor(uint32_t actual, uint32_t expected, int tolerance, const std::string& where)
{
    for (int shift : {24, 16, 8, 0})
        EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance) << where << " channel " << shift;
}

// The gradient a row paints into a 100 x 5 inner track.
TGPBitmap RowGradient(TGDITrackBarEdit* row)
{
    TGPBitmap track(100, 5);
    TGPGraphics canvas(track);
    row->GetOnDraw()(row->Track(), canvas, 100, 5);
    return track;
}

std::vector<int> Positions(const TColorSliders& sliders)
{
    std::vector<int> positions;
    for (TGDITrackBarEdit* row : sliders.Sliders())
        positions.push_back(row->GetPosition());
    return positions;
}

uint32_t Opaque(int r, int g, int b)
{
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

uint32_t HSB(int h, int s, int b)
{
    int r = 0, g = 0, bl = 0;
    // The expected colours come from the project's own converter, so the tests using them check
    // how the controls apply it, not the formula itself.
    TConvertColor::HSBToRGB(h, s, b, r, g, bl);
    return Opaque(r, g, bl);
}

struct Counter {
    int Changes = 0;
    void Attach(IRGBColor& sliders)
    {
        sliders.SetChange([this](QObject*) { ++Changes; });
    }
};

} // namespace

TEST(ColorSliders, LayoutsSitAtTheirPixels)
{
    TRGBColorSliders rgb;
    THSBColorSliders hsb;
    TGrayColorSliders gray;
    ShowExposed(rgb);
    ShowExposed(hsb);
    ShowExposed(gray);
    EXPECT_EQ(rgb.size(), QSize(143, 54));
    EXPECT_EQ(hsb.size(), QSize(155, 54));
    EXPECT_EQ(gray.size(), QSize(155, 54));
    const QStringList rgbCaptions = {"R", "G", "B"};
    const QStringList hsbCaptions = {"H", "S", "B"};
    const QStringList units = {QString::fromUtf8("\u00b0"), "%", "%"};
    const int maxima[] = {360, 100, 100};
    // Rows are 17 high at a pitch of 18, so three of them fill the height of 54.
    for (int i = 0; i < 3; ++i) {
        for (TColorSliders* sliders : {static_cast<TColorSliders*>(&rgb), static_cast<TColorSliders*>(&hsb)}) {
            EXPECT_EQ(sliders->Sliders()[i]->geometry(), QRect(10, 18 * i, 133, 17)) << i;
            EXPECT_EQ(sliders->Labels()[i]->geometry().topLeft(), QPoint(0, 18 * i)) << i;
            EXPECT_EQ(sliders->Labels()[i]->width(), 10);
            EXPECT_TRUE(sliders->Sliders()[i]->GetContinousUpdate());
            EXPECT_EQ(sliders->Sliders()[i]->GetPosition(), 0);
        }
        EXPECT_EQ(rgb.Labels()[i]->text(), rgbCaptions[i]);
        EXPECT_EQ(rgb.Sliders()[i]->GetMax(), 255);
        EXPECT_EQ(hsb.Labels()[i]->text(), hsbCaptions[i]);
        EXPECT_EQ(hsb.Sliders()[i]->GetMax(), maxima[i]);
        EXPECT_EQ(hsb.UnitLabels()[i]->geometry().topLeft(), QPoint(145, 2 + 18 * i)) << i;
        EXPECT_EQ(hsb.UnitLabels()[i]->width(), 10);
        EXPECT_EQ(hsb.UnitLabels()[i]->text(), units[i]);
    }
    EXPECT_TRUE(rgb.UnitLabels().empty());
    ASSERT_EQ(gray.Sliders().size(), 1u);
    EXPECT_EQ(gray.Sliders()[0]->geometry(), QRect(10, 0, 133, 17));
    EXPECT_EQ(gray.Sliders()[0]->GetMax(), 100);
    EXPECT_EQ(gray.Labels()[0]->text(), "K");
    EXPECT_EQ(gray.UnitLabels()[0]->geometry().topLeft(), QPoint(145, 2));
    EXPECT_EQ(gray.UnitLabels()[0]->text(), "%");
    // Rows stretch with the control; the unit labels keep to the right edge.
    hsb.resize(255, 54);
    QApplication::processEvents();
    // The extra 100 pixels of width go to the slider, 133 + 100 = 233, and push the unit label
    // from 145 to 245. The track is 25 narrower than its row, 233 - 25 = 208.
    EXPECT_EQ(hsb.Sliders()[1]->geometry(), QRect(10, 18, 233, 17));
    EXPECT_EQ(hsb.Sliders()[1]->Track()->width(), 208);
    EXPECT_EQ(hsb.UnitLabels()[1]->x(), 245);
}

TEST(ColorSliders, CaptionsRenameTheRowLabels)
{
    TRGBColorSliders rgb;
    rgb.SetCaptionR("Rot");
    rgb.SetCaptionG("Gr");
    rgb.SetCaptionB("Bl");
    EXPECT_EQ(rgb.Labels()[0]->text(), "Rot");
    EXPECT_EQ(rgb.GetCaptionG(), "Gr");
    EXPECT_EQ(rgb.Labels()[2]->text(), "Bl");
    THSBColorSliders hsb;
    hsb.SetCaptionH("T");
    hsb.SetCaptionS("S2");
    hsb.SetCaptionB("V");
    EXPECT_EQ(hsb.Labels()[0]->text(), "T");
    EXPECT_EQ(hsb.GetCaptionS(), "S2");
    EXPECT_EQ(hsb.Labels()[2]->text(), "V");
    TGrayColorSliders gray;
    gray.SetCaption("N");
    EXPECT_EQ(gray.GetCaption(), "N");
}

TEST(ColorSliders, RGBSetsTheRowsFromTheChannels)
{
    TRGBColorSliders rgb;
    Counter counter;
    counter.Attach(rgb);
    ShowExposed(rgb);
    rgb.SetcolorARGB(0x80FF8000u);
    EXPECT_EQ(Positions(rgb), (std::vector<int>{255, 128, 0}));
    // Alpha 0x80 is dropped and reads back as 0xFF. GetColor packs the same colour with red in the
    // lowest byte, hence 0x000080FF.
    EXPECT_EQ(rgb.GetColorARGB(), 0xFFFF8000u);
    EXPECT_EQ(rgb.GetColor(), 0x000080FFu);
    // The rows start at 0, so blue stays where it is and two rows report. Setting 1, 2, 3 moves
    // all three, 2 + 3 = 5, and repeating it moves none.
    EXPECT_EQ(counter.Changes, 2);
    rgb.SetColor(0x00030201u);
    EXPECT_EQ(Positions(rgb), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(counter.Changes, 5);
    rgb.SetColorFromRGB(1, 2, 3);
    EXPECT_EQ(counter.Changes, 5);
    EXPECT_EQ(rgb.GetColorWithAlpha(0x40), 0x40010203u);
    EXPECT_EQ(rgb.GetR(), 1);
    EXPECT_EQ(rgb.GetG(), 2);
    EXPECT_EQ(rgb.GetB(), 3);
}

TEST(ColorSliders, RGBGradientsRunThroughTheOtherChannels)
{
    TRGBColorSliders rgb;
    rgb.SetColorFromRGB(10, 20, 30);
    const uint32_t ends[3][2] = {{Opaque(0, 20, 30), Opaque(255, 20, 30)},
                                 {Opaque(10, 0, 30), Opaque(10, 255, 30)},
                                 {Opaque(10, 20, 0), Opaque(10, 20, 255)}};
    for (int row = 0; row < 3; ++row) {
        const TGPBitmap track = RowGradient(rgb.Sliders()[row]);
        EXPECT_EQ(track.GetPixel(0, 2), ends[row][0]) << row;
        // The last pixel lies one step short of the end, and one of 100 steps is about 2.55 in a
        // channel, hence the tolerance of 3.
        ExpectNearColor(track.GetPixel(99, 4), ends[row][1], 3, "row " + std::to_string(row));
    }
}

TEST(ColorSliders, HSBShowsAndRebuildsTheColour)
{
    THSBColorSliders hsb;
    Counter counter;
    counter.Attach(hsb);
    ShowExposed(hsb);
    hsb.SetColorFromRGB(255, 0, 0);
    EXPECT_EQ(Positions(hsb), (std::vector<int>{0, 100, 100}));
    EXPECT_EQ(hsb.GetColorARGB(), 0xFFFF0000u);
    counter.Changes = 0;
    hsb.Sliders()[0]->SetPosition(120);
    EXPECT_EQ(counter.Changes, 1);
    EXPECT_EQ(hsb.GetColorARGB(), 0xFF00FF00u);
    // A colour that does not survive whole-number HSB is replaced by the rebuilt one.
    hsb.SetColorFromRGB(10, 20, 31);
    const std::vector<int> rows = Positions(hsb);
    EXPECT_EQ(hsb.GetColorARGB(), HSB(rows[0], rows[1], rows[2]));
    EXPECT_NE(hsb.GetColorARGB(), Opaque(10, 20, 31));
}

TEST(ColorSliders, HSBRaisesOneChangePerMovedRow)
{
    // Colours set in turn; the model replays the three channel steps and counts the
    // rows that move, each rebuilding the colour from the positions.
    const uint32_t colors[] = {0xFF0000FFu, 0xFFC89664u, 0xFF0A141Fu, 0xFF7F7F7Fu,
                               0xFF00FF00u, 0xFFFFFFFFu, 0xFF123456u};
    THSBColorSliders hsb;
    Counter counter;
    counter.Attach(hsb);
    ShowExposed(hsb);
    // rows are the positions the control should show, held the channel bytes it should hold. Both
    // carry over from one colour to the next, because the control does the same.
    int rows[3] = {0, 0, 0};
    int held[3] = {0, 0, 0};
    int largest = 0;
    for (uint32_t color : colors) {
        counter.Changes = 0;
        const int set[3] = {Channel(color, 16), Channel(color, 8), Channel(color, 0)};
        int expected = 0;
        for (int channel = 0; channel < 3; ++channel) {
            held[channel] = set[channel];
            int target[3];
            // Targets are computed once per channel step, from the new channel and the bytes held
            // so far. Moving a row below changes held but not the targets of this step; the next
            // channel then starts from the rebuilt bytes.
            TConvertColor::RGBToHSB(held[0], held[1], held[2], target[0], target[1], target[2]);
            for (int row = 0; row < 3; ++row) {
                if (rows[row] == target[row])
                    continue;
                rows[row] = target[row];
                ++expected;
                // Rows that have not moved yet take part in the rebuild as well, so held may pass
                // through a colour that is neither the old nor the new one.
                TConvertColor::HSBToRGB(rows[0], rows[1], rows[2], held[0], held[1], held[2]);
            }
        }
        hsb.SetcolorARGB(color);
        EXPECT_EQ(counter.Changes, expected) << std::hex << color;
        EXPECT_EQ(Positions(hsb), (std::vector<int>{rows[0], rows[1], rows[2]}));
        EXPECT_EQ(hsb.GetColorARGB(), Opaque(held[0], held[1], held[2])) << std::hex << color;
        largest = std::max(largest, expected);
    }
    // More than 3 proves that some colour moved a row more than once, which a count per finished
    // colour would miss. The ceiling is 3 channel steps times 3 rows.
    EXPECT_GT(largest, 3);
    EXPECT_LE(largest, 9);
}

TEST(ColorSliders, BeforeTheFirstPaintTheBytesStayAsSet)
{
    THSBColorSliders hsb;
    Counter counter;
    counter.Attach(hsb);
    hsb.SetColorFromRGB(10, 20, 31);
    EXPECT_EQ(counter.Changes, 0);
    // 10, 20, 31 is the colour that comes back changed from a shown control, so equality shows
    // that no rebuild took place.
    EXPECT_EQ(hsb.GetColorARGB(), Opaque(10, 20, 31));
    int h = 0, s = 0, b = 0;
    TConvertColor::RGBToHSB(10, 20, 31, h, s, b);
    EXPECT_EQ(Positions(hsb), (std::vector<int>{h, s, b}));
    TRGBColorSliders rgb;
    counter.Attach(rgb);
    rgb.SetColorFromRGB(1, 2, 3);
    EXPECT_EQ(counter.Changes, 0);
    EXPECT_EQ(rgb.GetColorARGB(), 0xFF010203u);
}

TEST(ColorSliders, HSBGradientsFollowThePositions)
{
    THSBColorSliders hsb;
    hsb.Sliders()[0]->SetPosition(200);
    hsb.Sliders()[1]->SetPosition(60);
    hsb.Sliders()[2]->SetPosition(70);
    // Saturation 60 and brightness 70 do not enter here: the hue row runs through the pure
    // colours, whereas the two other rows hold the remaining positions fixed.
    const TGPBitmap hue = RowGradient(hsb.Sliders()[0]);
    // Stops fall on pixel round(at * 100): 0.166 goes to 17, and 0.999 would give 100, past the
    // edge, so it is held to 99. A pixel covers 3.6 degrees, and 60 degrees take a channel through
    // 255, so one pixel is about 15.3 steps.
    const std::pair<double, uint32_t> stops[] = {{0, 0xFFFF0000u},    {0.166, 0xFFFFFF00u}, {0.333, 0xFF00FF00u},
                                                 {0.5, 0xFF00FFFFu},  {0.666, 0xFF0000FFu}, {0.833, 0xFFFF00FFu},
                                                 {0.999, 0xFFFF0000u}};
    // One pixel of the hue row spans about 16 steps of a channel.
    for (const auto& [at, color] : stops)
        ExpectNearColor(hue.GetPixel(std::min(99, int(std::nearbyint(at * 100))), 2), color, 16,
                        "hue " + std::to_string(at));
    EXPECT_EQ(hue.GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(hue.GetPixel(50, 0), 0xFF00FFFFu);
    const TGPBitmap saturation = RowGradient(hsb.Sliders()[1]);
    EXPECT_EQ(saturation.GetPixel(0, 1), HSB(200, 0, 70));
    ExpectNearColor(saturation.GetPixel(99, 1), HSB(200, 100, 70), 3, "saturation");
    const TGPBitmap brightness = RowGradient(hsb.Sliders()[2]);
    EXPECT_EQ(brightness.GetPixel(0, 3), HSB(200, 60, 0));
    ExpectNearColor(brightness.GetPixel(99, 3), HSB(200, 60, 100), 3, "brightness");
}

TEST(ColorSliders, GrayShowsKAndReadsTheGrayOfThePosition)
{
    TGrayColorSliders gray;
    Counter counter;
    counter.Attach(gray);
    ShowExposed(gray);
    struct Case {
        uint32_t color;
        int k;
        int read;
    };
    // The bytes read back agree with 255 minus K * 2.55, rounded with halves to the even number: K
    // 64 gives 163.2, so 255 - 163 = 92; K 50 gives 127.5, so 255 - 128 = 127; K 70 gives 178.5,
    // so 255 - 178 = 77.
    const Case cases[] = {{0xFFFFFFFFu, 0, 255},
                          {0xFF000000u, 100, 0},
                          {0xFF808080u, 50, 127},
                          {0xFFFF0000u, 70, 77},
                          {0x00336699u, 64, 92}};
    for (const Case& c : cases) {
        gray.SetcolorARGB(c.color);
        EXPECT_EQ(gray.Sliders()[0]->GetPosition(), c.k) << std::hex << c.color;
        EXPECT_EQ(gray.GetR(), c.read);
        EXPECT_EQ(gray.GetG(), c.read);
        EXPECT_EQ(gray.GetB(), c.read);
        EXPECT_EQ(gray.GetColorARGB(), Opaque(c.read, c.read, c.read));
    }
    // White is K 0, where the row already stands, so the first of the five colours raises nothing.
    EXPECT_EQ(counter.Changes, 4);
    gray.SetG(255);
    EXPECT_EQ(gray.Sliders()[0]->GetPosition(), 0);
    const TGPBitmap track = RowGradient(gray.Sliders()[0]);
    EXPECT_EQ(track.GetPixel(0, 0), 0xFFFFFFFFu);
    ExpectNearColor(track.GetPixel(99, 0), 0xFF000000u, 3, "gray");
}

TEST(ColorSliders, ScrollEventsReachEveryRow)
{
    THSBColorSliders hsb;
    int starts = 0, ends = 0;
    hsb.SetOnScrollStart([&](QObject*) { ++starts; });
    hsb.SetOnScrollEnd([&](QObject*) { ++ends; });
    for (TGDITrackBarEdit* row : hsb.Sliders()) {
        ASSERT_TRUE(row->GetOnScrollStart());
        row->GetOnScrollStart()(row);
        row->GetOnScrollEnd()(row);
    }
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(ends, 3);
    ASSERT_TRUE(hsb.GetOnScrollEnd());
    hsb.GetOnScrollEnd()(nullptr);
    EXPECT_EQ(ends, 4);
    // Clearing it on the first row alone empties the control's getter, and it must be set again
    // before the drag.
    hsb.Sliders()[0]->SetOnScrollStart(nullptr);
    EXPECT_FALSE(hsb.GetOnScrollStart());
    // A real drag on a shown row raises them once each and moves the colour.
    ShowExposed(hsb);
    TGDITrackBar* track = hsb.Sliders()[0]->Track();
    hsb.SetOnScrollStart([&](QObject*) { ++starts; });
    QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, QPoint(40, 8));
    QTest::mouseMove(track, QPoint(60, 8));
    QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, QPoint(60, 8));
    EXPECT_EQ(starts, 4);
    EXPECT_EQ(ends, 5);
    // The thumb has 99 pixels of travel after a margin of 4: 56 * 360 / 99 = 203 in whole numbers.
    EXPECT_EQ(hsb.Sliders()[0]->GetPosition(), (60 - 4) * 360 / 99);
}

TEST(ColorSliders, Grabs)
{
    TRGBColorSliders rgb;
    THSBColorSliders hsb;
    TGrayColorSliders gray;
    ShowExposed(rgb);
    ShowExposed(hsb);
    ShowExposed(gray);
    rgb.SetColorFromRGB(200, 120, 40);
    hsb.SetColorFromRGB(200, 120, 40);
    gray.SetColorFromRGB(200, 120, 40);
    TGDITrackBar track;
    track.resize(108, 17);
    track.SetMin(-100);
    track.SetMax(100);
    ShowExposed(track);
    track.SetPosition(30);
    // Saving does not create directories, so the folder comes first. The pictures are for looking
    // at: the test checks that they were written, not their pixels.
    QDir().mkpath("shots");
    EXPECT_TRUE(rgb.grab().toImage().save("shots/sliders-rgb.png"));
    EXPECT_TRUE(hsb.grab().toImage().save("shots/sliders-hsb.png"));
    EXPECT_TRUE(gray.grab().toImage().save("shots/sliders-gray.png"));
    EXPECT_TRUE(track.grab().toImage().save("shots/trackbar-zero-mark.png"));
}

} // namespace velto
