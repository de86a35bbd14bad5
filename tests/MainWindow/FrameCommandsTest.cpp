/*
 * Drives copy, cut, paste and frame stepping in the main window through menu items and keyboard
 * shortcuts. Each test opens a two-frame icon saved to a temporary folder and works on the
 * document of the selected window. The copy test follows one 2 x 2 corner through the clipboard
 * into the other frame and then through a cut and its undo, so its steps build on each other. The
 * stepping test walks between the two frames and checks that the canvas follows.
 */
#include "MainWindow/MainWindowFixture.h"
#include "MainWindow/MenuWalk.h"

#include "Formats/MultiImageIO.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Platform/PngCodec.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMimeData>

namespace velto {

namespace {

// The alpha of 0x80 tells the private copy, which keeps transparency, from the opaque PNG given to
// other programs.
constexpr uint32_t HalfRed = 0x80FF0000u;
constexpr uint32_t Blue = 0xFF0000FFu;

class FrameCommandsInTheMainWindow : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        RegisterDocumentFormats();
        // The clipboard belongs to the whole application and outlives a test, so old contents
        // could enable paste from the start.
        QGuiApplication::clipboard()->clear();
    }
    // Opens, as a user would, an icon of a 16 and a 32 frame of opaque blue, each with
    // HalfRed in its top-left 2 x 2 corner.
    TVTMultiImage& OpenIcon()
    {
        TVTIcon icon;
        icon.FAutoOrderIconImages = false;
        icon.AddNewImage(16, 16, bc32Bits);
        icon.InsertNewImage(32, 32, bc32Bits);
        for (int i = 0; i < 2; ++i) {
            TGPBitmap& bitmap = icon.GetImage(i)->FBitmap;
            bitmap.Fill(Blue);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    bitmap.SetPixel(x, y, HalfRed);
        }
        const QString file = test::NewTempFolder() + "/frames.ico";
        EXPECT_TRUE(icon.SaveToFile(file));
        EXPECT_TRUE(FWindow->OpenFile(file));
        FWindow->show();
        QCoreApplication::processEvents();
        return *WinMngr->Selected()->GetImage();
    }
    // The top-left 2 x 2 of the selected frame selected.
    static void SelectCorner(TVTMultiImage& Document)
    {
        const TVTImage& frame = *Document.Selected();
        // The mask covers the whole frame: white pixels are selected, black ones are not.
        // CreateMaskRegion then builds the region from it at the current zoom, so SetMask has to
        // come first.
        TGPBitmap mask(frame.GetWidth(), frame.GetHeight());
        mask.Fill(0xFF000000u);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                mask.SetPixel(x, y, 0xFFFFFFFFu);
        Document.FSelection->SetMask(mask);
        Document.FSelection->CreateMaskRegion(Document.GetZoom());
    }
    bool Enabled(const char* Command)
    {
        FWindow->Catalogue().UpdateAll();
        return FWindow->Action(QString::fromLatin1(Command))->isEnabled();
    }
    void Press(int Key, Qt::KeyboardModifiers Modifiers)
    {
        // Qt delivers window shortcuts only to the active window, so activation and its events
        // come before the key.
        FWindow->activateWindow();
        QCoreApplication::processEvents();
        QTest::keyClick(FWindow->WorkSpace(), Qt::Key(Key), Modifiers);
        QCoreApplication::processEvents();
    }
    // An empty history gives an empty string, as back() on an empty list is undefined.
    static QString LastStep() { return HistoryMngr->GetCount() ? HistoryMngr->Steps().back().Key : QString(); }
};

} // namespace

