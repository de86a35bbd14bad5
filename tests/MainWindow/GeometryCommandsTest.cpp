/*
 * Runs the resize, canvas, expand, trim, rotate and adjustment commands from the main window's
 * menu and checks the resulting pixels, sizes, history steps and stored settings. A test builds a
 * document, hands it to Show, which opens a window and records an opening step, and then calls
 * RunWithDialogs with one function per expected dialog. The command blocks in its modal loop while
 * a timer finds each dialog and works it. Expected pixels are mostly computed on a copy with the
 * model's own functions. Dialog settings carry over from one run to the next, so the order of runs
 * within a test matters.
 */
#include "MainWindow/MainWindowFixture.h"
#include "MainWindow/MenuWalk.h"

#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandForwards.h"
#include "Model/GDIUtils.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "Processing/Adjustment.h"
#include "Processing/ProcessingFixtures.h"
#include "Processing/Widgets/AdjustmentManager.h"
#include "Processing/Widgets/FormExpandCanvas.h"
#include "Processing/Widgets/FormPreviewBase.h"
#include "Processing/Widgets/FormResize.h"
#include "Processing/Widgets/FormRotate.h"
#include "Processing/Widgets/FormTrim.h"
#include "Services/Core/Settings.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

namespace velto {

namespace {

uint32_t Argb(int a, int r, int g, int b)
{
    // The casts come before the shifts, because 255 << 24 does not fit a signed int. Components
    // are not masked, so each must lie within 0..255.
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// An opaque block at (X, Y, W, H) on a transparent frame.
void PaintBlock(TGPBitmap& bitmap, int X, int Y, int W, int H, uint32_t Seed)
{
    // Red changes with x and Seed, green with y, so shifted, scaled or swapped content differs
    // from the original. With Seed 3 the pixel at (6, 4) has red 6 * 7 + 3 = 45 and green 4 * 13 =
    // 52.
    for (int y = Y; y < Y + H; ++y)
        for (int x = X; x < X + W; ++x)
            bitmap.SetPixel(x, y, Argb(255, int((x * 7 + Seed) & 255), int((y * 13) & 255), 90));
}

// Common ground for the geometry tests: builds documents, operates dialogs and reads the newest
// history step.
class GeometryCommands : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        RegisterDocumentFormats();
    }
    // Window, Document and Frame look up the current selection at each call, so they follow
    // windows being opened and closed. They need a selected window.
    TfrmCanvas& Window() { return *WinMngr->Selected(); }
    TVTMultiImage& Document() { return *Window().GetImage(); }
    TVTImage& Frame() { return *Document().Selected(); }
    // A document straight into a new window, with its opening step.
    TVTMultiImage& Show(std::unique_ptr<TVTMultiImage> Document)
    {
        EXPECT_TRUE(WinMngr->New("geometry"));
        // The window takes over the document. The reference returned below is good for as long as
        // the window keeps this image.
        Window().SetImage(std::move(Document));
        HistoryMngr->WindowSelected(true);
        // Added once the image is in place, as the step later commands build on. Tests therefore
        // compare step counts with one taken after Show, not with zero.
        HistoryMngr->AddToHistory("frmMain", "actOpen", htAllImages);
        QCoreApplication::processEvents();
        return *Window().GetImage();
    }
    std::unique_ptr<TVTIcon> Icon(const std::vector<int>& Sides)
    {
        auto icon = std::make_unique<TVTIcon>();
        // Keeps the images in the order of Sides. The tests address them by index and rely on
        // image 0 being the first side given.
        icon->FAutoOrderIconImages = false;
        for (const int side : Sides) {
            const int index = icon->GetImageCount() ? icon->InsertNewImage(side, side, bc32Bits)
                                                    : icon->AddNewImage(side, side, bc32Bits);
            // Side 32 gets a block at (8, 8), 16 wide and 10 high; side 16 gets one at (4, 4), 8
            // wide and 5 high. The side is also the seed, so the two blocks differ in colour.
            PaintBlock(icon->GetImage(index)->FBitmap, side / 4, side / 4, side / 2, side / 3, uint32_t(side));
        }
        icon->Select(0);
        return icon;
    }

