/*
 * Drives the blur, custom filter and noise dialogs with clicks and keys, then compares the
 * resulting pixels with the same processing called directly. A test opens a painted icon or builds
 * a layered document, clones its bitmaps, and hands RunWithDialog a callback that works the
 * controls while the modal loop runs. The clones are the reference for preview, Cancel and OK,
 * because a preview changes the frame in place. Setting, WinMngr and HistoryMngr are shared by the
 * dialogs and the checks, so the preview option is set before a dialog opens.
 */
#include "MainWindow/MainWindowFixture.h"
#include "MainWindow/MenuWalk.h"

#include "Formats/MultiImageIO.h"
#include "Model/DataType.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Platform/GPPath.h"
#include "Processing/Adjustment.h"
#include "Processing/Filters.h"
#include "Processing/GaussBlur.h"
#include "Processing/PseudoRandom.h"
#include "Processing/Widgets/FormFilter.h"
#include "Processing/Widgets/FormGaussBlur.h"
#include "Processing/Widgets/FormNoise.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Timer.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace velto {

namespace {

// Packs four channels of 0 to 255 into one pixel, alpha in the top byte: Argb(128, 1, 2, 3) gives
// 0x80010203. Nothing is masked, so a larger value would spill into the neighbouring channel.
uint32_t Argb(int a, int r, int g, int b)
{
    // The casts come before the shifts, since an int of 255 shifted left by 24 does not fit a
    // signed 32-bit value.
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Paints an ellipse with a half-transparent rim and an opaque core, so that an effect meets alpha
// edges as well as varied colours. The seed shifts red and blue, which makes two layers differ.
// Both sides must be longer than 2 pixels, or the radius used as divisor is zero.
void PaintShape(TGPBitmap& bitmap, uint32_t seed)
{
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel centres are scaled so that the ellipse's edge lies at distance 1. With a width
            // of 32 the radius is 15, and column 0 gives (0.5 - 16) / 15 = -1.03, so the outermost
            // columns stay unpainted.
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0 - 1), dy = (y + 0.5 - h / 2.0) / (h / 2.0 - 1);
            const double d = dx * dx + dy * dy;
            if (d > 1)
                continue;
            // The squared distance picks the alpha: above 0.7 it is 128, otherwise 255. The
            // colours wrap at 256, for example red at x = 10 with seed 5 is 295 & 255 = 39.
            bitmap.SetPixel(
                x, y,
                Argb(d > 0.7 ? 128 : 255, int((x * 29 + seed) & 255), int((y * 47) & 255), int((x * y + seed) & 255)));
        }
}

// Gives the encoded form that the tests write straight into filter files, so a dialog can start
// from a chosen record without a save through the dialog first.
QByteArray FilterBytes(const TFilterRecord& record)
{
    return TFilter::Encode(record);
}

