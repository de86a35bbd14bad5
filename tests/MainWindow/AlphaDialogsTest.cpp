/*
 * Drives the Bevel, Shadow and Fadeout dialogs through their own widgets and compares the frame,
 * pixel for pixel, with the same TAdjustment call run on a copy. The pixel tests follow one path:
 * clone the frame, open the dialog, enter values, check the live preview, then cancel or accept.
 * Values of a cancelled dialog are stored and become the start of the next opening, so the order
 * of the openings within a test matters. The slider test swaps real time for a virtual clock,
 * which TearDown switches off again.
 */
#include "MainWindow/AdjustmentDialogFixture.h"

#include "Model/Selection.h"
#include "Platform/GPPath.h"
#include "Processing/Adjustment.h"
#include "Processing/Gradient.h"
#include "Processing/Widgets/FormBevel.h"
#include "Processing/Widgets/FormFadeout.h"
#include "Processing/Widgets/FormShadow.h"
#include "Processing/Widgets/GDIGradient.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Timer.h"
#include "Services/Widgets/ColorBox.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace velto {

namespace {

// A disc of varying colours, its rim half transparent.
void PaintDisc(TGPBitmap& bitmap)
{
    // The disc's radius is half the side less one pixel, so a side of 40 gives 19 and leaves a
    // clear border. d is the squared distance, so the half transparent rim starts at about 0.84 of
    // the radius, the root of 0.7. The colour products are cut to a byte and wrap round.
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0 - 1), dy = (y + 0.5 - h / 2.0) / (h / 2.0 - 1);
            const double d = dx * dx + dy * dy;
            if (d > 1)
                continue;
            bitmap.SetPixel(x, y,
                            uint32_t(d > 0.7 ? 128 : 255) << 24 | uint32_t(x * 29 & 255) << 16 |
                                uint32_t(y * 47 & 255) << 8 | uint32_t(x * y & 255));
        }
}

class AlphaDialogs : public test::AdjustmentDialogFixture {
protected:
    void TearDown() override
    {
        // The clock switch is static and outlives the test, so it is reset here even when an
        // assertion ends a test early; later tests that wait in real time depend on it.
        TTimer::UseVirtualClock(false);
        test::AdjustmentDialogFixture::TearDown();
    }
    TVTMultiImage& ShowDisc(int Side) { return Show(Icon({Side}, PaintDisc)); }
    // OK gave the expected pixels as one step named Key; Undo and Redo are exact.
    void ExpectOneExactStep(const TGPBitmap& Before, const TGPBitmap& Expected, const QString& Key, int Steps)
    {
        // Steps is the count taken before the dialog opened. The helper ends on Redo, so the frame
        // holds Expected afterwards and a test can go on from there.
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, Expected));
        EXPECT_EQ(HistoryMngr->GetCount(), Steps + 1);
        EXPECT_EQ(LastKey(), Key);
        EXPECT_TRUE(Window().GetModified());
        Undo();
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, Before));
        Redo();
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, Expected));
    }
    // Cancel changed nothing: pixels, history, modified mark.
    void ExpectUntouched(const TGPBitmap& Before, int Steps)
    {
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, Before));
        EXPECT_EQ(HistoryMngr->GetCount(), Steps);
        // This needs a clear mark before the dialog opens, which Show sees to.
        EXPECT_FALSE(Window().GetModified());
    }
    static void StoreSetting(const QString& Section, const QString& Key, const QString& Value)
    {
        SettingsStore()->WriteString(Section, Key, Value);
    }
    // A missing key comes back as a marker text, so it can't pass for an empty or a zero value.
    static QString Stored(const QString& Section, const QString& Key)
    {
        // Through the file: what the next run reads.
        EXPECT_TRUE(UpdateFile());
        // A separate TIniFile reads the file itself, so a value held in memory alone would not be
        // found.
        TIniFile file(TPathUtilities::GetConfigFileName());
        return file.ReadString(Section, Key, QStringLiteral("<none>"));
    }
};

} // namespace