    // Drives every dialog the command shows, in order; the command ends when the
    // dialogs have run out (a further one is cancelled).
    template <class TDialog> int RunWithDialogs(const QString& Command, std::vector<std::function<void(TDialog&)>> Uses)
    {
        int shown = 0;
        QTimer poll;
        poll.setInterval(5);
        // A QPointer clears itself when its dialog is destroyed. A new dialog that happens to be
        // allocated at the same address is therefore still recognised as new.
        QPointer<QWidget> last;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // A modal widget of another type gives null here and is left alone.
            auto* dialog = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == last || !dialog->isVisible())
                return;
            // Noted before the dialog is used, so a later tick that finds the same one still on
            // screen does not count it twice.
            last = dialog;
            // Input is sent once the window is really on screen and has had a moment to settle.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(10);
            if (size_t(shown) < Uses.size())
                Uses[size_t(shown)](*dialog);
            // Dialogs beyond the end of Uses are counted too, so an unexpected extra one shows up
            // in the returned number.
            ++shown;
            // A use that neither accepts nor cancels would leave the command waiting in its modal
            // loop for good; rejecting ends it.
            if (dialog->isVisible())
                dialog->reject();
        });
        // The timer must be running before the command starts, since RunFromMenu returns only
        // after the dialogs have closed and the ticks arrive from inside their event loops.
        poll.start();
        // The document was put into the window directly, so the actions' enabled states are
        // refreshed before one is checked.
        FWindow->Catalogue().UpdateAll();
        EXPECT_TRUE(FWindow->Action(Command)->isEnabled()) << qPrintable(Command);
        EXPECT_TRUE(test::RunFromMenu(*FWindow, Command)) << qPrintable(Command);
        return shown;
    }
    static void Type(TNumericEdit* Edit, const QString& Text)
    {
        Edit->setFocus();
        Edit->selectAll();
        // The text goes in key by key, so the box applies its own limits as it would for a user.
        QTest::keyClicks(Edit, Text);
    }
    // An empty history gives an empty key here and htNone in LastType, so neither reads the back
    // of an empty list.
    static QString LastKey() { return HistoryMngr->GetCount() ? HistoryMngr->Steps().back().Key : QString(); }
    static THistoryType LastType()
    {
        return HistoryMngr->GetCount() ? HistoryMngr->Steps().back().Memento->FHistType : htNone;
    }
    // Aims near the top left corner. The centre of a check box or radio button stretched wider
    // than its label can miss the part that reacts to clicks.
    static void Click(QAbstractButton* Button) { QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(4, 4)); }
};

} // namespace

TEST_F(GeometryCommands, AResizeOntoAnExistingFormatWarnsAndReopensUntilCancel)
{
    Start();
    Show(Icon({32, 16}));
    ASSERT_EQ(Frame().GetWidth(), 32);
    const int steps = HistoryMngr->GetCount();
    const int shown = RunWithDialogs<TfrmResize>("actSize", {[](TfrmResize& dialog) {
                                                                 // Button 0 stands for 16 x 16, a size the icon's
                                                                 // second image already has. Accepting it brings the
                                                                 // warning and a second dialog, which is then
                                                                 // cancelled.
                                                                 Click(dialog.Button(0));
                                                                 EXPECT_EQ(dialog.ResultWidth(), 16);
                                                                 QTest::keyClick(&dialog, Qt::Key_Return);
                                                             },
                                                             [](TfrmResize& dialog) { dialog.btnCancel->click(); }});
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message, "There is already an image with this format in the icon/cursor!");
    EXPECT_EQ(Frame().GetWidth(), 32);
    // A refused and then cancelled resize leaves no step behind.
    EXPECT_EQ(HistoryMngr->GetCount(), steps);

    // The frame's own size is no clash with itself.
    EXPECT_EQ(RunWithDialogs<TfrmResize>("actSize", {[](TfrmResize& dialog) {
                                             // Button 2 is 32 x 32, the size of the selected image
                                             // itself.
                                             Click(dialog.Button(2));
                                             dialog.btnOK->click();
                                         }}),
              1);
    EXPECT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(LastKey(), "actSize");

    // Refused twice, then accepted: the dialog shows three times and one step is kept.
    const auto refuse = [](TfrmResize& dialog) {
        Click(dialog.Button(0));
        QTest::keyClick(&dialog, Qt::Key_Return);
    };
    const int before = HistoryMngr->GetCount();
    EXPECT_EQ(RunWithDialogs<TfrmResize>("actSize", {refuse, refuse,
                                                     [](TfrmResize& dialog) {
                                                         Click(dialog.Button(2));
                                                         dialog.btnOK->click();
                                                     }}),
              3);
    // The message list is not cleared in between: one from the first part and two from the
    // refusals here.
    EXPECT_EQ(FDialogs.Messages.size(), 3u);
    EXPECT_EQ(HistoryMngr->GetCount(), before + 1);
}

