/*
 * Checks, with pointer and key input sent through the X server, that text typed after a click on
 * the canvas reaches the text tool's panel and is drawn into the frame on Return. The test places
 * the text, types it, applies it and counts the changed pixels, then types into an unrelated line
 * edit to show that the tool leaves those keys alone. The input comes from outside the process, so
 * event-loop waits follow it before results are read.
 */
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"
#include "Tools/FormToolText.h"
#include "Tools/ToolText.h"
#include "Tools/ToolsFixture.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Xvfb/XvfbSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

TEST(Tools, TextTypedOverTheCanvasLandsInTheFrameAndOtherBoxesKeepTheirKeys)
{
    test::ToolsFixture fixture;
    QWidget* main = fixture.Workspace.Main.Form();
    main->move(0, 0);
    main->resize(1000, 800);
    auto* other = new QLineEdit(main);
    other->move(700, 60);
    other->show();
    QTest::qWait(150);

    auto document = std::make_unique<TVTIcon>();
    document->AddNewImage(128, 64, bc32Bits);
    document->Selected()->FBitmap.Fill(0xFFFFFFFFu);
    TfrmCanvas* window = fixture.Open(std::move(document));
    ASSERT_NE(window, nullptr);
    window->SubWindow()->resize(600, 400);
    window->Zoom().SetZoom(300);
    QTest::qWait(150);
    ColorMngr->SetFGColor(0xFF000000u);
    fixture.Palette->actText->trigger();
    // The cast gives null when another tool is active, so the assertion ends the test before
    // Panel() is used.
    auto* tool = dynamic_cast<TToolText*>(fixture.Tools->Tool());
    ASSERT_NE(tool, nullptr);
    tool->Panel()->cmbFont->setCurrentIndex(tool->Panel()->cmbFont->findText(QStringLiteral("DejaVu Sans")));
    tool->Panel()->cmbSize->setEditText(QStringLiteral("20"));
    tool->Panel()->edtText->clear();

    // Canvas points are in zoomed pixels: at 300 % the click at (30, 30) falls on frame pixel (10,
    // 10).
    const QPoint at = window->imgCanvas->Image()->mapToGlobal(QPoint(30, 30));
    ASSERT_TRUE(xvfb::MovePointer(at.x(), at.y()));
    ASSERT_TRUE(xvfb::PressPointer());
    ASSERT_TRUE(xvfb::ReleasePointer());
    QTest::qWait(200);
    ASSERT_TRUE(tool->IsPlaced());
    ASSERT_EQ(test::RunTool("xdotool", {"type", "--delay", "40", "Word"}), 0);
    // Typed keys are handled while qWait() runs the event loop; read sooner, the panel could still
    // hold part of the word.
    QTest::qWait(300);
    EXPECT_EQ(tool->Panel()->GetText(), QStringLiteral("Word"));
    EXPECT_FALSE(xvfb::SaveScreenshot("tools-text-typed").isEmpty());
    ASSERT_EQ(test::RunTool("xdotool", {"key", "Return"}), 0);
    QTest::qWait(300);
    EXPECT_FALSE(tool->IsPlaced()) << "Return applied the text";
    const TGPBitmap& frame = window->GetImage()->Selected()->FBitmap;
    // Counts the pixels that differ from the opaque white fill, so partly blended glyph edges
    // count as ink too.
    int ink = 0;
    for (int y = 0; y < frame.GetHeight(); ++y)
        for (int x = 0; x < frame.GetWidth(); ++x)
            ink += frame.GetPixel(x, y) != 0xFFFFFFFFu;
    EXPECT_GT(ink, 60) << "the frame holds the text's ink";
    const QString shots = qEnvironmentVariable("VELTO_SHOT_DIR", QDir::tempPath());
    QDir().mkpath(shots);
    EXPECT_TRUE(frame.Image().save(shots + "/tools-text-frame.png"));

    // A word typed into another panel's box stays there.
    const QPoint box = other->mapToGlobal(QPoint(10, other->height() / 2));
    ASSERT_TRUE(xvfb::MovePointer(box.x(), box.y()));
    ASSERT_TRUE(xvfb::PressPointer());
    ASSERT_TRUE(xvfb::ReleasePointer());
    QTest::qWait(200);
    ASSERT_EQ(test::RunTool("xdotool", {"type", "--delay", "40", "stay"}), 0);
    QTest::qWait(300);
    EXPECT_EQ(other->text(), QStringLiteral("stay"));
    EXPECT_EQ(tool->Panel()->GetText(), QStringLiteral("Word"));
    EXPECT_FALSE(xvfb::SaveScreenshot("tools-text-other-box").isEmpty());
    window->SetModified(false);
}

} // namespace velto
