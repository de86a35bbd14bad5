/*
 * Runs the effect, colour, flip and rotate commands from the menus of a real main window and
 * compares the resulting pixels with a reference. The fixture paints an icon, saves it and opens
 * the file; a test then clones the frame, runs a command and applies the same operation to the
 * clone, either by calling the engine directly or through ImageMagick's convert. The history is
 * checked along with the pixels: how many steps a command adds, under which key, and that Undo
 * restores the bitmap exactly. FilterOnAlpha and AdjustAll change what a command does, so an
 * expectation has to follow their current values.
 */
#include "MainWindow/MainWindowFixture.h"
#include "MainWindow/MenuWalk.h"

#include "Formats/MultiImageIO.h"
#include "MainWindow/MainMenus.h"
#include "Model/DataType.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Platform/GPPath.h"
#include "Platform/PngCodec.h"
#include "Processing/Adjustment.h"
#include "Processing/Filters.h"
#include "Processing/PixelOPUnary.h"
#include "Processing/ProcessingFixtures.h"
#include "Processing/Widgets/AdjustmentManager.h"
#include "Processing/Widgets/EffectManager.h"
#include "Processing/Widgets/FormRotate.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Core/ShortCut.h"
#include "Services/Widgets/ShortcutIO.h"
#include "Tools/FormTools.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace velto {

namespace {

uint32_t Argb(int a, int r, int g, int b)
{
    // The casts come before the shifts because 255 << 24 does not fit a signed int. Nothing is
    // masked, so each argument must be within 0 to 255.
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Varied colours on a transparent surround, the shape's outer ring half transparent.
void PaintShape(TGPBitmap& bitmap, uint32_t seed)
{
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Maps pixel centres so that the shape's edge lies at distance 1, one pixel inside the
            // bitmap. With a width of 32, x = 0 gives -15.5 / 15 = -1.03, outside, and x = 1 gives
            // -14.5 / 15 = -0.97, inside. Both sides must be larger than 2, or the divisor is zero
            // or negative.
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0 - 1), dy = (y + 0.5 - h / 2.0) / (h / 2.0 - 1);
            const double d = dx * dx + dy * dy;
            // Pixels outside the shape are not written, so the transparent surround has to be in
            // the bitmap already.
            if (d > 1)
                continue;
            // d is the squared distance, so the half transparent ring starts at a radius of about
            // 0.84, the square root of 0.7.
            const int a = d > 0.7 ? 128 : 255;
            // The mask wraps each channel into 0 to 255: with x = 10 and seed 1, red is 291 & 255
            // = 35. The seed shifts red and green only, which is enough to make frames with
            // different seeds differ.
            bitmap.SetPixel(x, y, Argb(a, int((x * 29 + seed) & 255), int((y * 47 + seed * 3) & 255), (x * y) & 255));
        }
}

using TEngine = std::function<void(TGPBitmap&, bool OnAlpha)>;

// Pairs a command with the function that computes its expected result. The name serves as action
// name, as history key and as label in failure messages.
struct TEffectRow {
    const char* Name;
    TEngine Engine;
};

TEngine Kernel(TFilterType Type)
{
    // Type is captured by value because the lambda is stored in the table and outlives this call.
    return [Type](TGPBitmap& b, bool onAlpha) { TProcessFilter().Process(b, BuiltInFilter(Type), onAlpha); };
}

template <class TOp> TEngine Colour()
{
    // Makes a new operation for each run, so no state passes from one row to the next. The alpha
    // flag is ignored, so these rows expect the same result with the toggle on or off.
    return [](TGPBitmap& b, bool) {
        TOp op;
        TImageProcess::Process(b, op);
    };
}