TEST_F(GeometryCommands, ImageSizeCanvasSizeAndExpandOnEveryKindOfDocument)
{
    Start();
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<TVTMultiImage>()> Make;
        // True where the commands change the frames together. The expected history type follows
        // from it: htAllImages if true, htImage if false.
        bool AllFrames;
    };
    // Builds three 40 x 40 frames with differently seeded blocks. The generic parameter lets one
    // lambda serve the three multi-frame document types.
    const auto same = [](auto document) {
        for (int i = 0; i < 3; ++i) {
            const int index = document->GetImageCount() ? document->InsertNewImage(40, 40, bc32Bits)
                                                        : document->AddNewImage(40, 40, bc32Bits);
            PaintBlock(document->GetImage(index)->FBitmap, 5, 5, 20, 10, uint32_t(i));
        }
        // A middle frame is selected, so a command that worked on frame 0 by mistake would be
        // noticed.
        document->Select(1);
        return std::unique_ptr<TVTMultiImage>(std::move(document));
    };
    const std::vector<Case> cases = {
        {"icon",
         [&] {
             // The second image is 16 x 16, so neither 50 x 44 nor 53 x 46 clashes with it.
             return std::unique_ptr<TVTMultiImage>(Icon({40, 16}));
         },
         false},
        {"cursor",
         [&] {
             auto cursor = std::make_unique<TVTCursor>();
             cursor->AddNewImage(40, 40, bc32Bits);
             return std::unique_ptr<TVTMultiImage>(std::move(cursor));
         },
         false},
        {"animated cursor", [&] { return same(std::make_unique<TVTAni>()); }, true},
        {"strip", [&] { return same(std::make_unique<TVTToolbar>()); }, true},
        {"layers", [&] { return same(std::make_unique<TVTLayeredImage>()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TVTMultiImage& document = Show(c.Make());
        // Cloned before the command, which changes the frame's bitmap.
        const TGPBitmap before = Frame().FBitmap.Clone();
        EXPECT_EQ(RunWithDialogs<TfrmResize>("actCanvasSize", {[](TfrmResize& dialog) {
                                                 // The width and height boxes accept input in custom
                                                 // mode; a preset size disables them.
                                                 Click(dialog.rbCustom);
                                                 // The square option ties the two sides together, and
                                                 // 50 x 44 needs them apart. Its state is remembered
                                                 // between runs and a click toggles it, hence the
                                                 // test first.
                                                 if (dialog.cbSquare->isChecked())
                                                     Click(dialog.cbSquare);
                                                 Type(dialog.edtWidth, "50");
                                                 Type(dialog.edtHeight, "44");
                                                 dialog.btnOK->click();
                                             }}),
                  1);
        EXPECT_EQ(Frame().GetWidth(), 50);
        EXPECT_EQ(Frame().GetHeight(), 44);
        // The model's canvas size on the frame as it was.
        TVTImage model(40, 40, bc32Bits);
        model.FBitmap = before.Clone();
        model.Resize(50, 44, false);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, model.FBitmap));
        if (c.AllFrames) {
            for (int i = 0; i < document.GetImageCount(); ++i)
                EXPECT_EQ(document.GetImage(i)->GetWidth(), 50) << i;
        }
        EXPECT_EQ(LastKey(), "actCanvasSize");
        EXPECT_EQ(LastType(), c.AllFrames ? htAllImages : htImage);

        EXPECT_EQ(RunWithDialogs<TfrmExpandCanvas>("actExpand", {[](TfrmExpandCanvas& dialog) {
                                                       // Just the left and top margins are typed, so 50 + 3
                                                       // = 53 and 44 + 2 = 46.
                                                       Type(dialog.edtLeft, "3");
                                                       Type(dialog.edtTop, "2");
                                                       dialog.btnOK->click();
                                                   }}),
                  1);
        EXPECT_EQ(Frame().GetWidth(), 53);
        EXPECT_EQ(Frame().GetHeight(), 46);
        // The model carries on from its own 50 x 44 result, so the comparison covers both commands
        // in sequence.
        model.Expand(3, 2, 53, 46);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, model.FBitmap));
        EXPECT_EQ(LastKey(), "actExpand");
        // Clears the modified mark first, so closing has no unsaved change to deal with.
        Window().SetModified(false);
        WinMngr->Close(&Window());
        // The next document opens with no margins carried over into this check.
        TfrmExpandCanvasSetting reset;
        reset.LastLeft = 0;
        reset.LastTop = 0;
    }
}

