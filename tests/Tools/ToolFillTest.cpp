/*
 * Drives the fill tool with mouse strokes and compares whole frames with ModelFill, an independent
 * breadth-first fill, and at tolerance 0 also with ImageMagick. Fixture24 supplies a picture whose
 * walls and greys separate right from wrong spreading. Windows are opened at 100 %, the tool is
 * selected, colours are set in the shared ColorMngr, and only then does the mouse press. The
 * history is shared as well, so step counts are compared with a count taken just before the
 * stroke.
 */
#include "Tools/ToolFill.h"

#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTPalette.h"
#include "Tools/FormToolFill.h"
#include "ToolsFixture.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace velto {

using test::Mouse;
using test::ToolsFixture;

namespace {

// Colours are written as 0xAARRGGBB throughout.
constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Green = 0xFF00FF00u;

// 24 x 24 white with a red wall at x = 8, a red ring around (15..19, 15..19) whose
// corner (14, 14) stays white (only a diagonal step leads in), and scattered greys near
// and far from white on both sides.
TGPBitmap Fixture24()
{
    TGPBitmap bitmap(24, 24);
    bitmap.Fill(White);
    for (int y = 0; y < 24; ++y)
        bitmap.SetPixel(8, y, Red);
    // Draws all four sides in one pass; the inside left over is 15..19 in both directions.
    for (int i = 14; i <= 20; ++i) {
        bitmap.SetPixel(i, 14, Red);
        bitmap.SetPixel(i, 20, Red);
        bitmap.SetPixel(14, i, Red);
        bitmap.SetPixel(20, i, Red);
    }
    // Has to follow the loop, which paints this corner red. The pixel then joins the white
    // outside, but its neighbours (15, 14) and (14, 15) are red, so a fill that moves in four
    // directions cannot reach (15, 15) from it.
    bitmap.SetPixel(14, 14, White);
    // Distances from white per channel: 0xFA is 5 off, 0xC0 is 63, 0x90 is 111, and 0xFFFFFFFE is
    // 1 off in blue alone. The last one catches a fill that is not exact at tolerance 0. (12, 4)
    // and (22, 9) lie right of the wall and (17, 17) inside the ring.
    const struct {
        int X, Y;
        uint32_t Color;
    } greys[] = {{2, 3, 0xFFFAFAFAu},  {5, 10, 0xFFC0C0C0u},  {3, 18, 0xFF909090u}, {6, 6, 0xFFFFFFFEu},
                 {12, 4, 0xFFFAFAFAu}, {17, 17, 0xFFC0C0C0u}, {22, 9, 0xFF909090u}, {1, 1, White}};
    for (const auto& grey : greys)
        bitmap.SetPixel(grey.X, grey.Y, grey.Color);
    return bitmap;
}

// The region a fill reaches: 4-connected pixels whose every channel lies within the
// tolerance of the start pixel's (t % of 255, to the nearest, a half to even).
TGPBitmap ModelFill(const TGPBitmap& Source, int X, int Y, int Tolerance, uint32_t Color)
{
    // Painting goes into a copy while all comparisons read Source, so pixels already filled cannot
    // influence the spread. The start point must lie inside the bitmap, as it is not checked here.
    TGPBitmap result = Source.Clone();
    // For example 30 % gives 76.5, which becomes 76 under the default rounding mode.
    const int limit = int(std::nearbyint(Tolerance * 255.0 / 100.0));
    const uint32_t seed = Source.GetPixel(X, Y);
    // Compares with the start pixel and not with the neighbour, so a slow run of shades cannot
    // carry the fill past the limit. The four shifts take in alpha too.
    auto near = [&](uint32_t p) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((p >> shift) & 0xFF) - int((seed >> shift) & 0xFF)) > limit)
                return false;
        return true;
    };
    std::vector<bool> seen(size_t(Source.GetWidth() * Source.GetHeight()));
    std::deque<std::pair<int, int>> queue{{X, Y}};
    // A pixel is marked when it is queued, not when it is painted. That keeps it from being queued
    // twice by different neighbours, and the loop ends even when Color equals the start colour.
    seen[size_t(Y * Source.GetWidth() + X)] = true;
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        result.SetPixel(x, y, Color);
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            // Must come before the index is formed: nx = -1 would otherwise address the end of the
            // previous row.
            if (nx < 0 || ny < 0 || nx >= Source.GetWidth() || ny >= Source.GetHeight())
                continue;
            const size_t at = size_t(ny * Source.GetWidth() + nx);
            if (!seen[at] && near(Source.GetPixel(nx, ny))) {
                seen[at] = true;
                queue.emplace_back(nx, ny);
            }
        }
    }
    return result;
}