TEST_F(AlphaDialogs, BevelPreviewsAndAppliesItsValuesAndRemembersThemAfterCancel)
{
    Start();
    Setting->PreviewAdjustments = true;
    ShowDisc(40);
    const TGPBitmap before = Frame().FBitmap.Clone();
    const int steps = HistoryMngr->GetCount();
    TGPBitmap expected = before.Clone();
    // The numbers are angle, size, elevation and soften, then the highlight and shadow colours and
    // their opacities. The same bitmap serves for the preview and for the later OK.
    TAdjustment::Bevel(expected, nullptr, 45, 7, 40, 2, 0xFFFFFF00u, 0xFF000080u, 80, 60);

    RunWithDialog<TfrmBevel>("actBevel", [&](TfrmBevel& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Bevel");
        // The defaults, previewed at once.
        EXPECT_EQ(dialog.edtAngle->GetInteger(), 135);
        EXPECT_EQ(dialog.barSize->GetPosition(), 5);
        EXPECT_EQ(dialog.barElevation->GetPosition(), 30);
        EXPECT_EQ(dialog.barSoften->GetPosition(), 3);
        TGPBitmap defaults = before.Clone();
        TAdjustment::Bevel(defaults, nullptr, 135, 5, 30, 3, 0xFFFFFFFFu, 0xFF000000u, 100, 100);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, defaults));
        Type(dialog.edtAngle, "45");
        Type(dialog.barSize->Edit(), "7");
        Type(dialog.barElevation->Edit(), "40");
        Type(dialog.barSoften->Edit(), "2");
        Type(dialog.barHighOpac->Edit(), "80");
        Type(dialog.barShadOpac->Edit(), "60");
        // The answer is set before the click, because the click asks for the colour at once. Its
        // alpha of 10 is dropped: the box shows 0xFFFFFF00.
        FDialogs.AnswerColor(QColor(255, 255, 0, 10));
        QTest::mouseClick(dialog.colHighlight, Qt::LeftButton, {}, QPoint(5, 5));
        FDialogs.AnswerColor(QColor(0, 0, 128));
        QTest::mouseClick(dialog.colShadow, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(dialog.colHighlight->ColorARGB(), 0xFFFFFF00u);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
        dialog.btnCancel->click();
    });
    ExpectUntouched(before, steps);
    EXPECT_EQ(Stored("frmBevel", "Angle"), "45");
    // The colour is stored as a signed number, so 0xFFFFFF00 reads as -256.
    EXPECT_EQ(Stored("frmBevel", "HighlightColor"), QString::number(int32_t(0xFFFFFF00u)));

    // The next opening starts from them; OK makes them one step.
    RunWithDialog<TfrmBevel>("actBevel", [&](TfrmBevel& dialog) {
        EXPECT_EQ(dialog.barShadOpac->GetPosition(), 60);
        EXPECT_EQ(dialog.colShadow->ColorARGB(), 0xFF000080u);
        // Return goes to the dialog itself and accepts it, as a click on OK would.
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    ExpectOneExactStep(before, expected, "actBevel", steps);
}

TEST_F(AlphaDialogs, TheBevelWheelTurnsFromRightToTop)
{
    Start();
    Setting->PreviewAdjustments = false;
    ShowDisc(16);
    const struct {
        QPoint At;
        int Angle;
    } points[] = {{{39, 20}, 0}, {{20, 0}, 90}, {{0, 20}, -180}, {{20, 39}, -90}, {{34, 6}, 45}};
    // The wheel's centre is (20, 20) and y grows downwards. From (34, 6) both distances are 14, so
    // the angle is 45; the left end reads -180, not 180.
    for (const auto& p : points)
        EXPECT_EQ(TfrmBevel::AngleAt(p.At.x(), p.At.y()), p.Angle) << p.At.x() << ", " << p.At.y();
    RunWithDialog<TfrmBevel>("actBevel", [&](TfrmBevel& dialog) {
        QWidget* wheel = dialog.imgAngle;
        QTest::mousePress(wheel, Qt::LeftButton, {}, QPoint(39, 20));
        EXPECT_EQ(dialog.edtAngle->GetInteger(), 0);
        for (int step = 1; step <= 10; ++step) {
            // Ten steps of 9 degrees make the quarter turn. The radii are 19 across and 20 up, so
            // that the path starts at column 39 and ends at row 0.
            const double t = step * 3.14159265358979 / 20;
            // The event names the left button as held, which makes it a drag rather than a mere
            // hover.
            QMouseEvent move(QEvent::MouseMove, QPointF(20 + 19 * std::cos(t), 20 - 20 * std::sin(t)),
                             wheel->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(wheel, &move);
        }
        QTest::mouseRelease(wheel, Qt::LeftButton, {}, QPoint(20, 0));
        EXPECT_EQ(dialog.edtAngle->GetInteger(), 90);
        // The wheel's line points up from the centre.
        EXPECT_LT(qGray(dialog.imgAngle->GetBitmap()->GetPixel(20, 6)), 128);
        // The light pixel 8 columns to the right rules out a picture that is dark all over.
        EXPECT_GT(qGray(dialog.imgAngle->GetBitmap()->GetPixel(28, 6)), 128);
        // Moves after the release change nothing.
        QTest::mouseMove(wheel, QPoint(0, 20));
        // A drag to that point would read -180, so an unchanged 90 shows that the release ended
        // it.
        EXPECT_EQ(dialog.edtAngle->GetInteger(), 90);
        dialog.btnCancel->click();
    });
    EXPECT_EQ(Stored("frmBevel", "Angle"), "90");
}

TEST_F(AlphaDialogs, ShadowAndBevelSlidersWaitOnLargeFramesOnTheVirtualClock)
{
    Start();
    Setting->PreviewAdjustments = true;
    TTimer::UseVirtualClock(true);
    // A side of 300 delays Shadow but not Bevel, 600 delays both and 200 neither, so the two
    // dialogs have different limits.
    const struct {
        int Side;
        bool ShadowWaits, BevelWaits;
    } cases[] = {{300, true, false}, {600, true, true}, {200, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Side);
        ShowDisc(c.Side);
        auto check = [&](TGDITrackBarEdit* bar, bool waits) {
            int reports = 0;
            // The dialog's own handler is kept and called from the counting wrapper, so the
            // preview still runs while the reports are counted.
            const auto report = bar->OnChange;
            bar->OnChange = [&reports, report](QObject* sender) {
                ++reports;
                report(sender);
            };
            // Both calls have to be real changes wherever the bar stands: 5 goes to 4 and then 3,
            // while 4 goes to 3 and back.
            bar->SetPosition(bar->GetPosition() == 4 ? 3 : 4);
            bar->SetPosition(bar->GetPosition() == 4 ? 3 : 4);
            EXPECT_EQ(reports, waits ? 0 : 2);
            // The steps of 499 and 1 bracket a delay of 500 ms. The two changes are merged into
            // one report when it runs out; without a delay both have been reported already.
            TTimer::AdvanceClock(499);
            EXPECT_EQ(reports, waits ? 0 : 2);
            TTimer::AdvanceClock(1);
            EXPECT_EQ(reports, waits ? 1 : 2);
            // The wrapper refers to the local counter, so it has to be gone before the lambda
            // returns.
            bar->OnChange = report;
        };
        RunWithDialog<TfrmShadow>("actShadow", [&](TfrmShadow& dialog) {
            EXPECT_EQ(dialog.Optimized(), c.ShadowWaits);
            for (TGDITrackBarEdit* bar : {dialog.barSize, dialog.barOpac, dialog.barPosX, dialog.barPosY})
                check(bar, c.ShadowWaits);
        });
        RunWithDialog<TfrmBevel>("actBevel", [&](TfrmBevel& dialog) {
            EXPECT_EQ(dialog.Optimized(), c.BevelWaits);
            check(dialog.barSize, c.BevelWaits);
            check(dialog.barSoften, c.BevelWaits);
            // Without the preview nothing waits.
            dialog.cbPreview->click();
            EXPECT_FALSE(dialog.Optimized());
            check(dialog.barSize, false);
            dialog.cbPreview->click();
        });
        // Closed before the next side is shown, so the documents don't pile up.
        WinMngr->Close(&Window());
    }
}

TEST_F(AlphaDialogs, ShadowTakesItsColourFromTheBoxAndKeepsTheValuesOfACancel)
{
    Start();
    Setting->PreviewAdjustments = true;
    ShowDisc(32);
    const TGPBitmap before = Frame().FBitmap.Clone();
    const int steps = HistoryMngr->GetCount();
    RunWithDialog<TfrmShadow>("actShadow", [&](TfrmShadow& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Shadow");
        EXPECT_TRUE(dialog.rbDrop->isChecked());
        EXPECT_EQ(dialog.cbColor->currentText(), "Black");
        EXPECT_EQ(dialog.barOpac->GetPosition(), -30);
        TGPBitmap drop = before.Clone();
        // Colour 0 is black, followed by the opacity -30, the size 2 and the offsets 1 and 1.
        TAdjustment::Shadow(drop, nullptr, 0, -30, 2, 1, 1);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, drop));
        // A scripted custom colour reaches the box opaque.
        FDialogs.AnswerColor(QColor(0x12, 0x34, 0x56, 0x20));
        dialog.cbColor->setFocus();
        // Home selects the first entry, the custom one, which asks for a colour and so uses up the
        // waiting answer.
        QTest::keyClick(dialog.cbColor, Qt::Key_Home);
        EXPECT_EQ(dialog.cbColor->ColorARGB(), 0xFF123456u);
        QTest::mouseClick(dialog.rbInner, Qt::LeftButton, {}, QPoint(5, dialog.rbInner->height() / 2));
        Type(dialog.barPosX->Edit(), "-3");
        Type(dialog.barSize->Edit(), "4");
        TGPBitmap inner = before.Clone();
        // The adjustment takes the colour with red in the lowest byte and no alpha, so 0xFF123456
        // becomes 0x563412.
        TAdjustment::InnerShadow(inner, nullptr, 0x563412u, -30, 4, -3, 1);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, inner));
        dialog.btnCancel->click();
    });
    ExpectUntouched(before, steps);
    EXPECT_EQ(Stored("frmShadow", "Drop"), "0");
    // As a signed number this is -15584170.
    EXPECT_EQ(Stored("frmShadow", "Color"), QString::number(int32_t(0xFF123456u)));
    EXPECT_EQ(Stored("frmShadow", "XPos"), "-3");

    TGPBitmap expected = before.Clone();
    TAdjustment::InnerShadow(expected, nullptr, 0x563412u, -30, 4, -3, 1);
    // No value is entered in this opening, so an equal result means that the stored values were
    // used.
    RunWithDialog<TfrmShadow>("actShadow", [&](TfrmShadow& dialog) {
        EXPECT_TRUE(dialog.rbInner->isChecked());
        // A stored colour of no name shows as the custom entry.
        EXPECT_EQ(dialog.cbColor->currentIndex(), 0);
        EXPECT_EQ(dialog.cbColor->ColorARGB(), 0xFF123456u);
        dialog.btnOK->click();
    });
    ExpectOneExactStep(before, expected, "actShadow", steps);
}

