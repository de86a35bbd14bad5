/*
 * Drives the blur and sharpen tools with simulated mouse strokes and compares the frame with
 * kernel values worked out separately, by TProcessFilter on the start picture or by Pillow. The
 * fixture registers recording versions of both tools, which note the corner of each dab in a list
 * the fixture owns; together with a clone of the dab, that list tells which pixels a stroke should
 * have filtered. Dab pixels with alpha above 128 filter, the rest leave the frame as it is. Tests
 * that paint open a window first, then select and set up the tool, and only then send mouse
 * events.
 */
#include "Tools/ToolBlur.h"

#include "Model/Selection.h"
#include "PaintTestSupport.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"
#include "Tools/FormToolBlur.h"
#include "Tools/ToolManager.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QFile>

namespace velto {

using test::Mouse;

namespace {

// A tool of the blur family that notes the top-left corner of every dab it lays.
template <class Base> class Recording : public Base {
public:
    explicit Recording(std::vector<TPoint>& Corners) : FCorners(Corners) {}
    void DrawBrush(int& X, int& Y, bool Dynamic, bool Show) override
    {
        // X and Y go in by reference, so the corner is noted after the base call, with the values
        // that call left in them.
        Base::DrawBrush(X, Y, Dynamic, Show);
        FCorners.push_back({X, Y});
    }

private:
    // The list belongs to the fixture and is not emptied here, so corners of successive strokes
    // pile up until a test clears it.
    std::vector<TPoint>& FCorners;
};

class ToolBlurTest : public test::PaintToolTest {
protected:
    ToolBlurTest()
    {
        Fixture.Tools->RegisterTool(TToolClass::tcBlur,
                                    [this] { return std::make_unique<Recording<TToolBlur>>(Corners); });
        Fixture.Tools->RegisterTool(TToolClass::tcSharpen,
                                    [this] { return std::make_unique<Recording<TToolSharpen>>(Corners); });
    }
    TToolBlur* Select(QAction* Action, int Size, int Level)
    {
        // A sharpen tool passes the cast too, since it is also a TToolBlur. With a tool outside
        // the family the result is null and no setting is touched.
        Action->trigger();
        auto* blur = dynamic_cast<TToolBlur*>(Fixture.Tools->Tool());
        if (blur) {
            blur->Panel()->barSize->SetPosition(Size);
            blur->Panel()->SizeChanged();
            blur->Panel()->barLevel->SetPosition(Level);
        }
        return blur;
    }
    // White with a black vertical line at x = 10.
    static TGPBitmap LinePicture()
    {
        TGPBitmap bitmap = Filled(21, 21, 0xFFFFFFFFu);
        for (int y = 0; y < 21; ++y)
            bitmap.SetPixel(10, y, 0xFF000000u);
        return bitmap;
    }