class ToolFillTest : public ::testing::Test {
protected:
    // The cast gives null if triggering the action left some other kind of tool active.
    TToolFill* SelectFill()
    {
        Fixture.Palette->actFill->trigger();
        return dynamic_cast<TToolFill*>(Fixture.Tools->Tool());
    }
    // A window at 100 % on a copy of the bitmap, so control points are image points.
    TfrmCanvas* OpenBitmap(const TGPBitmap& Bitmap)
    {
        auto document = std::make_unique<TVTIcon>();
        document->AddNewImage(Bitmap.GetWidth(), Bitmap.GetHeight(), bc32Bits);
        // The frame made by AddNewImage gets a clone as its pixels, so strokes leave the caller's
        // bitmap intact for later comparison. The document itself is handed over to the window in
        // the next step.
        document->Selected()->FBitmap = Bitmap.Clone();
        TfrmCanvas* window = Fixture.Open(std::move(document));
        window->Zoom().SetZoom(100);
        return window;
    }
    // Returns the live bitmap of the selected frame; clone it to keep a state from before a
    // stroke.
    static TGPBitmap& Frame(TfrmCanvas* Window) { return Window->GetImage()->Selected()->FBitmap; }
    static int Steps() { return HistoryMngr->GetCount(); }
    static bool Same(const TGPBitmap& A, const TGPBitmap& B)
    {
        // The size test comes first because Differences walks A's dimensions and reads B at the
        // same coordinates.
        return A.GetWidth() == B.GetWidth() && A.GetHeight() == B.GetHeight() &&
               Differences(A.Image(), B.Image()).empty();
    }
    // The pixels where two pictures of one size differ, for the failure message.
    static std::string Differences(const QImage& A, const QImage& B)
    {
        // Stays empty for equal pictures. Each differing pixel adds its position and both ARGB
        // values in hex, such as " (3,4) ffffffff/ff00ff00".
        std::string text;
        for (int y = 0; y < A.height(); ++y)
            for (int x = 0; x < A.width(); ++x)
                if (A.pixel(x, y) != B.pixel(x, y))
                    text += QStringLiteral(" (%1,%2) %3/%4")
                                .arg(x)
                                .arg(y)
                                .arg(A.pixel(x, y), 8, 16, QLatin1Char('0'))
                                .arg(B.pixel(x, y), 8, 16, QLatin1Char('0'))
                                .toStdString();
        return text;
    }

    ToolsFixture Fixture;
};

} // namespace

TEST_F(ToolFillTest, TheFillStartsAtThePressAndUsesTheButtonsColour)
{
    TGPBitmap halves(16, 16);
    halves.Fill(White);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            halves.SetPixel(x, y, Red);
    TfrmCanvas* window = OpenBitmap(halves);
    ASSERT_NE(SelectFill(), nullptr);
    ColorMngr->SetFGColor(Green);
    ColorMngr->SetBGColor(0xFF0000FFu);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    const int steps = Steps();
    // Press in the white half, release in the red one: a fill started from the release point would
    // recolour the wrong side. (0, 0) and (7, 15) are opposite corners of the white half, so both
    // green means it was covered end to end.
    mouse.Drag({2, 2}, {12, 12});
    EXPECT_EQ(Frame(window).GetPixel(0, 0), Green);
    EXPECT_EQ(Frame(window).GetPixel(7, 15), Green);
    EXPECT_EQ(Frame(window).GetPixel(8, 0), Red) << "the release point's area stays";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(THistoryManager::GetImageIndex("actFill"), 15);

    mouse.Drag({12, 3}, {12, 3}, Qt::RightButton);
    EXPECT_EQ(Frame(window).GetPixel(15, 15), 0xFF0000FFu) << "the right button fills with the background";
    EXPECT_EQ(Frame(window).GetPixel(0, 0), Green);
    // Reads the canvas image instead of the frame, to see that the change reached the display too.
    EXPECT_EQ(window->imgCanvas->Image()->GetBitmap()->GetPixel(15, 15), 0xFF0000FFu) << "the window rendered";
}

