/*
 * Checks the Levels and Curves dialogs against results worked out apart from them: a levels pass
 * written here, ImageMagick's level command and scipy's natural spline. A test opens a ramp
 * picture in a new window, runs a command, works the dialog from a timer while it is modal, and
 * compares the previewed and the final pixels. With several settings the colour channel's mapping
 * comes first and the RGB mapping runs on its result. The outside programs must be installed, as
 * their absence fails the tests.
 */
#include "MainWindow/MainWindowFixture.h"

#include "Model/GDIColors.h"
#include "Model/VTIcon.h"
#include "Processing/PixelOPUnary.h"
#include "Processing/Widgets/FormCurves.h"
#include "Processing/Widgets/FormLevels.h"
#include "Processing/Widgets/GDIGradient.h"
#include "Services/Core/Settings.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormHistogram.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <cmath>
#include <functional>

namespace velto {

namespace {

// The parts must lie in 0 to 255; a larger one would spill into its neighbour.
uint32_t Argb(int a, int r, int g, int b)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Red, green and blue run differently, so exchanged channels show up, and they wrap at 256: at x =
// 64, y = 0 red is 0 again. Every ninth column is half transparent, which shows whether an
// adjustment leaves alpha alone.
void PaintRamp(TGPBitmap& bitmap)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.SetPixel(x, y,
                            Argb(x % 9 == 0 ? 128 : 255, (x * 4 + y) & 255, (y * 4 + 3 * x) & 255, (x * y) & 255));
}

// One levels pass as the dialog's values describe it: below the shadow the output
// shadow, from the highlight on the output highlight, between them t to the power
// gamma across the output range, halves to even.
struct LevelsPass {
    // The default values map each level to itself, so a test sets just the channels it changes.
    std::array<int, 3> Low{0, 0, 0}, High{255, 255, 255}, OutLow{0, 0, 0}, OutHigh{255, 255, 255};
    std::array<double, 3> Gamma{1, 1, 1};
    void Run(TGPBitmap& bitmap) const
    {
        for (int y = 0; y < bitmap.GetHeight(); ++y)
            for (int x = 0; x < bitmap.GetWidth(); ++x) {
                const uint32_t p = bitmap.GetPixel(x, y);
                int v[3] = {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
                for (size_t c = 0; c < 3; ++c) {
                    // Testing the ends first leaves 0 <= t < 1 and also avoids a division by zero,
                    // since with equal Low and High one of the two tests applies. With input 20 to
                    // 200, output 10 to 240 and gamma 1, the value 110 has t = 0.5 and becomes 0.5
                    // * 230 + 10 = 125.
                    if (v[c] < Low[c])
                        v[c] = OutLow[c];
                    else if (v[c] >= High[c])
                        v[c] = OutHigh[c];
                    else {
                        const double t = double(v[c] - Low[c]) / (High[c] - Low[c]);
                        // nearbyint follows the rounding mode, by default halves to even, so 124.5
                        // gives 124. std::round would give 125 and differ from the rule stated
                        // above.
                        v[c] = int(std::nearbyint(
                            std::clamp(std::pow(t, Gamma[c]) * (OutHigh[c] - OutLow[c]) + OutLow[c], 0.0, 255.0)));
                    }
                }
                // Alpha is taken over from the source pixel.
                bitmap.SetPixel(x, y, (p & 0xFF000000u) | uint32_t(v[0]) << 16 | uint32_t(v[1]) << 8 | uint32_t(v[2]));
            }
    }
};

class ToneAdjustments : public test::MainWindowFixture {
protected:
    // Needs a selected window, as the pointer is followed without a check; ShowRamp provides one.
    TfrmCanvas& Window() { return *WinMngr->Selected(); }
    TVTImage& Frame() { return *Window().GetImage()->Selected(); }
    // Puts a painted picture in a new window as if a file had been opened. The history is told of
    // the window before the first step is stored, and that step is the state a later undo returns
    // to. The picture is painted while this function still owns it, because SetImage takes it
    // over.
    void ShowRamp(int W, int H)
    {
        auto icon = std::make_unique<TVTIcon>();
        icon->AddNewImage(W, H, bc32Bits);
        PaintRamp(icon->Selected()->FBitmap);
        EXPECT_TRUE(WinMngr->New("tones"));
        Window().SetImage(std::move(icon));
        HistoryMngr->WindowSelected(true);
        HistoryMngr->AddToHistory("frmMain", "actOpen", htAllImages);
        Window().SetModified(false);
        Window().Render(true);
        QCoreApplication::processEvents();
    }
    // A move of the pointer with no button down, straight to the control.
    static void Hover(QWidget* Target, QPoint At)
    {
        // QApplication drops a move without buttons for a widget that has no mouse tracking, so
        // the tests that use this also depend on the control having it on.
        QMouseEvent event(QEvent::MouseMove, At, Target->mapToGlobal(At), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Target, &event);
    }
    // Runs a command whose dialog blocks the caller. The timer is started before the command and
    // fires inside the dialog's own event loop, where it waits for a visible modal window of type
    // TDialog and hands it to Use. When Use is done the dialog must be closed, or trigger() would
    // not return.
    template <class TDialog> void RunWithDialog(const QString& Command, std::function<void(TDialog&)> Use)
    {
        bool used = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
            if (!dialog || used || !dialog->isVisible())
                return;
            // Set before Use is called, because the waits below and Use itself run events and the
            // timer could otherwise enter a second time.
            used = true;
            poll.stop();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(10);
            Use(*dialog);
            // A failed assertion in Use returns early and may leave the dialog open; rejecting it
            // lets the command end.
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start();
        // The enabled states are brought up to date first, since triggering a disabled action does
        // nothing.
        FWindow->Catalogue().UpdateAll();
        ASSERT_TRUE(FWindow->Action(Command)->isEnabled());
        FWindow->Action(Command)->trigger();
        QCoreApplication::processEvents();
        // Catches the case that the command ran but its dialog did not come up.
        EXPECT_TRUE(used) << qPrintable(Command);
    }
    // Selecting the old text lets the first key replace it. The box sees each stage of the typing,
    // so "200" passes through 2 and 20, and both must be allowed by the box's limits if the end
    // value is to be reached.
    static void Type(TNumericEdit* Edit, const QString& Text)
    {
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
    }
    // A drag of a slider marker by Dx screen pixels, in two moves, from its right edge
    // (a marker to its left may overlap it).
    static void DragThumb(QWidget* Slider, TGDIThumb* Thumb, int Dx)
    {
        // The place is taken before the press, since the marker moves with the drag and its
        // geometry changes. The moves are counted from this fixed point, so the last one lands
        // exactly Dx away.
        const QPoint at(Thumb->geometry().right(), 7);
        QTest::mousePress(Slider, Qt::LeftButton, {}, at);
        QTest::mouseMove(Slider, at + QPoint(Dx / 2, 0));
        QTest::mouseMove(Slider, at + QPoint(Dx, 0));
        QTest::mouseRelease(Slider, Qt::LeftButton, {}, at + QPoint(Dx, 0));
    }
    // The key of the newest step, or an empty string while there is no history.
    static QString LastKey() { return HistoryMngr->GetCount() ? HistoryMngr->Steps().back().Key : QString(); }
};

} // namespace

TEST(LevelsGamma, MidTonesMapToTheirExponents)
{
    // The exponent falls evenly on either side of the middle: 25 gives (7.99 + 1) / 2 = 4.495 and
    // 75 gives (1 + 0.1) / 2 = 0.55.
    const std::pair<int, double> table[] = {{0, 7.99}, {25, 4.495}, {50, 1}, {75, 0.55}, {100, 0.1}};
    for (const auto& [value, gamma] : table)
        EXPECT_NEAR(TfrmLevels::GetGamma(value), gamma, 1e-12) << value;
    // The middle must be exactly 1, because any other exponent would bend values when the marker
    // is left alone.
    EXPECT_EQ(TfrmLevels::GetGamma(50), 1.0);
}

TEST_F(ToneAdjustments, LevelsMapsTheColourChannelsFirstAndThenRgb)
{
    Start();
    Setting->PreviewAdjustments = true;
    ShowRamp(48, 40);
    // A copy is needed, as the preview writes into the frame's own bitmap.
    const TGPBitmap before = Frame().FBitmap.Clone();
    LevelsPass red;
    red.Low[0] = 20;
    red.High[0] = 200;
    red.OutLow[0] = 10;
    red.OutHigh[0] = 240;
    red.Gamma[0] = TfrmLevels::GetGamma(30);
    LevelsPass rgb;
    rgb.Low.fill(40);
    rgb.High.fill(220);
    rgb.Gamma.fill(TfrmLevels::GetGamma(75));
    // The second pass starts from the first one's rounded pixels, so the two cannot be exchanged
    // or merged into one without changing values.
    TGPBitmap redOnly = before.Clone();
    red.Run(redOnly);
    TGPBitmap both = redOnly.Clone();
    rgb.Run(both);

    RunWithDialog<TfrmLevels>("actLevels", [&](TfrmLevels& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Levels");
        dialog.cmbChannel->setCurrentIndex(1);
        // Typed digit by digit, each box within the other's limit all the way.
        Type(dialog.edtHigh, "200");
        Type(dialog.edtShadow, "20");
        Type(dialog.edtMid, "30");
        Type(dialog.edtOutHigh, "240");
        Type(dialog.edtOutShadow, "10");
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, redOnly)) << "red alone is one pass";
        // The slider has one pixel for one level, so a marker's x is its value.
        EXPECT_EQ(dialog.ThumbsOut->Thumb1->x(), 10);
        EXPECT_EQ(dialog.ThumbsOut->Thumb2->x(), 240);
        dialog.cmbChannel->setCurrentIndex(0);
        // The RGB channel still has its own untouched values after the edits to red.
        EXPECT_EQ(dialog.edtShadow->GetInteger(), 0);
        EXPECT_EQ(dialog.edtHigh->GetInteger(), 255);
        Type(dialog.edtHigh, "220");
        Type(dialog.edtShadow, "40");
        Type(dialog.edtMid, "75");
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, both)) << "red, then RGB";
        // The red channel kept its values.
        dialog.cmbChannel->setCurrentIndex(1);
        EXPECT_EQ(dialog.edtShadow->GetInteger(), 20);
        EXPECT_EQ(dialog.edtHigh->GetInteger(), 200);
        EXPECT_EQ(dialog.edtMid->GetInteger(), 30);
        EXPECT_EQ(dialog.ThumbsIn->Thumb1->x(), 20);
        EXPECT_EQ(dialog.ThumbsIn->Thumb2->x(), 200);
        dialog.btnOK->click();
    });
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, both));
    EXPECT_EQ(LastKey(), "actLevels");
    FWindow->Catalogue().UpdateAll();
    // One undo brings back the original, so the many previews have left a single step in the
    // history.
    FWindow->Action("actUndo")->trigger();
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));

    // The RGB pass alone is within 1 of ImageMagick's level with the reciprocal gamma.
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(before.Image().save(folder + "/in.png"));
    TGPBitmap ours = before.Clone();
    rgb.Run(ours);
    QProcess convert;
    // The limits are given in percent, 40 / 2.55 being about 15.69 % and 220 / 2.55 about 86.27 %.
    // ImageMagick raises to 1 / gamma while the dialog uses its exponent directly, so 0.55 is
    // passed as about 1.818. The channel option keeps alpha out of it, and PNG32 makes the output
    // keep an alpha channel.
    convert.start("convert", {folder + "/in.png", "-channel", "RGB", "-level",
                              QStringLiteral("%1%,%2%,%3")
                                  .arg(40 / 2.55, 0, 'f', 6)
                                  .arg(220 / 2.55, 0, 'f', 6)
                                  .arg(1 / TfrmLevels::GetGamma(75), 0, 'f', 8),
                              "PNG32:" + folder + "/out.png"});
    ASSERT_TRUE(convert.waitForFinished(30000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().constData();
    QImage peer(folder + "/out.png");
    peer = peer.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(peer.size(), QSize(48, 40));
    int worst = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x)
            for (const int shift : {0, 8, 16})
                worst = std::max(
                    worst, std::abs(int(ours.GetPixel(x, y) >> shift & 255) - int(peer.pixel(x, y) >> shift & 255)));
    EXPECT_LE(worst, 1);
}