const std::vector<TEffectRow>& EffectRows()
{
    // Built on the first call and then kept, so the returned reference stays valid for the whole
    // run. A new kernel or colour command gets its pixel, undo and caption checks by adding a row
    // here.
    static const std::vector<TEffectRow> rows = {
        {"actAverage", Kernel(ftAverage)},
        {"actBlur", Kernel(ftBlur)},
        {"actBlurSoft", Kernel(ftBlurSoft)},
        {"actBlurMore", Kernel(ftBlurMore)},
        {"actMotionBlur", Kernel(ftBlurMotion)},
        {"actSharpen", Kernel(ftSharpen)},
        {"actSharpenLess", Kernel(ftSharpenLess)},
        {"actSharpenMore", Kernel(ftSharpenMore)},
        {"actSharpenDir", Kernel(ftSharpenDirectional)},
        {"actFindEdgesVert", Kernel(ftFindEdgesVert)},
        {"actFindEdgesHoriz", Kernel(ftFindEdgesHoriz)},
        {"actEnhanceEdges", Kernel(ftEdgesEnhance)},
        {"actDetectEdges", Kernel(ftEdgesDetect)},
        {"actEdgesStrong", Kernel(ftEdgesStrong)},
        {"actEdgesWeak", Kernel(ftEdgesWeak)},
        {"actContour", Kernel(ftContour)},
        {"actEmbossColor", Kernel(ftEmbossColor)},
        {"actEmbossLight", Kernel(ftEmbossLight)},
        {"actEmboss", Kernel(ftEmboss)},
        {"actEmbossDark", Kernel(ftEmbossDark)},
        {"actGlow", Kernel(ftGlow)},
        {"actWaggle", Kernel(ftWaggle)},
        {"actPattern", Kernel(ftPattern)},
        {"actPaintDark", Kernel(ftPaintDark)},
        {"actPaintBright", Kernel(ftPaintBright)},
        {"actShake", Kernel(ftShake)},
        {"actShakeLess", Kernel(ftShakeLess)},
        {"actPale", Kernel(ftPale)},
        {"actScene", Kernel(ftScene)},
        {"actGrayscale", Colour<TGrayscalePixelOp>()},
        {"actInvert", Colour<TInvertPixelOp>()},
        {"actRed", Colour<TRedPixelOp>()},
        {"actGreen", Colour<TGreenPixelOp>()},
        {"actBlue", Colour<TBluePixelOp>()},
        {"actYellow", Colour<TYellowPixelOp>()},
        {"actCyan", Colour<TCyanPixelOp>()},
        {"actMagenta", Colour<TMagentaPixelOp>()},
        {"actSwapRG", Colour<TSwapRGPixelOp>()},
        {"actSwapRB", Colour<TSwapRBPixelOp>()},
        {"actSwapGB", Colour<TSwapGBPixelOp>()},
    };
    return rows;
}

class EffectCommands : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        // Done before any test body, since OpenIcon saves an icon and opens it again.
        RegisterDocumentFormats();
    }
    // Writes an icon of the given frames (each painted with a shape) and opens it in the
    // main window as a user would; the document as opened.
    TVTMultiImage& OpenIcon(const std::vector<std::pair<int, TBitCount>>& frames, int selected = 0)
    {
        TVTIcon icon;
        // Automatic ordering is switched off so that the frames stay where they are put; the tests
        // address them by index.
        icon.FAutoOrderIconImages = false;
        uint32_t seed = 1;
        for (const auto& [side, bits] : frames) {
            // The index comes from the call that made the frame and is not assumed to equal the
            // loop count.
            const int index =
                icon.GetImageCount() == 0 ? icon.AddNewImage(side, side, bits) : icon.InsertNewImage(side, side, bits);
            // Each frame gets its own seed, so a result that landed in the wrong frame would show
            // up in the comparison.
            PaintShape(icon.GetImage(index)->FBitmap, seed++);
            // Brings the freely painted colours in line with the frame's depth before saving; an
            // 8-bit frame cannot hold them all as painted.
            DataTypeMngr->ProcessImageWithoutAsk(*icon.GetImage(index));
        }
        const QString file = test::NewTempFolder() + "/effects.ico";
        EXPECT_TRUE(icon.SaveToFile(file));
        EXPECT_TRUE(FWindow->OpenFile(file));
        TVTMultiImage& document = *WinMngr->Selected()->GetImage();
        // The frame is chosen on the document itself, so the history manager is told afterwards;
        // the steps and counts that tests read must belong to this frame.
        document.Select(selected);
        HistoryMngr->WindowSelected(true);
        QCoreApplication::processEvents();
        return document;
    }
    // The command from its menu by the keyboard, as a user runs it.
    void Run(const QString& Name)
    {
        // Refreshes the enabled states first, so that the check sees the current document and
        // selection and not an earlier state.
        FWindow->Catalogue().UpdateAll();
        ASSERT_TRUE(FWindow->Action(Name)->isEnabled()) << qPrintable(Name);
        ASSERT_TRUE(test::RunFromMenu(*FWindow, Name)) << qPrintable(Name);
    }
    // Looked up anew on each call, so it follows a change of window. It needs an open window, as
    // does Frame() below, which in the same way follows the selected frame.
    TfrmCanvas& Window() { return *WinMngr->Selected(); }
    TVTImage& Frame() { return *Window().GetImage()->Selected(); }
    // Takes the last step in the list, which after an Undo can be the undone one and not the
    // current state. With no steps it gives an empty string.
    QString LastStep() { return HistoryMngr->GetCount() ? HistoryMngr->Steps().back().Key : QString(); }
};

} // namespace

