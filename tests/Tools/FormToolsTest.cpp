#include "Tools/FormTools.h"

#include "Tools/ToolManager.h"
#include "ToolsFixture.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormColors.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/PngSpeedButtonCorner.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velto {

using test::RecordingTool;
using test::ToolsFixture;

namespace {

// An option panel with a size bar of 1 to 100.
class SizedPanel : public TfrmTransparent, public ISizeBarPanel {
public:
    SizedPanel() : TfrmTransparent(QStringLiteral("frmSized"))
    {
        Bar = new TGDITrackBarEdit(this);
        Bar->SetMin(1);
        Bar->SetMax(100);
    }
    TGDITrackBarEdit* SizeBar() const override { return Bar; }
    TGDITrackBarEdit* Bar;
};

QByteArray Config(const QByteArray& Lines)
{
    return "[FormTools]\n" + Lines;
}

class FormToolsTest : public ::testing::Test {
protected:
    TfrmTools& Palette() { return *Fixture->Palette; }
    TTool* Tool() { return Fixture->Tools->Tool(); }

    QStringList Log;
    std::unique_ptr<ToolsFixture> Fixture = std::make_unique<ToolsFixture>();
};

} // namespace

TEST_F(FormToolsTest, EveryToolActionSelectsItsToolWithItsKeyAndCursor)
{
    struct Row {
        const char* Name;
        int Cursor;
    };
    const Row rows[] = {
        {"actSelRectangle", 8}, {"actSelEllipse", 9}, {"actSelLasso", 10},  {"actMagicWand", 13}, {"actCrop", 16},
        {"actMove", 12},        {"actBrush", -3},     {"actPencil", -3},    {"actLine", 17},      {"actCurve", 18},
        {"actRectangle", 19},   {"actEllipse", 21},   {"actRoundRect", 20}, {"actCustom", 22},    {"actText", 29},
        {"actFill", 15},        {"actGradient", 7},   {"actEraser", 23},    {"actColEraser", 24}, {"actBlur", 27},
        {"actSharpen", 28},     {"actBrighten", 25},  {"actDarken", 26},    {"actColPicker", 5},  {"actRuler", 6},
        {"actZoom", 1},         {"actPan", 2},
    };
    TfrmCanvas* window = Fixture->OpenIcon(16, 16);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        QAction* action = Palette().findChild<QAction*>(row.Name);
        ASSERT_NE(action, nullptr);
        action->trigger();
        ASSERT_NE(Tool(), nullptr);
        EXPECT_EQ(Tool()->KeyName(), row.Name);
        EXPECT_EQ(Tool()->SectionName(), "frmTools");
        EXPECT_EQ(Tool()->Cursor(), row.Cursor);
        EXPECT_EQ(Fixture->Tools->Creator(), action);
        EXPECT_TRUE(action->isChecked());
        QToolButton* button = Palette().GetButton(action->property("imageIndex").toInt());
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(window->imgCanvas->Image()->cursor().pixmap().toImage(),
                  Fixture->Cursors->GetCursor(row.Cursor).pixmap().toImage());
    }
    EXPECT_EQ(Palette().Actions().size(), 34u);
}

TEST_F(FormToolsTest, APencilChosenFromTheDrawMenuStaysAfterTheNextStart)
{
    TPngSpeedButtonCorner* draw = Palette().btnGrpDraw;
    QMenu* menu = Palette().GroupMenus[1];
    Palette().show();
    // A press in the corner opens the menu and runs the group's current tool.
    QTest::mousePress(draw, Qt::LeftButton, {}, QPoint(22, 22));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    EXPECT_EQ(Tool()->KeyName(), "actBrush");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Palette().actPencil).center());
    EXPECT_EQ(Tool()->KeyName(), "actPencil");
    EXPECT_EQ(Palette().Group(1).SelectedTool(), Palette().actPencil);
    EXPECT_EQ(draw->toolTip(), "Pencil");
    EXPECT_TRUE(draw->isChecked());
    EXPECT_EQ(draw->icon().pixmap(16).toImage(), Palette().ImageList().Icon(7).pixmap(16).toImage());

    Fixture->RecreatePalette();
    EXPECT_EQ(Palette().Group(1).SelectedTool(), Palette().actPencil);
    EXPECT_EQ(Tool()->KeyName(), "actPencil");
    EXPECT_TRUE(Palette().btnGrpDraw->isChecked());
}

