/*
 * Drags files out of a real pcmanfm window into the program through the X server and checks what
 * the program does with them. WriteFiles fills a folder, Show opens the file manager on it and
 * finds a selected row by its colour, and DragTo presses on that row and carries the selection to
 * a target, so DragTo relies on Show having returned true. One test drops on the batch icon form
 * and expects the pictures in its list; the other drops on a canvas and expects one more window.
 * Both skip when pcmanfm is not installed.
 */
#include "Batch/Widgets/ExplorerFixture.h"
#include "Batch/Widgets/FormBatchIcon.h"

#include "Model/VTIcon.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/WindowManager.h"
#include "Xvfb/XvfbSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <optional>

using namespace velto;
using namespace velto::test;

namespace {

// Debian's pcmanfm showing a folder in its list view at a fixed place, every item
// selected, as a person starts a drag of files into the program.
class TFileManager {
public:
    // The file manager is killed and given up to five seconds to end, because a QProcess should
    // not be destroyed while its process runs. This also covers a test that leaves early at a
    // failed ASSERT.
    ~TFileManager()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    // False when pcmanfm does not start or shows no selection.
    bool Show(const QString& Folder)
    {
        // A fresh home folder keeps the user's own pcmanfm settings out. The file has to be
        // written before the process starts, since the window size and list view that the row
        // search counts on come from it.
        const QString home = NewTempFolder();
        QDir().mkpath(home + "/.config/pcmanfm/default");
        WriteAll(home + "/.config/pcmanfm/default/pcmanfm.conf",
                 "[ui]\nwin_width=420\nwin_height=360\nview_mode=list\nside_pane_mode=hidden\nshow_hidden=0\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", home + "/.config");
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        FProcess.setProcessEnvironment(environment);
        FProcess.start("pcmanfm", {"--no-desktop", Folder});
        if (!FProcess.waitForStarted(5000))
            return false;
        QString window;
        // Polls up to 100 times, 100 ms apart, so a slow start gets at least ten seconds. Only the
        // first id is used when several windows match.
        for (int i = 0; i < 100 && window.isEmpty(); ++i) {
            QTest::qWait(100);
            window = xvfb::Run({"xdotool", "search", "--onlyvisible", "--class", "pcmanfm"}).section('\n', 0, 0);
        }
        if (window.isEmpty())
            return false;
        // The search area further down is given in screen coordinates and assumes this position,
        // so the move must be finished before the screen is read.
        xvfb::Run({"xdotool", "windowmove", "--sync", window, "820", "40"});
        xvfb::Run({"xdotool", "windowactivate", "--sync", window});
        QTest::qWait(300);
        xvfb::Run({"xdotool", "key", "--window", window, "ctrl+a"});
        // Time for the list to repaint in the selection's colour before the screen is grabbed.
        QTest::qWait(500);
        // Below the title, menu and tool bars, whose colours may match the selection's.
        const std::optional<QPoint> row = SelectedRow(QRect(820, 130, 440, 300));
        if (!row)
            return false;
        Row = *row;
        return true;
    }

    // Presses on the first selected row and moves in steps onto To, letting the
    // program answer the drag's messages between the steps, then drops there.
    bool DragTo(const QPoint& To)
    {
        if (!xvfb::MovePointer(Row.x(), Row.y()) || !xvfb::PressPointer())
            return false;
        for (int step = 1; step <= 12; ++step) {
            // Multiplying before dividing makes step 12 land exactly on To. From (900, 150) to
            // (300, 350), step 3 is at (750, 200).
            const QPoint at = Row + (To - Row) * step / 12;
            if (!xvfb::MovePointer(at.x(), at.y()))
                return false;
            QTest::qWait(60);
        }
        // Under the X drag protocol a drop counts only once the target has accepted the position,
        // so its answer to the last move gets time to arrive before the release.
        QTest::qWait(300);
        const bool released = xvfb::ReleasePointer();
        QTest::qWait(300);
        return released;
    }

    QPoint Row;

private:
    // A point on the first row drawn in the selection's colour (a blue-grey band, wider
    // than any icon) within Area of the screen.
    static std::optional<QPoint> SelectedRow(const QRect& Area)
    {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        for (int y = Area.top(); y <= Area.bottom() && y < screen.height(); ++y) {
            int run = 0;
            for (int x = Area.left(); x <= Area.right() && x < screen.width(); ++x) {
                const QColor c = screen.pixelColor(x, y);
                // A pixel counts when its blue exceeds its red by more than 40 and stays below
                // 200; any other pixel starts the run again. With red 90 and blue 150 it counts,
                // with red 40 and blue 230 it does not.
                run = c.blue() - c.red() > 40 && c.blue() < 200 ? run + 1 : 0;
                // At 120 matching pixels in a row, x - 60 is about the middle of the run, and y +
                // 6 steps from the band's top edge into the row itself.
                if (run == 120)
                    return QPoint(x - 60, y + 6);
            }
        }
        return std::nullopt;
    }