TEST_F(EffectCommands, EveryKernelAndColourCommandEqualsTheEngineAndUndoesExactly)
{
    Start();
    OpenIcon({{32, bc32Bits}});
    for (const bool onAlpha : {true, false}) {
        // The tool bar's filter-on-alpha toggle.
        if (Setting->FilterOnAlpha != onAlpha)
            Run("actFilterAlpha");
        // The command only toggles, so it is run just when the setting differs, and the outcome is
        // confirmed before the rows rely on it.
        ASSERT_EQ(Setting->FilterOnAlpha.Get(), onAlpha);
        for (const TEffectRow& row : EffectRows()) {
            SCOPED_TRACE(testing::Message() << row.Name << " on alpha " << onAlpha);
            // A copy is needed because the command changes the frame's bitmap in place.
            const TGPBitmap before = Frame().FBitmap.Clone();
            // A new step replaces the undone one after the current state.
            const int steps = HistoryMngr->SelectedIndex() + 1;
            Run(row.Name);
            TGPBitmap expected = before.Clone();
            row.Engine(expected, onAlpha);
            EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
            // With the selected index at 0, steps is 1 and the count must be 2. The next row
            // starts from index 0 again, so the list does not grow from row to row.
            ASSERT_EQ(HistoryMngr->GetCount(), steps + 1);
            EXPECT_EQ(LastStep(), row.Name);
            EXPECT_EQ(HistoryMngr->Caption(steps), THistoryManager::GetName("frmMain", row.Name));
            // A menu caption may end in an ellipsis, but the history must show the bare name.
            EXPECT_FALSE(HistoryMngr->Caption(steps).contains("..."));
            EXPECT_TRUE(Window().GetModified());
            HistoryMngr->Undo();
            EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
            HistoryMngr->Redo();
            EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
            // This second Undo leaves the frame as it was opened, which is the starting point for
            // the next row.
            HistoryMngr->Undo();
        }
    }
}

TEST_F(EffectCommands, InvertSwapsAndGrayscaleEqualImageMagick)
{
    if (!test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Start();
    OpenIcon({{32, bc32Bits}});
    const TGPBitmap before = Frame().FBitmap.Clone();
    // The swaps split the image into channels numbered from 0, exchange two and join them again,
    // so "0,2" is red and blue. Gray is (30 r + 59 g + 11 b) / 100 rounded down. In -fx the
    // channels run from 0 to 1, hence the factors of 255. The added 0.0001 keeps exact results
    // whole: white gives 25500 / 100 = 255, and a tiny floating-point error must not turn that
    // into 254.
    const std::vector<std::pair<const char*, QStringList>> peers = {
        {"actInvert", {"-channel", "RGB", "-negate"}},
        {"actSwapRG", {"-channel", "RGBA", "-separate", "-swap", "0,1", "-combine"}},
        {"actSwapRB", {"-channel", "RGBA", "-separate", "-swap", "0,2", "-combine"}},
        {"actSwapGB", {"-channel", "RGBA", "-separate", "-swap", "1,2", "-combine"}},
        {"actGrayscale", {"-channel", "RGB", "-fx", "floor((30*r*255+59*g*255+11*b*255)/100+0.0001)/255"}},
    };
    for (const auto& [name, arguments] : peers) {
        SCOPED_TRACE(name);
        Run(name);
        // The peer gets the bitmap from before the command; the Undo at the end of the loop brings
        // the frame back to that same state.
        const auto peer = test::RunConvert(before, arguments);
        ASSERT_TRUE(peer);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, *peer));
        HistoryMngr->Undo();
    }
}