class EffectDialogs : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the formats are registered before a test saves or
        // opens its icon.
        test::MainWindowFixture::SetUp();
        RegisterDocumentFormats();
    }
    void TearDown() override
    {
        // The virtual clock is a static switch that outlives a test. It is turned off here because
        // TearDown also runs after a failed ASSERT, so the next test gets real time again.
        TTimer::UseVirtualClock(false);
        test::MainWindowFixture::TearDown();
    }
    // Saves a painted icon and opens it through the main window, so the document takes the normal
    // loading path. The returned image belongs to the selected window and must not be used after
    // that window closes.
    TVTMultiImage& OpenIcon(int w, int h)
    {
        TVTIcon icon;
        icon.AddNewImage(w, h, bc32Bits);
        PaintShape(icon.Selected()->FBitmap, 5);
        const QString file = test::NewTempFolder() + "/dialogs.ico";
        EXPECT_TRUE(icon.SaveToFile(file));
        EXPECT_TRUE(FWindow->OpenFile(file));
        // Lets events queued by the opening run before the selected window is read.
        QCoreApplication::processEvents();
        return *WinMngr->Selected()->GetImage();
    }
    // Looked up afresh on each call, so it follows the selection. There must be an open window, as
    // the pointer is not checked.
    TfrmCanvas& Window() { return *WinMngr->Selected(); }
    TVTImage& Frame() { return *Window().GetImage()->Selected(); }

    // Runs the command; Use drives its dialog once the modal loop shows it. A dialog
    // still open afterwards is cancelled, so a failed check never hangs the test.
    template <class TDialog> void RunWithDialog(const QString& Command, std::function<void(TDialog&)> Use)
    {
        // Tells whether the callback ran. It stays false if the command finished without showing a
        // dialog of the expected type.
        bool used = false;
        QTimer poll;
        poll.setInterval(5);
        // The menu command blocks until its dialog closes, so the dialog has to be driven from
        // inside its modal loop. A repeating timer keeps firing there and looks for the dialog
        // every 5 ms.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The cast gives null for a modal widget of another type as well as for none, and the
            // next tick then tries again.
            auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
            if (!dialog || used)
                return;
            // Set before the waits below, because they process events and a further timeout could
            // otherwise enter the callback a second time.
            used = true;
            poll.stop();
            // The controls report changes once they have been painted.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(20);
            Use(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start();
        // Refreshes the enabled states first, so that the check below sees the current document.
        FWindow->Catalogue().UpdateAll();
        // A failed ASSERT here leaves this helper but not the calling test, which carries on with
        // its own checks.
        ASSERT_TRUE(FWindow->Action(Command)->isEnabled());
        ASSERT_TRUE(test::RunFromMenu(*FWindow, Command)) << qPrintable(Command);
        EXPECT_TRUE(used) << qPrintable(Command);
    }
    // Selecting the old text makes the first key replace it. No Enter is sent, so a caller that
    // needs the entry committed has to do that itself.
    static void Type(TNumericEdit* Edit, const QString& Text)
    {
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
    }
};

// Computes the expected frame by blurring a clone, which leaves the reference bitmap usable for
// further comparisons.
TGPBitmap Blurred(const TGPBitmap& Source, int Radius)
{
    TGPBitmap copy = Source.Clone();
    GBlur(copy, Radius, true);
    return copy;
}

} // namespace

// Runs the blur dialog four times on one document: cancelled, accepted, unchecked while
// previewing, and opened once more to see the remembered checkbox.
TEST_F(EffectDialogs, GaussianBlurPreviewsOneApplicationAndCancelPutsEverythingBack)
{
    Start();
    Setting->PreviewAdjustments = true;
    OpenIcon(32, 32);
    const TGPBitmap before = Frame().FBitmap.Clone();
    const int steps = HistoryMngr->GetCount();
    // Clears the flag left by the setup, so that the check after Cancel shows whether the dialog
    // touched it.
    Window().SetModified(false);
    RunWithDialog<TfrmGaussBlur>("actGaussBlur", [&](TfrmGaussBlur& dialog) {
        EXPECT_TRUE(dialog.cbPreview->isChecked());
        EXPECT_TRUE(dialog.cbPreview->isVisible());
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
        // Three radii are entered in a row and the last is the smallest. Previews that built on
        // each other would leave more blur than one pass of radius 3 over the untouched frame.
        for (const char* radius : {"5", "12", "3"}) {
            Type(dialog.barRadius->Edit(), radius);
            // Emits the signal directly, which stands for leaving the box and commits the typed
            // number without closing the dialog.
            dialog.barRadius->Edit()->editingFinished();
        }
        // Real time is used here, and 600 ms outlasts the slider's delay, which the next test pins
        // at 500 ms.
        QTest::qWait(600);
        EXPECT_EQ(dialog.Radius(), 3);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, Blurred(before, 3)));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
    EXPECT_EQ(HistoryMngr->GetCount(), steps);
    EXPECT_FALSE(Window().GetModified());
    EXPECT_EQ(FWindow->Action("actLast")->text(), "Last Effect (None)");

    RunWithDialog<TfrmGaussBlur>("actGaussBlur", [&](TfrmGaussBlur& dialog) {
        // The cancelled radius of 3 is not carried over to the new dialog.
        EXPECT_EQ(dialog.Radius(), 0);
        dialog.barRadius->SetPosition(3);
        QTest::qWait(600);
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    // OK must leave one blur of the original frame and not a second blur on top of the preview,
    // and it adds exactly one history step.
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, Blurred(before, 3)));
    EXPECT_EQ(HistoryMngr->GetCount(), steps + 1);
    EXPECT_EQ(HistoryMngr->Steps().back().Key, "actGaussBlur");
    EXPECT_EQ(FWindow->Action("actLast")->text(), "Last Effect (Gaussian Blur)");

    // Unchecking restores at once; the next dialog opens unchecked.
    const TGPBitmap blurred = Frame().FBitmap.Clone();
    RunWithDialog<TfrmGaussBlur>("actGaussBlur", [&](TfrmGaussBlur& dialog) {
        dialog.barRadius->SetPosition(7);
        QTest::qWait(600);
        EXPECT_FALSE(test::SameArgb(Frame().FBitmap, blurred));
        // The click goes near the left edge, onto the indicator. QCheckBox reacts on its indicator
        // and label, so the middle of a wide box could miss both.
        QTest::mouseClick(dialog.cbPreview, Qt::LeftButton, {}, QPoint(5, dialog.cbPreview->height() / 2));
        EXPECT_FALSE(dialog.cbPreview->isChecked());
        // The restored state is the frame as this dialog found it, already blurred once, and not
        // the frame from the start of the test.
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, blurred));
        dialog.reject();
    });
    // The checkbox state is kept although the dialog was rejected.
    EXPECT_FALSE(Setting->PreviewAdjustments);
    RunWithDialog<TfrmGaussBlur>("actGaussBlur",
                                 [&](TfrmGaussBlur& dialog) { EXPECT_FALSE(dialog.cbPreview->isChecked()); });
}

