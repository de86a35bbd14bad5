#include "Model/VTLayeredImage.h"
#include "Model/VTPalette.h"
#include "PaintTestSupport.h"
#include "Processing/Widgets/BrushManager.h"
#include "Processing/Widgets/FormBrushes.h"
#include "Services/Core/Utilities.h"
#include "Tools/FormToolBlur.h"
#include "Tools/FormToolBrush.h"
#include "Tools/FormToolEraser.h"
#include "Tools/FormToolPencil.h"
#include "Tools/ToolBlur.h"
#include "Tools/ToolBrush.h"
#include "Tools/ToolEraser.h"
#include "Tools/ToolPencil.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/PanelSeams.h"

#include <QComboBox>
#include <QDir>
#include <QTest>
#include <QToolButton>

namespace velto {

namespace {

// The workspace manager: counts the requests for the Brushes panel.
class RecordingWorkspace : public IWorkspaceManager {
public:
    bool LocalToolBarVisible() const override { return false; }
    void ShowBrushesPanel() override { ++Shown; }
    int Shown = 0;
};

class PaintPanelsTest : public test::PaintToolTest {
protected:
    template <class Tool> Tool* Select(QAction* Action)
    {
        Action->trigger();
        return dynamic_cast<Tool*>(Fixture.Tools->Tool());
    }
    // Another tool, so the panel goes and writes its section.
    void Leave() { Fixture.Palette->actZoom->trigger(); }
};

} // namespace

TEST_F(PaintPanelsTest, EverySettingsSectionRoundTrips)
{
    TfrmTools& palette = *Fixture.Palette;
    {
        TfrmToolBrush* panel = Select<TToolBrush>(palette.actBrush)->Panel();
        EXPECT_EQ(panel->barSize->GetPosition(), 50) << "the default size";
        panel->barSize->SetPosition(33);
        panel->btnAirBrush->click();
        Leave();
        panel = Select<TToolBrush>(palette.actBrush)->Panel();
        EXPECT_EQ(panel->barSize->GetPosition(), 33);
        EXPECT_EQ(panel->Brush().Size(), 33);
        EXPECT_TRUE(panel->btnAirBrush->isChecked());
        EXPECT_TRUE(panel->Timer1.GetEnabled());
        panel->btnAirBrush->click();
    }
    {
        TfrmToolPencil* panel = Select<TToolPencil>(palette.actPencil)->Panel();
        EXPECT_EQ(panel->barSize->GetPosition(), 1);
        EXPECT_TRUE(panel->btnCircle->isChecked());
        panel->btnSquare->click();
        panel->barSize->SetPosition(7);
        Leave();
        panel = Select<TToolPencil>(palette.actPencil)->Panel();
        EXPECT_TRUE(panel->btnSquare->isChecked());
        EXPECT_EQ(panel->Brush().GetWidth(), 7);
        EXPECT_EQ(panel->Brush().GetPixel(0, 0) >> 24, 0xFFu) << "a square stamp";
    }
    {
        TfrmToolEraser* panel = Select<TToolEraser>(palette.actEraser)->Panel();
        EXPECT_EQ(panel->GetHardness(), 100);
        panel->barSize->SetPosition(12);
        panel->barHardness->SetPosition(40);
        Leave();
        panel = Select<TToolEraser>(palette.actColEraser)->Panel();
        panel->barTolerance->SetPosition(15);
        EXPECT_EQ(panel->Brush().Size(), 12);
        EXPECT_EQ(panel->GetHardness(), 40);
        Leave();
        panel = Select<TToolEraser>(palette.actDarken)->Panel();
        EXPECT_EQ(panel->GetTolerance(), 15);
    }
    {
        TfrmToolBlur* panel = Select<TToolBlur>(palette.actBlur)->Panel();
        EXPECT_EQ(panel->GetLevel(), 2);
        panel->barLevel->SetPosition(3);
        panel->barSize->SetPosition(21);
        Leave();
        panel = Select<TToolBlur>(palette.actSharpen)->Panel();
        EXPECT_EQ(panel->GetLevel(), 3);
        EXPECT_EQ(panel->Brush().Size(), 21);
    }
}

TEST_F(PaintPanelsTest, SizeStepsMoveEveryPaintingSizeAlsoWithTheBarHidden)
{
    TfrmTools& palette = *Fixture.Palette;
    QWidget* bar = AppContext->MainWindow().ToolProperties();
    ASSERT_NE(bar, nullptr);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "bar hidden" : "bar shown");
        bar->setVisible(!hidden);
        auto* brush = Select<TToolBrush>(palette.actBrush);
        brush->Panel()->barSize->SetPosition(20);
        brush->Panel()->SizeChanged();
        palette.actIncBrush->trigger();
        EXPECT_GT(brush->Panel()->Brush().Size(), 20);
        EXPECT_EQ(brush->Panel()->Brush().Size(), brush->Panel()->barSize->GetPosition());
        auto* pencil = Select<TToolPencil>(palette.actPencil);
        pencil->Panel()->barSize->SetPosition(5);
        pencil->Panel()->SizeChanged();
        palette.actDecBrush->trigger();
        EXPECT_LT(pencil->Panel()->Brush().GetWidth(), 5);
        EXPECT_EQ(pencil->Panel()->Brush().GetWidth(), pencil->Panel()->barSize->GetPosition());
        auto* eraser = Select<TToolEraser>(palette.actEraser);
        const int before = eraser->Panel()->Brush().Size();
        palette.actIncBrush->trigger();
        EXPECT_GT(eraser->Panel()->Brush().Size(), before);
        auto* blur = Select<TToolBlur>(palette.actBlur);
        const int blurBefore = blur->Panel()->Brush().Size();
        palette.actDecBrush->trigger();
        EXPECT_LT(blur->Panel()->Brush().Size(), blurBefore);
    }
    bar->setVisible(true);
}