TEST_F(EffectCommands, MasksLimitOnlyFramesOfTheirSizeAndAllFramesUndoTogether)
{
    Start();
    // Three sizes with the middle one selected: the 32 x 32 mask fits frame 1 only, with a smaller
    // and a larger frame beside it.
    TVTMultiImage& document = OpenIcon({{16, bc32Bits}, {32, bc32Bits}, {48, bc32Bits}}, 1);
    ASSERT_EQ(Frame().GetWidth(), 32);
    TGPGraphicsPath ellipse;
    ellipse.AddEllipse({4, 6, 22, 18});
    // A lambda, because the same selection has to be made again after each Undo and once more for
    // another frame.
    const auto select = [&] {
        document.FSelection->EditMask(ellipse, stNew, true, 32, 32);
        document.FSelection->CreateMaskRegion(document.GetZoom(), true);
    };
    select();
    // Copied now, since the expectations need the mask even if a command alters the selection.
    const TGPBitmap mask = document.FSelection->FMask.Clone();
    std::vector<TGPBitmap> before;
    for (int i = 0; i < 3; ++i)
        before.push_back(document.GetImage(i)->FBitmap.Clone());
    Run("actAdjustAll");
    ASSERT_TRUE(Setting->AdjustAll.Get());
    for (const char* name : {"actEmboss", "actInvert"}) {
        SCOPED_TRACE(name);
        // Undo brings back the opened state, which had no selection.
        select();
        const int steps = HistoryMngr->SelectedIndex() + 1;
        Run(name);
        // Frame 1 has the mask's size and is expected to change inside the mask only. Frames 0 and
        // 2 differ in size, so for them the whole bitmap is processed.
        for (int i = 0; i < 3; ++i) {
            TGPBitmap expected = before[size_t(i)].Clone();
            if (i == 1 && QLatin1String(name) == QLatin1String("actEmboss"))
                TProcessFilter().ProcessMasked(expected, mask, BuiltInFilter(ftEmboss), true);
            else if (i == 1)
                TAdjustment::Run(expected, &mask, *std::make_unique<TInvertPixelOp>());
            else if (QLatin1String(name) == QLatin1String("actEmboss"))
                TProcessFilter().Process(expected, BuiltInFilter(ftEmboss), true);
            else
                TAdjustment::Run(expected, nullptr, *std::make_unique<TInvertPixelOp>());
            EXPECT_TRUE(test::SameArgb(document.GetImage(i)->FBitmap, expected)) << i;
        }
        EXPECT_EQ(HistoryMngr->GetCount(), steps + 1);
        // Each frame keeps its own history, and the command must leave its key in those of the
        // frames that are not selected too.
        EXPECT_EQ(document.GetImage(0)->FHistory->FItems.back()->FKey, name);
        EXPECT_EQ(document.GetImage(2)->FHistory->FItems.back()->FKey, name);
        // One call must take all three frames back; undoing the selected one alone would leave
        // frames 0 and 2 changed.
        HistoryMngr->UndoAllImages();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(test::SameArgb(document.GetImage(i)->FBitmap, before[size_t(i)])) << i;
    }
    // The selected 16 x 16 frame with the 32 x 32 mask left over changes whole.
    Setting->AdjustAll = false;
    document.Select(0);
    select();
    // Makes sure the mask really is 32 wide over a 16-pixel frame, otherwise the check below would
    // not cover the mismatch.
    ASSERT_EQ(document.FSelection->FMask.GetWidth(), 32);
    Run("actBlur");
    TGPBitmap whole = before[0].Clone();
    TProcessFilter().Process(whole, BuiltInFilter(ftBlur), true);
    EXPECT_TRUE(test::SameArgb(document.GetImage(0)->FBitmap, whole));
}