// Counts change reports under a virtual clock to show when the slider reports at once and when it
// waits.
TEST_F(EffectDialogs, TheBlurSliderWaitsOnLargeFramesAndWithPreview)
{
    Start();
    // TTimer now moves only through AdvanceClock, which makes the 499 and 500 ms checks exact.
    // RunWithDialog polls with a QTimer, so it still finds the dialog.
    TTimer::UseVirtualClock(true);
    struct Case {
        int W, H;
        bool Preview;
        bool Delayed;
    };
    // Either a large frame or the preview is enough to delay the slider. In this table the 16x16
    // frame without preview is the one case that reports at once.
    for (const Case c : {Case{16, 16, false, false}, Case{300, 200, false, true}, Case{16, 16, true, true},
                         Case{300, 200, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " preview " << c.Preview);
        Setting->PreviewAdjustments = c.Preview;
        OpenIcon(c.W, c.H);
        const TGPBitmap before = Frame().FBitmap.Clone();
        RunWithDialog<TfrmGaussBlur>("actGaussBlur", [&](TfrmGaussBlur& dialog) {
            EXPECT_EQ(dialog.Optimized(), c.Delayed);
            EXPECT_EQ(dialog.barRadius->GetContinousUpdate(), !c.Delayed);
            int reports = 0;
            // The dialog's own handler is kept and called from the counter, otherwise counting
            // would switch the preview off.
            const auto refresh = dialog.barRadius->OnChange;
            dialog.barRadius->OnChange = [&](QObject* sender) {
                ++reports;
                refresh(sender);
            };
            dialog.barRadius->SetPosition(2);
            dialog.barRadius->SetPosition(4);
            // Without the delay two moves give two reports at once; with it none arrives until the
            // time is up.
            EXPECT_EQ(reports, c.Delayed ? 0 : 2);
            TTimer::AdvanceClock(499);
            EXPECT_EQ(reports, c.Delayed ? 0 : 2);
            TTimer::AdvanceClock(1);
            // The full 500 ms are reached here (499 + 1), and the two delayed moves come out as a
            // single report. The preview below then shows the last position, 4.
            EXPECT_EQ(reports, c.Delayed ? 1 : 2);
            if (c.Preview) {
                EXPECT_TRUE(test::SameArgb(Frame().FBitmap, Blurred(before, 4)));
            }
            dialog.reject();
        });
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
        // The window is closed as an unmodified document, so that the next case starts with its
        // own icon selected.
        Window().SetModified(false);
        WinMngr->Close(&Window());
    }
}

// In quick mask mode the blur works on the selection mask instead of the frame, and the dialog
// offers no preview even though the setting asks for one.
TEST_F(EffectDialogs, InQuickMaskModeNothingChangesUntilOkThenTheMaskIsBlurred)
{
    Start();
    Setting->PreviewAdjustments = true;
    TVTMultiImage& document = OpenIcon(32, 32);
    Window().SetQuickMaskMode(true);
    TGPGraphicsPath box;
    box.AddRectangle({8, 8, 12, 12});
    document.FSelection->EditMask(box, stAdd, false, 32, 32);
    const TGPBitmap frame = Frame().FBitmap.Clone();
    const TGPBitmap mask = document.FSelection->FMask.Clone();
    RunWithDialog<TfrmGaussBlur>("actGaussBlur", [&](TfrmGaussBlur& dialog) {
        EXPECT_FALSE(dialog.cbPreview->isVisible());
        EXPECT_FALSE(dialog.cbPreview->isChecked());
        dialog.barRadius->SetPosition(2);
        // Long enough for a delayed preview to have appeared, so an unchanged mask means there was
        // none.
        QTest::qWait(600);
        EXPECT_TRUE(test::SameArgb(document.FSelection->FMask, mask));
        dialog.btnOK->click();
    });
    // The checkbox was unchecked by the mode and not by the user, so OK must not store that state
    // in the setting.
    EXPECT_TRUE(Setting->PreviewAdjustments);
    TGPBitmap expected = mask.Clone();
    // The mask is expected to be blurred with GBlur's default third argument, whereas the frame
    // tests pass true.
    GBlur(expected, 2);
    EXPECT_TRUE(test::SameArgb(document.FSelection->FMask, expected));
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, frame));
    EXPECT_EQ(HistoryMngr->Steps().back().Key, "actGaussBlur");
}

