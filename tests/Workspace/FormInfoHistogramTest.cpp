/*
 * Checks the two read-only panels: the Info panel shows pointer and colour data taken from the
 * coordinate subject, and the histogram panel counts the pixels of the selected window's picture.
 * The expected values come from a second source, either the arithmetic done in the test or the
 * Pillow library run through Python. Open and the later picture changes follow one path: set the
 * bitmap, render the window, then notify a subject, upon which the visible histogram recounts. The
 * drawing test at the end of the histogram cases needs no panel, since ChannelToBitmap works on
 * plain counts.
 */
#include "Workspace/FormHistogram.h"
#include "Workspace/FormInfo.h"

#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Platform/GPGraphics.h"
#include "Platform/GPPen.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QAction>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace velto {

namespace {

// A tool with the three optional columns of the Info panel.
class FlaggedTool : public test::FakeTool {
public:
    using FakeTool::FakeTool;
    bool HasAnchor() const override { return Anchor; }
    bool HasWidth() const override { return Width; }
    bool HasAngle() const override { return Angle; }
    // Plain fields, so that one tool can serve all rows of a case table by being changed between
    // notifications.
    bool Anchor = false, Width = false, Angle = false;
};

class InfoHistogramTest : public ::testing::Test {
protected:
    // ToolMngr is pointed at the fake before the panels are created, because the Info panel's
    // columns depend on its active tool. The main form is shown first and the histogram gets a
    // fixed size.
    void SetUp() override
    {
        TTimer::UseVirtualClock(true);
        Fixture = std::make_unique<test::WorkspaceFixture>();
        Fixture->Main.Form()->resize(800, 600);
        Fixture->Main.Form()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
        Fixture->Context->ToolMngr = &Fixture->ToolManager;
        Info = CreateForm<TfrmInfo>();
        Info->show();
        Histogram = CreateForm<TfrmHistogram>();
        Histogram->resize(250, 133);
        Histogram->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Histogram));
    }
    // Both panels go before the fixture whose managers they watch, and the real clock comes back
    // last.
    void TearDown() override
    {
        delete Histogram;
        delete Info;
        Fixture.reset();
        TTimer::UseVirtualClock(false);
    }
    // Takes a copy of the picture, so the caller's bitmap stays its own. Render(true) runs before
    // the notification, so that the histogram finds the new picture on the canvas and not the old
    // one.
    TfrmCanvas* Open(const TGPBitmap& picture)
    {
        EXPECT_TRUE(WinMngr->New({}));
        TfrmCanvas* wnd = WinMngr->Selected();
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(picture.GetWidth(), picture.GetHeight(), bc32Bits);
        doc->Selected()->FBitmap = picture.Clone();
        wnd->SetImage(std::move(doc));
        wnd->Render(true);
        SubjectMngr->FWindowSelected->Notify();
        return wnd;
    }
    // The order is median, mean, pixel count, deviation; the expected lists below depend on it.
    QStringList Stats() const
    {
        return {Histogram->Median->text(), Histogram->Mean->text(), Histogram->Pixels->text(), Histogram->Dev->text()};
    }
    // Formats as the panel does: 77 becomes 77.0, with the point replaced by the separator in use.
    static QString OneDecimal(double v)
    {
        QString text = QString::asprintf("%.1f", v);
        return text.replace('.', TNumericEdit::DecimalSeparator());
    }

    std::unique_ptr<test::WorkspaceFixture> Fixture;
    TfrmInfo* Info = nullptr;
    TfrmHistogram* Histogram = nullptr;
};

} // namespace