TEST_F(EffectCommands, QuickMaskFiltersTheMaskAndDisablesTheColourCommands)
{
    Start();
    TVTMultiImage& document = OpenIcon({{32, bc32Bits}});
    Window().SetQuickMaskMode(true);
    TGPGraphicsPath box;
    box.AddRectangle({8, 8, 12, 12});
    document.FSelection->EditMask(box, stAdd, false, 32, 32);
    // Builds the overlay now, so that there is a picture from before the filter to compare with.
    document.FSelection->CreateMaskOverlay(false);
    const TGPBitmap frame = Frame().FBitmap.Clone();
    const TGPBitmap mask = document.FSelection->FMask.Clone();
    const TGPBitmap overlay = document.FSelection->FOverlay.Clone();
    FWindow->Catalogue().UpdateAll();
    // These work on colours of the frame, which is not what Quick Mask edits, so they must be
    // disabled while the mode is on.
    for (const char* name : {"actInvert", "actGrayscale", "actSwapRG", "actDropShadow", "actNoise"})
        EXPECT_FALSE(FWindow->Action(name)->isEnabled()) << name;
    const int steps = HistoryMngr->GetCount();
    Run("actBlurMore");
    TGPBitmap expected = mask.Clone();
    // The mask is expected to be filtered with the alpha flag off, whereas the frame tests that
    // leave the setting alone expect it on.
    TProcessFilter().Process(expected, BuiltInFilter(ftBlurMore), false);
    EXPECT_TRUE(test::SameArgb(document.FSelection->FMask, expected));
    // The overlay must be redrawn from the filtered mask; an unchanged one would show the user the
    // old mask.
    EXPECT_FALSE(test::SameArgb(document.FSelection->FOverlay, overlay));
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, frame));
    EXPECT_EQ(HistoryMngr->GetCount(), steps + 1);
    EXPECT_EQ(LastStep(), "actBlurMore");
}

TEST_F(EffectCommands, AFloatingSelectionIsDroppedWithItsOwnStepAndPalettesHold)
{
    Start();
    TVTMultiImage& document = OpenIcon({{32, bc8Bits}});
    ASSERT_EQ(Frame().FDataType, bc8Bits);
    // A plain opaque 6 x 6 block, placed at (3, 3) below as a floating selection over the frame.
    TGPBitmap floating(6, 6);
    floating.Fill(0xFF20C040u);
    document.FSelection->SetSelection(Frame().FBitmap, floating, document.GetZoom(), 3, 3);
    ASSERT_TRUE(document.FSelection->HasSelection());
    const int steps = HistoryMngr->GetCount();
    Run("actEmbossColor");
    EXPECT_FALSE(document.FSelection->HasSelection());
    // Dropping and filtering are two steps: the drop is at index steps and the effect after it, so
    // a user can undo the effect and keep the dropped pixels.
    ASSERT_EQ(HistoryMngr->GetCount(), steps + 2);
    EXPECT_EQ(HistoryMngr->Steps()[size_t(steps)].Key, "msgDrop");
    EXPECT_EQ(LastStep(), "actEmbossColor");
    // Filtering mixes new colours, so the result has to be brought back to the frame's palette;
    // the second effect checks this again on the processed frame.
    EXPECT_TRUE(DataTypeMngr->ImageMatchesPalette(Frame()));
    Run("actSharpenMore");
    EXPECT_TRUE(DataTypeMngr->ImageMatchesPalette(Frame()));
}

TEST_F(EffectCommands, LastEffectRepeatsTheCommandAndItsCaptionFollowsTheLanguage)
{
    Start();
    QAction* last = FWindow->Action("actLast");
    FWindow->Catalogue().UpdateAll();
    EXPECT_FALSE(last->isEnabled());
    EXPECT_EQ(last->text(), "Last Effect (None)");
    OpenIcon({{32, bc32Bits}});
    FWindow->Catalogue().UpdateAll();
    // An open document is not enough; the command stays disabled until there is an effect to
    // repeat.
    EXPECT_FALSE(last->isEnabled());
    const TGPBitmap before = Frame().FBitmap.Clone();
    Run("actBlur");
    EXPECT_EQ(last->text(), "Last Effect (Blur)");
    Run("actLast");
    // The blur is applied two times to the original, once for the menu command and once for its
    // repeat.
    TGPBitmap twice = before.Clone();
    TProcessFilter().Process(twice, BuiltInFilter(ftBlur), true);
    TProcessFilter().Process(twice, BuiltInFilter(ftBlur), true);
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, twice));
    // The repeated run is recorded under the effect's own key and not as actLast.
    EXPECT_EQ(LastStep(), "actBlur");

    QDir().mkpath(TPathUtilities::GetUserLanguagePath());
    QFile lng(TPathUtilities::GetUserLanguagePath() + "/Deutsch.lng");
    ASSERT_TRUE(lng.open(QIODevice::WriteOnly));
    // The effect's caption takes the place of %s1, and the ellipsis of "Weichzeichnen..." must be
    // gone both there and in the history.
    lng.write("[MSG]\nmsgLastEffect=Letzter Effekt (%s1)\n[frmMain]\nactBlur.Caption=Weichzeichnen...\n");
    lng.close();
    Setting->LanguageFile = "Deutsch.lng";
    FWindow->ApplySettings();
    EXPECT_EQ(last->text(), "Letzter Effekt (Weichzeichnen)");
    // The step was recorded before the switch yet shows German, so its caption has to be looked up
    // from the key and not stored as text.
    EXPECT_EQ(HistoryMngr->Caption(HistoryMngr->GetCount() - 1), "Weichzeichnen");
    // Lang is global, so the German texts are taken out again before the test ends.
    Lang.SetFileName(QString());

    // Without a window it is disabled again but keeps its caption.
    Window().SetModified(false);
    WinMngr->Close(WinMngr->Selected());
    FWindow->Catalogue().UpdateAll();
    EXPECT_FALSE(last->isEnabled());
}