TEST_F(EffectDialogs, ALayeredDocumentPreviewsEveryLayerAndCancelRestoresTheComposite)
{
    Start();
    Setting->PreviewAdjustments = true;
    // Makes the effect cover both layers, although layer 0 alone is selected.
    Setting->AdjustAll = true;
    ASSERT_TRUE(WinMngr->New("layers"));
    auto layers = std::make_unique<TVTLayeredImage>();
    layers->AddNewImage(40, 30, bc32Bits);
    layers->InsertNewImage(40, 30, bc32Bits, 1);
    for (int i = 0; i < 2; ++i)
        PaintShape(layers->GetImage(i)->FBitmap, uint32_t(i * 40));
    layers->Select(0);
    Window().SetImage(std::move(layers));
    // The image was moved into the window, which now owns it, so the test fetches it back from
    // there. The cast holds because the object just handed over is a TVTLayeredImage.
    TVTLayeredImage& document = static_cast<TVTLayeredImage&>(*Window().GetImage());
    // The composite is rendered anew before the back buffer is cloned; otherwise the later
    // comparison could start from a canvas without these layers.
    document.ResetRender();
    Window().Render(true);
    std::vector<TGPBitmap> before;
    for (int i = 0; i < 2; ++i)
        before.push_back(document.GetImage(i)->FBitmap.Clone());
    const TGPBitmap canvas = Window().BackBuffer()->Clone();
    RunWithDialog<TfrmGaussBlur>("actGaussBlur", [&](TfrmGaussBlur& dialog) {
        dialog.barRadius->SetPosition(2);
        QTest::qWait(600);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(test::SameArgb(document.GetImage(i)->FBitmap, Blurred(before[size_t(i)], 2))) << i;
        // Checks the canvas too, since blurred layer bitmaps alone would not show that the preview
        // reached the screen buffer.
        EXPECT_FALSE(test::SameArgb(*Window().BackBuffer(), canvas));
        dialog.reject();
    });
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(test::SameArgb(document.GetImage(i)->FBitmap, before[size_t(i)])) << i;
    EXPECT_TRUE(test::SameArgb(*Window().BackBuffer(), canvas));
}