TEST_F(InfoHistogramTest, InfoShowsThePointerDataOfTheCoordinateSubject)
{
    FlaggedTool tool(Fixture->Log);
    TCoordinateChangedSubject& c = *SubjectMngr->FCoordinateChanged;
    // Joins fourteen texts in a fixed order: position, anchor, size, angle, length, RGB, then hue,
    // saturation and brightness. The expected strings have one word for each.
    const auto labels = [&] {
        QStringList texts;
        for (QLabel* l : {Info->PosX, Info->PosY, Info->AnchorX, Info->AnchorY, Info->Width, Info->Height, Info->Angle,
                          Info->Length, Info->R, Info->G, Info->B, Info->Hue, Info->Sat, Info->Br})
            texts << l->text();
        return texts.join(' ');
    };
    // Gives one digit per column, 1 when visible: column 5 follows HasWidth, column 4 HasAnchor
    // and column 2 HasAngle. A tool with only a width therefore gives "100".
    const auto shown = [&] {
        return QString("%1%2%3")
            .arg(Info->Columns[5]->isVisible())
            .arg(Info->Columns[4]->isVisible())
            .arg(Info->Columns[2]->isVisible());
    };
    struct Case {
        bool active, width, anchor, angle, outOfScope, down;
        QString columns, text;
    };
    const QString deg = QString(QChar(0x00B0));
    const QString sep = TNumericEdit::DecimalSeparator();
    // The rows in turn: without an active tool no column shows, whatever the flags say; a pressed
    // button fills all texts; a released one leaves position and colour but dashes for the rest; a
    // pointer out of scope dashes everything, even with the button down.
    const Case cases[] = {
        {false, true, true, true, false, true, "000",
         "12 34 3 4 10 31 63" + sep + "434948822922" + deg + " 32" + sep + "26 200 100 50 20 75 78"},
        {true, true, false, false, false, true, "100",
         "12 34 3 4 10 31 63" + sep + "434948822922" + deg + " 32" + sep + "26 200 100 50 20 75 78"},
        {true, false, true, true, false, false, "011", "12 34 - - - - - - 200 100 50 20 75 78"},
        {true, true, true, true, true, true, "111", "- - - - - - - - - - - - - -"},
    };
    // Every field of the subject is set again in each round, so no row depends on what the one
    // before it left.
    for (const Case& k : cases) {
        Fixture->ToolManager.Active = k.active ? &tool : nullptr;
        tool.Width = k.width;
        tool.Anchor = k.anchor;
        tool.Angle = k.angle;
        c.FOutOfScope = k.outOfScope;
        c.FIsMouseDown = k.down;
        c.FStart = {3, 4};
        c.FStop = {12, 34};
        c.FSize = {10, 31};
        // Carries two more digits than the text that is expected, so the panel's rounding is
        // tested as well.
        c.FAngle = 63.43494882292201;
        c.FLength = 32.26;
        c.FR = 200;
        c.FG = 100;
        c.FB = 50;
        c.FHue = 20;
        c.FSat = 75;
        c.FBr = 78;
        c.Notify();
        EXPECT_EQ(shown(), k.columns) << k.text.toStdString();
        EXPECT_EQ(labels(), k.text);
    }
    // The alpha 0x80 has no part in the result: FF8000 gives 255, 128, 0, an orange of hue 30 at
    // full saturation and brightness.
    Info->ShowColor(0x80FF8000u);
    EXPECT_EQ(QStringList({Info->R->text(), Info->G->text(), Info->B->text(), Info->Hue->text(), Info->Sat->text(),
                           Info->Br->text()}),
              QStringList({"255", "128", "0", "30", "100", "100"}));
    Info->ClearAll();
    EXPECT_EQ(Info->R->text(), "-");
}

TEST_F(InfoHistogramTest, CountsEqualPillowsMaskedHistogram)
{
    // Random colours, every third pixel fully transparent, others of any alpha.
    TGPBitmap picture = test::RandomBitmap(37, 23, 11);
    // Pixels where x + 2y divides by 3 lose their alpha but keep their colour, which would show in
    // the counts if transparent pixels were not skipped. Any other pixel that happens to have
    // alpha 0 is raised to 1, so the lowest visible alpha is likely to be met too.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            if ((x + 2 * y) % 3 == 0)
                picture.SetPixel(x, y, picture.GetPixel(x, y) & 0x00FFFFFFu);
            else if ((picture.GetPixel(x, y) >> 24) == 0)
                picture.SetPixel(x, y, picture.GetPixel(x, y) | 0x01000000u);
    Open(picture);
    const QString path = test::NewTempFolder() + "/h.png";
    ASSERT_TRUE(picture.Image().save(path, "PNG"));
    QByteArray out;
    // Needs Python 3 with Pillow at that path. The script builds a mask that is 255 wherever alpha
    // is above 0 and prints the masked histogram as one line of numbers.
    ASSERT_EQ(test::RunTool("/usr/bin/python3",
                            {"-c",
                             "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGBA')\n"
                             "mask = im.getchannel('A').point(lambda a: 255 if a > 0 else 0)\n"
                             "print(' '.join(map(str, im.convert('RGB').histogram(mask))))",
                             path},
                            &out),
              0);
    const QList<QByteArray> values = out.trimmed().split(' ');
    // 256 counts for red, then green, then blue, which is why green is read from 256 on and blue
    // from 512 on.
    ASSERT_EQ(values.size(), 768);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(Histogram->lstR[size_t(i)], values[i].toInt()) << i;
        EXPECT_EQ(Histogram->lstG[size_t(i)], values[256 + i].toInt()) << i;
        EXPECT_EQ(Histogram->lstB[size_t(i)], values[512 + i].toInt()) << i;
    }
    // Pix is the whole area, 851, with the transparent pixels included, although they are missing
    // from the counts.
    EXPECT_EQ(Histogram->Pix, 37 * 23);
}

