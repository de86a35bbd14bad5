#pragma once

#include "MainWindow/MainWindowFixture.h"

#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace velto::test {

// The real main window with one icon document; adjustment dialogs opened from their
// commands and driven through their widgets.
class AdjustmentDialogFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterDocumentFormats();
    }
    TfrmCanvas& Window() { return *WinMngr->Selected(); }
    TVTMultiImage& Document() { return *Window().GetImage(); }
    TVTImage& Frame() { return *Document().Selected(); }
    // A document straight into a new window, with its opening step.
    TVTMultiImage& Show(std::unique_ptr<TVTMultiImage> Document)
    {
        EXPECT_TRUE(WinMngr->New("adjust"));
        Window().SetImage(std::move(Document));
        HistoryMngr->WindowSelected(true);
        HistoryMngr->AddToHistory("frmMain", "actOpen", htAllImages);
        Window().SetModified(false);
        QCoreApplication::processEvents();
        return *Window().GetImage();
    }
    // An icon of square frames of these sides, each painted by Paint.
    static std::unique_ptr<TVTIcon> Icon(const std::vector<int>& Sides, const std::function<void(TGPBitmap&)>& Paint)
    {
        auto icon = std::make_unique<TVTIcon>();
        icon->FAutoOrderIconImages = false;
        for (const int side : Sides) {
            const int index = icon->GetImageCount() ? icon->InsertNewImage(side, side, bc32Bits)
                                                    : icon->AddNewImage(side, side, bc32Bits);
            Paint(icon->GetImage(index)->FBitmap);
        }
        icon->Select(0);
        return icon;
    }

    // Drives every dialog that opens while Begin runs, in order; a further one is
    // cancelled, and a dialog still open after its step too, so a failed check never
    // hangs the test. Returns how many opened.
    template <class TDialog>
    int DriveDialogs(const std::function<void()>& Begin, std::vector<std::function<void(TDialog&)>> Uses)
    {
        int shown = 0;
        QTimer poll;
        poll.setInterval(5);
        QPointer<QWidget> last;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == last || !dialog->isVisible())
                return;
            last = dialog;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(10);
            if (size_t(shown) < Uses.size())
                Uses[size_t(shown)](*dialog);
            ++shown;
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start();
        Begin();
        // A dialog opened from a queued call.
        QTest::qWait(50);
        return shown;
    }
    template <class TDialog> int RunWithDialogs(const QString& Command, std::vector<std::function<void(TDialog&)>> Uses)
    {
        return DriveDialogs<TDialog>(
            [&] {
                FWindow->Catalogue().UpdateAll();
                EXPECT_TRUE(FWindow->Action(Command)->isEnabled()) << qPrintable(Command);
                FWindow->Action(Command)->trigger();
                QCoreApplication::processEvents();
            },
            std::move(Uses));
    }
    template <class TDialog> void RunWithDialog(const QString& Command, const std::function<void(TDialog&)>& Use)
    {
        EXPECT_EQ(RunWithDialogs<TDialog>(Command, {Use}), 1) << qPrintable(Command);
    }
    static void Type(TNumericEdit* Edit, const QString& Text)
    {
        Edit->setFocus();
        Edit->selectAll();
        QTest::keyClicks(Edit, Text);
    }
    static QString LastKey() { return HistoryMngr->GetCount() ? HistoryMngr->Steps().back().Key : QString(); }
    void Undo()
    {
        FWindow->Catalogue().UpdateAll();
        FWindow->Action("actUndo")->trigger();
        QCoreApplication::processEvents();
    }
    void Redo()
    {
        FWindow->Catalogue().UpdateAll();
        FWindow->Action("actRedo")->trigger();
        QCoreApplication::processEvents();
    }
    // A left click on the canvas at the centre of a frame pixel.
    void ClickCanvas(int X, int Y)
    {
        QWidget* canvas = Window().imgCanvas->Image();
        const int zoom = Window().imgCanvas->Image()->GetZoom();
        const QPoint at(X * zoom / 100 + zoom / 200, Y * zoom / 100 + zoom / 200);
        // A real move first: the picker reads the colour where the pointer last moved.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), canvas->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QTest::mousePress(canvas, Qt::LeftButton, {}, at);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
};

} // namespace velto::test
