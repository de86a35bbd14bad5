/*
 * Runs the capture command end to end on a real X server: a second window paints a known pattern,
 * an outside tool crops the same area from the root window, and the captured document has to equal
 * both pixel for pixel. The command blocks in modal windows, so the steps that type the size,
 * place the frame and click are queued on timers before the action is triggered. The settings
 * store is opened before the main window is built and closed once it is gone.
 */
#include "../Formats/PeerDecode.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormCapture.h"
#include "MainWindow/FormMain.h"
#include "MainWindow/FormNewImage.h"
#include "Model/VTLayeredImage.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"
#include "Xvfb/XvfbSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Another program's window, as the window manager places it, painting a picture at its
// own size.
class TPatternWindow : public QWidget {
public:
    explicit TPatternWindow(QImage Pattern) : FPattern(std::move(Pattern))
    {
        setWindowFlags(Qt::FramelessWindowHint);
        // The window is exactly as large as the picture, so its pixel (x, y) shows pattern pixel
        // (x, y) unscaled.
        setFixedSize(FPattern.size());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, FPattern); }

private:
    QImage FPattern;
};

// Polls every 10 ms while events keep running. Done is asked once more at the end, so a condition
// that comes true during the last wait still counts.
bool WaitFor(const std::function<bool()>& Done, int Ms = 3000)
{
    QDeadlineTimer deadline(Ms);
    while (!Done() && !deadline.hasExpired())
        QTest::qWait(10);
    return Done();
}

void TypeInto(TNumericEdit* Box, const QString& Text)
{
    Box->setFocus();
    // With everything selected the typed digits replace the old value instead of being inserted
    // into it.
    Box->selectAll();
    QTest::keyClicks(Box, Text);
}

} // namespace

TEST(CaptureCommand, FileCaptureOpensTheAreaUnderTheFrameAsTheScreenShowsIt)
{
    qputenv("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
    const QString appFolder = test::NewTempFolder();
    TPathUtilities::SetApplicationFolder(appFolder);
    QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
    TScriptedDialogService dialogs;
    ASSERT_TRUE(OpenSettingsStore());
    {
        // The inner block destroys the main window before the settings store is closed below.
        TStartParams start;
        start.WorkingFolder = appFolder;
        TfrmMain main(start);
        main.CreatePanels();
        // The first run's language question is another dialog's matter.
        main.Catalogue().Connect("actSelectLanguage", [] {});
        main.FirstActivation();
        main.setWindowState(Qt::WindowNoState);
        main.setGeometry(0, 0, 900, 700);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

        QImage pattern(96, 64, QImage::Format_RGB32);
        // Red tells the column and green the row, and neither wraps: red ends at 95 * 2 + 9 = 199,
        // green at 63 * 3 + 2 = 191. A capture shifted by one pixel therefore differs.
        for (int y = 0; y < pattern.height(); ++y)
            for (int x = 0; x < pattern.width(); ++x)
                pattern.setPixel(x, y, qRgb(x * 2 + 9, y * 3 + 2, (x * 5 + y * 7) & 0xFF));
        TPatternWindow window(pattern);
        window.move(1000, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(300);
        // Read back from the window, as the window manager may not have put it where it was asked
        // to.
        const QPoint at = window.mapToGlobal(QPoint(0, 0));
        const QString reference = test::NewTempFolder() + "/crop.png";
        ASSERT_EQ(
            test::RunTool("import", {"-window", "root", "-crop", QStringLiteral("96x64+%1+%2").arg(at.x()).arg(at.y()),
                                     "+repage", reference}),
            0);
        const std::optional<TGPBitmap> screen = test::MagickDecode(reference);
        ASSERT_TRUE(screen);

        bool sized = false;
        bool clicked = false;
        // The timer fires inside the modal loop that the trigger below starts. An ASSERT in a
        // lambda leaves only that lambda, so sized and clicked tell the test how far the steps
        // got.
        QTimer::singleShot(0, [&] {
            auto* size = qobject_cast<TfrmNewImage*>(QApplication::activeModalWidget());
            ASSERT_NE(size, nullptr);
            size->rbCustom->click();
            size->cbSquare->setChecked(false);
            TypeInto(size->edtWidth, "96");
            TypeInto(size->edtHeight, "64");
            sized = size->ImageWidth() == 96 && size->ImageHeight() == 64;
            // Queued before OK is clicked, because the frame appears only after the size dialog
            // has closed.
            QTimer::singleShot(100, [&] {
                ASSERT_TRUE(WaitFor([] { return frmCapture && frmCapture->isVisible(); }));
                // The pointer holds the frame's bottom right pixel: 95 and 63 further on put the
                // top left of a 96 x 64 frame exactly at the window's corner.
                ASSERT_TRUE(xvfb::MovePointer(at.x() + 95, at.y() + 63));
                ASSERT_TRUE(WaitFor([&] { return frmCapture->FrameRect().topLeft() == at; }));
                QTest::qWait(100);
                xvfb::SaveScreenshot("capture-command");
                test::RunTool("xdotool", {"click", "1"});
                clicked = true;
            });
            size->btnOK->click();
        });
        main.Catalogue().Action("actCapture")->trigger();
        EXPECT_TRUE(sized);
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(main.isVisible());
        ASSERT_NE(WinMngr->Selected(), nullptr);
        auto* doc = dynamic_cast<TVTLayeredImage*>(WinMngr->Selected()->GetImage());
        ASSERT_NE(doc, nullptr);
        const TGPBitmap& layer = doc->GetImage(0)->FBitmap;
        ASSERT_EQ(layer.GetWidth(), 96);
        ASSERT_EQ(layer.GetHeight(), 64);
        // Differences are counted, so a bad capture gives two numbers and not up to 6144 failures
        // each. The OR makes the expected pixels opaque, which the layer's own pixels must then be
        // too.
        int fromScreen = 0;
        int fromPattern = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x) {
                fromScreen += layer.ScanLine(y)[x] != (screen->ScanLine(y)[x] | 0xFF000000u);
                fromPattern += layer.ScanLine(y)[x] != (pattern.pixel(x, y) | 0xFF000000u);
            }
        EXPECT_EQ(fromScreen, 0);
        EXPECT_EQ(fromPattern, 0) << "no pixel of the frame";
    }
    CloseSettingsStore();
    TPathUtilities::SetApplicationFolder(QString());
}

} // namespace velto
