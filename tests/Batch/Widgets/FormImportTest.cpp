/*
 * Drives the Import dialog with synthetic mouse, enter and leave events and checks its selection
 * rectangle, cursors, colour picker, imported pixels and stored options. Most tests go through
 * Import(), which queues the file answer, steers the New Icon dialog and hands the open TfrmImport
 * to a callback. Expected rectangles come from MoveImportRect and DragImportHandle or from worked
 * numbers, and expected pixels from the same TGDIBitmap and TIOManager calls made by hand. The
 * last test creates the form directly to feed it unusable settings and extreme picture sizes.
 */
#include "Batch/Widgets/FormImport.h"
#include "Batch/Widgets/IconWizard.h"
#include "Batch/Widgets/ImportRect.h"
#include "Formats/IOManager.h"
#include "MainWindow/FormNewIcon.h"
#include "Model/History.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Timer.h"
#include "Tools/CursorManager.h"
#include "WizardFixture.h"
#include "Workspace/GDIImage.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace velto {
namespace {

// Adds to the wizard fixture the steps that open the dialog and the mouse helpers that work in the
// coordinates of the view's canvas.
class ImportDialog : public test::WizardFixture {
public:
    void TearDown() override
    {
        // The Ctrl callback and the virtual clock are static state that would carry over into
        // later tests. The callback set by the cursor test also refers to a local variable that is
        // gone by now, so it has to be removed.
        TIOManager::SetCtrlDown(nullptr);
        TTimer::UseVirtualClock(false);
        test::WizardFixture::TearDown();
    }

    // A 32 x 32 32-bit icon with one empty frame, in its window.
    TfrmCanvas* OpenIcon()
    {
        auto icon = std::make_unique<TVTIcon>();
        icon->InsertNewImage(32, 32, bc32Bits);
        // Alpha 0 with white colour channels is what these tests use as an empty pixel.
        icon->GetImage(0)->FBitmap.Fill(0x00FFFFFF);
        icon->Select(0);
        return Open(std::move(icon));
    }
    QString SavePicture(const TGPBitmap& Picture)
    {
        const QString file = test::NewTempFolder() + "/picture.png";
        EXPECT_TRUE(test::SavePng(Picture, file));
        return file;
    }
    // Image > Import Image... of File into a 32 x 32 32-bit frame; Drive runs on the
    // Import dialog.
    void Import(const QString& File, const std::function<void(TfrmImport&)>& Drive)
    {
        // The answer and the setting must be in place before the menu command runs, because the
        // command does not return until its dialogs are closed.
        Setting->ImportAction = TResizeAction::raAdvanced;
        FDialogs.AnswerFile(TFileAnswer{{File}, 1});
        bool shown = false;
        // Calls still pending when this returns are dropped with the context.
        QObject context;
        // A zero timer fires inside the event loop of the modal dialog, the only place where code
        // can run while the menu command blocks. The modal widget is looked up when the timer
        // fires, not when it is set, so it is the dialog open at that moment.
        auto whenModal = [&context](const std::function<void(QWidget*)>& Run) {
            QTimer::singleShot(0, &context, [Run] { Run(QApplication::activeModalWidget()); });
        };
        whenModal([&](QWidget* modal) {
            auto* newIcon = qobject_cast<TfrmNewIcon*>(modal);
            ASSERT_NE(newIcon, nullptr);
            ClickBox(newIcon->findChild<QRadioButton*>("rb32"));
            ClickBox(newIcon->findChild<QRadioButton*>("rb32Bit"));
            // Queued before OK is clicked, so that the call is already waiting when the Import
            // dialog starts its own event loop.
            whenModal([&](QWidget* next) {
                auto* form = qobject_cast<TfrmImport*>(next);
                // A failed ASSERT leaves only this lambda, so the flag carries the result out to
                // the check at the end of Import().
                shown = form != nullptr;
                ASSERT_NE(form, nullptr);
                Drive(*form);
                // Drive may already have ended the dialog with OK, Cancel or Escape. If it has
                // not, the dialog is closed here, as the menu command would otherwise never
                // return.
                if (form->isVisible())
                    form->close();
            });
            Click(newIcon->btnOK);
        });
        FromImageMenu("actImportImage");
        EXPECT_TRUE(shown);
    }