TEST_F(GeometryCommands, ExpandReachesAtMost1024AndNeverShrinks)
{
    Start();
    auto icon = std::make_unique<TVTIcon>();
    // 1020 leaves room for four more columns below the limit of 1024.
    icon->AddNewImage(1020, 20, bc32Bits);
    PaintBlock(icon->Selected()->FBitmap, 0, 0, 5, 5, 1);
    // Read before the icon is moved into the window, as a marker that shows where the old left
    // edge ends up.
    const uint32_t corner = icon->Selected()->FBitmap.GetPixel(0, 0);
    Show(std::move(icon));
    RunWithDialogs<TfrmExpandCanvas>("actExpand", {[](TfrmExpandCanvas& dialog) {
                                         Type(dialog.edtLeft, "10");
                                         Type(dialog.edtRight, "10");
                                         // 1020 + 10 + 10 would be 1040; the label already shows
                                         // the limited width.
                                         EXPECT_EQ(dialog.lblNewW->text(), "Width: 1024");
                                         dialog.btnOK->click();
                                     }});
    EXPECT_EQ(Frame().GetWidth(), 1024);
    // The four columns that fit all go to the left, so the old corner moves from x = 0 to x = 4
    // and column 3 is new, with alpha 0.
    EXPECT_EQ(Frame().FBitmap.GetPixel(4, 0), corner);
    EXPECT_EQ(Frame().FBitmap.GetPixel(3, 0) >> 24, 0u);

    auto layers = std::make_unique<TVTLayeredImage>();
    // Already wider than the limit. The limit holds back growth and must not cut this frame down
    // to 1024.
    layers->AddNewImage(2000, 30, bc32Bits);
    Show(std::move(layers));
    RunWithDialogs<TfrmExpandCanvas>("actExpand", {[](TfrmExpandCanvas& dialog) {
                                         // The margin typed in the run before is remembered, yet
                                         // it adds nothing to a width of 2000.
                                         EXPECT_EQ(dialog.edtLeft->GetInteger(), 10);
                                         EXPECT_EQ(dialog.GetNewWidth(), 2000);
                                         dialog.btnOK->click();
                                     }});
    EXPECT_EQ(Frame().GetWidth(), 2000);
    EXPECT_EQ(Frame().GetHeight(), 30);
}