TEST_F(EffectCommands, TheKeyOfLastEffectInTheUsersKeysFileRepeatsTheEffectRunFromTheMenu)
{
    const TShortCut key = ShortCutFromKey(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QDir().mkpath(TPathUtilities::GetConfigFilePath()));
    // The keys file is written before Start, because the action is expected to have the key as
    // soon as the window is up.
    ASSERT_TRUE(test::WriteAll(TPathUtilities::GetConfigFilePath() + "/Last.key",
                               "[frmMain]\r\nactLast=" + QByteArray::number(key) + "\r\n"));
    Start();
    EXPECT_EQ(ActionShortCut(FWindow->Action("actLast")), key);
    OpenIcon({{32, bc32Bits}});
    const TGPBitmap before = Frame().FBitmap.Clone();
    // Activates the window first, since Qt delivers window shortcuts only in the active window.
    // The key goes to the workspace, where a user's focus would be.
    const auto press = [this](int Key, Qt::KeyboardModifiers Modifiers) {
        FWindow->activateWindow();
        QCoreApplication::processEvents();
        QTest::keyClick(FWindow->WorkSpace(), Qt::Key(Key), Modifiers);
        QCoreApplication::processEvents();
    };
    // Without an effect run yet the key does nothing.
    const int steps = HistoryMngr->GetCount();
    press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(HistoryMngr->GetCount(), steps);

    ASSERT_TRUE(test::RunFromMenu(*FWindow, "actSharpen"));
    EXPECT_EQ(FWindow->Action("actLast")->text(), "Last Effect (Sharpen)");
    press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    TGPBitmap twice = before.Clone();
    TProcessFilter().Process(twice, BuiltInFilter(ftSharpen), Setting->FilterOnAlpha);
    TProcessFilter().Process(twice, BuiltInFilter(ftSharpen), Setting->FilterOnAlpha);
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, twice));
    // One step from the menu and one from the key; a key that fired twice would give steps + 3.
    EXPECT_EQ(HistoryMngr->GetCount(), steps + 2);
    EXPECT_EQ(LastStep(), "actSharpen");
    // The shipped key of the command went with the user's choice.
    press(Qt::Key_F, Qt::ControlModifier);
    // An unchanged count shows that Ctrl+F no longer runs the command once the file names another
    // key.
    EXPECT_EQ(HistoryMngr->GetCount(), steps + 2);
}

TEST_F(EffectCommands, FlipsAndTurnsEqualImageMagickAndUndoOnEveryFrame)
{
    Start();
    TVTMultiImage& document = OpenIcon({{16, bc32Bits}, {32, bc32Bits}}, 1);
    const TGPBitmap before = Frame().FBitmap.Clone();
    // In ImageMagick -flop mirrors left to right and -flip top to bottom. Its -rotate turns
    // clockwise, so a quarter turn to the left is 270.
    const std::vector<std::pair<const char*, QStringList>> peers = {
        {"actFlipHoriz", {"-flop"}},           {"actFlipVert", {"-flip"}},
        {"actRotate180", {"-rotate", "180"}},  {"actRotateRight", {"-rotate", "90"}},
        {"actRotateLeft", {"-rotate", "270"}},
    };
    for (const auto& [name, arguments] : peers) {
        SCOPED_TRACE(name);
        Run(name);
        EXPECT_EQ(LastStep(), name);
        // Without a result from convert only this comparison is left out; the step key and the
        // exact Undo are still checked.
        if (const auto peer = test::RunConvert(before, arguments)) {
            EXPECT_TRUE(test::SameArgb(Frame().FBitmap, *peer));
        }
        HistoryMngr->Undo();
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
    }
    // The Tools panel's flip group runs the same command.
    ASSERT_TRUE(frmTools);
    EXPECT_TRUE(frmTools->actFlipHoriz->isEnabled());
    frmTools->actFlipHoriz->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(LastStep(), "actFlipHoriz");
    HistoryMngr->Undo();

    // All frames: both turn, one Undo turns both back.
    Setting->AdjustAll = true;
    const TGPBitmap small = document.GetImage(0)->FBitmap.Clone();
    Run("actRotateLeft");
    TGPBitmap turned = small.Clone();
    // RotateFlip turns clockwise like convert, so 270 is the left turn. The frame that is not
    // selected must have turned too.
    turned.RotateFlip(TRotateFlipType::Rotate270FlipNone);
    EXPECT_TRUE(test::SameArgb(document.GetImage(0)->FBitmap, turned));
    HistoryMngr->UndoAllImages();
    EXPECT_TRUE(test::SameArgb(document.GetImage(0)->FBitmap, small));
    EXPECT_TRUE(test::SameArgb(document.GetImage(1)->FBitmap, before));
}

