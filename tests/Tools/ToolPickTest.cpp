/*
 * Checks what the colour picker reads under the pointer and where a click sends that colour.
 * Hovering fills the panel's labels and swatch; a click passes the colour to the colour manager,
 * to the recording palette or, for the dialog picker, to the recording adjustments. The source of
 * the colour depends on the window: the frame, the composite of a layered document, or the mask in
 * quick-mask mode. Some clicks also bring back the previous tool, so those tests select another
 * tool before the picker.
 */
#include "Tools/ToolPick.h"

#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Tools/FormToolPick.h"
#include "Tools/ToolFill.h"
#include "ToolsFixture.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace velto {

using test::Mouse;
using test::RecordingAdjustments;
using test::RecordingPalette;
using test::ToolsFixture;

namespace {

// Plugs two recorders into the workspace context so that tests can see which calls a pick makes.
// Here Palette is the recorder of colours, while Fixture.Palette carries the tool actions and the
// colour swatches.
class ToolPickTest : public ::testing::Test {
protected:
    ToolPickTest()
    {
        Fixture.Workspace.Context->Palette = &Palette;
        Fixture.Workspace.Context->AdjustMngr = &Adjustments;
    }
    // This body runs before the members are destroyed, so the context has let go of both recorders
    // by the time they and the fixture go away.
    ~ToolPickTest() override
    {
        Fixture.Workspace.Context->Palette = nullptr;
        Fixture.Workspace.Context->AdjustMngr = nullptr;
    }
    TToolPick* SelectPick()
    {
        Fixture.Palette->actColPicker->trigger();
        return dynamic_cast<TToolPick*>(Fixture.Tools->Tool());
    }
    // A 16 x 16 window at 100 %: control points are image points.
    TfrmCanvas* OpenPixels(const std::vector<uint32_t>& Row)
    {
        auto document = std::make_unique<TVTIcon>();
        document->AddNewImage(16, 16, bc32Bits);
        TGPBitmap& bitmap = document->Selected()->FBitmap;
        bitmap.Fill(0xFFFFFFFFu);
        // The given colours fill the start of the top row and the remaining pixels stay white, so
        // pixel (x, 0) shows Row[x].
        for (size_t x = 0; x < Row.size(); ++x)
            bitmap.SetPixel(int(x), 0, Row[x]);
        TfrmCanvas* window = Fixture.Open(std::move(document));
        window->Zoom().SetZoom(100);
        return window;
    }
    static QStringList Shown(const TfrmToolPick& Panel)
    {
        QStringList texts;
        for (const QLabel* label :
             {Panel.lblR, Panel.lblG, Panel.lblB, Panel.lblA, Panel.lblH, Panel.lblS, Panel.lblBr})
            texts << label->text();
        return texts;
    }

    // Members are destroyed in reverse order, so the recorders declared before the fixture outlive
    // it.
    RecordingPalette Palette;
    RecordingAdjustments Adjustments;
    ToolsFixture Fixture;
};

} // namespace