    std::vector<TPoint> Corners;
};

// Weights can be negative, so they are added up as int. A sharpen kernel of eight -1 and a centre
// of 12 gives 4; with a divisor of 4, a flat area of value v becomes (12v - 8v) / 4 = v. Only a
// kernel whose sum equals its divisor keeps flat areas unchanged in this way.
int Sum(const TFilterRecord& Filter)
{
    int sum = 0;
    for (const auto& row : Filter.Matrix)
        for (int16_t weight : row)
            sum += weight;
    return sum;
}

} // namespace

TEST_F(ToolBlurTest, EveryKernelSumsToItsDivisorAndOtherLevelsTakeLevelTwo)
{
    TToolBlur* blur = Select(Fixture.Palette->actBlur, 10, 2);
    ASSERT_NE(blur, nullptr);
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(Sum(blur->GetFilter(level)), blur->GetFilter(level).Divide) << "blur " << level;
    EXPECT_EQ(blur->GetFilter(1).Divide, 32);
    EXPECT_EQ(blur->GetFilter(3).Divide, 64);
    // Pins the layout of the 5x5 kernel: the middle of its top row 0, 1, 2, 1, 0.
    EXPECT_EQ(blur->GetFilter(3).Matrix[0][2], 2);
    // The values lie just below, just above and far below the valid levels 1 to 3.
    for (int other : {0, 4, -7})
        EXPECT_EQ(blur->GetFilter(other), blur->GetFilter(2));
    TToolBlur* sharpen = Select(Fixture.Palette->actSharpen, 10, 2);
    ASSERT_NE(dynamic_cast<TToolSharpen*>(sharpen), nullptr);
    EXPECT_EQ(sharpen->KeyName(), "actSharpen");
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(Sum(sharpen->GetFilter(level)), sharpen->GetFilter(level).Divide) << "sharpen " << level;
    EXPECT_EQ(sharpen->GetFilter(0), sharpen->GetFilter(2));
    EXPECT_EQ(sharpen->GetFilter(2).Matrix[2][2], 16);
}

TEST_F(ToolBlurTest, ALineSpreadsOncePerStrokeAndAgainInASecondStroke)
{
    TfrmCanvas* window = OpenBitmap(LinePicture());
    TToolBlur* blur = Select(Fixture.Palette->actBlur, 15, 2);
    blur->Panel()->Brush().MakeBrushNormal();
    // Cloned after MakeBrushNormal, so that the alphas tested below are those of the dab the
    // stroke lays.
    const TGPBitmap dab = blur->Panel()->Brush().Brush().Clone();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({10, 10}, {10, 10});
    const TGPBitmap once = Frame(window).Clone();
    // The picture is grey, so the lowest channel alone shows the change: the white neighbour must
    // darken, and the black line must lighten.
    EXPECT_LT(once.GetPixel(11, 10) & 0xFF, 0xFFu) << "the line spread";
    EXPECT_GT(once.GetPixel(10, 10) & 0xFF, 0u);
    // Back and forth over the spot in one stroke: where the first dab filtered, every
    // pixel keeps what one pass gave, however often later dabs cover it.
    auto sameUnderTheDab = [&](const TGPBitmap& frame) {
        // A dab of 15 centred at (10, 10) has its corner at 10 - 7 = 3, hence the offset from dab
        // to frame coordinates. Pixels with alpha of 128 or less are left out, because the first
        // dab did not filter them.
        int differing = 0;
        for (int j = 0; j < dab.GetHeight(); ++j)
            for (int i = 0; i < dab.GetWidth(); ++i)
                if ((dab.GetPixel(i, j) >> 24) > 128)
                    differing += frame.GetPixel(3 + i, 3 + j) != once.GetPixel(3 + i, 3 + j);
        return differing;
    };
    mouse.Drag({10, 10}, {10, 10});
    const TGPBitmap twice = Frame(window).Clone();
    EXPECT_NE(twice.GetPixel(12, 10), once.GetPixel(12, 10)) << "a second stroke blurs further";
    // A new window is needed because the first one has already been blurred twice. The moves stay
    // within two points of the press, so later dabs overlap the first one heavily, and any
    // repeated filtering would show as a difference from the single pass.
    TfrmCanvas* fresh = OpenBitmap(LinePicture());
    Mouse second(fresh->imgCanvas->Image());
    second.Enter();
    second.Press({10, 10});
    for (const int x : {12, 8, 10, 11, 9, 10})
        second.Move({x, 10});
    second.Release({10, 10});
    EXPECT_EQ(sameUnderTheDab(Frame(fresh)), 0);
}

TEST_F(ToolBlurTest, AStrokeOfManyDabsGivesEachCoveredPixelItsKernelValueOverTheStartCopy)
{
    // Colour under transparent pixels and a path that crosses itself: every pixel under
    // the inner part of any dab equals the kernel applied to the picture as the stroke
    // found it, every other pixel stays.
    TGPBitmap start = test::RandomBitmap(48, 32, 23);
    // Clearing just the alpha keeps the colour underneath. In each row one pixel in seven becomes
    // transparent, at a position that shifts from row to row.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            if ((x * 3 + y) % 7 == 0)
                start.SetPixel(x, y, start.GetPixel(x, y) & 0x00FFFFFFu);
    ASSERT_NE(Setting, nullptr);
    // The setting is shared beyond this test, so its value is kept here and put back after the
    // last case.
    const bool onAlpha = Setting->FilterOnAlpha;
    const struct {
        QAction* Action;
        int Level;
        bool OnAlpha;
    } cases[] = {{Fixture.Palette->actBlur, 3, true},
                 {Fixture.Palette->actBlur, 1, false},
                 {Fixture.Palette->actSharpen, 2, true},
                 {Fixture.Palette->actSharpen, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("level %1 on alpha %2").arg(c.Level).arg(c.OnAlpha).toStdString());
        Setting->FilterOnAlpha = c.OnAlpha;
        TfrmCanvas* window = OpenBitmap(start);
        TToolBlur* tool = Select(c.Action, 9, c.Level);
        ASSERT_NE(tool, nullptr);
        // A spacing of 20 puts the dabs of size 9 closer together than they are wide, so many
        // pixels are covered several times.
        tool->Panel()->Brush().SetSpacing(20);
        tool->Panel()->RefreshBrush();
        tool->Panel()->Brush().MakeBrushNormal();
        const TGPBitmap dab = tool->Panel()->Brush().Brush().Clone();
        // Corners left from the case before would mark pixels this stroke never touched.
        Corners.clear();
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        mouse.Press({6, 6});
        for (const QPoint point : {QPoint{40, 6}, QPoint{6, 20}, QPoint{42, 26}, QPoint{20, 2}, QPoint{24, 30}})
            mouse.Move(point);
        mouse.Release({24, 30});
        ASSERT_GT(Corners.size(), 30u);
        const TFilterRecord kernel = tool->GetFilter(c.Level);
        TGPBitmap expected = start.Clone();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x)
                for (const TPoint& corner : Corners)
                    if ((dab.GetPixel(x - corner.X, y - corner.Y) >> 24) > 128) {
                        // The kernel reads the start picture and not the one being built, so the
                        // order of the dabs has no influence. A further dab over this pixel would
                        // give the same value, so the search stops at the first.
                        expected.SetPixel(x, y, TProcessFilter().ProcessPixel(x, y, start, kernel, c.OnAlpha));
                        break;
                    }
        EXPECT_EQ(Differences(Frame(window), expected), "");
        window->SetModified(false);
        window->close();
    }
    Setting->FilterOnAlpha = onAlpha;
}