TEST_F(EffectDialogs, CustomFilterPreviewsItsKernelAppliesWhatTheBoxesShowAndRepeatsWithoutTheDialog)
{
    Start();
    Setting->PreviewAdjustments = true;
    // The configuration folder may not exist yet, and writing the filter file below would then
    // fail.
    QDir().mkpath(TPathUtilities::GetConfigFilePath());
    ASSERT_TRUE(test::WriteAll(TfrmFilter::LastFilterFile(), FilterBytes(BuiltInFilter(ftBlur))));
    OpenIcon(32, 32);
    const TGPBitmap before = Frame().FBitmap.Clone();
    const TGPBitmap canvas = Window().BackBuffer()->Clone();
    // Filters a clone of the original each time, so an expected preview holds one pass of the
    // given kernel, whatever was previewed before it.
    const auto filtered = [&](const TFilterRecord& record) {
        TGPBitmap copy = before.Clone();
        TProcessFilter().Process(copy, record, true);
        return copy;
    };
    TFilterRecord typed = BuiltInFilter(ftBlur);
    RunWithDialog<TfrmFilter>("actCustomFilter", [&](TfrmFilter& dialog) {
        EXPECT_EQ(dialog.Kernel(), BuiltInFilter(ftBlur));
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, filtered(BuiltInFilter(ftBlur))));
        EXPECT_FALSE(test::SameArgb(*Window().BackBuffer(), canvas));
        // Edits[0] is the cell Matrix[0][0], Edit26 the divisor and Edit27 the offset.
        Type(dialog.Edits[0], "-3");
        Type(dialog.Edit26, "9");
        Type(dialog.Edit27, "12");
        typed.Matrix[0][0] = -3;
        typed.Divide = 9;
        typed.Offset = 12;
        EXPECT_EQ(dialog.Kernel(), typed);
        // There is no wait here: typed kernel values reach the preview at once, unlike the delayed
        // blur slider.
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, filtered(typed)));
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, filtered(typed)));
    EXPECT_EQ(HistoryMngr->Steps().back().Key, "actCustomFilter");
    EXPECT_EQ(FWindow->Action("actLast")->text(), "Last Effect (Custom Filter)");
    TFilter stored;
    // OK also writes the kernel to the last-filter file, from which the next dialog starts.
    ASSERT_TRUE(stored.Load(TfrmFilter::LastFilterFile()));
    EXPECT_EQ(stored.Data, typed);

    // The last effect runs the same kernel without a dialog, whatever the file holds now.
    ASSERT_TRUE(test::WriteAll(TfrmFilter::LastFilterFile(), FilterBytes(BuiltInFilter(ftEmboss))));
    const TGPBitmap once = Frame().FBitmap.Clone();
    FWindow->Catalogue().UpdateAll();
    FWindow->Action("actLast")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    TGPBitmap twice = once.Clone();
    // The repeat filters the current frame, so the expected result is the typed kernel applied on
    // top of its own first result.
    TProcessFilter().Process(twice, typed, true);
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, twice));
}