    // Mouse events straight to the view's canvas, wherever the point lies, as the grab
    // of a held button delivers them.
    static void Send(TfrmImport& Form, QEvent::Type Type, const TPoint& At, Qt::MouseButton Button,
                     Qt::MouseButtons Buttons, Qt::KeyboardModifiers Keys)
    {
        QWidget* image = Form.imgView->Image();
        const QPointF local(At.X, At.Y);
        // The event is delivered directly and at once, without Qt looking for the widget under the
        // point, so negative coordinates reach the canvas as well.
        QMouseEvent event(Type, local, image->mapToGlobal(local), Button, Buttons, Keys);
        QCoreApplication::sendEvent(image, &event);
    }
    // The three wrappers follow Qt's convention: a press lists its button among those held, a move
    // names no button but keeps the left one held, and a release names the button with none left
    // held.
    static void Press(TfrmImport& Form, const TPoint& At, Qt::KeyboardModifiers Keys = {})
    {
        Send(Form, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton, Keys);
    }
    static void MoveTo(TfrmImport& Form, const TPoint& At, Qt::KeyboardModifiers Keys = {})
    {
        Send(Form, QEvent::MouseMove, At, Qt::NoButton, Qt::LeftButton, Keys);
    }
    static void Release(TfrmImport& Form, const TPoint& At, Qt::KeyboardModifiers Keys = {})
    {
        Send(Form, QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton, Keys);
    }
    // A handle's point, pulled inside the canvas where it stands on its edge.
    static TPoint Grip(TfrmImport& Form, int Handle)
    {
        // A handle at X 100 on a canvas 100 pixels wide is pulled to 99, the last column the
        // canvas has.
        const TPoint p = Form.Handles()[size_t(Handle)].pt;
        const QWidget* image = Form.imgView->Image();
        return {std::clamp(p.X, 0, image->width() - 1), std::clamp(p.Y, 0, image->height() - 1)};
    }
    // Goes through the midpoint, so each drag has two moves. From (10,10) to (30,20) it passes
    // (20,15); code that added the full distance from the press at each move would overshoot.
    static void Drag(TfrmImport& Form, const TPoint& From, const TPoint& To, Qt::KeyboardModifiers Keys = {})
    {
        Press(Form, From, Keys);
        MoveTo(Form, {(From.X + To.X) / 2, (From.Y + To.Y) / 2}, Keys);
        MoveTo(Form, To, Keys);
        Release(Form, To, Keys);
    }
    static bool Same(const TGPRect& A, const TGPRect& B)
    {
        return A.X == B.X && A.Y == B.Y && A.Width == B.Width && A.Height == B.Height;
    }
    static QString Text(const TGPRect& R)
    {
        return QStringLiteral("(%1,%2,%3,%4)").arg(R.X).arg(R.Y).arg(R.Width).arg(R.Height);
    }
    // Standard cursors are equal when their shapes are. Bitmap cursors all share one shape, so
    // their hot spots and pixels decide.
    static bool SameCursor(const QCursor& A, const QCursor& B)
    {
        if (A.shape() != B.shape())
            return false;
        return A.shape() != Qt::BitmapCursor ||
               (A.hotSpot() == B.hotSpot() && A.pixmap().toImage() == B.pixmap().toImage());
    }
};

TEST_F(ImportDialog, OpensFittedAndDragsFollowTheRectangleRules)
{
    ASSERT_NE(OpenIcon(), nullptr);
    Import(SavePicture(Photo()), [&](TfrmImport& form) {
        TGDIZoomImage* image = form.imgView->Image();
        // Fitted; the canvas keeps zooms above 100 % to whole hundreds.
        const int fit = form.imgView->GetZoomFit(300, 200);
        // A fit of 250 is expected to give 200, a fit of 80 stays 80, and 0 is raised to 1.
        EXPECT_EQ(image->GetZoom(), fit > 100 ? fit / 100 * 100 : std::max(1, fit));
        EXPECT_TRUE(Same(form.SelRect(), {0, 0, 300, 200}));
        // The second corner in the text is inclusive: 0 + 300 - 1 is 299.
        EXPECT_EQ(form.lblSize->text(), "(0,0)-(299,199) W : 300 H : 200");
        EXPECT_TRUE(form.IsCustom());
        // At fit, at 300 % and at 300 % scrolled: each drag against the model.
        for (const int zoom : {0, 300, -300}) {
            // Zero keeps the fitted zoom; the minus sign only marks the round that also scrolls,
            // and abs() takes it off again.
            if (zoom != 0) {
                form.imgView->Image()->SetZoom(std::abs(zoom));
                form.imgView->RefreshSize();
            }
            if (zoom < 0) {
                form.imgView->HorizScroll()->setValue(30);
                form.imgView->VertScroll()->setValue(15);
                // Confirms that the scroll took effect; otherwise this round would merely repeat
                // the unscrolled one.
                ASSERT_EQ(image->GetImageOffsetX(), 30);
            }
            // Fixed mode with entry 1, then Custom, puts the rectangle back to 24 x 24 at the
            // origin, so every zoom starts from the same place whatever the last round left.
            ClickBox(form.rbFixed);
            form.cmbSize->setCurrentIndex(1);
            form.cmbSizeChange();
            ClickBox(form.rbCustom);
            ASSERT_TRUE(Same(form.SelRect(), {0, 0, 24, 24}));
            // Taken after zooming and scrolling, since the mapping depends on both.
            const TImportView view = form.View();
            auto delta = [&](const TPoint& From, const TPoint& To) {
                // Both ends are converted before subtracting. With whole-pixel rounding, 7 control
                // pixels at 300 % can span 2 or 3 picture pixels depending on where they start, so
                // converting the distance alone could be one off.
                const TPoint a = view.ControlToPicture(From);
                const TPoint b = view.ControlToPicture(To);
                return TPoint{b.X - a.X, b.Y - a.Y};
            };
            // Moved first, so that every handle lies inside the view.
            const TPoint from = view.PictureToControl({15, 15});
            const TPoint to = view.PictureToControl({40, 30});
            Drag(form, from, to);
            // The drag asks for a move of about 25 by 15 picture pixels from the origin, well
            // inside the 300 x 200 picture.
            EXPECT_TRUE(Same(form.SelRect(), MoveImportRect({0, 0}, {0, 0, 24, 24}, delta(from, to), 300, 200)))
                << zoom << " " << Text(form.SelRect()).toStdString();
            for (int handle = 0; handle < 8; ++handle) {
                // Each handle starts from the rectangle the previous one left, so the starting
                // state is read anew every time.
                const TGPRect before = form.SelRect();
                const TPoint at = Grip(form, handle);
                const TPoint target{at.X + 7, at.Y + 5};
                Drag(form, at, target);
                EXPECT_TRUE(Same(form.SelRect(), DragImportHandle(handle, before, delta(at, target), 300, 200)))
                    << "zoom " << zoom << " handle " << handle << " " << Text(form.SelRect()).toStdString();
            }
        }
    });
}

TEST_F(ImportDialog, EdgeDragsFixedSizesAndPanning)
{
    ASSERT_NE(OpenIcon(), nullptr);
    Import(SavePicture(Photo(100, 50)), [&](TfrmImport& form) {
        form.btnOriginalClick();
        EXPECT_EQ(form.imgView->Image()->GetZoom(), 100);
        // At 100 % control and picture pixels agree while nothing is scrolled.
        ASSERT_EQ(form.View().ScrollX, 0);
        // The right edge dragged past the left edge leaves one pixel.
        Drag(form, Grip(form, 7), {-20, 25});
        // Handle 7 is the right edge: the left edge stays at 0, the width stops at 1 and the
        // height of 50 is untouched.
        EXPECT_TRUE(Same(form.SelRect(), {0, 0, 1, 50})) << Text(form.SelRect()).toStdString();
        ClickBox(form.rbFixed);
        form.cmbSize->setCurrentIndex(4);
        form.cmbSizeChange();
        // Entry 4 asks for 64 x 64, but the picture is only 50 high, so the height is cut to 50.
        EXPECT_TRUE(Same(form.SelRect(), {0, 0, 64, 50}));
        // Fixed mode moves but never resizes; a press on a corner only moves.
        Drag(form, {10, 10}, {30, 20});
        // The drag is 20 right and 10 down. The rectangle already fills the height, so only X
        // changes.
        EXPECT_TRUE(Same(form.SelRect(), {20, 0, 64, 50}));
        // The press is on the last pixel of the bottom right corner, 20 + 64 - 1 = 83 and 49. X
        // goes from 20 to 32, still below the limit of 100 - 64 = 36.
        Drag(form, {83, 49}, {95, 45});
        EXPECT_TRUE(Same(form.SelRect(), {32, 0, 64, 50}));
        ClickBox(form.rbCustom);
        // The top-left handle past the bottom-right corner stops one pixel before it.
        Drag(form, Grip(form, 0), {99, 49});
        // The right edge stands at 32 + 64 = 96 and the bottom at 50, so the corner stops at
        // (95,49) with one pixel left.
        EXPECT_TRUE(Same(form.SelRect(), {95, 49, 1, 1})) << Text(form.SelRect()).toStdString();
    });
    // Ctrl-drag pans and leaves the rectangle.
    Import(SavePicture(Photo(400, 300)), [&](TfrmImport& form) {
        EXPECT_TRUE(form.rbCustom->isChecked()) << "the choice was kept";
        ClickBox(form.rbFixed);
        form.cmbSize->setCurrentIndex(7);
        form.cmbSizeChange();
        // Entry 7 is 256 x 256 and fits whole into 400 x 300.
        EXPECT_EQ(form.lblSize->text(), "(0,0)-(255,255) W : 256 H : 256");
        form.imgView->Image()->SetZoom(300);
        form.imgView->RefreshSize();
        const TGPRect before = form.SelRect();
        const int x = form.imgView->HorizScroll()->value();
        const int y = form.imgView->VertScroll()->value();
        Drag(form, {100, 100}, {60, 70}, Qt::ControlModifier);
        // The picture follows the pointer: 40 to the left and 30 up raise the scroll values by 40
        // and 30.
        EXPECT_EQ(form.imgView->HorizScroll()->value(), x + 40);
        EXPECT_EQ(form.imgView->VertScroll()->value(), y + 30);
        EXPECT_TRUE(Same(form.SelRect(), before));
    });
}

TEST_F(ImportDialog, CursorsFollowThePointerOnTheTimer)
{
    ASSERT_NE(OpenIcon(), nullptr);
    // Switched on before the dialog opens. From here TTimer moves only when the test advances the
    // clock, so the result does not hang on real time.
    TTimer::UseVirtualClock(true);
    Import(SavePicture(Photo()), [&](TfrmImport& form) {
        form.btnOriginalClick();
        // Set while the change handler is not called by hand; the click on Fixed then applies
        // entry 6, which is 128 x 128.
        form.cmbSize->setCurrentIndex(6);
        ClickBox(form.rbFixed);
        ClickBox(form.rbCustom);
        ASSERT_TRUE(Same(form.SelRect(), {0, 0, 128, 128}));
        Drag(form, {10, 10}, {30, 40});
        ASSERT_TRUE(Same(form.SelRect(), {20, 30, 128, 128}));
        // Indexed by handle number: 0 and 5 are the top left and bottom right corners, 2 and 3 the
        // other two corners, 1 and 4 the horizontal edges, 6 and 7 the left and right ones.
        const QCursor sizing[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor, Qt::SizeBDiagCursor,
                                  Qt::SizeVerCursor,   Qt::SizeFDiagCursor, Qt::SizeHorCursor,   Qt::SizeHorCursor};
        bool ctrl = false;
        TIOManager::SetCtrlDown([&ctrl] { return ctrl; });
        auto cursorAt = [&](const TPoint& At) {
            // The move only changes the pointer's place; the cursor is read after the clock has
            // advanced, as the dialog updates it on its timer.
            MoveTo(form, At);
            TTimer::AdvanceClock(100);
            return form.imgView->Image()->cursor();
        };
        for (int handle = 0; handle < 8; ++handle)
            EXPECT_TRUE(SameCursor(cursorAt(form.Handles()[size_t(handle)].pt), sizing[handle])) << handle;
        // (80,90) lies inside the rectangle, which spans 20 to 147 by 30 to 157; (5,5) lies
        // outside it.
        EXPECT_TRUE(SameCursor(cursorAt({80, 90}), CursorMngr->GetCursor(11)));
        EXPECT_TRUE(SameCursor(cursorAt({5, 5}), CursorMngr->GetCursor(TCusrsorMngr::crDefault)));
        ctrl = true;
        // Ctrl wins over both the inside of the rectangle and a handle. The moves carry no
        // modifier, so the state comes from the callback alone.
        EXPECT_TRUE(SameCursor(cursorAt({80, 90}), CursorMngr->GetCursor(2)));
        EXPECT_TRUE(SameCursor(cursorAt(form.Handles()[0].pt), CursorMngr->GetCursor(2)));
    });
}

TEST_F(ImportDialog, PickerShowsAndPicksTheColourUnderThePointer)
{
    ASSERT_NE(OpenIcon(), nullptr);
    const TGPBitmap picture = Photo();
    Import(SavePicture(picture), [&](TfrmImport& form) {
        form.btnOriginalClick();
        EXPECT_FALSE(form.btnColorPicker->isEnabled());
        ClickBox(form.rbCustomColor);
        ASSERT_TRUE(form.btnColorPicker->isEnabled());
        // The colour request sets the panel.
        FDialogs.AnswerColor(QColor(10, 20, 30));
        Click(form.pnlColor);
        // 10, 20 and 30 are 0A, 14 and 1E in hexadecimal, and the colour is made opaque.
        EXPECT_EQ(form.GetTransparentColor(), 0xFF0A141Eu);

        Click(form.btnColorPicker);
        EXPECT_TRUE(form.InPickerMode());
        // Synthetic moves do not bring enter and leave events with them, so the test sends those
        // itself.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(form.imgView->Image(), &enter);
        MoveTo(form, {40, 50});
        // At 100 % and unscrolled, canvas point (40,50) is picture pixel (40,50).
        const uint32_t under = picture.GetPixel(40, 50);
        EXPECT_EQ(form.lblSize->text(), QStringLiteral("R : %1 G : %2 B : %3")
                                            .arg((under >> 16) & 0xFF)
                                            .arg((under >> 8) & 0xFF)
                                            .arg(under & 0xFF));
        EXPECT_EQ(form.GetTransparentColor(), under | 0xFF000000u);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(form.imgView->Image(), &leave);
        // Hovering only previews a colour: leaving without a pick brings back the one chosen in
        // the panel.
        EXPECT_EQ(form.GetTransparentColor(), 0xFF0A141Eu);
        // A press and release over the view picks and moves nothing.
        QCoreApplication::sendEvent(form.imgView->Image(), &enter);
        const TGPRect before = form.SelRect();
        Drag(form, {60, 70}, {100, 120});
        EXPECT_FALSE(form.InPickerMode());
        // The colour is that of the release point (100,120), not of the press at (60,70).
        EXPECT_EQ(form.GetTransparentColor(), picture.GetPixel(100, 120) | 0xFF000000u);
        EXPECT_TRUE(Same(form.SelRect(), before));
        QCoreApplication::sendEvent(form.imgView->Image(), &leave);
        // After a pick, leaving no longer restores the earlier colour.
        EXPECT_EQ(form.GetTransparentColor(), picture.GetPixel(100, 120) | 0xFF000000u);
        Click(form.btnCancel);
    });
}

TEST_F(ImportDialog, OkImportsTheModelsFrameAndCancelNothing)
{
    TfrmCanvas* window = OpenIcon();
    ASSERT_NE(window, nullptr);
    TGPBitmap picture = Photo(300, 200);
    // A half-transparent left-bottom pixel, and more of it: only pixels with that alpha
    // are keyed.
    const uint32_t corner = 0x80336699u;
    for (int x = 0; x < 40; ++x)
        picture.SetPixel(x, 199, corner);
    // The same colour but opaque, and inside the later crop, so it takes part in the comparison.
    // The crop also keeps (0,199), which makes the left-bottom pixel the same before and after
    // cropping.
    picture.SetPixel(5, 190, 0xFF336699u);
    const QString file = SavePicture(picture);
    struct TCase {
        // Pointers to members let the table name radio buttons before any form exists; form.*
        // applies them to the dialog of each round.
        QRadioButton* TfrmImport::*Action;
        QRadioButton* TfrmImport::*Transparency;
    };
    const TCase cases[] = {{&TfrmImport::rbResize, &TfrmImport::rbLeftBottom},
                           {&TfrmImport::rbCrop, &TfrmImport::rbOriginal},
                           {&TfrmImport::rbResize, &TfrmImport::rbCustomColor}};
    for (const TCase& c : cases) {
        // The previous round drew into this frame, so it is emptied to give the same start as the
        // expected frame below.
        window->GetImage()->GetImage(0)->FBitmap.Fill(0x00FFFFFF);
        std::optional<TImportChoice> choice;
        Import(file, [&](TfrmImport& form) {
            ClickBox(form.*c.Transparency);
            ClickBox(form.*c.Action);
            form.btnOriginalClick();
            ClickBox(form.rbCustom);
            Drag(form, Grip(form, 0), {0, 150});
            // The grip is at (299,199), so the drag to 120 takes 179 off the width: 300 - 179 =
            // 121. The earlier drag of the top edge to 150 leaves 200 - 150 = 50 rows.
            Drag(form, Grip(form, 5), {120, 199});
            choice = form.Choice();
            Click(form.btnOK);
        });
        ASSERT_TRUE(choice.has_value());
        EXPECT_TRUE(Same(choice->Crop, {0, 150, 121, 50})) << Text(choice->Crop).toStdString();
        TGPBitmap expected = picture.Clone();
        // Repeats the import by hand from the recorded choice: crop, key out the colour if one is
        // set, then draw onto a frame that starts as empty as the document's.
        TGDIBitmap::Crop(expected, choice->Crop);
        if (choice->TransparentColor)
            TGDIBitmap::ReplaceColor(expected, *choice->TransparentColor, 0x00FFFFFF);
        TGPBitmap frame(32, 32);
        frame.Fill(0x00FFFFFF);
        TIOManager::ImageToImage(expected, frame, choice->Action);
        EXPECT_TRUE(TGDIBitmap::IsEqual(window->GetImage()->GetImage(0)->FBitmap, frame));
    }
    EXPECT_EQ(cases[0].Transparency, &TfrmImport::rbLeftBottom);

    // Cancel leaves the document and its history alone, and keeps the options.
    window->GetImage()->GetImage(0)->FBitmap.Fill(0x00FFFFFF);
    const TGPBitmap before = window->GetImage()->GetImage(0)->FBitmap.Clone();
    THistory* history = window->GetImage()->GetHistory();
    // A document may have no history object; that counts as zero steps both before and after.
    const int steps = history ? history->GetCount() : 0;
    Import(file, [&](TfrmImport& form) {
        ClickBox(form.rbFixed);
        form.cmbSize->setCurrentIndex(5);
        form.cmbSizeChange();
        ClickBox(form.rbCrop);
        ClickBox(form.rbLeftBottom);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_TRUE(TGDIBitmap::IsEqual(window->GetImage()->GetImage(0)->FBitmap, before));
    EXPECT_EQ(history ? history->GetCount() : 0, steps);
    // The options are stored although the dialog was cancelled: fixed mode, size entry 5, "0" for
    // crop and "1" for the left-bottom colour.
    const std::map<QString, QString> stored = StoredSection(QStringLiteral("frmImport"));
    EXPECT_EQ(stored.at("FixedSel"), "1");
    EXPECT_EQ(stored.at("SelSize"), "5");
    EXPECT_EQ(stored.at("Resize"), "0");
    EXPECT_EQ(stored.at("Transp"), "1");
}

TEST_F(ImportDialog, HostileSettingsAndOddPicturesOpenTheDialog)
{
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{1, 4000}, std::pair{8000, 8000}}) {
        // Written anew in each round, since closing the dialog stores its own options over them.
        test::DialogFixture::Store("frmImport", "SelSize", "12");
        test::DialogFixture::Store("frmImport", "Transp", "-3");
        test::DialogFixture::Store("frmImport", "TranspCol", "banana");
        test::DialogFixture::Store("frmImport", "FixedSel", "1");
        TGPBitmap picture(width, height);
        // At four bytes a pixel the largest picture takes 256,000,000 bytes, so a failed
        // allocation ends the test here rather than further on.
        ASSERT_FALSE(picture.IsNull());
        picture.Fill(0xFF204080u);
        std::unique_ptr<TfrmImport> form(CreateForm<TfrmImport>());
        // The form gets a pointer to the picture, which is declared first and therefore destroyed
        // after the form.
        form->SetBitmap(&picture);
        form->show();
        QCoreApplication::processEvents();
        // A stored index of 12 ends up at entry 9, a stored mode of -3 at the original
        // transparency, and an unreadable colour at white once the custom colour is chosen.
        EXPECT_EQ(form->cmbSize->currentIndex(), 9);
        EXPECT_TRUE(form->rbOriginal->isChecked());
        EXPECT_EQ(form->GetTransparentColor(), 0xFF000000u);
        ClickBox(form->rbCustomColor);
        EXPECT_EQ(form->GetTransparentColor(), 0xFFFFFFFFu);
        // Entry 9 is 1024 x 1024, cut to the picture: 1 x 1, 1 x 1024 and 1024 x 1024 in the three
        // rounds.
        EXPECT_TRUE(Same(form->SelRect(), {0, 0, std::min(width, 1024), std::min(height, 1024)}));
        Drag(*form, {0, 0}, {form->imgView->Image()->width() - 1, form->imgView->Image()->height() - 1});
        // Only the invariant is checked here: at least one pixel in size and wholly inside the
        // picture.
        const TGPRect r = form->SelRect();
        EXPECT_TRUE(r.X >= 0 && r.Y >= 0 && r.Width >= 1 && r.Height >= 1 && r.X + r.Width <= width &&
                    r.Y + r.Height <= height);
        // The status line shows its whole text at the dialog's smallest size.
        form->resize(form->minimumSize());
        // Lets the new size reach the layout before the label's width is measured.
        QCoreApplication::processEvents();
        const QLabel* status = form->lblSize;
        EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->contentsRect().width())
            << status->text().toStdString();
        form->close();
    }
}

} // namespace
} // namespace velto