TEST_F(InfoHistogramTest, StatisticsOfTheEdgeCasesAndARandomPicture)
{
    EXPECT_EQ(Stats(), QStringList({"-", "-", "-", "-"})) << "no window";

    // Fully transparent: empty, Median 255, every pixel counted.
    TfrmCanvas* wnd = Open(TGPBitmap(8, 6));
    EXPECT_EQ(Stats(), QStringList({"255", "-", "48", "-"}));
    // One opaque pixel of grey 77 (RGB histogram: (R + G + B) div 3).
    TGPBitmap one(8, 6);
    // (77 + 77 + 78) div 3 is 232 div 3, or 77, so the uneven blue tests the whole-number
    // division. The deviation is a dash, as a single value leaves n - 1 at 0.
    one.SetPixel(3, 2, 0xFF4D4D4Eu);
    wnd->GetImage()->Selected()->FBitmap = one.Clone();
    wnd->Render(true);
    // Changing the bitmap and rendering do not replace this notification: it is what makes the
    // panel recount.
    SubjectMngr->FImageChanged->Notify();
    EXPECT_EQ(Stats(), QStringList({"77", OneDecimal(77), "48", "-"}));

    // Random 64 x 64 against the statistics computed here.
    const TGPBitmap random = test::RandomBitmap(64, 64, 5);
    wnd->GetImage()->Selected()->FBitmap = random.Clone();
    wnd->Render(true);
    SubjectMngr->FImageChanged->Notify();
    for (THistogramType type : {THistogramType::htRGB, THistogramType::htRed, THistogramType::htLuminosity}) {
        std::array<int64_t, 256> counts{};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Read back from the canvas, so that the model counts the same rendered picture as
                // the panel.
                const uint32_t p = wnd->imgCanvas->Image()->GetBitmap()->GetPixel(x, y);
                if ((p >> 24) == 0)
                    continue;
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // The value counted is the whole-number mean of the channels for htRGB, the red
                // byte for htRed and the largest channel for htLuminosity. For 0xFF0A1E28 these
                // are 26, 10 and 40.
                const int v = type == THistogramType::htRGB   ? (r + g + b) / 3
                              : type == THistogramType::htRed ? r
                                                              : std::max({r, g, b});
                ++counts[size_t(v)];
            }
        double n = 0, sum = 0;
        for (int i = 0; i < 256; ++i) {
            n += double(counts[size_t(i)]);
            sum += double(i) * double(counts[size_t(i)]);
        }
        const double mean = sum / n;
        double squares = 0;
        for (int i = 0; i < 256; ++i)
            squares += double(counts[size_t(i)]) * (i - mean) * (i - mean);
        // Divides by n - 1, the sample deviation, not by n.
        const double dev = std::sqrt(squares / (n - 1));
        // The median: the first value whose running total reaches half the count.
        int median = 0;
        int64_t running = 0;
        // With 3 pixels at value 10 and 5 at value 20, half of 8 is 4: the total of 3 is passed
        // over and the walk stops at 20. The limit of 255 keeps the index inside the array.
        while (median < 255 && running + counts[size_t(median)] < int64_t(n) / 2)
            running += counts[size_t(median++)];
        Histogram->SetHistogramType(type);
        EXPECT_EQ(Stats(), QStringList({QString::number(median), OneDecimal(mean), "4096", OneDecimal(dev)}))
            << int(type);
        // CalculateChannelInfo takes 32-bit counts. Calling it directly checks the unrounded
        // numbers, which the one-decimal texts cannot.
        TfrmHistogram::TCounts counts32{};
        for (int i = 0; i < 256; ++i)
            counts32[size_t(i)] = int32_t(counts[size_t(i)]);
        const TChannelInfo info = TfrmHistogram::CalculateChannelInfo(counts32);
        EXPECT_NEAR(info.Mean, mean, 1e-9);
        EXPECT_NEAR(info.Dev, dev, 1e-9);
    }
    // Equal values: the rounding of the variance never gives NaN.
    TfrmHistogram::TCounts same{};
    same[200] = 1000000;
    const TChannelInfo info = TfrmHistogram::CalculateChannelInfo(same);
    EXPECT_EQ(info.Median, 200);
    EXPECT_EQ(info.Dev, 0);
}