TEST_F(PaintPanelsTest, ADoubleClickOnAPreviewAsksForTheBrushesPanel)
{
    RecordingWorkspace workspace;
    IWorkspaceManager* old = Fixture.Workspace.Context->WorkspaceMngr;
    Fixture.Workspace.Context->WorkspaceMngr = &workspace;
    TfrmTools& palette = *Fixture.Palette;
    QTest::mouseDClick(Select<TToolBrush>(palette.actBrush)->Panel()->imgBrush, Qt::LeftButton);
    QTest::mouseDClick(Select<TToolEraser>(palette.actEraser)->Panel()->imgBrush, Qt::LeftButton);
    QTest::mouseDClick(Select<TToolBlur>(palette.actBlur)->Panel()->imgBrush, Qt::LeftButton);
    EXPECT_EQ(workspace.Shown, 3);
    Fixture.Workspace.Context->WorkspaceMngr = old;
}

TEST_F(PaintPanelsTest, TheBrushPanelPreviewShowsTheDabInTheForegroundColour)
{
    auto* brush = Select<TToolBrush>(Fixture.Palette->actBrush);
    ColorMngr->SetFGColor(0xFF20C040u);
    const TGPBitmap* preview = brush->Panel()->imgBrush->GetBitmap();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetWidth(), 33);
    EXPECT_EQ(preview->GetPixel(16, 16), 0xFF20C040u);
    EXPECT_EQ(preview->GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(brush->Panel()->cmbBlendModes->count(), BlendModeCount);
}

} // namespace velto