TEST_F(ToolBlurTest, ThePixelsUnderTheDabsSoftRimStay)
{
    TfrmCanvas* window = OpenBitmap(LinePicture());
    // A dab of 21 centred at (10, 10) has its corner at (0, 0), so below, dab and frame share
    // their coordinates.
    TToolBlur* blur = Select(Fixture.Palette->actBlur, 21, 2);
    blur->Panel()->Brush().MakeBrushNormal();
    const TGPBitmap dab = blur->Panel()->Brush().Brush().Clone();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({10, 10}, {10, 10});
    int rim = 0;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            const int alpha = int(dab.GetPixel(x, y) >> 24);
            if (alpha <= 128) {
                ASSERT_EQ(Frame(window).GetPixel(x, y), LinePicture().GetPixel(x, y)) << x << "," << y;
                // Columns 9 to 11 are those a 3x3 kernel would change around the line at 10.
                // Without counting rim pixels there, the test could pass on white areas that no
                // blur alters.
                rim += alpha > 0 && x >= 9 && x <= 11;
            }
        }
    EXPECT_GT(rim, 0) << "the rim crosses the line's neighbourhood";
}

TEST_F(ToolBlurTest, InteriorPixelsEqualPillowsKernelFilter)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no python3";
    TGPBitmap source = test::RandomBitmap(24, 24, 17);
    // The script converts to RGB and drops alpha, so the source is made opaque to keep alpha out
    // of the result.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            source.SetPixel(x, y, source.GetPixel(x, y) | 0xFF000000u);
    const QString folder = test::NewTempFolder();
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(source, png));
    ASSERT_TRUE(test::WriteAll(folder + "/in.png", png));
    // Each string holds the arguments of Pillow's Kernel: size, weights row by row, and divisor.
    // They are written out here instead of being read from the tool, so a wrong weight in the tool
    // shows up.
    const struct {
        QAction* Action;
        int Level;
        const char* Kernel;
        int Size;
    } cases[] = {{Fixture.Palette->actBlur, 1, "(3,3),[1,3,1,3,16,3,1,3,1],32", 3},
                 {Fixture.Palette->actBlur, 2, "(3,3),[1,2,1,2,2,2,1,2,1],14", 3},
                 {Fixture.Palette->actSharpen, 3, "(3,3),[-1,-1,-1,-1,12,-1,-1,-1,-1],4", 3},
                 {Fixture.Palette->actBlur, 3, "(5,5),[0,1,2,1,0,1,4,6,4,1,2,6,8,6,2,1,4,6,4,1,0,1,2,1,0],64", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kernel);
        const QString script = QStringLiteral("from PIL import Image, ImageFilter\n"
                                              "im = Image.open('%1/in.png').convert('RGB')\n"
                                              "k = ImageFilter.Kernel(%2)\n"
                                              "im.filter(k).save('%1/out.png')\n")
                                   .arg(folder, QLatin1String(c.Kernel));
        QByteArray out;
        ASSERT_EQ(test::RunTool("/usr/bin/python3", {"-c", script}, &out), 0) << out.constData();
        const std::optional<TGPBitmap> peer = TPngCodec::Decode(test::ReadAll(folder + "/out.png"));
        ASSERT_TRUE(peer);
        TfrmCanvas* window = OpenBitmap(source);
        // Centred at (12, 12), a dab of 40 spans -8 to 31, so its inner part covers all compared
        // pixels in one go.
        Select(c.Action, 40, c.Level);
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        mouse.Drag({12, 12}, {12, 12});
        // Away from the picture's edge, where the two treat the border alike.
        const int margin = c.Size / 2 + 1;
        // The margin is 2 for a 3x3 kernel and 3 for a 5x5 one, so no compared pixel reads beyond
        // the picture. The tolerance of 1 leaves room for different rounding.
        for (int y = margin; y < 24 - margin; ++y)
            for (int x = margin; x < 24 - margin; ++x)
                for (int shift = 0; shift < 24; shift += 8)
                    ASSERT_NEAR(int((Frame(window).GetPixel(x, y) >> shift) & 0xFF),
                                int((peer->GetPixel(x, y) >> shift) & 0xFF), 1)
                        << x << "," << y << " shift " << shift;
        window->SetModified(false);
        window->close();
    }
}

TEST_F(ToolBlurTest, InQuickMaskModeTheMaskIsBlurred)
{
    TfrmCanvas* window = OpenBitmap(LinePicture());
    window->SetQuickMaskMode(true);
    TSelection& selection = *window->GetImage()->FSelection;
    // No mask is created by hand: the fill relies on quick mask mode having given the selection
    // one of the frame's size.
    selection.FMask.Fill(0xFF000000u);
    for (int y = 0; y < 21; ++y)
        selection.FMask.SetPixel(10, y, 0xFFFFFFFFu);
    Select(Fixture.Palette->actBlur, 15, 2);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({10, 10}, {10, 10});
    // The mask's strength is read from its red channel. Column 11 was black, so a value above 0
    // must come from the white line beside it.
    EXPECT_GT((selection.FMask.GetPixel(11, 10) >> 16) & 0xFF, 0u) << "the edge softened";
    EXPECT_EQ(Differences(Frame(window), LinePicture()), "");
    window->SetQuickMaskMode(false);
}

} // namespace velto