TEST_F(FormToolsTest, TheFlipGroupFlipsOnAPlainPressAndOnlyOpensItsMenuInTheCorner)
{
    Palette().show();
    EXPECT_FALSE(Palette().btnGrpFlip->isEnabled()) << "without the adjustments the flips are off";
    EXPECT_FALSE(Palette().actFlipHoriz->isEnabled());
    test::RecordingAdjustments adjustments;
    Fixture->Workspace.Context->AdjustMngr = &adjustments;
    Palette().UpdateAdjustButtons();
    ASSERT_TRUE(Palette().btnGrpFlip->isEnabled());
    Fixture->OpenIcon(8, 8);

    QTest::mousePress(Palette().btnGrpFlip, Qt::LeftButton, {}, QPoint(22, 22));
    EXPECT_TRUE(adjustments.Calls.isEmpty());
    QMenu* menu = Palette().GroupMenus[8];
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    menu->hide();
    QTest::mouseClick(Palette().btnGrpFlip, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(adjustments.Calls, QStringList({"FlipHoriz"}));
    Palette().actRotateRight->trigger();
    QTest::mouseClick(Palette().btnGrpRotate, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(adjustments.Calls, QStringList({"FlipHoriz", "RotateRight", "RotateRight"}));
    EXPECT_EQ(Tool()->KeyName(), "actBrush") << "a flip is no tool";
    Fixture->Workspace.Context->AdjustMngr = nullptr;
}

TEST_F(FormToolsTest, QuickMaskTogglesOnceByClickAndByShortcut)
{
    Palette().show();
    QToolButton* button = Palette().btnQuickMask;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isChecked()) << "with no window the button comes back up";

    TfrmCanvas* window = Fixture->OpenIcon(8, 8);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(window->GetQuickMaskMode());
    Palette().actQuickMask->setShortcut(QKeySequence(Qt::Key_Q));
    QTest::keyClick(Fixture->Workspace.Main.Form(), Qt::Key_Q);
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(window->GetQuickMaskMode());
    QTest::keyClick(Fixture->Workspace.Main.Form(), Qt::Key_Q);
    EXPECT_TRUE(window->GetQuickMaskMode());
}

TEST_F(FormToolsTest, SizeStepsWalkTheSizeBarOfAPaintingToolOnly)
{
    std::vector<int> down{53};
    while (TfrmTools::DecreasedSize(down.back()) != down.back())
        down.push_back(TfrmTools::DecreasedSize(down.back()));
    EXPECT_EQ(down, std::vector<int>({53, 50, 45, 40, 35, 30, 25, 20, 15, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    std::vector<int> up{9};
    while (up.back() < 100)
        up.push_back(TfrmTools::IncreasedSize(up.back(), 100));
    EXPECT_EQ(up, std::vector<int>({9, 10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(TfrmTools::IncreasedSize(100, 100), 110) << "the bar clamps what the step asks for";
    EXPECT_EQ(TfrmTools::IncreasedSize(101, 100), 101);
    EXPECT_EQ(TfrmTools::DecreasedSize(101), 101);

    Fixture->OpenIcon(8, 8);
    Fixture->Tools->RegisterTool(TToolClass::tcBrush, [this] {
        auto tool = std::make_unique<RecordingTool>(Log, "sized");
        tool->SetPanel(new SizedPanel);
        return tool;
    });
    Palette().actBrush->trigger();
    auto* panel = dynamic_cast<SizedPanel*>(Tool()->ToolForm());
    ASSERT_NE(panel, nullptr);
    panel->Bar->SetPosition(53);
    Palette().actDecBrush->trigger();
    EXPECT_EQ(panel->Bar->GetPosition(), 50);
    panel->Bar->SetPosition(100);
    Palette().actIncBrush->trigger();
    EXPECT_EQ(panel->Bar->GetPosition(), 100);

    Palette().actZoom->trigger();
    Palette().actIncBrush->trigger();
    Palette().actDecBrush->trigger();
    EXPECT_EQ(Tool()->KeyName(), "actZoom");
}

TEST_F(FormToolsTest, BothLayoutsPlaceEveryControlAndOnlyTwoColumnsShowTheCaption)
{
    TfrmTools& p = Palette();
    p.show();
    p.resize(56, 500);
    ASSERT_TRUE(p.CanHaveTwoColumns());
    EXPECT_EQ(p.windowTitle(), "Tools");
    auto at = [](QWidget* w) { return w->geometry().topLeft(); };
    EXPECT_EQ(at(p.btnGrpSelection), QPoint(3, 3));
    EXPECT_EQ(at(p.btnMagicWand), QPoint(28, 3));
    EXPECT_EQ(at(p.btnCrop), QPoint(3, 28));
    EXPECT_EQ(at(p.btnMove), QPoint(28, 28));
    EXPECT_EQ(p.Bevel1->y(), 56);
    EXPECT_EQ(at(p.btnGrpDraw), QPoint(3, 61));
    EXPECT_EQ(at(p.btnGrpLines), QPoint(28, 61));
    EXPECT_EQ(at(p.btnText), QPoint(28, 86));
    EXPECT_EQ(at(p.btnGrpBright), QPoint(28, 136));
    EXPECT_EQ(p.Bevel2->y(), 164);
    EXPECT_EQ(at(p.btnColorPicker), QPoint(3, 169));
    EXPECT_EQ(at(p.btnPan), QPoint(28, 194));
    EXPECT_EQ(p.Bevel3->y(), 222);
    EXPECT_EQ(at(p.btnGrpFlip), QPoint(3, 227));
    EXPECT_EQ(at(p.btnGrpRotate), QPoint(28, 227));
    EXPECT_EQ(p.Bevel5->y(), 255);
    EXPECT_EQ(p.colFG->geometry(), QRect(3, 260, 30, 30));
    EXPECT_EQ(p.colBG->geometry(), QRect(20, 277, 30, 30));
    EXPECT_EQ(at(p.btnDefault), QPoint(3, 292));
    EXPECT_EQ(at(p.btnSwitch), QPoint(35, 260));
    EXPECT_EQ(p.Bevel6->y(), 310);
    EXPECT_EQ(p.btnQuickMask->geometry(), QRect(3, 315, 50, 25));

    p.resize(55, 700);
    ASSERT_FALSE(p.CanHaveTwoColumns());
    EXPECT_EQ(p.windowTitle(), "");
    EXPECT_EQ(at(p.btnGrpSelection), QPoint(3, 3));
    EXPECT_EQ(at(p.btnMagicWand), QPoint(3, 28));
    EXPECT_EQ(at(p.btnMove), QPoint(3, 78));
    EXPECT_EQ(p.Bevel1->y(), 106);
    EXPECT_EQ(at(p.btnGrpDraw), QPoint(3, 111));
    EXPECT_EQ(at(p.btnGrpBright), QPoint(3, 286));
    EXPECT_EQ(p.Bevel2->y(), 314);
    EXPECT_EQ(at(p.btnPan), QPoint(3, 394));
    EXPECT_EQ(p.Bevel3->y(), 422);
    EXPECT_EQ(at(p.btnGrpRotate), QPoint(3, 452));
    EXPECT_EQ(p.Bevel5->y(), 480);
    EXPECT_EQ(at(p.btnDefault), QPoint(2, 485));
    EXPECT_EQ(at(p.btnSwitch), QPoint(2 + p.btnDefault->width(), 485));
    const int fgTop = 485 + p.btnDefault->height() + 3;
    EXPECT_EQ(p.colFG->geometry(), QRect(3, fgTop, 17, 17));
    EXPECT_EQ(p.colBG->geometry(), QRect(12, fgTop + 9, 17, 17));
    EXPECT_EQ(p.Bevel6->y(), fgTop + 9 + 17 + 3);
    EXPECT_EQ(p.btnQuickMask->geometry(), QRect(3, fgTop + 9 + 17 + 3 + 2 + 3, 25, 25));
}

TEST(FormToolsStart, StoredNumbersThatNameNoToolFallBack)
{
    struct Row {
        QByteArray Lines;
        const char* Tool;
        const char* DrawGroup;
    };
    const Row rows[] = {
        {"LastTool=25\n", "actBrush", "actBrush"},
        {"LastTool=99\n", "actBrush", "actBrush"},
        {"LastTool=-1\n", "actBrush", "actBrush"},
        {"LastTool=28\n", "actBrush", "actBrush"},
        {"LastTool=26\ngrpDraw=15\n", "actZoom", "actBrush"},
        {"LastTool=7\ngrpDraw=7\n", "actPencil", "actPencil"},
        {"LastTool=7\n", "actBrush", "actBrush"},
        {"LastTool=16\ngrpFill=16\n", "actGradient", "actBrush"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Lines.constData());
        ToolsFixture fixture(Config(row.Lines));
        ASSERT_NE(fixture.Tools->Tool(), nullptr);
        EXPECT_EQ(fixture.Tools->Tool()->KeyName(), row.Tool);
        EXPECT_EQ(fixture.Palette->Group(1).SelectedTool()->objectName(), row.DrawGroup);
    }
}

TEST_F(FormToolsTest, TheSwatchesFollowTheColourManagerAndAskForANewColour)
{
    TfrmTools& p = Palette();
    p.show();
    auto shows = [&](uint32_t Foreground, uint32_t Background) {
        EXPECT_EQ(p.colFG->ColorARGB(), Foreground);
        EXPECT_EQ(p.colBG->ColorARGB(), Background);
    };
    shows(ColorMngr->FGColor(), ColorMngr->BGColor());
    ColorMngr->SetFGColor(0xFF102030u);
    ColorMngr->SetBGColor(0xFF405060u);
    shows(0xFF102030u, 0xFF405060u);

    // The Colors panel's alpha slider edits the selected colour.
    Fixture->Colors->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Colors));
    Fixture->Colors->AlphaSlider->SetPosition(100);
    shows(0x64102030u, 0xFF405060u);

    QTest::mouseClick(p.btnSwitch, Qt::LeftButton);
    shows(0xFF405060u, 0x64102030u);
    QTest::mouseClick(p.btnDefault, Qt::LeftButton);
    shows(0xFF000000u, TColorMngr::Transparent);

    Fixture->Dialogs.AnswerColor(QColor(0x12, 0x34, 0x56, 0x10));
    QTest::mouseClick(p.colBG, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(Fixture->Dialogs.ColorRequests.size(), 1u);
    EXPECT_EQ(Fixture->Dialogs.ColorRequests[0].Initial, QColor(0xFF, 0xFF, 0xFF));
    shows(0xFF000000u, 0xFF123456u);
    Fixture->Dialogs.AnswerColor(std::nullopt);
    QTest::mouseClick(p.colFG, Qt::LeftButton, {}, QPoint(5, 5));
    shows(0xFF000000u, 0xFF123456u);
}

TEST_F(FormToolsTest, TheHistoryListShowsThePalettesPictureForAToolStep)
{
    EXPECT_EQ(THistoryManager::GetImageIndex("actFill"), 15);
    EXPECT_EQ(THistoryManager::GetImageIndex("actZoom"), 26);
    EXPECT_EQ(THistoryManager::GetImageIndex("actNoSuch"), THistoryManager::NoActionImage);
    EXPECT_EQ(Fixture->Tools->ActionNames().size(), 34);
    EXPECT_EQ(Fixture->Tools->ActionImage(15).pixmap(16).toImage(), Palette().actFill->icon().pixmap(16).toImage());
    EXPECT_EQ(Palette().actFill->toolTip(), "Fill") << "an action without a hint takes its caption";
}

} // namespace velto