    QProcess FProcess;
};

bool HavePcmanfm()
{
    return !QStandardPaths::findExecutable("pcmanfm").isEmpty();
}

// Writes a.png, 24 pixels wide, a width the canvas test looks for later. WithOthers adds a text
// file, which the drop should leave out, and an icon, which it should take. Returns Folder so that
// the call can wrap NewTempFolder.
QString WriteFiles(const QString& Folder, bool WithOthers)
{
    QImage picture(24, 24, QImage::Format_ARGB32);
    picture.fill(0xFF3366CCu);
    picture.save(Folder + "/a.png");
    if (WithOthers) {
        WriteAll(Folder + "/b.txt", "not a picture");
        RegisterDocumentFormats();
        TVTIcon icon;
        icon.FVerbose = false;
        icon.AddNewImage(16, 16, bc32Bits);
        icon.GetImage(0)->FBitmap.Fill(0xFF20A050u);
        icon.SaveToFile(Folder + "/c.ico");
    }
    return Folder;
}

} // namespace

TEST(FileManagerDrags, ThePicturesOfADragFromTheFileManagerJoinTheBatchIconJob)
{
    if (!HavePcmanfm())
        GTEST_SKIP() << "pcmanfm missing (scripts/install-deps.sh --test)";
    RegisterDocumentFormats();
    ASSERT_TRUE(OpenSettingsStore(NewTempFolder() + "/config.cfg"));
    const QString folder = WriteFiles(NewTempFolder(), true);
    {
        // The inner block destroys the file manager and then the form before the settings store is
        // closed.
        std::unique_ptr<TfrmBatchIcon> form(CreateForm<TfrmBatchIcon>());
        form->show();
        form->move(40, 40);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        TFileManager files;
        ASSERT_TRUE(files.Show(folder));
        ASSERT_TRUE(files.DragTo(form->lbFiles->mapToGlobal(form->lbFiles->rect().center())));
        // The drop arrives through the event loop, so the list may still be empty when DragTo
        // returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Files().isEmpty(); }, 3000));
        EXPECT_EQ(form->Files(), (QStringList{folder + "/a.png", folder + "/c.ico"}));
        EXPECT_FALSE(xvfb::SaveScreenshot("file-manager-drop-batch").isEmpty());
    }
    CloseSettingsStore();
}

namespace {

class FileManagerCanvasDrag : public ExplorerFixture {};

} // namespace

TEST_F(FileManagerCanvasDrag, APictureDraggedFromTheFileManagerOntoACanvasOpensAWindow)
{
    if (!HavePcmanfm())
        GTEST_SKIP() << "pcmanfm missing (scripts/install-deps.sh --test)";
    const QString folder = WriteFiles(NewTempFolder(), false);
    Start();
    FWindow->setWindowState(Qt::WindowNoState);
    // The window ends at x = 800 and the file manager starts at 820, so neither covers the other
    // during the drag.
    FWindow->setGeometry(0, 0, 800, 700);
    FWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
    auto doc = std::make_unique<TVTIcon>();
    // This document is 32 pixels wide, so a width of 24 in the selected window can only be the
    // dropped picture.
    doc->AddNewImage(32, 32, bc32Bits);
    doc->Select(0);
    ASSERT_TRUE(WinMngr->New(QString()));
    TfrmCanvas* canvas = WinMngr->Selected();
    canvas->SetImage(std::move(doc));
    canvas->Render(true);
    for (QMdiSubWindow* sub : FWindow->WorkSpace()->subWindowList()) {
        // A maximized sub-window is brought back to normal before it gets its size.
        sub->showNormal();
        sub->setGeometry(0, 0, 380, 380);
    }
    QTest::qWait(200);
    // Counted after the canvas has its window, so exactly one more window is owed to the drop.
    const int before = AppContext->WindowManager().GetCount();
    QWidget* target = canvas->imgCanvas->Image();
    TFileManager files;
    ASSERT_TRUE(files.Show(folder));
    ASSERT_TRUE(files.DragTo(target->mapToGlobal(target->rect().center())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return AppContext->WindowManager().GetCount() == before + 1; }, 3000));
    ASSERT_NE(WinMngr->Selected(), canvas);
    EXPECT_EQ(WinMngr->Selected()->GetImage()->Selected()->GetWidth(), 24);
    // The canvas took no route: nothing floats on it.
    EXPECT_EQ(canvas->GetImage()->GetImageCount(), 1);
    EXPECT_FALSE(xvfb::SaveScreenshot("file-manager-drop-canvas").isEmpty());
}
