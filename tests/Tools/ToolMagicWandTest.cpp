/*
 * Checks the magic wand's mask against a flood fill written here independently of the tool. Both
 * are turned into text of the same layout, one character per pixel and a line break per row, so
 * whole masks compare as strings. Clicks pass through the canvas at several zoom levels, and the
 * panel decides whether a region replaces, extends or reduces the selection. The remaining tests
 * cover clicks that must change nothing, moving the outline, and the stored panel settings.
 */
#include "Tools/ToolMagicWand.h"

#include "SelectionToolsSupport.h"
#include "Tools/FormToolMagicWand.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>

namespace velto {

using test::CanvasAt;
using test::MaskText;
using test::Mouse;
using test::Steps;
using test::ToolsFixture;

namespace {

constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t Blue = 0xFF0000FFu;

// White with blue staircases: white cells that touch only across a blue corner, and a
// near-white pixel that tolerance 0 leaves out.
TGPBitmap Fixture20()
{
    TGPBitmap bitmap(20, 20);
    bitmap.Fill(White);
    // Each row i gets blue at i and i + 1, so consecutive rows share a column and the stairs form
    // one 4-connected wall. It cuts the white into an upper right and a lower left part, and a
    // seed on the wall itself, such as (9, 9), selects the stairs.
    for (int i = 0; i < 20; ++i) {
        bitmap.SetPixel(i, i, Blue);
        if (i + 1 < 20)
            bitmap.SetPixel(i + 1, i, Blue);
    }
    // This wall starts at row 12, so the white to its left is still joined to the rest through the
    // rows above. A fill that starts at (3, 16) has to go around it.
    for (int y = 12; y < 20; ++y)
        bitmap.SetPixel(4, y, Blue);
    bitmap.SetPixel(15, 3, 0xFFFEFFFFu);
    bitmap.SetPixel(2, 16, Blue);
    return bitmap;
}

// The 4-connected pixels of exactly the seed's colour, as mask text.
std::string Region(const TGPBitmap& Bitmap, int X, int Y)
{
    const int w = Bitmap.GetWidth(), h = Bitmap.GetHeight();
    // Each row takes w + 1 characters, the last being the line break, so pixel (x, y) sits at y *
    // (w + 1) + x. The seed must lie inside the bitmap.
    std::string text(size_t((w + 1) * h), '.');
    for (int y = 0; y < h; ++y)
        text[size_t(y * (w + 1) + w)] = '\n';
    const uint32_t seed = Bitmap.GetPixel(X, Y);
    std::deque<std::pair<int, int>> queue{{X, Y}};
    text[size_t(Y * (w + 1) + X)] = '#';
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || Bitmap.GetPixel(nx, ny) != seed)
                continue;
            char& cell = text[size_t(ny * (w + 1) + nx)];
            if (cell != '#') {
                // A cell is marked when it is queued, not when it is taken out, so no pixel enters
                // the queue twice and the loop ends.
                cell = '#';
                queue.emplace_back(nx, ny);
            }
        }
    }
    return text;
}

std::string Combine(std::string A, const std::string& B, char Mark)
{
    // Both texts must have the same size. With '#' the result is the union and with '.' it is A
    // without B: "#." and ".#" give "##" or "#.". Line breaks are kept because B holds no '#'
    // there.
    for (size_t i = 0; i < A.size(); ++i)
        if (B[i] == '#')
            A[i] = Mark;
    return A;
}

class ToolMagicWandTest : public ::testing::Test {
protected:
    TToolMagicWand* SelectWand(TSelectionType Mode, int Tolerance = 0)
    {
        // The tool has to be current before its panel can be set; mode and tolerance are then
        // changed through the controls, as a user would.
        Fixture.Palette->actMagicWand->trigger();
        auto* wand = dynamic_cast<TToolMagicWand*>(Fixture.Tools->Tool());
        wand->Panel()->Modes.Click(Mode);
        wand->Panel()->barTolerance->SetPosition(Tolerance);
        return wand;
    }
    static void Click(const CanvasAt& Canvas, QPoint Pixel)
    {
        Mouse mouse(Canvas.Image());
        // The image pixel is converted to a canvas position at the current zoom, so tests can name
        // pixels whatever the scale.
        const QPoint at = Canvas.At(Pixel.x(), Pixel.y());
        mouse.Enter(at);
        mouse.Move(at);
        mouse.Press(at);
        mouse.Release(at);
    }

    ToolsFixture Fixture;
};

} // namespace

TEST_F(ToolMagicWandTest, AtToleranceZeroTheMaskIsTheFourConnectedRegion)
{
    const TGPBitmap source = Fixture20();
    // The seeds cover both white parts, a start behind the short wall and the blue stairs.
    for (const QPoint seed : {QPoint(12, 2), QPoint(2, 12), QPoint(6, 3), QPoint(3, 16), QPoint(9, 9)}) {
        SCOPED_TRACE(std::to_string(seed.x()) + "," + std::to_string(seed.y()));
        CanvasAt canvas(Fixture, source, 300);
        SelectWand(stNew);
        const int steps = Steps();
        Click(canvas, seed);
        EXPECT_EQ(MaskText(canvas.Selection()), Region(source, seed.x(), seed.y()));
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(test::LastStepKey(), "actMagicWand");
        // The window is closed and deferred deletions run before the next pass, so that each seed
        // starts on a fresh canvas.
        canvas.Window->close();
        ToolsFixture::FlushDeferred();
    }
}