TEST_F(ToolPickTest, ThePanelShowsTheColourUnderThePointerInBothModels)
{
    // H, S and B as colorsys.rgb_to_hsv gives them, hue in whole degrees, the others in
    // whole percent, each to the nearest.
    struct Row {
        uint32_t Pixel;
        QStringList Shown;
    };
    // In the first row the channels span 51 to 204: saturation is 153 / 204 = 75 %, brightness 204
    // / 255 = 80 %, and the hue is 60 * (4 - 51 / 153) = 220. In the last row the hue comes out at
    // -10.6 and wraps to 349. The second row shows that alpha does not scale the other values.
    const std::vector<Row> rows = {
        {0xFF3366CCu, {"51", "102", "204", "255", "220", "75", "80"}},
        {0x80FF8000u, {"255", "128", "0", "128", "30", "100", "100"}},
        {0x00000000u, {"0", "0", "0", "0", "0", "0", "0"}},
        {0xFFC81E3Cu, {"200", "30", "60", "255", "349", "85", "78"}},
    };
    std::vector<uint32_t> pixels;
    for (const Row& row : rows)
        pixels.push_back(row.Pixel);
    TfrmCanvas* window = OpenPixels(pixels);
    TfrmToolPick& panel = *SelectPick()->Panel();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    for (size_t x = 0; x < rows.size(); ++x) {
        SCOPED_TRACE(x);
        mouse.Move({int(x), 0});
        EXPECT_EQ(Shown(panel), rows[x].Shown);
        EXPECT_EQ(panel.colColor->ColorARGB(), rows[x].Pixel);
    }
    panel.cbIgnoreAlpha->setChecked(true);
    // The move makes the panel read the pixel again under the new option.
    mouse.Move({1, 0});
    EXPECT_EQ(panel.lblA->text(), "-");
    EXPECT_EQ(panel.colColor->ColorARGB(), 0xFFFF8000u) << "the colour is taken opaque";
    EXPECT_EQ(panel.lblR->text(), "255");

    mouse.Move({40, 40});
    EXPECT_EQ(panel.colColor->ColorARGB(), 0x00000000u) << "beside the frame nothing is read";
    EXPECT_EQ(Shown(panel), QStringList({"-", "-", "-", "-", "-", "-", "-"}));
    // Back over the frame first, so the labels hold values that leaving has to clear.
    mouse.Move({0, 0});
    mouse.Leave();
    EXPECT_EQ(panel.lblR->text(), "-");
}

TEST_F(ToolPickTest, ALayeredDocumentIsReadFromItsComposite)
{
    auto document = std::make_unique<TVTLayeredImage>();
    document->AddNewImage(16, 16, bc32Bits);
    document->AddNewImage(16, 16, bc32Bits);
    // Layer 0 is the top: transparent over an opaque blue.
    document->GetImage(0)->FBitmap.Fill(0x00000000u);
    document->GetImage(1)->FBitmap.Fill(0xFF1E90FFu);
    // The transparent layer is the selected one, so reading it instead of the composite would show
    // zeros.
    document->Select(0);
    TfrmCanvas* window = Fixture.Open(std::move(document));
    window->Zoom().SetZoom(100);
    TfrmToolPick& panel = *SelectPick()->Panel();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Move({5, 5});
    EXPECT_EQ(Shown(panel), QStringList({"30", "144", "255", "255", "210", "88", "100"}));
}

TEST_F(ToolPickTest, ClicksSetTheSelectedOrTheBackgroundColourAndTheShiftClickGoesBack)
{
    TfrmCanvas* window = OpenPixels({0xFF3366CCu, 0xFF808080u});
    // The fill tool is active before the picker, which makes it the tool that Shift+click has to
    // bring back.
    Fixture.Palette->actFill->trigger();
    SelectPick();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    const int steps = HistoryMngr->GetCount();

    ColorMngr->SetSelectedColor(0);
    mouse.Drag({0, 0}, {0, 0});
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF3366CCu) << "a click without a move picks its pixel";
    EXPECT_EQ(Palette.Selected, std::vector<uint32_t>({0xFF3366CCu}));
    EXPECT_EQ(Fixture.Palette->colFG->ColorARGB(), 0xFF3366CCu);

    ColorMngr->SetSelectedColor(1);
    mouse.Drag({1, 0}, {1, 0});
    EXPECT_EQ(ColorMngr->BGColor(), 0xFF808080u) << "with the background selected a click sets it";
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF3366CCu);
    mouse.Drag({0, 0}, {0, 0}, Qt::RightButton);
    EXPECT_EQ(ColorMngr->BGColor(), 0xFF3366CCu);
    // The third entry after the two left clicks: the palette is told of a pick when it changes the
    // selected swatch, whichever button made it.
    EXPECT_EQ(Palette.Selected.size(), 3u) << "the background is the selected swatch";
    ColorMngr->SetSelectedColor(0);
    // With the foreground selected, a right click still sets the background, but the palette hears
    // nothing and the count stays at 3.
    mouse.Drag({1, 0}, {1, 0}, Qt::RightButton);
    EXPECT_EQ(ColorMngr->BGColor(), 0xFF808080u) << "a right click always sets the background";
    EXPECT_EQ(Palette.Selected.size(), 3u);
    EXPECT_EQ(Fixture.Palette->colBG->ColorARGB(), 0xFF808080u);

    mouse.Drag({40, 40}, {40, 40});
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF3366CCu) << "a click beside the frame picks nothing";

    mouse.Drag({1, 0}, {1, 0}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF808080u);
    ASSERT_NE(dynamic_cast<TToolFill*>(Fixture.Tools->Tool()), nullptr) << "Shift+click goes back";
    EXPECT_EQ(HistoryMngr->GetCount(), steps) << "and records no step";
    ToolsFixture::FlushDeferred();
    // A real fill shows that the tool brought back works and that the Shift+click left no
    // unfinished gesture behind.
    mouse.Drag({5, 5}, {5, 5});
    EXPECT_EQ(HistoryMngr->GetCount(), steps + 1) << "the next fill records its step";
}

