/*
 * Opens three files through ProcessFile and checks which kind of document each becomes: an icon
 * file a TVTIcon, a 160 by 16 PNG a toolbar, and a 300 by 200 PNG a layered picture. Picture makes
 * the pixels and WritePng puts them on disk. The checks read the selected window, so they come
 * right after the file they belong to.
 */
#include "Formats/IOManager.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "Platform/PngCodec.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"
#include "Workspace/WorkspaceFakes.h"
#include "Xvfb/XvfbSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {

namespace {

// Soft stripes of colour, partly transparent.
TGPBitmap Picture(int width, int height)
{
    TGPBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red and green stay within 7 to 247, so the shifts below cannot spill into a
            // neighbouring channel.
            const int r = int(127 + 120 * std::sin(x * 0.2));
            const int g = int(127 + 120 * std::cos(y * 0.15));
            // Alpha rises from 128 at the left edge to 255 at the right. For width 16, x = 5 gives
            // 128 + 635 / 15 = 170. The max keeps a width of 1 from dividing by zero.
            const int a = 128 + (x * 127) / std::max(1, width - 1);
            bitmap.ScanLine(y)[x] = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | 0x60u;
        }
    return bitmap;
}

QString WritePng(const QString& path, const TGPBitmap& picture)
{
    QByteArray png;
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(TPngCodec::Encode(picture, png));
    EXPECT_TRUE(test::WriteAll(path, png));
    return path;
}

} // namespace

TEST(FileRoad, AnIconAStripAndALayeredPictureOpenOnARealServer)
{
    RegisterDocumentFormats();
    TScriptedDialogService dialogs;
    test::WorkspaceFixture fixture;
    QWidget* main = fixture.Main.Form();
    main->move(0, 0);
    main->resize(1200, 800);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    Setting->OpenAction = TOpenAction::oaImage;
    Setting->OpenToolbarAction = TToolbarAction::taOpenToolabar;
    const QString folder = test::NewTempFolder();
    TIOManager& road = AppContext->IOManager();

    const QString icon = folder + "/opened.ico";
    {
        TVTIcon doc;
        doc.AddNewImage(48, 48, bc32Bits);
        doc.GetImage(0)->FBitmap = Picture(48, 48);
        doc.AddNewImage(16, 16, bc32Bits);
        doc.GetImage(1)->FBitmap = Picture(16, 16);
        ASSERT_TRUE(doc.SaveToFile(icon));
    }
    ASSERT_TRUE(road.ProcessFile(icon));
    EXPECT_NE(dynamic_cast<TVTIcon*>(WinMngr->Selected()->GetImage()), nullptr);
    ASSERT_TRUE(road.ProcessFile(WritePng(folder + "/strip.png", Picture(160, 16))));
    EXPECT_NE(dynamic_cast<TVTToolbar*>(WinMngr->Selected()->GetImage()), nullptr);
    // 160 by 16 pixels split into squares of 16 give ten images.
    EXPECT_EQ(WinMngr->Selected()->GetImage()->GetImageCount(), 10);
    ASSERT_TRUE(road.ProcessFile(WritePng(folder + "/picture.png", Picture(300, 200))));
    EXPECT_NE(dynamic_cast<TVTLayeredImage*>(WinMngr->Selected()->GetImage()), nullptr);
    EXPECT_EQ(WinMngr->GetCount(), 3);
    WinMngr->TileVert();
    QTest::qWait(300);
    EXPECT_FALSE(xvfb::SaveScreenshot("file-road-open").isEmpty());
    // No message was raised on the way.
    EXPECT_TRUE(dialogs.Messages.empty());
    WinMngr->DestroyAll();
}

} // namespace velto