TEST_F(InfoHistogramTest, AOneColourIconsBarReachesTheTopRow)
{
    TGPBitmap picture(16, 16);
    picture.Fill(0xFF102030u);
    Open(picture);
    // All 256 pixels share red 0x10, so the largest count is 256 and the mean over the 256
    // possible values is 1.
    EXPECT_EQ(Histogram->maxR, 256);
    EXPECT_EQ(Histogram->avgR, 1);
    TGPBitmap bitmap(256, 100);
    Histogram->HistogramToBitmap(bitmap, THistogramType::htRed);
    // Column 0x10 must be drawn from the bottom row, 99, to the top row, 0, as its count is the
    // maximum. Column 0x40 has no count and stays clear.
    EXPECT_GT(bitmap.GetPixel(0x10, 0) >> 24, 0u) << "the bar reaches the top row";
    EXPECT_GT(bitmap.GetPixel(0x10, 99) >> 24, 0u);
    EXPECT_EQ(bitmap.GetPixel(0x40, 50) >> 24, 0u) << "nothing where there are no counts";
    // The panel's picture: the 256 columns at the panel's width, on the button face.
    const TGPBitmap& shown = *Histogram->imgHist->GetBitmap();
    // Maps value 16 to the panel's scale: an image 128 wide has it at column 8, and one of 256 or
    // more at column 16.
    EXPECT_GT(shown.GetPixel(0x10 * std::min(Histogram->imgHist->width(), 256) / 256, 1), 0u);
}

TEST(HistogramPicture, TheBarsAreTheOnePixelStrokesOfTheCountsAndTheOutlineJoinsTheirTops)
{
    // Counts up to 500, so the scale is the largest count; empty runs at both ends and
    // in the middle.
    std::mt19937 random(7);
    // Values 0 to 9, 121 to 129 and 246 to 255 have no counts; the rest get 0 to 500 from a fixed
    // seed, so each run draws the same picture.
    TfrmHistogram::TCounts counts{};
    for (size_t i = 10; i < 246; ++i)
        counts[i] = (i > 120 && i < 130) ? 0 : int32_t(random() % 501);
    const int max = *std::max_element(counts.begin(), counts.end());
    const int h1 = 99;
    const uint32_t bar = 0x32FF0000u;
    // Every bar stroked on its own, one pixel wide, from the bottom row up.
    TGPBitmap expected(256, 100);
    {
        TGPGraphics canvas(expected);
        canvas.SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
        const TGPPen pen(bar, 1);
        for (int i = 0; i < 256; ++i) {
            // Scales the largest count to 99 rows: with a maximum of 500, a count of 250 gives
            // 49.5. The product is taken in 64 bits before the division. A zero is skipped, so
            // that no stroke of zero length is drawn.
            const float y = float(double(int64_t(counts[size_t(i)]) * h1) / double(max));
            if (y > 0)
                canvas.DrawLine(pen, float(i), float(h1), float(i), float(h1) - y);
        }
    }
    // The bars alone: the outline in a colour of no alpha.
    TGPBitmap bars(256, 100);
    TfrmHistogram::ChannelToBitmap(bars, counts, max, max, bar, 0x00000000u);
    int worst = 0;
    // Compares every byte of every pixel. A difference of 1 is allowed for rounding where the
    // alpha blending of the two ways of drawing may part.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 256; ++x)
            for (const int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((bars.GetPixel(x, y) >> shift) & 0xFF) -
                                                 int((expected.GetPixel(x, y) >> shift) & 0xFF)));
    EXPECT_LE(worst, 1);
    // One column from each end run, the last empty one before the first bar, and one in the middle
    // gap.
    for (const int x : {0, 9, 125, 250})
        for (int y = 0; y < 100; ++y)
            ASSERT_EQ(bars.GetPixel(x, y), 0u) << x << "," << y << ": no count, no bar";

    // With the outline: every column whose count or left neighbour's is above 0 has an
    // outline pixel at its top, darker than the bar alone.
    TGPBitmap picture(256, 100);
    TfrmHistogram::ChannelToBitmap(picture, counts, max, max, bar, 0xC8960000u);
    for (int x = 11; x < 246; ++x) {
        // A column needs an outline when its own count or its left neighbour's is above 0, since
        // the line between two tops ends in it. Starting at 11 keeps the neighbour within the
        // counted range.
        if (counts[size_t(x)] == 0 && counts[size_t(x - 1)] == 0)
            continue;
        // Row 0 is the top, so the largest count gives 0 and a count of 0 gives 99. The clamp
        // keeps the rounded row inside the bitmap.
        const int top = std::clamp(int(std::lround(h1 - double(counts[size_t(x)]) * h1 / max)), 0, h1);
        EXPECT_GT(picture.GetPixel(x, top) >> 24, bars.GetPixel(x, top) >> 24) << x;
    }
    EXPECT_EQ(picture.GetPixel(125, 50), 0u) << "nothing above an empty run";
}