TEST_F(ToolPickTest, InQuickMaskModeThePickerReadsTheMasksGrey)
{
    TfrmCanvas* window = OpenPixels({0xFF3366CCu});
    window->SetQuickMaskMode(true);
    TfrmToolPick& panel = *SelectPick()->Panel();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Move({0, 0});
    EXPECT_EQ(panel.colColor->ColorARGB(), 0xFF000000u) << "no mask reads black";
    TSelection& selection = *window->GetImage()->FSelection;
    selection.CreateEmptyMask(16, 16);
    // The mask is changed behind the panel's back, so another move over the same pixel is needed
    // before the swatch can show the new grey.
    selection.FMask.SetPixel(0, 0, 0xFF404040u);
    mouse.Move({0, 0});
    EXPECT_EQ(panel.colColor->ColorARGB(), 0xFF404040u);
    mouse.Drag({0, 0}, {0, 0});
    EXPECT_EQ(ColorMngr->GetColor(), 0xFF404040u);
    EXPECT_TRUE(Palette.Selected.empty()) << "the palette is not asked in quick-mask mode";
    window->SetQuickMaskMode(false);
}

TEST_F(ToolPickTest, ThePickerForDialogsHandsTheColourBackOnALeftClickOnly)
{
    TfrmCanvas* window = OpenPixels({0xFF3366CCu, 0x80FF8000u});
    // The zoom tool is active before the loop, and each pass ends with it active again, so every
    // form starts from the same previous tool.
    Fixture.Palette->actZoom->trigger();
    const struct {
        TPickerForm Form;
        const char* Call;
    } rows[] = {{pfTransparentColor, "TransparentColor"},
                {pfReplaceColor1, "ReplaceColor"},
                {pfReplaceColor2, "ReplaceColor2"},
                {pfReplacePixel1, "ReplacePixel"},
                {pfReplacePixel2, "ReplacePixel2"}};
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Call);
        Adjustments.Calls.clear();
        Fixture.Tools->SelectColorPickerForForms(row.Form);
        auto* picker = dynamic_cast<TToolPickForForm*>(Fixture.Tools->Tool());
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->PickerForm(), row.Form);
        EXPECT_EQ(picker->Cursor(), 5);
        // The dialog picker has no key name, which sets it apart from the zoom tool checked after
        // the left click.
        EXPECT_TRUE(picker->KeyName().isEmpty());
        mouse.Drag({1, 0}, {1, 0}, Qt::RightButton);
        EXPECT_TRUE(Adjustments.Calls.isEmpty()) << "right clicks are ignored";
        EXPECT_EQ(Fixture.Tools->Tool(), picker);
        mouse.Drag({1, 0}, {1, 0});
        // The colour arrives with its alpha of 0x80 intact. This click also replaces the tool, so
        // the next check asks for the current one instead of using the picker pointer.
        EXPECT_EQ(Adjustments.Calls, QStringList({QStringLiteral("%1 80ff8000").arg(row.Call)}));
        EXPECT_EQ(Fixture.Tools->Tool()->KeyName(), "actZoom") << "the previous tool is back";
        ToolsFixture::FlushDeferred();
    }
}

} // namespace velto
