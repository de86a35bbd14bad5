/*
 * Opens the properties dialog from the main window's menu and checks the texts, sizes and
 * thumbnails it shows for an icon built in memory. The tests that need a window follow one path:
 * Start(), then OpenIcon to put the icon in a document, then ShowProperties to trigger the
 * command. Because the dialog is modal, the checks travel as a callback that runs while it is
 * open. The bitmap size test needs no window, since it calls the static caption function directly.
 */
#include "MainWindow/FormProperties.h"
#include "Formats/MultiImageIO.h"
#include "MainWindow/MainMenus.h"
#include "MainWindowFixture.h"
#include "Model/VTIcon.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIList.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

namespace velto {
namespace {

using PropertiesInTheMainWindow = test::MainWindowFixture;

// Runs Image > Properties... and hands the open dialog to Look before closing it by Key.
void ShowProperties(TfrmMain& Main, const std::function<void(TfrmProperties&)>& Look, Qt::Key Key = Qt::Key_Escape)
{
    // Menu texts can carry a '&' mnemonic, so it is stripped before comparing; the command itself
    // is matched by object name. A failed ASSERT here leaves only this helper, and the calling
    // test goes on.
    QAction* command = nullptr;
    for (QAction* menu : Main.Menus().MenuBar->actions())
        if (menu->menu() && menu->text().remove('&') == "Image")
            for (QAction* item : menu->menu()->actions())
                if (item->objectName() == "actProperties")
                    command = item;
    ASSERT_NE(command, nullptr);
    bool seen = false;
    // Must be queued before trigger(), which is expected to return only once the modal dialog has
    // closed. The zero timer then fires in the dialog's own event loop, where activeModalWidget()
    // can find it.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmProperties*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(frmProperties, form);
        QCoreApplication::processEvents();
        // A failed ASSERT inside Look returns from Look alone, so the dialog is still closed
        // below.
        Look(*form);
        seen = true;
        if (Key == Qt::Key_Return)
            QTest::mouseClick(form->btnOK, Qt::LeftButton);
        else
            QTest::keyClick(form, Key);
    });
    command->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(frmProperties, nullptr);
    // Objects given to deleteLater() wait for control to return to an event loop, which a test
    // body does not do. Sending the events by hand frees them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes ownership of Icon and shows it in a new document; an empty Name makes the unsaved case.
// EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
TfrmCanvas& OpenIcon(const QString& Name, std::unique_ptr<TVTIcon> Icon)
{
    EXPECT_TRUE(WinMngr->New(Name));
    WinMngr->Selected()->SetImage(std::move(Icon));
    QCoreApplication::processEvents();
    return *WinMngr->Selected();
}

TEST_F(PropertiesInTheMainWindow, AnUnsavedDocumentShowsDashesAndItsFrameCount)
{
    Start();
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(16, 16, bc32Bits);
    icon->AddNewImage(32, 32, bc8Bits);
    OpenIcon(QString(), std::move(icon));
    ShowProperties(*FWindow, [](TfrmProperties& form) {
        EXPECT_EQ(form.windowTitle(), "Properties");
        EXPECT_EQ(form.Location->text(), "-");
        EXPECT_EQ(form.Size->text(), "-");
        EXPECT_EQ(form.Number->text(), "2");
        ASSERT_EQ(form.lstImages->GetCount(), 2);
        // Rows of 32 bytes times 32 give 1024, and a palette of 256 four-byte entries adds another
        // 1024.
        EXPECT_EQ(form.lstImages->GetItem(1)->GetText(),
                  "Data Type: 8 bit(s)\r\nDimension: 32 x 32\r\nBitmap Size: 2048 bytes");
        EXPECT_GE(form.width(), 355);
        EXPECT_GE(form.height(), 355);
    });
}

TEST_F(PropertiesInTheMainWindow, ASavedIconShowsItsFileUntilItIsDeleted)
{
    RegisterDocumentFormats();
    Start();
    const QString folder = test::NewTempFolder();
    const QString name = folder + "/props.ico";
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(32, 32, bc32Bits);
    ASSERT_TRUE(icon->SaveToFile(name));
    OpenIcon(name, std::move(icon));
    const qint64 bytes = QFileInfo(name).size();
    ASSERT_GT(bytes, 0);
    ShowProperties(
        *FWindow,
        [&](TfrmProperties& form) {
            EXPECT_EQ(form.Name->text(), "props.ico");
            EXPECT_EQ(form.Location->text(), folder);
            EXPECT_EQ(form.Location->toolTip(), folder);
            EXPECT_EQ(form.Size->text(), QString::number(bytes) + " bytes");
            EXPECT_EQ(form.Number->text(), "1");
        },
        Qt::Key_Return);
    // The document stays open under its old name, so the second dialog must look at the disk
    // again: the size turns into a dash while the name remains.
    ASSERT_TRUE(QFile::remove(name));
    ShowProperties(*FWindow, [&](TfrmProperties& form) {
        EXPECT_EQ(form.Name->text(), "props.ico");
        EXPECT_EQ(form.Size->text(), "-");
    });
}

TEST_F(PropertiesInTheMainWindow, BitmapSizesAreRowsPaddedToFourBytesPlusThePalette)
{
    const int depths[] = {1, 4, 8, 24, 32};
    const int sides[] = {16, 32, 255};
    for (int bits : depths)
        for (int side : sides) {
            TVTImage frame(side, side, TBitCount(bits));
            // Rounds each row up to whole 32-bit words: 255 pixels at 24 bits are 6120 bits or 765
            // bytes, and (6120 + 31) / 32 * 4 gives 768.
            const long long row = (static_cast<long long>(side) * bits + 31) / 32 * 4;
            const long long palette = bits <= 8 ? (1LL << bits) * 4 : 0;
            EXPECT_EQ(TfrmProperties::FrameCaption(frame).split("\r\n").value(2),
                      QStringLiteral("Bitmap Size: %1 bytes").arg(row * side + palette))
                << bits << " bits at " << side;
        }
}

TEST_F(PropertiesInTheMainWindow, ThumbnailsShowTheFramesOwnPixelsOrFitTheItem)
{
    Start();
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(32, 32, bc32Bits);
    icon->AddNewImage(256, 256, bc32Bits);
    TVTImage* small = icon->GetImage(0);
    TVTImage* large = icon->GetImage(1);
    ASSERT_EQ(small->GetWidth(), 32);
    // Red encodes the column and green the row, so a shifted, swapped or rescaled thumbnail cannot
    // match. The largest values, 218 and 158, fit in a byte and never spill into the next channel.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            small->FBitmap.ScanLine(y)[x] = 0xFF000000u | uint32_t(x * 7 + 1) << 16 | uint32_t(y * 5 + 3) << 8 | 0x40;
    large->FBitmap.Fill(0xFFC02010u);
    OpenIcon(QString(), std::move(icon));
    ShowProperties(*FWindow, [](TfrmProperties& form) {
        ASSERT_EQ(form.lstImages->GetCount(), 2);
        TGPBitmap& thumb = form.lstImages->GetItem(0)->Bitmap();
        const int side = thumb.GetWidth();
        ASSERT_EQ(thumb.GetHeight(), side);
        ASSERT_GT(side, 32);
        // An odd margin ends in a half, which nearbyint rounds to the even number in the default
        // rounding mode: a side of 55 gives 11.5 and so 12.
        const int offset = int(std::nearbyint((side - 32) / 2.0));
        int differing = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                differing += thumb.ScanLine(offset + y)[offset + x] !=
                             (0xFF000000u | uint32_t(x * 7 + 1) << 16 | uint32_t(y * 5 + 3) << 8 | 0x40);
        EXPECT_EQ(differing, 0);
        // The pixel just above the frame must differ, which shows that the frame really begins at
        // this offset.
        EXPECT_NE(thumb.ScanLine(offset - 1)[offset], thumb.ScanLine(offset)[offset]);
        TGPBitmap& fitted = form.lstImages->GetItem(1)->Bitmap();
        // The large frame has a single colour, so any other colour would be a part of the
        // thumbnail that the scaled frame does not cover.
        int outside = 0;
        for (int y = 0; y < fitted.GetHeight(); ++y)
            for (int x = 0; x < fitted.GetWidth(); ++x)
                outside += fitted.ScanLine(y)[x] != 0xFFC02010u;
        EXPECT_EQ(outside, 0);
    });
}

} // namespace
} // namespace velto