TEST_F(AlphaDialogs, StoredValuesOutsideTheControlsOpenClamped)
{
    Start();
    // The four values are written before any dialog opens, and each lies outside what its control
    // can show.
    StoreSetting("frmBevel", "Size", "-5");
    StoreSetting("frmBevel", "Angle", "1000");
    StoreSetting("frmShadow", "Opac", "-999");
    StoreSetting("frmFadeout", "FillType", "17");
    ShowDisc(16);
    RunWithDialog<TfrmBevel>("actBevel", [](TfrmBevel& dialog) {
        EXPECT_EQ(dialog.barSize->GetPosition(), 0);
        // The angle is clamped to its upper limit and not wrapped round, which would give -80.
        EXPECT_EQ(dialog.edtAngle->GetInteger(), 180);
    });
    RunWithDialog<TfrmShadow>("actShadow", [](TfrmShadow& dialog) { EXPECT_EQ(dialog.barOpac->GetPosition(), -100); });
    RunWithDialog<TfrmFadeout>("actFade", [](TfrmFadeout& dialog) {
        EXPECT_TRUE(dialog.btnVertical->isChecked());
        EXPECT_EQ(dialog.Style(), foVertical);
    });
    // The driver cancels the dialog, and the cancel writes back the style in use, so the 17 is
    // gone from the file.
    EXPECT_EQ(Stored("frmFadeout", "FillType"), "0");
}