TEST_F(ToolFillTest, AtToleranceZeroTheFillEqualsImageMagicksFloodfill)
{
    // The comparison needs an external program, so without it the test is skipped and not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const TGPBitmap source = Fixture24();
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.png"));
    const QString out = dir.filePath(QStringLiteral("out.png"));
    ASSERT_TRUE(source.Image().save(in));
    // One start in each closed area: left of the wall, right of it, and inside the ring.
    for (const QPoint seed : {QPoint(1, 1), QPoint(10, 3), QPoint(16, 16)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(seed.x()).arg(seed.y()).toStdString());
        QProcess convert;
        // Arguments go to the program as a list without a shell, so the # and the spaces need no
        // quoting.
        convert.start(QStringLiteral("convert"),
                      {in, QStringLiteral("-fuzz"), QStringLiteral("0"), QStringLiteral("-fill"),
                       QStringLiteral("#00FF00"), QStringLiteral("-draw"),
                       QStringLiteral("color %1,%2 floodfill").arg(seed.x()).arg(seed.y()), out});
        // Also false when the program could not be started or needs longer than 30 seconds.
        ASSERT_TRUE(convert.waitForFinished(30000));
        ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
        const QImage peer = QImage(out).convertToFormat(QImage::Format_ARGB32);

        // A new window for each start point, because the previous fill has changed its frame.
        TfrmCanvas* window = OpenBitmap(source);
        SelectFill()->Panel()->barTolerance->SetPosition(0);
        ColorMngr->SetFGColor(Green);
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        mouse.Drag({seed.x(), seed.y()}, {seed.x(), seed.y()});
        // Guards the pixel walk below, which relies on equal sizes.
        ASSERT_EQ(peer.size(), Frame(window).Image().size());
        EXPECT_EQ(Differences(Frame(window).Image(), peer), "");
        // Ties the model to the same result, which backs its use at tolerances where no outside
        // program is asked.
        EXPECT_TRUE(Same(Frame(window), ModelFill(source, seed.x(), seed.y(), 0, Green)));
    }
}

TEST_F(ToolFillTest, AToleranceOfThirtyPercentSpreadsOverNearColoursOnly)
{
    const TGPBitmap source = Fixture24();
    TfrmCanvas* window = OpenBitmap(source);
    SelectFill()->Panel()->barTolerance->SetPosition(30);
    ColorMngr->SetFGColor(Green);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({1, 1}, {1, 1});
    // The limit is 76 here. Grey 0xC0 is 255 - 192 = 63 away and is taken; 0x90 is 255 - 144 = 111
    // away and is not. The grey at (12, 4) is only 5 away, yet the red column at x = 8 cuts it
    // off.
    EXPECT_TRUE(Same(Frame(window), ModelFill(source, 1, 1, 30, Green)));
    EXPECT_EQ(Frame(window).GetPixel(5, 10), Green) << "a grey 63 away is near";
    EXPECT_EQ(Frame(window).GetPixel(3, 18), 0xFF909090u) << "a grey 111 away is not";
    EXPECT_EQ(Frame(window).GetPixel(12, 4), 0xFFFAFAFAu) << "the wall holds";
}

TEST_F(ToolFillTest, WithASelectionOnlySelectedPixelsChangeAndHalfSelectedByHalf)
{
    TGPBitmap white(16, 16);
    white.Fill(White);
    TfrmCanvas* window = OpenBitmap(white);
    TSelection& selection = *window->GetImage()->FSelection;
    selection.CreateEmptyMask(16, 16);
    // Columns 0 to 3 are fully selected, 4 to 7 by 128 of 255, and the rest stay unselected.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            selection.FMask.SetPixel(x, y, x < 4 ? 0xFFFFFFFFu : 0xFF808080u);
    selection.CreateMaskRegion(100);
    SelectFill();
    ColorMngr->SetFGColor(Red);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    // Pressed outside the selection on purpose: the fill still spreads over the whole white area,
    // and the mask only decides how much of it is written.
    mouse.Drag({12, 12}, {12, 12});
    EXPECT_EQ(Frame(window).GetPixel(1, 1), Red);
    EXPECT_EQ(Frame(window).GetPixel(12, 12), White) << "an unselected pixel keeps its colour";
    // Red over white at 128/255 leaves green and blue at 255 - 128 = 127, while red is 255 in both
    // colours. One step of rounding is allowed.
    const uint32_t half = Frame(window).GetPixel(5, 5);
    EXPECT_EQ(half >> 16 & 0xFF, 0xFFu);
    EXPECT_NEAR(int(half >> 8 & 0xFF), 127, 1);
    EXPECT_NEAR(int(half & 0xFF), 127, 1);
}