TEST_F(ToolMagicWandTest, AddKeepsSubtractRemovesAndUndoRestores)
{
    const TGPBitmap source = Fixture20();
    CanvasAt canvas(Fixture, source, 100);
    TToolMagicWand* wand = SelectWand(stNew);
    Click(canvas, {12, 2});
    const std::string first = MaskText(canvas.Selection());
    wand->Panel()->Modes.btnAddSel->click();
    Click(canvas, {2, 12});
    // The two regions lie on opposite sides of the stairs, so adding must keep the first while a
    // plain new selection would lose it.
    const std::string both = Combine(first, Region(source, 2, 12), '#');
    EXPECT_EQ(MaskText(canvas.Selection()), both);
    wand->Panel()->Modes.btnSubSel->click();
    Click(canvas, {12, 2});
    EXPECT_EQ(MaskText(canvas.Selection()), Combine(both, Region(source, 12, 2), '.'));
    // Three clicks made three steps: the first undo brings back the region just subtracted, the
    // second takes away the added one, and redo puts it back.
    HistoryMngr->Undo();
    EXPECT_EQ(MaskText(canvas.Selection()), both);
    HistoryMngr->Undo();
    EXPECT_EQ(MaskText(canvas.Selection()), first);
    HistoryMngr->Redo();
    EXPECT_EQ(MaskText(canvas.Selection()), both);
}

TEST_F(ToolMagicWandTest, TheReleasedPixelCountsAndEscapeDoesNotCancel)
{
    const TGPBitmap source = Fixture20();
    CanvasAt canvas(Fixture, source, 200);
    SelectWand(stNew);
    Mouse mouse(canvas.Image());
    mouse.Enter(canvas.At(12, 2));
    mouse.Move(canvas.At(12, 2));
    // Press and release fall in different white parts, so the final mask shows which of the two
    // points seeded the fill. Escape is held for a while in between and must have no effect.
    mouse.Press(canvas.At(12, 2));
    mouse.Move(canvas.At(2, 12));
    QTest::keyPress(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    TTimer::AdvanceClock(200);
    QTest::keyRelease(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    mouse.Release(canvas.At(2, 12));
    EXPECT_EQ(MaskText(canvas.Selection()), Region(source, 2, 12));
}

TEST_F(ToolMagicWandTest, AClickInsideInNewModeOrAReleaseBesideTheFrameChangesNothing)
{
    const TGPBitmap source = Fixture20();
    CanvasAt canvas(Fixture, source, 400);
    TToolMagicWand* wand = SelectWand(stNew);
    Click(canvas, {12, 2});
    const std::string selected = MaskText(canvas.Selection());
    const int steps = Steps();
    Click(canvas, {13, 2});
    // A press inside the selection in new mode starts a move. Released without movement it leaves
    // neither a changed mask nor a history step.
    EXPECT_TRUE(wand->MoveMode);
    EXPECT_EQ(MaskText(canvas.Selection()), selected);
    EXPECT_EQ(Steps(), steps);

    for (const TSelectionType mode : {stNew, stAdd, stSubtract}) {
        wand->Panel()->Modes.Click(mode);
        Mouse mouse(canvas.Image());
        // The frame is 20 pixels wide, so column 21 lies beyond its last column, 19.
        const QPoint beside = canvas.At(21, 5);
        mouse.Move(beside);
        mouse.Press(beside);
        mouse.Release(beside);
        EXPECT_EQ(MaskText(canvas.Selection()), selected);
        EXPECT_EQ(Steps(), steps);
    }
    EXPECT_TRUE(Fixture.Dialogs.Messages.empty());

    // A drag of the outline moves the mask.
    wand->Panel()->Modes.Click(stNew);
    Mouse mouse(canvas.Image());
    mouse.Move(canvas.At(13, 2));
    mouse.Press(canvas.At(13, 2));
    mouse.Move(canvas.At(12, 4));
    mouse.Release(canvas.At(12, 4));
    EXPECT_EQ(Steps(), steps + 1);
    // The drag shifts the mask by (-1, +2). Pixel (18, 2) now holds what was selected at (19, 0),
    // while (19, 0) would have to come from (20, -2), outside the frame, and so is empty.
    EXPECT_TRUE(canvas.Selection().IsPTInRgn(18, 2));
    EXPECT_FALSE(canvas.Selection().IsPTInRgn(19, 0));
}

TEST(FormToolMagicWand, ThePanelSharesTheSelectionSectionClamped)
{
    // The settings text has to be there when the fixture is built, so this test makes its own.
    // Stored type 1 reads as stAdd, and 250 is clamped to 100.
    ToolsFixture fixture("[FormToolSelection]\nSelectionType=1\nMagicWandTolerance=250\n");
    fixture.Palette->actMagicWand->trigger();
    auto* panel = static_cast<TfrmToolMagicWand*>(fixture.Tools->Tool()->ToolForm());
    EXPECT_EQ(panel->SelectionType(), stAdd);
    EXPECT_EQ(panel->GetTolerance(), 100);
    panel->barTolerance->SetPosition(37);
    panel->Modes.btnSubSel->click();
    fixture.Palette->actSelRectangle->trigger();
    fixture.Palette->actMagicWand->trigger();
    // Switching away and back makes a new tool with a new panel, so the pointer is fetched again;
    // the values survive through the settings section.
    panel = static_cast<TfrmToolMagicWand*>(fixture.Tools->Tool()->ToolForm());
    EXPECT_EQ(panel->SelectionType(), stSubtract);
    EXPECT_EQ(panel->GetTolerance(), 37);
}

} // namespace velto