TEST_F(EffectCommands, WithASelectionTheMenusFlipsTurnsAndRotateGoToTheMoveTool)
{
    Start();
    OpenIcon({{32, bc32Bits}});
    const TGPBitmap before = Frame().FBitmap.Clone();
    TSelection& selection = *Window().GetImage()->FSelection;
    // An 8 x 4 block at (10, 12): the picked pixels, before any transform.
    const TGPRect block{10, 12, 8, 4};
    // The reference is read from the untouched frame, before any command lifts the pixels into a
    // floating selection.
    TGPBitmap picked(block.Width, block.Height);
    for (int y = 0; y < block.Height; ++y)
        for (int x = 0; x < block.Width; ++x)
            picked.SetPixel(x, y, before.GetPixel(block.X + x, block.Y + y));
    TGPGraphicsPath box;
    box.AddRectangle({float(block.X), float(block.Y), float(block.Width), float(block.Height)});
    selection.EditMask(box, stAdd, false, 32, 32);
    selection.CreateMaskRegion(Window().GetImage()->GetZoom());
    ASSERT_TRUE(AppContext && AppContext->ToolMngr);
    const int steps = HistoryMngr->GetCount();

    // Each command from the menu by the keyboard; what the floating pixels become.
    const struct {
        const char* Command;
        TRotateFlipType Type;
        // The turns are about the block's middle, (14, 14). A right turn makes the 8 x 4 block 4 x
        // 8, so its corner is (14 - 2, 14 - 4) = (12, 10). The left turn that follows brings the
        // first rectangle back, so the order of the rows matters.
        TGPRect Rect;
    } cases[] = {
        {"actFlipHoriz", TRotateFlipType::RotateNoneFlipX, block},
        {"actFlipVert", TRotateFlipType::Rotate180FlipX, block},
        {"actRotate180", TRotateFlipType::Rotate180FlipNone, block},
        {"actRotateRight", TRotateFlipType::Rotate90FlipNone, {12, 10, 4, 8}},
        {"actRotateLeft", TRotateFlipType::Rotate270FlipNone, block},
    };
    // Never reset in the loop: the commands act one after another on the same floating pixels, and
    // the expectation gathers the transforms in the same order.
    TGPBitmap expected = picked.Clone();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        ASSERT_TRUE(test::RunFromMenu(*FWindow, QString::fromLatin1(c.Command)));
        ASSERT_NE(AppContext->ToolMngr->Tool(), nullptr);
        EXPECT_TRUE(AppContext->ToolMngr->Tool()->IsMovePixTool());
        expected.RotateFlip(c.Type);
        ASSERT_TRUE(selection.HasSelection());
        EXPECT_TRUE(test::SameArgb(selection.FSel, expected));
        EXPECT_EQ(selection.FSelRect, c.Rect);
        // The move tool's own step, not the command's.
        EXPECT_NE(LastStep(), QString::fromLatin1(c.Command));
    }
    EXPECT_GT(HistoryMngr->GetCount(), steps);

    // Rotate... with a selection: its dialog shows no Preview, the frame stays untouched
    // while it is open, and OK turns the floating pixels about their middle.
    bool previewShown = true;
    // This flag and the one before it start with the failing value, so the test also fails if the
    // dialog is never found.
    bool untouched = false;
    // RunFromMenu does not return while the modal dialog is open. The timer still fires in the
    // dialog's own event loop and can work it from there.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<TfrmRotate*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stops first, so that the typing and the Return key happen once only.
        poll.stop();
        previewShown = dialog->cbPreview->isVisible();
        dialog->edtAngle->setFocus();
        dialog->edtAngle->selectAll();
        QTest::keyClicks(dialog->edtAngle, "30");
        // Compared after the angle is typed but before Return, so a change applied while the
        // dialog is still open would be noticed.
        untouched = test::SameArgb(selection.FSel, expected);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    poll.start(5);
    ASSERT_TRUE(test::RunFromMenu(*FWindow, "actRotate"));
    EXPECT_FALSE(previewShown);
    EXPECT_TRUE(untouched);
    EXPECT_TRUE(AppContext->ToolMngr->Tool()->IsMovePixTool());
    // Turned by 30 degrees, the 8 x 4 block needs about 9 x 7.5 pixels, centred where it was.
    EXPECT_GE(selection.FSel.GetWidth(), 9);
    // The exact width is 8 cos 30 + 4 sin 30 = 6.93 + 2 = 8.93 and the height 8 sin 30 + 4 cos 30
    // = 4 + 3.46 = 7.46. The limits leave room for rounding to whole pixels.
    EXPECT_LE(selection.FSel.GetWidth(), 11);
    EXPECT_GE(selection.FSel.GetHeight(), 7);
    EXPECT_LE(selection.FSel.GetHeight(), 9);
    const TGPRect turned = selection.FSelRect;
    // The size changes with the turn, so centres are compared and not corners; one pixel is
    // allowed because a whole-number rectangle cannot always keep the centre exactly.
    EXPECT_NEAR(turned.X + turned.Width / 2.0, block.X + block.Width / 2.0, 1.0);
    EXPECT_NEAR(turned.Y + turned.Height / 2.0, block.Y + block.Height / 2.0, 1.0);
    EXPECT_NE(LastStep(), "actRotate");
}