TEST_F(ToneAdjustments, LevelsMarkersBoxesAndHistograms)
{
    Start();
    Setting->PreviewAdjustments = true;
    ShowRamp(64, 64);
    // The panel counts the document as its opening announces it.
    AppContext->Histogram->RefreshHistogram();
    RunWithDialog<TfrmLevels>("actLevels", [&](TfrmLevels& dialog) {
        // Each channel's picture is the Histogram panel's own.
        auto* histogram = dynamic_cast<TfrmHistogram*>(AppContext->Histogram);
        ASSERT_NE(histogram, nullptr);
        for (int c = 0; c < TfrmLevels::Channels; ++c) {
            // The expected picture has the dialog's size and background, because the panel draws
            // its bars onto the bitmap it is given.
            TGPBitmap expected(dialog.imgHist->width(), dialog.imgHist->height());
            expected.Fill(TGDIColors::Window());
            histogram->HistogramToBitmap(expected, THistogramType(c));
            EXPECT_TRUE(test::SameArgb(dialog.HistBmp[size_t(c)], expected)) << c;
            dialog.cmbChannel->setCurrentIndex(c);
            EXPECT_TRUE(test::SameArgb(*dialog.imgHist->GetBitmap(), expected)) << c;
        }
        TGPBitmap blank(dialog.imgHist->width(), dialog.imgHist->height());
        blank.Fill(TGDIColors::Window());
        // Without these two checks, blank or identical pictures would satisfy the comparisons
        // above.
        EXPECT_FALSE(test::SameArgb(dialog.HistBmp[1], blank));
        EXPECT_FALSE(test::SameArgb(dialog.HistBmp[1], dialog.HistBmp[3]));
        dialog.cmbChannel->setCurrentIndex(0);

        // The left marker dragged right: the middle one keeps its percentage.
        Type(dialog.edtMid, "30");
        EXPECT_EQ(dialog.ThumbsIn->Percent(), 30);
        // Whole-number division gives 76 here. After the left marker has moved to 50 the same 30 %
        // is 205 * 30 / 100 = 61, so the middle one stands at 111.
        EXPECT_EQ(dialog.ThumbsIn->ThumbMiddle->x(), 255 * 30 / 100);
        DragThumb(dialog.ThumbsIn, dialog.ThumbsIn->Thumb1, 50);
        EXPECT_EQ(dialog.ThumbsIn->Thumb1->x(), 50);
        EXPECT_EQ(dialog.edtShadow->GetInteger(), 50);
        EXPECT_EQ(dialog.ThumbsIn->Percent(), 30);
        EXPECT_EQ(dialog.ThumbsIn->ThumbMiddle->x(), (255 - 50) * 30 / 100 + 50);
        EXPECT_EQ(dialog.edtMid->GetInteger(), 30);
        // The middle marker dragged sets the percentage; past an end marker it stops.
        DragThumb(dialog.ThumbsIn, dialog.ThumbsIn->ThumbMiddle, 500);
        // The marker stops one pixel short of the right one at 255. Its percentage is then 204 *
        // 100 / 205 = 99, so 100 is not reached this way.
        EXPECT_EQ(dialog.ThumbsIn->ThumbMiddle->x(), 254);
        EXPECT_EQ(dialog.ThumbsIn->Percent(), (254 - 50) * 100 / (255 - 50));
        EXPECT_EQ(dialog.edtMid->GetInteger(), dialog.ThumbsIn->Percent());
        // The right marker cannot pass the left one.
        DragThumb(dialog.ThumbsIn, dialog.ThumbsIn->Thumb2, -400);
        // The right marker is held one pixel beyond the left one at 50, so the two cannot meet.
        EXPECT_EQ(dialog.ThumbsIn->Thumb2->x(), 51);
        EXPECT_EQ(dialog.edtHigh->GetInteger(), 51);
        EXPECT_EQ(dialog.ThumbsIn->ThumbMiddle->x(), 50) << "adjacent ends: the middle sits on the left one";
        // Output markers write their boxes.
        DragThumb(dialog.ThumbsOut, dialog.ThumbsOut->Thumb2, -55);
        EXPECT_EQ(dialog.edtOutHigh->GetInteger(), 200);

        // With highlight 100 the shadow box takes at most 99.
        Type(dialog.edtShadow, "0");
        Type(dialog.edtHigh, "100");
        Type(dialog.edtShadow, "150");
        EXPECT_EQ(dialog.edtShadow->GetInteger(), 99);
        EXPECT_EQ(dialog.ThumbsIn->Thumb1->x(), 99);
        dialog.btnCancel->click();
    });
}