TEST_F(GeometryCommands, TrimCutsTheSidesAskedForByEachColourMode)
{
    Start();
    struct Case {
        const char* Mode;
        uint32_t Background;
    };
    for (const Case c : {Case{"rbTransp", 0u}, Case{"rbTop", 0xFF102030u}, Case{"rbBottom", 0xFF405060u}}) {
        SCOPED_TRACE(c.Mode);
        auto icon = std::make_unique<TVTIcon>();
        icon->AddNewImage(40, 30, bc32Bits);
        TGPBitmap& bitmap = icon->Selected()->FBitmap;
        bitmap.Fill(c.Background);
        // The block covers columns 6..25 and rows 4..18. Its blue of 90 occurs in neither
        // background, so no block pixel can pass for one.
        PaintBlock(bitmap, 6, 4, 20, 15, 3);
        // The corner that is not the reference is painted white. If the trim took its colour from
        // there, the background at x = 0 would count as content and nothing would be cut.
        if (QLatin1String(c.Mode) == QLatin1String("rbTop"))
            bitmap.SetPixel(39, 29, 0xFFFFFFFFu);
        if (QLatin1String(c.Mode) == QLatin1String("rbBottom"))
            bitmap.SetPixel(0, 0, 0xFFFFFFFFu);
        // Kept because the icon is moved away and then trimmed; the expectations are worked out
        // from this copy.
        const TGPBitmap before = bitmap.Clone();
        Show(std::move(icon));
        // The box from the pixels themselves, then only the left side of it.
        int minX = 40;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t reference = QLatin1String(c.Mode) == QLatin1String("rbTransp") ? 0u
                                           : QLatin1String(c.Mode) == QLatin1String("rbTop")  ? before.GetPixel(0, 0)
                                                                                              : before.GetPixel(39, 29);
                // The result is 6 for rbTransp and rbTop, so 34 columns remain. For rbBottom it is
                // 0, because the white pixel at (0, 0) differs from the reference, and the full
                // width of 40 stays.
                if (before.GetPixel(x, y) != reference)
                    minX = std::min(minX, x);
            }
        RunWithDialogs<TfrmTrim>("actTrim", {[&](TfrmTrim& dialog) {
                                     Click(dialog.findChild<QRadioButton*>(QString::fromLatin1(c.Mode)));
                                     for (QCheckBox* side : {dialog.cbTop, dialog.cbBottom, dialog.cbRight})
                                         if (side->isChecked())
                                             Click(side);
                                     if (!dialog.cbLeft->isChecked())
                                         Click(dialog.cbLeft);
                                     // The marker pictures follow the check boxes. isVisibleTo
                                     // asks about the picture's state relative to the dialog.
                                     EXPECT_TRUE(dialog.imgLeft->isVisibleTo(&dialog));
                                     EXPECT_FALSE(dialog.imgTop->isVisibleTo(&dialog));
                                     dialog.btnOK->click();
                                 }});
        EXPECT_EQ(Frame().GetWidth(), 40 - minX);
        EXPECT_EQ(Frame().GetHeight(), 30);
        // Row 10 crosses the block, and since the top is not trimmed it keeps its number; only the
        // column shifts by minX.
        EXPECT_EQ(Frame().FBitmap.GetPixel(0, 10), before.GetPixel(minX, 10));
        EXPECT_EQ(LastKey(), "actTrim");
        Window().SetModified(false);
        WinMngr->Close(&Window());
    }
    // A layered document trims by its composite: two layers, each holding one block.
    auto layers = std::make_unique<TVTLayeredImage>();
    layers->AddNewImage(40, 30, bc32Bits);
    layers->InsertNewImage(40, 30, bc32Bits, 1);
    // The blocks cover columns 10..13, rows 5..8 and columns 20..25, rows 12..19. Their common box
    // is columns 10..25 and rows 5..19, that is 16 x 15.
    PaintBlock(layers->GetImage(0)->FBitmap, 10, 5, 4, 4, 1);
    PaintBlock(layers->GetImage(1)->FBitmap, 20, 12, 6, 8, 2);
    layers->Select(0);
    Show(std::move(layers));
    RunWithDialogs<TfrmTrim>("actTrim", {[&](TfrmTrim& dialog) {
                                 Click(dialog.rbTransp);
                                 for (QCheckBox* side : {dialog.cbTop, dialog.cbBottom, dialog.cbRight, dialog.cbLeft})
                                     if (!side->isChecked())
                                         Click(side);
                                 dialog.btnOK->click();
                             }});
    EXPECT_EQ(Frame().GetWidth(), 16);
    EXPECT_EQ(Frame().GetHeight(), 15);
    // The other layer is cut to the same common box, not to its own block, which is 6 wide.
    EXPECT_EQ(Document().GetImage(1)->GetWidth(), 16);
}