TEST_F(ToolFillTest, APressBesideTheFrameOrARelaseWithoutAPressChangesNothing)
{
    TGPBitmap white(16, 16);
    white.Fill(White);
    TfrmCanvas* window = OpenBitmap(white);
    TToolFill* fill = SelectFill();
    ColorMngr->SetFGColor(Red);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    const int steps = Steps();
    // Far outside, the first column past the right edge, and a negative x. All are released inside
    // at (3, 3), so the press alone must decide.
    for (const QPoint at : {QPoint(100, 100), QPoint(16, 3), QPoint(-3, 5)}) {
        mouse.Drag(at, {3, 3});
        EXPECT_TRUE(fill->WasCanceled());
    }
    // Calls the tool directly, as a release with no press before it.
    fill->MouseUp(Qt::LeftButton, {}, 3, 3);
    EXPECT_TRUE(Same(Frame(window), white));
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ToolFillTest, UndoAndRedoRestoreTheExactPixelsOfEveryKindOfFrame)
{
    enum class Kind { Bits32, Bits8, Layered };
    // Each kind runs through the same steps in a window of its own.
    for (const Kind kind : {Kind::Bits32, Kind::Bits8, Kind::Layered}) {
        SCOPED_TRACE(int(kind));
        std::unique_ptr<TVTMultiImage> document;
        if (kind == Kind::Layered) {
            document = std::make_unique<TVTLayeredImage>();
            // Two frames, so undo has to restore the right one among several.
            document->AddNewImage(16, 16, bc32Bits);
            document->AddNewImage(16, 16, bc32Bits);
        } else {
            document = std::make_unique<TVTIcon>();
            document->AddNewImage(16, 16, kind == Kind::Bits8 ? bc8Bits : bc32Bits);
        }
        TVTImage* frame = document->Selected();
        // With a palette the area takes one of its entries, alpha forced to opaque, so the fill
        // starts from a colour the frame can hold.
        const uint32_t first = frame->HasPalette() ? frame->FPalette->GetPalette(1) | 0xFF000000u : 0xFF204060u;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                frame->FBitmap.SetPixel(x, y, (x < 10 && y < 10) ? first : 0xFF000000u);
        TfrmCanvas* window = Fixture.Open(std::move(document));
        window->Zoom().SetZoom(100);
        // The state the document came in with, as opening it records.
        HistoryMngr->AddToHistory("frmMain", "actOpen", htImage);
        // Cloned because Frame gives the live bitmap, which the stroke is about to change.
        const TGPBitmap before = Frame(window).Clone();
        SelectFill();
        ColorMngr->SetFGColor(0xFF3377CCu);
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        mouse.Drag({2, 2}, {2, 2});
        const TGPBitmap after = Frame(window).Clone();
        // If the fill did nothing, the undo and redo checks would pass without proving anything.
        // The result is recorded and not compared with the fill colour, since a palette frame may
        // hold another shade.
        ASSERT_FALSE(Same(after, before));
        HistoryMngr->Undo();
        // The frame is looked up again through the window, so the check does not rely on undo
        // keeping the same bitmap object.
        EXPECT_TRUE(Same(Frame(window), before));
        HistoryMngr->Redo();
        EXPECT_TRUE(Same(Frame(window), after));
        window->SetModified(false);
        window->close();
    }
}

TEST_F(ToolFillTest, AQuickMaskFillOnAnEightBitFrameKeepsOnlyPaletteColours)
{
    auto document = std::make_unique<TVTIcon>();
    document->AddNewImage(16, 16, bc8Bits);
    TVTImage* frame = document->Selected();
    const uint32_t entry = frame->FPalette->GetPalette(0) | 0xFF000000u;
    // One flat palette colour, so the press at (4, 4) can reach the whole frame.
    frame->FBitmap.Fill(entry);
    TfrmCanvas* window = Fixture.Open(std::move(document));
    window->Zoom().SetZoom(100);
    window->SetQuickMaskMode(true);
    // Everything is selected after the mode is switched on, and the stroke is expected in the
    // frame, not only in the mask.
    window->GetImage()->FSelection->SelectAll(16, 16);
    SelectFill();
    ColorMngr->SetFGColor(0xFF123457u);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    const int steps = Steps();
    mouse.Drag({4, 4}, {4, 4});
    EXPECT_EQ(Steps(), steps + 1);
    std::vector<uint32_t> palette;
    // Palette entries and pixels both get alpha set to 0xFF, so the search compares colour alone.
    for (int i = 0; i < frame->FPalette->Count(); ++i)
        palette.push_back(frame->FPalette->GetPalette(i) | 0xFF000000u);
    const TGPBitmap& pixels = window->GetImage()->Selected()->FBitmap;
    EXPECT_NE(pixels.GetPixel(4, 4), entry) << "the fill worked on the frame";
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_NE(std::find(palette.begin(), palette.end(), pixels.GetPixel(x, y) | 0xFF000000u), palette.end())
                << x << "," << y;
    window->SetQuickMaskMode(false);
}

TEST_F(ToolFillTest, TheToleranceIsKeptForTheNextFill)
{
    SelectFill()->Panel()->barTolerance->SetPosition(42);
    Fixture.Palette->actZoom->trigger();
    // Tool and panel are fetched again after the switch to zoom, so the value has to come from
    // what was kept, not from an old pointer.
    EXPECT_EQ(SelectFill()->Panel()->GetTolerance(), 42);
}

} // namespace velto