namespace velto {

TEST_F(PaintPanelsTest, EveryPaintingStrokeIsOneStepThatUndoAndRedoReplay)
{
    TfrmTools& palette = *Fixture.Palette;
    enum class Kind { Bits32, Bits8, Layered };
    for (QAction* action : {palette.actBrush, palette.actPencil, palette.actEraser, palette.actColEraser,
                            palette.actBrighten, palette.actDarken, palette.actBlur, palette.actSharpen})
        for (const Kind kind : {Kind::Bits32, Kind::Bits8, Kind::Layered}) {
            SCOPED_TRACE(action->objectName().toStdString() + " kind " + std::to_string(int(kind)));
            std::unique_ptr<TVTMultiImage> document;
            if (kind == Kind::Layered) {
                document = std::make_unique<TVTLayeredImage>();
                document->AddNewImage(16, 16, bc32Bits);
                document->AddNewImage(16, 16, bc32Bits);
            } else {
                document = std::make_unique<TVTIcon>();
                document->AddNewImage(16, 16, kind == Kind::Bits8 ? bc8Bits : bc32Bits);
            }
            // Grey with a white column: something for every tool to change.
            for (int i = 0; i < document->GetImageCount(); ++i) {
                TGPBitmap& bitmap = document->GetImage(i)->FBitmap;
                bitmap.Fill(0xFF808080u);
                for (int y = 0; y < 16; ++y)
                    bitmap.SetPixel(8, y, 0xFFFFFFFFu);
            }
            TfrmCanvas* window = Fixture.Open(std::move(document));
            window->Zoom().SetZoom(100);
            HistoryMngr->AddToHistory("frmMain", "actOpen", htImage);
            TVTMultiImage* doc = window->GetImage();
            const int otherIndex = doc->SelectedIndex() == 0 ? 1 : 0;
            const TGPBitmap other = kind == Kind::Layered ? doc->GetImage(otherIndex)->FBitmap.Clone() : TGPBitmap();
            const TGPBitmap before = Frame(window).Clone();
            action->trigger();
            if (auto* panel = dynamic_cast<ISizeBarPanel*>(Fixture.Tools->Tool()->ToolForm())) {
                panel->SizeBar()->SetPosition(7);
                panel->SizeChanged();
            }
            ColorMngr->SetFGColor(action == palette.actColEraser ? 0xFF808080u : 0xC03377CCu);
            test::Mouse mouse(window->imgCanvas->Image());
            mouse.Enter();
            const int steps = Steps();
            mouse.Drag({4, 4}, {12, 9});
            ASSERT_EQ(Steps(), steps + 1);
            EXPECT_EQ(HistoryMngr->Steps().back().Section, "frmTools");
            EXPECT_EQ(HistoryMngr->Steps().back().Key, action->objectName());
            EXPECT_EQ(THistoryManager::GetImageIndex(action->objectName()), action->property("imageIndex").toInt());
            const TGPBitmap after = Frame(window).Clone();
            ASSERT_NE(Differences(after, before), "");
            if (kind == Kind::Bits8) {
                const TVTImage* frame = doc->Selected();
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x) {
                        bool found = false;
                        for (int i = 0; i < frame->FPalette->Count(); ++i)
                            found |= (frame->FPalette->GetPalette(i) & 0xFFFFFFu) == (after.GetPixel(x, y) & 0xFFFFFFu);
                        ASSERT_TRUE(found) << x << "," << y;
                    }
            } else if (kind == Kind::Layered) {
                EXPECT_EQ(Differences(doc->GetImage(otherIndex)->FBitmap, other), "");
            }
            HistoryMngr->Undo();
            EXPECT_EQ(Differences(Frame(window), before), "");
            HistoryMngr->Redo();
            EXPECT_EQ(Differences(Frame(window), after), "");
            window->SetModified(false);
            window->close();
        }
}

} // namespace velto

namespace velto {

TEST_F(PaintPanelsTest, ChoosingAPresetSetsThePanelsBrushAndSize)
{
    std::vector<std::unique_ptr<TBrush>> presets;
    for (const int size : {7, 23, 61}) {
        presets.push_back(std::make_unique<TBrush>());
        presets.back()->SetName(QStringLiteral("P%1").arg(size));
        presets.back()->SetSize(size);
    }
    presets[1]->SetSpacing(80);
    QDir().mkpath(TPathUtilities::GetConfigFilePath());
    ASSERT_TRUE(TBrushFile::Save(TBrushMngr::LastFileName(), {presets[0].get(), presets[1].get(), presets[2].get()}));
    const std::unique_ptr<TfrmBrushes> library(CreateForm<TfrmBrushes>());
    ASSERT_EQ(library->lstBrushes->GetCount(), 3);
    TfrmTools& palette = *Fixture.Palette;
    auto* brush = Select<TToolBrush>(palette.actBrush);
    library->lstBrushes->HandleSelection(1);
    BrushMngr->ItemClicked(library->lstBrushes, 1, Qt::LeftButton);
    EXPECT_EQ(brush->Panel()->Brush().Size(), 23);
    EXPECT_EQ(brush->Panel()->barSize->GetPosition(), 23);
    EXPECT_EQ(brush->Panel()->Brush().Spacing(), 80);
    auto* eraser = Select<TToolEraser>(palette.actEraser);
    EXPECT_EQ(eraser->Panel()->Brush().Spacing(), 80) << "a new panel copies the selected preset";
    library->lstBrushes->HandleSelection(2);
    BrushMngr->ItemClicked(library->lstBrushes, 2, Qt::LeftButton);
    EXPECT_EQ(eraser->Panel()->Brush().Size(), 61);
    auto* blur = Select<TToolBlur>(palette.actBlur);
    library->lstBrushes->HandleSelection(0);
    BrushMngr->ItemClicked(library->lstBrushes, 0, Qt::LeftButton);
    EXPECT_EQ(blur->Panel()->barSize->GetPosition(), 7);
    Leave();
}

} // namespace velto