TEST_F(GeometryCommands, RotateTurnsEveryFrameAboutItsOwnMiddle)
{
    Start();
    Setting->PreviewAdjustments = false;
    // Makes the rotation reach both images of the icon and not just the selected one.
    Setting->AdjustAll = true;
    TVTMultiImage& document = Show(Icon({32, 16}));
    // Copies of both images, first as input for the expected rotation and later to check the undo.
    const TGPBitmap big = document.GetImage(0)->FBitmap.Clone();
    const TGPBitmap small = document.GetImage(1)->FBitmap.Clone();
    RunWithDialogs<TfrmRotate>("actRotate", {[](TfrmRotate& dialog) {
                                   // The position bar starts at 15 for a width of 32. It is passed
                                   // on as a share of the range, so it fits frames of other sizes.
                                   EXPECT_EQ(dialog.barPosX->GetPosition(), 15);
                                   Type(dialog.edtAngle, "30");
                                   Click(dialog.rbRight);
                                   QTest::keyClick(&dialog, Qt::Key_Return);
                               }});
    TGPBitmap expectedBig = big.Clone(), expectedSmall = small.Clone();
    // The same share gives 32 x 0.4839 = 15.48 here, which rounds to 15. The final false stands
    // for turning right, as chosen in the dialog.
    TGDIBitmap::Rotate(expectedBig, 30, 15, 15, false);
    // 15 of 31 is 48.39 %: 16 x 0.4839 = 7.74, the middle of the small frame.
    TGDIBitmap::Rotate(expectedSmall, 30, 8, 8, false);
    EXPECT_TRUE(test::SameArgb(document.GetImage(0)->FBitmap, expectedBig));
    EXPECT_TRUE(test::SameArgb(document.GetImage(1)->FBitmap, expectedSmall));
    EXPECT_EQ(LastKey(), "actRotate");
    // One undo has to bring back both images, since the command changed them in a single step.
    HistoryMngr->UndoAllImages();
    EXPECT_TRUE(test::SameArgb(document.GetImage(0)->FBitmap, big));
    EXPECT_TRUE(test::SameArgb(document.GetImage(1)->FBitmap, small));

    // A frame one pixel wide turns about its middle too.
    auto thin = std::make_unique<TVTIcon>();
    thin->AddNewImage(1, 5, bc32Bits);
    thin->Selected()->FBitmap.Fill(0xFFFF0000u);
    Show(std::move(thin));
    RunWithDialogs<TfrmRotate>("actRotate", {[](TfrmRotate& dialog) {
                                   // For a width of 1 the largest position is 0, so a share of
                                   // position over maximum has no value. The centre still has to
                                   // be a pixel inside the frame.
                                   EXPECT_EQ(dialog.FractionCentre(1, 5), QPoint(0, 2));
                                   // Angle and direction come from the run before, although this
                                   // is a new dialog on another document.
                                   EXPECT_EQ(dialog.Angle(), 30);
                                   EXPECT_FALSE(dialog.Left());
                                   dialog.btnOK->click();
                               }});
    EXPECT_EQ(Frame().GetWidth(), 1);
    EXPECT_EQ(Frame().GetHeight(), 5);
}