TEST_F(AlphaDialogs, FadeoutFadesTheSelectionBoxRemembersItsStyleAndEditsStops)
{
    Start();
    Setting->PreviewAdjustments = true;
    TVTMultiImage& document = ShowDisc(32);
    const TGPBitmap before = Frame().FBitmap.Clone();
    const int steps = HistoryMngr->GetCount();
    TGPGraphicsPath box;
    box.AddRectangle({4, 6, 20, 10});
    document.FSelection->EditMask(box, stNew, false, 32, 32);
    document.FSelection->CreateMaskRegion(Window().imgCanvas->Image()->GetZoom(), true);
    // The box is read after CreateMaskRegion has run. The model and the pixel loop below both
    // depend on it, so a wrong box ends the test here.
    const TGPRect rect = document.FSelection->FBRect;
    ASSERT_EQ(rect, (TGPRect{4, 6, 20, 10}));

    TGradient stops;
    // These match the stops the dialog starts with: opaque black at 0 running to full transparency
    // at 1.
    stops.Add(ctCustom, 0xFF000000u, 0);
    stops.Add(ctCustom, 0x00000000u, 1);
    TGPBitmap expected = before.Clone();
    // The model gets the mask as well as the box, so the gradient spans the selection and not the
    // whole frame.
    TAdjustment::Fadeout(expected, &document.FSelection->FMask, stops, foRadial, rect);
    RunWithDialog<TfrmFadeout>("actFade", [&](TfrmFadeout& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Fadeout");
        EXPECT_TRUE(dialog.btnVertical->isChecked());
        EXPECT_FALSE(dialog.btnDelete->isEnabled());
        QTest::mouseClick(dialog.btnRadial, Qt::LeftButton);
        EXPECT_EQ(dialog.Style(), foRadial);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
        // Only the selection's box changed.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (x < 4 || x >= 24 || y < 6 || y >= 16) {
                    // The box covers columns 4 to 23 and rows 6 to 15; the loop looks at the
                    // pixels around it.
                    ASSERT_EQ(Frame().FBitmap.GetPixel(x, y), before.GetPixel(x, y)) << x << ", " << y;
                }

        // A third stop, added by a press below the bar, enables Delete; its opacity and
        // position come from the boxes.
        TGDIGradient& gradient = *dialog.Gradient;
        const int left = TGDIGradient::BarLeft + gradient.BarWidth() / 2;
        QTest::mouseClick(&gradient, Qt::LeftButton, {}, QPoint(left, TGDIGradient::ThumbTop + 5));
        // The test stops here without a third stop, since the boxes below would otherwise edit one
        // of the two first stops.
        ASSERT_EQ(gradient.ThumbCount(), 3);
        EXPECT_TRUE(dialog.btnDelete->isEnabled());
        Type(dialog.barOpac->Edit(), "40");
        // The opacity box sets the alpha byte itself: 40 gives 40, not 40 per cent of 255.
        EXPECT_EQ(gradient.GetColor() >> 24, 40u);
        Type(dialog.edtPos, "25");
        EXPECT_NEAR(gradient.GetPosition(), 25, 0.01);
        TGradient three;
        // The stops are read back from the control, so the model works with the same colour and
        // position as the preview.
        gradient.GetGradient(three);
        TGPBitmap edited = before.Clone();
        TAdjustment::Fadeout(edited, &document.FSelection->FMask, three, foRadial, rect);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, edited));
        // The added stop is still the chosen one, so Delete removes it and the picture returns to
        // the result with two stops. With two left the button goes off again.
        dialog.btnDelete->click();
        EXPECT_EQ(gradient.ThumbCount(), 2);
        EXPECT_FALSE(dialog.btnDelete->isEnabled());
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
        dialog.btnOK->click();
    });
    ExpectOneExactStep(before, expected, "actFade", steps);

    // Radial comes back, with the default stops; over a mask with nothing selected the
    // frame stays as it is.
    TGPBitmap faded = Frame().FBitmap.Clone();
    // Opaque black means nothing selected. The region is rebuilt after the fill so that FBRect
    // follows the mask.
    document.FSelection->FMask.Fill(0xFF000000u);
    document.FSelection->CreateMaskRegion(Window().imgCanvas->Image()->GetZoom(), true);
    ASSERT_TRUE(document.FSelection->FBRect.IsEmpty());
    RunWithDialog<TfrmFadeout>("actFade", [&](TfrmFadeout& dialog) {
        EXPECT_TRUE(dialog.btnRadial->isChecked());
        EXPECT_EQ(dialog.Gradient->ThumbCount(), 2);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, faded));
        dialog.btnOK->click();
    });
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, faded));
}

} // namespace velto