namespace {

// The natural cubic spline through the points, from scipy, clamped and rounded halves
// to even.
std::array<int, 256> SciPyTable(const std::vector<std::pair<int, int>>& Points)
{
    // The trailing commas are harmless in a Python list. CubicSpline needs x values that rise
    // strictly, which PointsOf provides.
    QString xs, ys;
    for (const auto& [x, y] : Points) {
        xs += QString::number(x) + ",";
        ys += QString::number(y) + ",";
    }
    const QString script =
        QStringLiteral("from scipy.interpolate import CubicSpline\n"
                       "s = CubicSpline([%1], [%2], bc_type='natural')\n"
                       "print(' '.join(str(round(min(255.0, max(0.0, float(s(i)))))) for i in range(256)))\n")
            .arg(xs, ys);
    QProcess python;
    // The distribution's interpreter, which its scipy package serves.
    python.start("/usr/bin/python3", {"-c", script});
    std::array<int, 256> table{};
    // A failed run is recorded as a test failure and gives a table of zeros, so the caller goes on
    // to compare and fails there too.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().constData();
        return table;
    }
    const QStringList values = QString::fromLatin1(python.readAllStandardOutput()).split(' ');
    EXPECT_EQ(values.size(), 256);
    for (int i = 0; i < 256 && i < values.size(); ++i)
        table[size_t(i)] = values[i].trimmed().toInt();
    return table;
}