TEST_F(GeometryCommands, DialogSettingsRoundTripAndBadValuesEndClamped)
{
    Start();
    Show(Icon({32}));
    RunWithDialogs<TfrmResize>("actSize", {[](TfrmResize& dialog) {
                                   EXPECT_TRUE(dialog.Button(2)->isChecked());
                                   // A preset, here 256, fixes the size, so the boxes and the
                                   // square option are switched off until custom is chosen.
                                   Click(dialog.Button(6));
                                   EXPECT_FALSE(dialog.edtWidth->isEnabled());
                                   EXPECT_FALSE(dialog.cbSquare->isEnabled());
                                   EXPECT_EQ(dialog.ResultWidth(), 256);
                                   Click(dialog.rbCustom);
                                   EXPECT_TRUE(dialog.edtWidth->isEnabled());
                                   if (dialog.cbSquare->isChecked())
                                       Click(dialog.cbSquare);
                                   Type(dialog.edtWidth, "100");
                                   Type(dialog.edtHeight, "60");
                                   // Cancelled on purpose: the next run must still find custom
                                   // mode, 100, 60 and the square option off, so settings are kept
                                   // on Cancel too.
                                   dialog.btnCancel->click();
                               }});
    RunWithDialogs<TfrmResize>("actSize", {[](TfrmResize& dialog) {
                                   EXPECT_TRUE(dialog.rbCustom->isChecked());
                                   EXPECT_EQ(dialog.edtWidth->GetInteger(), 100);
                                   EXPECT_EQ(dialog.edtHeight->GetInteger(), 60);
                                   EXPECT_FALSE(dialog.cbSquare->isChecked());
                                   // Typed values end within 1..1024.
                                   Type(dialog.edtWidth, "0");
                                   EXPECT_EQ(dialog.edtWidth->GetInteger(), 1);
                                   Type(dialog.edtWidth, "5000");
                                   EXPECT_EQ(dialog.edtWidth->GetInteger(), 1024);
                                   // This number does not fit 32 bits. It must end at the upper
                                   // limit and not wrap round to some other value.
                                   Type(dialog.edtHeight, "123456789012");
                                   EXPECT_EQ(dialog.edtHeight->GetInteger(), 1024);
                                   Type(dialog.edtHeight, "7");
                                   // Accepted this time, so 1024 x 7 reaches the frame and is also
                                   // what the settings hold at the end.
                                   dialog.btnOK->click();
                               }});
    EXPECT_EQ(Frame().GetWidth(), 1024);
    EXPECT_EQ(Frame().GetHeight(), 7);

    RunWithDialogs<TfrmExpandCanvas>("actExpand", {[](TfrmExpandCanvas& dialog) {
                                         // With this option on, a margin is copied to the opposite
                                         // side, in either direction: top to bottom and right to
                                         // left.
                                         Click(dialog.cbEqual);
                                         Type(dialog.edtTop, "5");
                                         EXPECT_EQ(dialog.edtBottom->GetInteger(), 5);
                                         Type(dialog.edtRight, "2");
                                         EXPECT_EQ(dialog.edtLeft->GetInteger(), 2);
                                         dialog.btnCancel->click();
                                     }});
    RunWithDialogs<TfrmTrim>("actTrim", {[](TfrmTrim& dialog) {
                                 Click(dialog.rbBottom);
                                 // Toggles the right side off, which is read back as TrimRight
                                 // being false.
                                 Click(dialog.cbRight);
                                 dialog.btnCancel->click();
                             }});
    RunWithDialogs<TfrmRotate>("actRotate", {[](TfrmRotate& dialog) {
                                   Type(dialog.edtAngle, "400");
                                   // Angles above 359 are held at 359, not wrapped: 400 does not
                                   // become 40.
                                   EXPECT_EQ(dialog.Angle(), 359);
                                   Type(dialog.edtAngle, "45");
                                   Click(dialog.rbRight);
                                   dialog.btnCancel->click();
                               }});
    // The window goes before the store is closed and opened again, so the values checked next come
    // from the reopened store and not from live dialogs.
    FWindow.reset();
    CloseSettingsStore();
    ASSERT_TRUE(OpenSettingsStore());
    {
        // The setting objects live in a block of their own and are gone before the next block
        // creates a dialog that reads the changed values.
        TfrmResizeSetting resize;
        // Size records which button was chosen, custom included; width and height are stored
        // separately.
        EXPECT_EQ(resize.Size.Get(), TfrmResize::CustomButton);
        EXPECT_EQ(resize.LastWidth.Get(), 1024);
        EXPECT_EQ(resize.LastHeight.Get(), 7);
        EXPECT_FALSE(resize.Square.Get());
        TfrmExpandCanvasSetting expand;
        EXPECT_TRUE(expand.Equal.Get());
        EXPECT_EQ(expand.LastTop.Get(), 5);
        EXPECT_EQ(expand.LastBottom.Get(), 5);
        EXPECT_EQ(expand.LastLeft.Get(), 2);
        TfrmTrimSetting trim;
        EXPECT_TRUE(trim.ColBottom.Get());
        EXPECT_FALSE(trim.ColTransp.Get());
        EXPECT_FALSE(trim.TrimRight.Get());
        TfrmRotateSetting rotate;
        EXPECT_EQ(rotate.Angle.Get(), 45);
        EXPECT_FALSE(rotate.LeftDirection.Get());
        // Far out of range: the dialog opens on "32 x 32" and clamped boxes.
        resize.Size = 99;
        resize.LastWidth = -5;
        resize.LastHeight = 99999;
    }
    {
        const std::unique_ptr<TfrmResize> dialog(CreateForm<TfrmResize>());
        dialog->show();
        EXPECT_TRUE(dialog->Button(2)->isChecked());
        // -5 becomes 1 and 99999 becomes 1024, the same limits as for typed values. The unknown
        // button number 99 falls back to Button(2).
        EXPECT_EQ(dialog->edtWidth->GetInteger(), 1);
        EXPECT_EQ(dialog->edtHeight->GetInteger(), 1024);
        dialog->reject();
    }
}

TEST_F(GeometryCommands, ATypedWidthSurvivesTheWarning)
{
    Start();
    Show(Icon({32, 16}));
    RunWithDialogs<TfrmResize>("actCanvasSize", {[](TfrmResize& dialog) {
                                                     Click(dialog.rbCustom);
                                                     if (!dialog.cbSquare->isChecked())
                                                         Click(dialog.cbSquare);
                                                     // With the square option on, the height follows to
                                                     // 16. The result clashes with the second image and
                                                     // brings the warning.
                                                     Type(dialog.edtWidth, "16");
                                                     dialog.btnOK->click();
                                                 },
                                                 [](TfrmResize& dialog) {
                                                     EXPECT_EQ(dialog.windowTitle(), "Canvas Size");
                                                     // The reopened dialog must show the refused 16 again
                                                     // and not the frame's current 32, so the entry can
                                                     // be corrected instead of retyped.
                                                     EXPECT_EQ(dialog.edtWidth->GetInteger(), 16);
                                                     EXPECT_EQ(dialog.edtHeight->GetInteger(), 16);
                                                     dialog.btnCancel->click();
                                                 }});
    EXPECT_EQ(FDialogs.Messages.size(), 1u);
}