TEST_F(FrameCommandsInTheMainWindow, CopyCutAndPasteRunFromTheEditMenuAndTheirKeys)
{
    Start();
    TVTMultiImage& document = OpenIcon();
    EXPECT_FALSE(Enabled("actCopy")) << "nothing selected";
    EXPECT_FALSE(Enabled("actPaste")) << "an empty clipboard";
    SelectCorner(document);

    ASSERT_TRUE(test::RunFromMenu(*FWindow, "actCopy"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/png"));
    const std::optional<TGPBitmap> offered = TPngCodec::Decode(data->data("image/png"));
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->GetWidth(), 2);
    EXPECT_EQ(offered->GetPixel(0, 0) >> 24, 0xFFu) << "other programs get the opaque composite";
    EXPECT_TRUE(Enabled("actPaste"));
    EXPECT_TRUE(Enabled("actPasteNew"));

    // Ctrl+V into the other frame: the private copy floats at the top left with its alpha,
    // the move tool is current and no step is recorded.
    ASSERT_TRUE(test::RunFromMenu(*FWindow, "actNext") || test::RunFromMenu(*FWindow, "actPrev"));
    TSelection& selection = *document.FSelection;
    selection.Deselect();
    // Counted after the frame change and the deselect, so only a step added by the paste itself
    // could alter it.
    const int steps = HistoryMngr->GetCount();
    Press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(selection.HasSelection());
    EXPECT_EQ(selection.FSelRect, (TGPRect{0, 0, 2, 2}));
    // All four pixels keep alpha 0x80, so the paste did not come from the opaque PNG.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(selection.FSel.GetPixel(x, y), HalfRed);
    ASSERT_NE(AppContext->ToolMngr->Tool(), nullptr);
    EXPECT_TRUE(AppContext->ToolMngr->Tool()->IsMovePixTool());
    EXPECT_EQ(HistoryMngr->GetCount(), steps);

    // Cut from the menu: the corner of the frame is cleared in one step named after Delete.
    selection.Deselect();
    SelectCorner(document);
    ASSERT_TRUE(test::RunFromMenu(*FWindow, "actCut"));
    EXPECT_EQ(LastStep(), "actDel");
    EXPECT_EQ(document.Selected()->FBitmap.GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(document.Selected()->FBitmap.GetPixel(2, 2), Blue);
    // One undo brings back the corner with its half transparency, so the cut was a single step.
    HistoryMngr->Undo();
    EXPECT_EQ(document.Selected()->FBitmap.GetPixel(0, 0), HalfRed);
}

TEST_F(FrameCommandsInTheMainWindow, NextAndPreviousImageStepThroughTheFramesFromTheMenuAndTheKeys)
{
    Start();
    TVTMultiImage& document = OpenIcon();
    ASSERT_EQ(document.GetImageCount(), 2);
    // Starting at the first frame makes Previous unavailable; at the last one Next is, so stepping
    // does not wrap around.
    document.Select(0);
    TfrmCanvas& window = *WinMngr->Selected();
    // Reads the bitmap from the canvas on each call, so it reports what the window shows; -1
    // stands for no bitmap and matches no frame width.
    const auto shownSize = [&] {
        const TGPBitmap* shown = window.imgCanvas->Image()->GetBitmap();
        return shown ? shown->GetWidth() : -1;
    };
    EXPECT_FALSE(Enabled("actPrev"));
    EXPECT_FALSE(test::RunFromMenu(*FWindow, "actPrev")) << "a disabled command is not reached";
    ASSERT_TRUE(test::RunFromMenu(*FWindow, "actNext"));
    EXPECT_EQ(document.SelectedIndex(), 1);
    EXPECT_EQ(shownSize(), document.Selected()->GetWidth()) << "the window shows the frame";
    EXPECT_FALSE(Enabled("actNext"));
    EXPECT_TRUE(Enabled("actPrev"));
    // The frames are 16 and 32 wide, so the width tells which one is selected after each key.
    const int second = document.Selected()->GetWidth();

    Press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(document.SelectedIndex(), 0);
    EXPECT_NE(document.Selected()->GetWidth(), second);
    EXPECT_EQ(shownSize(), document.Selected()->GetWidth());
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(document.SelectedIndex(), 1);
    EXPECT_EQ(document.Selected()->GetWidth(), second);
    EXPECT_EQ(shownSize(), second);
    // Stepping changes no pixel and records nothing that marks the window.
    EXPECT_FALSE(window.GetModified());
}

} // namespace velto