TEST_F(EffectDialogs, CustomFilterSamplesFilesAndBadInput)
{
    Start();
    Setting->PreviewAdjustments = false;
    const QString folder = test::NewTempFolder();
    QDir().mkpath(TPathUtilities::GetConfigFilePath());
    OpenIcon(16, 16);
    // Stored values beyond the boxes' ranges open at the limits: divisor 0 counts as 1.
    TFilterRecord wild = BuiltInFilter(ftDefault);
    // Cells are numbered row by row, five to a row: Matrix[0][1] is Edits[1] and Matrix[4][4] is
    // Edits[4 * 5 + 4], that is Edits[24].
    wild.Matrix[0][1] = 5000;
    wild.Matrix[4][4] = -32768;
    wild.Divide = 0;
    wild.Offset = 20000;
    ASSERT_TRUE(test::WriteAll(TfrmFilter::LastFilterFile(), FilterBytes(wild)));
    RunWithDialog<TfrmFilter>("actCustomFilter", [&](TfrmFilter& dialog) {
        EXPECT_EQ(dialog.Edits[1]->GetInteger(), 999);
        EXPECT_EQ(dialog.Edits[24]->GetInteger(), -999);
        EXPECT_EQ(dialog.Edit26->GetInteger(), 1);
        EXPECT_EQ(dialog.Edit27->GetInteger(), 9999);
        // Kernel follows the boxes and not the stored record, so it returns the limited values
        // too.
        EXPECT_EQ(dialog.Kernel().Divide, 1);
        EXPECT_EQ(dialog.Kernel().Matrix[0][1], 999);
        EXPECT_EQ(dialog.Kernel().Offset, 9999);

        // "Shake" is listed before "Shake Less", the other way round to the types.
        dialog.cmbSample->setFocus();
        // Starts from entry 0 so that 26 presses of Down end on entry 26. Key presses emit
        // activated as a user's choice does, which setCurrentIndex does not.
        dialog.cmbSample->setCurrentIndex(0);
        for (int i = 0; i < 26; ++i)
            QTest::keyClick(dialog.cmbSample, Qt::Key_Down);
        EXPECT_EQ(dialog.cmbSample->currentText(), "Shake");
        EXPECT_EQ(dialog.Kernel(), BuiltInFilter(ftShake));
        dialog.btnReset->click();
        EXPECT_EQ(dialog.Kernel(), BuiltInFilter(ftDefault));

        // Save of ftScene asks before overwriting and writes the 54 bytes.
        dialog.cmbSample->setCurrentIndex(0);
        for (int i = 0; i < 29; ++i)
            QTest::keyClick(dialog.cmbSample, Qt::Key_Down);
        ASSERT_EQ(dialog.Kernel(), BuiltInFilter(ftScene));
        const QString saved = folder + "/scene.acf";
        ASSERT_TRUE(test::WriteAll(saved, "old"));
        // Both answers are queued before the click: the file dialog takes the name and the
        // overwrite question takes the button. The first round answers No, and the old content
        // must survive.
        FDialogs.AnswerFile(TFileAnswer{{saved}, 1});
        FDialogs.PressButton(TMsgDlgBtn::mbNo);
        const size_t messages = FDialogs.Messages.size();
        dialog.btnSave->click();
        ASSERT_EQ(FDialogs.Messages.size(), messages + 1);
        EXPECT_TRUE(FDialogs.Messages.back().Message.contains("scene.acf"));
        EXPECT_EQ(test::ReadAll(saved), "old");
        FDialogs.AnswerFile(TFileAnswer{{saved}, 1});
        FDialogs.PressButton(TMsgDlgBtn::mbYes);
        dialog.btnSave->click();
        const QByteArray bytes = test::ReadAll(saved);
        ASSERT_EQ(bytes.size(), 54);
        EXPECT_EQ(bytes.left(6), QByteArray::fromHex("FFFEFFFE0002"));
        EXPECT_EQ(FDialogs.FileRequests.back().Title, "Save Filter");
        EXPECT_EQ(FDialogs.FileRequests.back().FileName, "Untitled");

        // Files Load refuses keep the kernel and report once; a missing one is reported
        // by the existence check.
        QDir().mkpath(folder + "/folder.acf");
        // An empty file and files one byte short of and one byte beyond the valid 54.
        for (const int size : {0, 53, 55})
            ASSERT_TRUE(test::WriteAll(folder + QStringLiteral("/%1.acf").arg(size), QByteArray(size, 'x')));
        for (const QString& name : {QStringLiteral("0.acf"), QStringLiteral("53.acf"), QStringLiteral("55.acf"),
                                    QStringLiteral("folder.acf"), QStringLiteral("missing.acf")}) {
            SCOPED_TRACE(qPrintable(name));
            const size_t before = FDialogs.Messages.size();
            FDialogs.AnswerFile(TFileAnswer{{folder + "/" + name}, 1});
            dialog.btnLoad->click();
            EXPECT_EQ(dialog.Kernel(), BuiltInFilter(ftScene));
            EXPECT_EQ(dialog.Edits[12]->GetInteger(), BuiltInFilter(ftScene).Matrix[2][2]);
            ASSERT_EQ(FDialogs.Messages.size(), before + 1);
        }
        EXPECT_TRUE(FDialogs.Messages.back().Message.contains("missing.acf"));
        // The five names give one message each in list order, so the third from the end belongs to
        // 55.acf, followed by folder.acf and missing.acf.
        EXPECT_EQ(FDialogs.Messages[FDialogs.Messages.size() - 3].Message, "Cannot open file 55.acf!");
        FDialogs.AnswerFile(TFileAnswer{{saved}, 1});
        // Resets to the default kernel first, so that finding ftScene afterwards can only come
        // from the loaded file.
        dialog.btnReset->click();
        dialog.btnLoad->click();
        EXPECT_EQ(dialog.Kernel(), BuiltInFilter(ftScene));
        EXPECT_EQ(FDialogs.FileRequests.back().Title, "Load Filter");
        dialog.reject();
    });
    // "Last.acf" of the wrong kinds opens on the default kernel, without a message.
    for (const QByteArray& content : {QByteArray(), QByteArray(53, '\1'), QByteArray(55, '\1')}) {
        ASSERT_TRUE(test::WriteAll(TfrmFilter::LastFilterFile(), content));
        const size_t before = FDialogs.Messages.size();
        RunWithDialog<TfrmFilter>("actCustomFilter",
                                  [&](TfrmFilter& dialog) { EXPECT_EQ(dialog.Kernel(), BuiltInFilter(ftDefault)); });
        EXPECT_EQ(FDialogs.Messages.size(), before);
    }
    // The file has to go before a folder can be made under the same path; the dialog must then
    // cope with a folder where it expects a file.
    QFile::remove(TfrmFilter::LastFilterFile());
    QDir().mkpath(TfrmFilter::LastFilterFile());
    RunWithDialog<TfrmFilter>("actCustomFilter",
                              [&](TfrmFilter& dialog) { EXPECT_EQ(dialog.Kernel(), BuiltInFilter(ftDefault)); });
    // Clears the path again so that later tests can write a file there.
    QDir(TfrmFilter::LastFilterFile()).removeRecursively();
}