// Collects a channel's points, which are stored as an output value at the index of their input,
// with NoPoint where there is none. Going through x in order gives rising, distinct inputs, the
// form the spline needs.
std::vector<std::pair<int, int>> PointsOf(const TfrmCurves& Dialog, int Channel)
{
    std::vector<std::pair<int, int>> points;
    for (int x = 0; x < 256; ++x)
        if (Dialog.Points[size_t(Channel)][size_t(x)] != TfrmCurves::NoPoint)
            points.emplace_back(x, Dialog.Points[size_t(Channel)][size_t(x)]);
    return points;
}

} // namespace

TEST_F(ToneAdjustments, CurvesAreEditedByMouseAndApplyTheirSplineTables)
{
    Start();
    Setting->PreviewAdjustments = true;
    ShowRamp(40, 40);
    const TGPBitmap before = Frame().FBitmap.Clone();
    TGPBitmap expected = before.Clone();
    RunWithDialog<TfrmCurves>("actCurves", [&](TfrmCurves& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Curves");
        QWidget* area = dialog.imgCurves;
        // At this size a pixel column is an input value, and the output is 255 minus the row.
        ASSERT_EQ(area->size(), QSize(256, 256));
        for (int c = 0; c < TfrmCurves::Channels; ++c)
            EXPECT_FALSE(dialog.IsCurveModified[size_t(c)]) << "only the end points";
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, before));

        // A press adds a point under the pointer.
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(100, 155));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(100, 155));
        EXPECT_EQ(dialog.Points[0][100], 100);
        EXPECT_TRUE(dialog.IsCurveModified[0]);
        // A right click near it removes it; near x = 0 the end point stays.
        QTest::mouseClick(area, Qt::RightButton, {}, QPoint(102, 30));
        EXPECT_EQ(dialog.Points[0][100], TfrmCurves::NoPoint);
        EXPECT_FALSE(dialog.IsCurveModified[0]);
        QTest::mouseClick(area, Qt::RightButton, {}, QPoint(1, 250));
        EXPECT_EQ(dialog.Points[0][0], 0);

        // A drag from 100 over the point at 110 to 130 leaves that point.
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(110, 255 - 150));
        ASSERT_EQ(dialog.Points[0][110], 150);
        // The press adds a point at 100, and the moves then carry it. At x = 110 it meets a column
        // that is already taken, and the value 150 there must survive. The drag ends at column 130
        // with the output 255 - 100 = 155.
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(100, 120));
        for (const int x : {104, 110, 116, 125, 130})
            QTest::mouseMove(area, QPoint(x, 100));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(130, 100));
        EXPECT_EQ(dialog.Points[0][100], TfrmCurves::NoPoint);
        EXPECT_EQ(dialog.Points[0][110], 150);
        EXPECT_EQ(dialog.Points[0][130], 155);

        // The pointer's place, cleared on leaving.
        Hover(area, QPoint(131, 101));
        // Row 101 reads as 255 - 101 = 154. The point at 130 is one column away and counts as the
        // one under the pointer.
        EXPECT_EQ(dialog.lblCoord->text(), "(131, 154)");
        EXPECT_EQ(dialog.SelectedPoint(), 130);
        Hover(area, QPoint(30, 40));
        EXPECT_EQ(dialog.lblCoord->text(), "(30, 215)");
        EXPECT_EQ(dialog.SelectedPoint(), TfrmCurves::NoPoint);
        // Goes back to the point, so that leaving has both a text and a selection to clear.
        Hover(area, QPoint(131, 101));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(area, &leave);
        EXPECT_EQ(dialog.lblCoord->text(), "");
        EXPECT_EQ(dialog.SelectedPoint(), TfrmCurves::NoPoint);

        // Red: the end point at 255 dragged down to 200.
        dialog.cmbChannel->setCurrentIndex(1);
        EXPECT_FALSE(dialog.IsCurveModified[1]);
        // The end point is taken at the top right corner; row 55 gives it the output 200 while its
        // input stays 255.
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(255, 0));
        QTest::mouseMove(area, QPoint(255, 55));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(255, 55));
        EXPECT_EQ(dialog.Points[1][255], 200);
        EXPECT_TRUE(dialog.IsCurveModified[1]);
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(60, 255 - 90));

        // The reference tables are made from the dialog's own points, so a difference lies in the
        // spline and not in where the mouse put them.
        const auto rgb = SciPyTable(PointsOf(dialog, 0));
        const auto red = SciPyTable(PointsOf(dialog, 1));
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(dialog.Curves[0][size_t(i)], rgb[size_t(i)]) << i;
            EXPECT_EQ(dialog.Curves[1][size_t(i)], red[size_t(i)]) << i;
            // Channel 2 was not edited and must still map each value to itself.
            EXPECT_EQ(dialog.Curves[2][size_t(i)], i);
        }
        // The first pass fills the red table alone and counts on the other two starting as the
        // identity; the second puts the RGB table on all three channels. They run in that order,
        // as with Levels.
        TChannelCurvePixelOp first, second;
        for (int i = 0; i < 256; ++i) {
            first.CurveR[size_t(i)] = uint8_t(red[size_t(i)]);
            second.CurveR[size_t(i)] = second.CurveG[size_t(i)] = second.CurveB[size_t(i)] = uint8_t(rgb[size_t(i)]);
        }
        TImageProcess::Process(expected, first);
        TImageProcess::Process(expected, second);
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
        dialog.btnOK->click();
    });
    EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
    EXPECT_EQ(LastKey(), "actCurves");

    // Reset puts every channel back to the identity.
    RunWithDialog<TfrmCurves>("actCurves", [&](TfrmCurves& dialog) {
        EXPECT_FALSE(dialog.IsCurveModified[0]) << "a new opening starts at the identity";
        QTest::mouseClick(dialog.imgCurves, Qt::LeftButton, {}, QPoint(128, 60));
        // Row 60 gives the output 195 at input 128, far enough from the diagonal to change the
        // preview.
        EXPECT_FALSE(test::SameArgb(Frame().FBitmap, expected));
        dialog.btnReset->click();
        EXPECT_FALSE(dialog.IsCurveModified[0]);
        // Reset returns the picture to its state at this opening, which is the result of the first
        // Curves run and not the original ramp.
        EXPECT_TRUE(test::SameArgb(Frame().FBitmap, expected));
        dialog.btnCancel->click();
    });

    // Neither in quick-mask mode.
    Window().SetQuickMaskMode(true);
    // Enabled states change when the catalogue is updated, so this has to follow the switch to the
    // mask.
    FWindow->Catalogue().UpdateAll();
    for (const char* command : {"actLevels", "actCurves"})
        EXPECT_FALSE(FWindow->Action(command)->isEnabled()) << command;
}

} // namespace velto
