#include "Formats/MultiImageIO.h"
#include "MainWindow/MainMenus.h"
#include "MainWindow/MainWindowFixture.h"
#include "Model/DataType.h"
#include "Model/VTAni.h"
#include "Tools/FormTools.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

namespace {

// The main window over a saved three-frame animated cursor opened as a user opens it.
// Nothing here calls the catalogue's update: the states come from its timer or from a
// menu about to show.
class CommandUpdates : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        RegisterDocumentFormats();
    }
    void Open()
    {
        Start();
        FWindow->show();
        if (QClipboard* board = QGuiApplication::clipboard())
            board->clear();
        TVTAni ani;
        for (int i = 0; i < 3; ++i) {
            const int index = ani.AddNewImage(16, 16, bc32Bits);
            ani.GetImage(index)->FBitmap.Fill(0xFF102030u + uint32_t(i) * 0x404040u);
        }
        const QString file = test::NewTempFolder() + "/walk.ani";
        ASSERT_TRUE(ani.SaveToFile(file));
        ASSERT_TRUE(FWindow->OpenFile(file));
        Canvas = WinMngr->Selected();
        ASSERT_NE(Canvas, nullptr);
        Settle();
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    bool Enabled(const char* Name) const
    {
        const QAction* action = FWindow->Action(QString::fromLatin1(Name));
        EXPECT_NE(action, nullptr) << Name;
        return action && action->isEnabled();
    }
    QMenu* TopMenu(const QString& Title) const
    {
        for (QAction* top : FWindow->Menus().MenuBar->actions())
            if (top->text() == Title)
                return top->menu();
        return nullptr;
    }
    // A picture another program put on the clipboard, as PNG.
    static void Offer(uint32_t Color)
    {
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Color);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), png);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    TVTMultiImage& Document() const { return *Canvas->GetImage(); }
    // A click on the centre of the canvas, where the frame shows.
    void ClickCanvas() const
    {
        QWidget* surface = Canvas->imgCanvas->Image();
        QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
        Settle();
    }

    TfrmCanvas* Canvas = nullptr;
};

} // namespace

TEST_F(CommandUpdates, WhatTheUserChangesReachesTheCommandsByTheTimerAlone)
{
    Open();
    // Opened: the document commands and the animation's own follow its first frame.
    EXPECT_TRUE(Enabled("actClose"));
    EXPECT_TRUE(Enabled("actFrameRate"));
    EXPECT_TRUE(Enabled("actDel"));
    EXPECT_FALSE(Enabled("actFrameUp"));
    EXPECT_TRUE(Enabled("actFrameDown"));
    EXPECT_FALSE(Enabled("actSave"));
    EXPECT_FALSE(Enabled("actUndo"));
    EXPECT_FALSE(Enabled("actPaste"));

    // The last frame chosen in the side bar.
    ASSERT_TRUE(Canvas->SideBar->isVisible());
    const TPoint at = Canvas->SideBar->GetPosition(2, true);
    QTest::mouseClick(Canvas->SideBar->InnerImage(), Qt::LeftButton, {}, QPoint(at.X + 8, at.Y + 8));
    Settle();
    ASSERT_EQ(Document().SelectedIndex(), 2);
    EXPECT_TRUE(Enabled("actFrameUp"));
    EXPECT_FALSE(Enabled("actFrameDown"));

    // Quick mask from the Tools panel: the adjustments stop, the filters go on.
    ASSERT_NE(frmTools, nullptr);
    EXPECT_TRUE(Enabled("actHue"));
    frmTools->actQuickMask->trigger();
    Settle();
    ASSERT_TRUE(Canvas->GetQuickMaskMode());
    EXPECT_FALSE(Enabled("actHue"));
    EXPECT_FALSE(Enabled("actGrayscale"));
    EXPECT_TRUE(Enabled("actBlur"));
    frmTools->actQuickMask->trigger();
    Settle();
    ASSERT_FALSE(Canvas->GetQuickMaskMode());
    EXPECT_TRUE(Enabled("actHue"));

    // A picture copied in another program.
    Offer(0xFF00FF00u);
    Settle();
    EXPECT_TRUE(Enabled("actPaste"));
    EXPECT_TRUE(Enabled("actPasteNew"));
    QGuiApplication::clipboard()->clear();
    Settle();
    EXPECT_FALSE(Enabled("actPaste"));

    // A pencil dot: the window is modified and the step can be undone.
    frmTools->actPencil->trigger();
    Settle();
    const int steps = HistoryMngr->GetCount();
    ClickCanvas();
    ASSERT_GT(HistoryMngr->GetCount(), steps) << "the dot records a step";
    EXPECT_TRUE(Enabled("actSave"));
    EXPECT_TRUE(Enabled("actUndo"));
    EXPECT_FALSE(Enabled("actRedo"));

    // Undo from the History panel's own list: the step can be redone.
    HistoryMngr->Undo();
    Settle();
    EXPECT_TRUE(Enabled("actRedo"));
    Canvas->SetModified(false);
}

TEST_F(CommandUpdates, AMenuOpenedAtOnceShowsTheNewState)
{
    Open();
    QMenu* adjustments = TopMenu("&Adjustments");
    QMenu* edit = TopMenu("&Edit");
    ASSERT_NE(adjustments, nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(Enabled("actHue"));
    frmTools->actQuickMask->trigger();
    adjustments->popup(FWindow->mapToGlobal(QPoint(10, 10)));
    EXPECT_FALSE(Enabled("actHue"));
    adjustments->close();
    frmTools->actQuickMask->trigger();

    Offer(0xFF0000FFu);
    edit->popup(FWindow->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(Enabled("actPaste"));
    EXPECT_TRUE(Enabled("actHue"));
    edit->close();
    QGuiApplication::clipboard()->clear();
}

} // namespace velto