TEST_F(InfoHistogramTest, AHiddenDockCountsNothingButHistogramToBitmapCountsAfresh)
{
    TGPBitmap red(4, 4);
    red.Fill(0xFFFF0000u);
    TfrmCanvas* wnd = Open(red);
    EXPECT_EQ(Histogram->lstR[255], 16);
    Fixture->Main.HistogramShown = false;
    // CountRuns is compared before and after, as unchanged counts alone would not show that no
    // work was done.
    const int runs = Histogram->CountRuns;
    TGPBitmap green(4, 4);
    green.Fill(0xFF00FF00u);
    wnd->GetImage()->Selected()->FBitmap = green.Clone();
    wnd->Render(true);
    SubjectMngr->FImageChanged->Notify();
    SubjectMngr->FWindowSelected->Notify();
    EXPECT_EQ(Histogram->CountRuns, runs) << "nothing recounts while hidden";
    EXPECT_EQ(Histogram->lstR[255], 16);
    TGPBitmap bitmap(256, 50);
    // Asking for the picture must recount even while the dock is hidden. The counts then move from
    // 16 full reds to 16 full greens.
    Histogram->HistogramToBitmap(bitmap, THistogramType::htGreen);
    EXPECT_EQ(Histogram->CountRuns, runs + 1);
    EXPECT_EQ(Histogram->lstG[255], 16);
    EXPECT_EQ(Histogram->lstR[255], 0);
}

TEST_F(InfoHistogramTest, ChannelAndStatisticsCommandsAreRememberedAndChecked)
{
    Histogram->actBlue->trigger();
    EXPECT_TRUE(Histogram->actBlue->isChecked());
    EXPECT_FALSE(Histogram->actRGB->isChecked());
    EXPECT_EQ(Histogram->Setting().HistogramType.Get(), THistogramType::htBlue);
    Histogram->actStatistics->trigger();
    EXPECT_TRUE(Histogram->pnlStat->isHidden());
    EXPECT_FALSE(Histogram->actStatistics->isChecked());
    // The fixture stays alive, so the new panel finds the settings that the old one left behind.
    delete Histogram;
    Histogram = CreateForm<TfrmHistogram>();
    EXPECT_TRUE(Histogram->actBlue->isChecked());
    EXPECT_TRUE(Histogram->pnlStat->isHidden());
    // A panel squeezed to nothing draws nothing and does not fail.
    Histogram->show();
    Histogram->resize(0, 0);
    QApplication::processEvents();
    // Called outright, so the empty size is tried even if the resize itself brought no redraw.
    Histogram->RefreshHistogram();
}

} // namespace velto