TEST_F(EffectCommands, InQuickMaskModeTurnsChangeOnlyTheMaskAndKeepItsSize)
{
    Start();
    TVTIcon icon;
    // Built by hand because OpenIcon makes square frames only, and a quarter turn changes the
    // outline only when the sides differ.
    icon.AddNewImage(32, 16, bc32Bits);
    PaintShape(icon.Selected()->FBitmap, 3);
    const QString file = test::NewTempFolder() + "/wide.ico";
    ASSERT_TRUE(icon.SaveToFile(file));
    ASSERT_TRUE(FWindow->OpenFile(file));
    TVTMultiImage& document = *Window().GetImage();
    Window().SetQuickMaskMode(true);
    TGPGraphicsPath box;
    box.AddRectangle({0, 0, 10, 4});
    document.FSelection->EditMask(box, stAdd, false, 32, 16);
    const TGPBitmap frame = Frame().FBitmap.Clone();
    const TGPBitmap mask = document.FSelection->FMask.Clone();
    Run("actRotateLeft");
    // The turned picture would be 16 x 32, but the mask must keep the frame's 32 x 16 or it would
    // no longer fit the frame.
    EXPECT_EQ(document.FSelection->FMask.GetWidth(), 32);
    EXPECT_EQ(document.FSelection->FMask.GetHeight(), 16);
    TGPBitmap turned = mask.Clone();
    turned.RotateFlip(TRotateFlipType::Rotate270FlipNone);
    // The 16 x 32 turned mask lies at the top left, so columns 0 to 15 come from it and its rows
    // from 16 on are cut off. Columns 16 to 31 are not covered and must be opaque black.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(document.FSelection->FMask.GetPixel(x, y), x < 16 ? turned.GetPixel(x, y) : 0xFF000000u);
    Run("actFlipHoriz");
    TGPBitmap flipped = document.FSelection->FMask.Clone();
    // Checked after both commands, so neither the turn nor the flip may have touched the frame's
    // pixels.
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, frame));
    EXPECT_EQ(LastStep(), "actFlipHoriz");
    // The step must hold selection data, since it was the mask and not the image that changed.
    EXPECT_EQ(HistoryMngr->Steps().back().Memento->FHistType, htSelection);
}

} // namespace velto