// Checks Cancel, OK with amount 0, and seeded noise against a pixel-by-pixel model, first per
// channel and then monochrome.
TEST_F(EffectDialogs, AddNoiseAtZeroChangesNothingAndSeededEqualsTheModel)
{
    Start();
    Setting->PreviewAdjustments = false;
    OpenIcon(24, 24);
    FWindow->Catalogue().UpdateAll();
    // Gives the last effect a known name, which the cancelled noise dialog must leave in place.
    FWindow->Action("actBlur")->trigger();
    const TGPBitmap before = Frame().FBitmap.Clone();
    RunWithDialog<TfrmNoise>("actNoise", [&](TfrmNoise& dialog) {
        EXPECT_EQ(dialog.barAmount->GetPosition(), 0);
        dialog.barAmount->SetPosition(40);
        dialog.reject();
    });
    EXPECT_EQ(FWindow->Action("actLast")->text(), "Last Effect (Blur)");
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));

    // The amount is still 0, so the pixels stay the same, yet OK records a history step.
    RunWithDialog<TfrmNoise>("actNoise", [&](TfrmNoise& dialog) { dialog.btnOK->click(); });
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));
    EXPECT_EQ(HistoryMngr->Steps().back().Key, "actNoise");

    for (const bool mono : {false, true}) {
        SCOPED_TRACE(mono);
        const TGPBitmap start = Frame().FBitmap.Clone();
        RunWithDialog<TfrmNoise>("actNoise", [&](TfrmNoise& dialog) {
            Type(dialog.barAmount->Edit(), "2");
            if (mono)
                QTest::mouseClick(dialog.cbMono, Qt::LeftButton, {}, QPoint(5, dialog.cbMono->height() / 2));
            // Seeded right before OK, so that random numbers drawn earlier cannot shift the
            // sequence. The model below starts from the same seed.
            SetRandomSeed(77);
            dialog.btnOK->click();
        });
        SetRandomSeed(77);
        const auto clamp = [](int v) { return std::clamp(v, 0, 255); };
        // The order must match the effect's own: row by row, with one draw per pixel in mono and
        // three (red, green, blue) otherwise. For 24x24 pixels that is 576 or 1728 draws, and one
        // draw too many would shift the rest.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const uint32_t p = start.GetPixel(x, y);
                int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
                if (mono) {
                    const int n = Random(2) - 1;
                    r += n, g += n, b += n;
                } else {
                    r += Random(2) - 1;
                    g += Random(2) - 1;
                    b += Random(2) - 1;
                }
                // Alpha is expected unchanged, and the colours stop at 0 and 255 instead of
                // wrapping.
                ASSERT_EQ(Frame().FBitmap.GetPixel(x, y), Argb(int(p >> 24), clamp(r), clamp(g), clamp(b)))
                    << x << "," << y;
            }
    }
    // After Add Noise the last effect opens its dialog again.
    bool reopened = false;
    // Unlike the custom filter, noise is not repeated silently. The callback leaves the dialog
    // open and RunWithDialog cancels it.
    RunWithDialog<TfrmNoise>("actLast", [&](TfrmNoise&) { reopened = true; });
    EXPECT_TRUE(reopened);
}

} // namespace velto