namespace {

// Stands in for an adjustment dialog: inverts its targets.
class TfrmTestAdjustment : public TfrmPreviewBase {
public:
    TfrmTestAdjustment() : TfrmPreviewBase(QStringLiteral("frmTestAdjustment")) {}
    void Apply(bool Preview) override
    {
        // The base class picks the frames and masks for a preview or a final run; the operation is
        // the same in both cases.
        ForEachTarget(Preview, [](TVTImage& frame, const TGPBitmap* mask) {
            TInvertPixelOp op;
            TAdjustment::Run(frame.FBitmap, mask, op);
        });
        // Redraws after the frames have changed, so the window shows the new pixels.
        RedrawImage(false);
    }
    void SeedPickedColor(TPickerForm Picker, uint32_t Color) override
    {
        // Just records the call, so the test can see which picker and colour arrived.
        Seeded = Picker;
        SeededColor = Color;
    }
    // Static because the test reads it after the dialog has gone. The initial value differs from
    // the expected pfTransparentColor, so the check cannot pass without a call.
    inline static TPickerForm Seeded = pfReplaceColor2;
    inline static uint32_t SeededColor = 0;
};

} // namespace

TEST_F(GeometryCommands, AdjustmentDialogsOpenThroughTheirTableAndPickedColoursComeBack)
{
    Start();
    // With previews on, the document already shows the inverted pixels while the dialog is open,
    // which the first run checks.
    Setting->PreviewAdjustments = true;
    FWindow->Catalogue().UpdateAll();
    for (const char* key : {"actHue", "actTransp"})
        AdjustmentMngr->SetDialogMaker(key, [] { return new TfrmTestAdjustment; });
    // Connects the commands after the makers are in the table; actHue must count as connected from
    // then on.
    ConnectEffectCommands(FWindow->Catalogue());
    EXPECT_TRUE(FWindow->Catalogue().IsConnected("actHue"));
    Show(Icon({32}));
    const TGPBitmap before = Frame().FBitmap.Clone();
    TGPBitmap inverted = before.Clone();
    TInvertPixelOp op;
    // The expected pixels are computed without a dialog or mask, on a copy of the frame.
    TImageProcess::Process(inverted, op);
    const int steps = HistoryMngr->GetCount();
    RunWithDialogs<TfrmTestAdjustment>("actHue", {[&](TfrmTestAdjustment& dialog) {
                                           EXPECT_TRUE(test::SameArgb(Frame().FBitmap, inverted));
                                           dialog.btnCancel->click();
                                       }});
    // Cancel has to take the preview back out of the document and leave no step.
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
    EXPECT_EQ(HistoryMngr->GetCount(), steps);
    RunWithDialogs<TfrmTestAdjustment>("actHue", {[&](TfrmTestAdjustment& dialog) { dialog.btnOK->click(); }});
    // Inverting twice restores the original, so this also shows that OK does not apply the effect
    // on top of the preview.
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, inverted));
    EXPECT_EQ(HistoryMngr->GetCount(), steps + 1);
    EXPECT_EQ(LastKey(), "actHue");

    // A picked colour reopens its dialog once the pick has finished, seeded.
    int opened = 0;
    // The dialog opens without a menu command here, so RunWithDialogs does not fit and a small
    // poll counts and closes it.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = dynamic_cast<TfrmTestAdjustment*>(QApplication::activeModalWidget())) {
            ++opened;
            // Ends the dialog's modal loop; otherwise the wait below would not return.
            dialog->reject();
        }
    });
    poll.start();
    AppContext->AdjustMngr->TransparentColorFromTool(0xFF123456u);
    // Nothing has opened when the call returns. The dialog comes from the event loop, which the
    // following wait runs.
    EXPECT_EQ(opened, 0);
    QTest::qWait(100);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(TfrmTestAdjustment::Seeded, pfTransparentColor);
    EXPECT_EQ(TfrmTestAdjustment::SeededColor, 0xFF123456u);
}

} // namespace velto
