/*
 * Runs the gradient panel against a library of two presets made on the spot. The test picks a
 * preset, notifies the panel and checks its own copy and its preview strip, then changes options
 * and looks for them in the stored settings and in a reselected tool. Last it destroys the manager
 * under the open panel. GradientMngr is global, so it must point at the local manager before the
 * tool is selected.
 */
#include "Tools/ToolGradient.h"

#include "Processing/Widgets/GradientManager.h"
#include "Support/TestSupport.h"
#include "Tools/FormToolGradient.h"
#include "ToolsFixture.h"
#include "Workspace/GDIImage.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velto {

namespace {

constexpr uint32_t White = 0xFFFFFFFFu;

// The gradient tool's panel over a gradient library of its own.
class ToolGradientPanelTest : public ::testing::Test {
protected:
    TToolGradient* SelectGradient()
    {
        Fixture.Palette->actGradient->trigger();
        return dynamic_cast<TToolGradient*>(Fixture.Tools->Tool());
    }

    test::ToolsFixture Fixture;
};

} // namespace

TEST_F(ToolGradientPanelTest, ThePanelFollowsTheLibraryAndKeepsItsOptions)
{
    TGDIList list;
    // Declared before the manager, which receives its address, so it is destroyed after it.
    list.resize(200, 200);
    // Removed before the manager is built, to keep presets of an earlier run out of it.
    QFile::remove(TGradientMngr::LastFileName());
    auto manager = std::make_unique<TGradientMngr>(&list);
    GradientMngr = manager.get();
    // Empties the list so that the presets below get indexes 0 and 1.
    list.Clear();
    for (const auto& [name, colour] : {std::pair{"Red", 0xFFFF0000u}, std::pair{"Blue", 0xFF0000FFu}}) {
        TGradient preset;
        preset.FName = QString::fromLatin1(name);
        preset.Add(ctCustom, colour, 0);
        preset.Add(ctCustom, White, 1);
        const QString file = test::NewTempFolder() + "/p.grd";
        ASSERT_TRUE(TGradientFile::Save(file, {&preset}));
        // Loading with false adds to the list: both presets are still there at the end of the
        // loop.
        ASSERT_TRUE(manager->LoadGradients(file, false));
    }
    list.UnSelectAll();
    list.Select(list.GetItem(0));
    manager->FGradientSubject.Notify();
    TToolGradient* tool = SelectGradient();
    TfrmToolGradient* panel = tool->Panel();
    EXPECT_EQ(panel->Gradient().GetItem(0)->Color, 0xFFFF0000u);
    const TGPBitmap* strip = panel->imgGradient->GetBitmap();
    ASSERT_NE(strip, nullptr);
    // The strip starts with the stop at position 0, here the preset's own colour; the stop at 1 is
    // white for both.
    EXPECT_EQ(strip->GetPixel(0, 0), 0xFFFF0000u);
    // Another preset chosen in the library renews the copy and the strip.
    manager->ItemClicked(&list, 1, Qt::LeftButton);
    list.UnSelectAll();
    list.Select(list.GetItem(1));
    manager->FGradientSubject.Notify();
    EXPECT_EQ(panel->Gradient().GetItem(0)->Color, 0xFF0000FFu);
    EXPECT_EQ(panel->imgGradient->GetBitmap()->GetPixel(0, 0), 0xFF0000FFu);

    // The options round-trip through "FormToolGradient".
    QTest::mouseClick(panel->btnDiamond, Qt::LeftButton);
    QTest::mouseClick(panel->cbReverse, Qt::LeftButton);
    EXPECT_EQ(panel->Gradient().GetItem(0)->Color, White) << "reversed copy";
    Fixture.Palette->actZoom->trigger();
    // Finishes the work put off by the tool switch before the settings are read.
    test::ToolsFixture::FlushDeferred();
    // A new object, so its values come from storage and not from the panel.
    TFrmToolGradientSetting setting;
    EXPECT_EQ(setting.GradientType.Get(), gtDiamond);
    EXPECT_TRUE(setting.Reverse.Get());
    tool = SelectGradient();
    EXPECT_TRUE(tool->Panel()->btnDiamond->isChecked());
    EXPECT_TRUE(tool->Panel()->cbReverse->isChecked());
    EXPECT_EQ(tool->Panel()->GradientType(), gtDiamond);
    // The manager going first leaves the panel on the built-in gradient.
    manager.reset();
    EXPECT_EQ(GradientMngr, nullptr);
    // With no manager left, the panel falls back to a gradient of two stops.
    tool->Panel()->GetGradient();
    EXPECT_EQ(tool->Panel()->Gradient().Count(), 2);
    Fixture.Palette->actZoom->trigger();
    test::ToolsFixture::FlushDeferred();
}

} // namespace velto
