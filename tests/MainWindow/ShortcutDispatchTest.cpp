/*
 * Presses keys in a running main window and checks which command, if any, takes them.
 * ShortcutDispatch starts the program with recorders that append command names to Ran, and opens
 * small TKeyForm windows that compete for the same keys. A test moves the focus first and presses
 * afterwards, because the form focused last has the first claim on a key. Many presses are
 * repeated, once through the native window and once straight to the widget, to cover both routes.
 * ShortcutsOnAnIcon runs the real commands on a saved icon and compares pixels and file bytes, and
 * the last test sends wheel notches instead of keys.
 */
#include "Formats/MultiImageIO.h"
#include "MainWindow/ApplicationEvents.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/DefaultShortcuts.h"
#include "MainWindow/MainMenus.h"
#include "MainWindow/MainWindowFixture.h"
#include "Model/VTIcon.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/ScreenForms.h"
#include "Services/Widgets/ShortcutIO.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace velto {
namespace {

using test::MainWindowFixture;

constexpr auto Ctrl = Qt::ControlModifier;

// Counts the presses of other keys than modifiers that reach it.
class TKeyRecorder : public QWidget {
public:
    explicit TKeyRecorder(QWidget* Parent) : QWidget(Parent) { setFocusPolicy(Qt::StrongFocus); }
    int Presses = 0;

protected:
    void keyPressEvent(QKeyEvent* Event) override
    {
        // QTest sends Ctrl as a key press of its own before the K of Ctrl+K. Without this check a
        // correctly swallowed Ctrl+K would still count as one press.
        if (ShortCutFromKey(Event->key(), {}) != 0)
            ++Presses;
        // Accepting ends the event here; an ignored key press would travel on to the parent form.
        Event->accept();
    }
};

// A form with a line edit, a key recorder and one action, as panels, document windows
// and dialogs have them.
class TKeyForm : public TfrmBaseDockable {
public:
    TKeyForm(const QString& Name, TShortCut Key) : TfrmBaseDockable(Name)
    {
        auto* layout = new QVBoxLayout(this);
        Edit = new QLineEdit(this);
        Recorder = new TKeyRecorder(this);
        layout->addWidget(Edit);
        layout->addWidget(Recorder);
        // The form is the parent of the action and of the two widgets, so Qt deletes them with it
        // and the raw pointers stay valid as long as the form lives.
        Command = new QAction(QStringLiteral("Command"), this);
        Command->setObjectName(QStringLiteral("actCommand"));
        Components().Add(Command);
        SetActionShortCut(Command, Key);
        // A disabled QAction does not emit triggered, so Runs counts real executions and not mere
        // key matches.
        connect(Command, &QAction::triggered, this, [this] { ++Runs; });
    }
    QLineEdit* Edit;
    TKeyRecorder* Recorder;
    QAction* Command;
    int Runs = 0;
};

// Shared ground for the key tests: Start brings up the main window, Form adds competing windows,
// Focus settles which form was used last, and Press sends the key. Call Start first, since the
// others work with a running program.
class ShortcutDispatch : public MainWindowFixture {
public:
    // Recorders stand for some commands unless the real ones are wanted.
    void Start(bool Record = true)
    {
        // The base fixture creates FWindow, so this has to come before the catalogue is touched.
        MainWindowFixture::Start();
        // The lambda copies the pointer, not the text. That holds because the names are string
        // literals, which outlive the loop.
        if (Record)
            for (const char* name : {"actNewIcon", "actOpen", "actSave", "actUndo", "actSelAll"})
                FWindow->Catalogue().Connect(QString::fromLatin1(name), [this, name] { Ran.append(name); });
        FWindow->show();
        Focus(FWindow.get(), FWindow->WorkSpace());
    }
    // The caller owns the form. As a local of the test body it is destroyed before the fixture's
    // own FWindow, so no form outlasts the main window.
    std::unique_ptr<TKeyForm> Form(const QString& Name, TShortCut Key)
    {
        auto form = std::make_unique<TKeyForm>(Name, Key);
        form->FormCreate();
        form->show();
        return form;
    }
    // Activates the window and focuses the widget, as a click into it does.
    static void Focus(QWidget* Window, QWidget* Widget)
    {
        // Activation comes before setFocus because Qt gives a widget the keyboard focus only in
        // the active window; in an inactive one it is merely remembered for later.
        Window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Window));
        Widget->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
    // Presses a key as X11 delivers it (to the window, which hands it to the focused
    // widget) or as a widget gets it directly.
    static void Press(QWidget* Widget, int Key, Qt::KeyboardModifiers Modifiers, bool ThroughWindow)
    {
        // On this route Widget merely names the window, and whichever widget has the focus there
        // gets the key, so call Focus first. The window must also have been shown, or windowHandle
        // may be null. The direct route reaches Widget even when the focus is elsewhere.
        if (ThroughWindow)
            QTest::keyClick(Widget->window()->windowHandle(), Qt::Key(Key), Modifiers);
        else
            QTest::keyClick(Widget, Qt::Key(Key), Modifiers);
    }
    // Names of the recorded commands in the order they ran, so a comparison also catches a command
    // that ran twice.
    QStringList Ran;
};

TEST_F(ShortcutDispatch, TheDefaultsRunTheirCommandsAndShowInTheMenus)
{
    Start();
    for (const bool window : {false, true}) {
        // Cleared for each route, so a key that is delivered twice or not at all shows up in the
        // pass where it happens.
        Ran.clear();
        Press(FWindow->WorkSpace(), Qt::Key_N, Ctrl, window);
        Press(FWindow->WorkSpace(), Qt::Key_O, Ctrl, window);
        EXPECT_EQ(Ran, QStringList({"actNewIcon", "actOpen"})) << window;
    }
    // The stored value is the Ctrl bit plus the key code: 16384 + 83 (the letter S) = 16467.
    EXPECT_EQ(ActionShortCut(FWindow->Action("actSave")), 16467);
    EXPECT_EQ(FWindow->Action("actSave")->shortcut().toString(QKeySequence::PortableText), "Ctrl+S");
    // With WidgetShortcut Qt fires the action by itself only when a widget that holds it has the
    // focus. The menu can thus show the key while the program's own dispatch decides who gets it.
    EXPECT_EQ(FWindow->Action("actSave")->shortcutContext(), Qt::WidgetShortcut);
    EXPECT_EQ(ActionShortCut(FWindow->Action("actZoomIn")), 16571);
    EXPECT_EQ(ActionShortCut(FWindow->Action("actNext")), ShortCutFromKey(Qt::Key_PageDown, Ctrl));
    // A default that is added or removed has to change this count as well. The loop below then
    // checks that its name belongs to an existing action, which catches a misspelt entry.
    EXPECT_EQ(DefaultShortcuts().size(), 22u);
    for (const auto& [name, value] : DefaultShortcuts()) {
        EXPECT_TRUE(IsShortcutValid(value)) << name;
        EXPECT_NE(FWindow->Action(QString::fromLatin1(name)), nullptr) << name;
    }
}

TEST_F(ShortcutDispatch, TheMostRecentlyFocusedFormWins)
{
    Start();
    // Both forms hold the same key, so nothing but the order of focus can decide between them.
    const TShortCut key = ShortCutFromKey(Qt::Key_K, Ctrl);
    auto first = Form("frmFirst", key);
    auto second = Form("frmSecond", key);
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window);
        // Both counters restart with each route; within a pass first goes 0, 1, 1, 2 and second
        // goes 0, 0, 1.
        first->Runs = second->Runs = 0;
        Focus(first.get(), first->Edit);
        Press(first->Edit, Qt::Key_K, Ctrl, window);
        EXPECT_EQ(first->Runs, 1);
        EXPECT_EQ(second->Runs, 0);
        // A click into the other form makes it the more recent one.
        second->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(second.get()));
        // A real click is used here in place of Focus, to show that the mouse alone moves the form
        // to the front of the list.
        QTest::mouseClick(second->Edit, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(ScreenForms().Forms().front().Form, second.get());
        Press(second->Edit, Qt::Key_K, Ctrl, window);
        EXPECT_EQ(first->Runs, 1);
        EXPECT_EQ(second->Runs, 1);
        // The key reaches the commands from a key recorder too, and the recorder sees
        // nothing of it.
        Focus(first.get(), first->Recorder);
        Press(first->Recorder, Qt::Key_K, Ctrl, window);
        EXPECT_EQ(first->Runs, 2);
        EXPECT_EQ(first->Recorder->Presses, 0);
    }
    // The first form had the focus last, yet the second one's active control is still remembered
    // from the click.
    EXPECT_EQ(ScreenForms().ActiveControl(second.get()), second->Edit);
}

TEST_F(ShortcutDispatch, AFormsOwnCommandWinsOverTheMainWindowsWhileItWasFocusedLast)
{
    Start();
    auto document = Form("frmDocument", ShortCutFromKey(Qt::Key_N, Ctrl));
    Focus(document.get(), document->Recorder);
    // Ctrl+N is held by the form and by actNewIcon. The empty Ran shows that the main window's
    // command does not run in addition to the form's.
    Press(document->Recorder, Qt::Key_N, Ctrl, true);
    EXPECT_EQ(document->Runs, 1);
    EXPECT_TRUE(Ran.isEmpty());
    Focus(FWindow.get(), FWindow->WorkSpace());
    Press(FWindow->WorkSpace(), Qt::Key_N, Ctrl, true);
    EXPECT_EQ(document->Runs, 1);
    EXPECT_EQ(Ran, QStringList{"actNewIcon"});
    // A disabled form is passed over.
    Focus(document.get(), document->Recorder);
    document->setEnabled(false);
    // The key goes straight to the workspace without a Focus call, so the order of forms is left
    // as it was. It is the disabled state of the document that lets actNewIcon have the key, which
    // adds the second entry to Ran.
    Press(FWindow->WorkSpace(), Qt::Key_N, Ctrl, false);
    EXPECT_EQ(document->Runs, 1);
    EXPECT_EQ(Ran, QStringList({"actNewIcon", "actNewIcon"}));
}

TEST_F(ShortcutDispatch, ADisabledCommandTakesItsKeyAndDoesNothing)
{
    Start();
    auto panel = Form("frmPanel", ShortCutFromKey(Qt::Key_K, Ctrl));
    // The action keeps its shortcut while disabled. It must still claim Ctrl+K, or the key would
    // fall through to the recorder and raise Presses.
    panel->Command->setEnabled(false);
    Focus(panel.get(), panel->Recorder);
    for (const bool window : {false, true}) {
        Press(panel->Recorder, Qt::Key_K, Ctrl, window);
        // Save is disabled without a document.
        Press(panel->Recorder, Qt::Key_S, Ctrl, window);
    }
    EXPECT_EQ(panel->Runs, 0);
    // Zero presses after four keys: a key held by a disabled command is swallowed and not passed
    // on as typing.
    EXPECT_EQ(panel->Recorder->Presses, 0);
    EXPECT_FALSE(Ran.contains("actSave"));
}

TEST_F(ShortcutDispatch, KeysNoCommandHoldsGoTheirUsualWayOnce)
{
    Start();
    auto panel = Form("frmPanel", ShortCutFromKey(Qt::Key_K, Ctrl));
    Focus(panel.get(), panel->Edit);
    // The exact text after each press also proves single delivery, since a key handled by both the
    // dispatch and Qt would give "aa" already here.
    Press(panel->Edit, Qt::Key_A, {}, false);
    EXPECT_EQ(panel->Edit->text(), "a");
    Press(panel->Edit, Qt::Key_A, {}, true);
    EXPECT_EQ(panel->Edit->text(), "aa");
    // Shift+A and a key outside the table are typing too.
    Press(panel->Edit, Qt::Key_A, Qt::ShiftModifier, true);
    // Two plain letters, one with Shift and this key make the four characters expected below.
    QTest::keyClick(panel->Edit->window()->windowHandle(), Qt::Key_Adiaeresis, Qt::NoModifier);
    EXPECT_EQ(panel->Edit->text().size(), 4);
    // A held key typed in the box runs its command.
    Press(panel->Edit, Qt::Key_N, Ctrl, true);
    EXPECT_EQ(Ran, QStringList{"actNewIcon"});
    EXPECT_EQ(panel->Edit->text().size(), 4);
    // The keys that edit the box's text stay with the box: Ctrl+A selects its text, Ctrl+Z
    // takes back its typing, and neither Select All nor Undo runs.
    for (const bool window : {false, true}) {
        // The selection of the first pass is dropped, otherwise the second pass would succeed
        // without its key doing anything.
        panel->Edit->deselect();
        Press(panel->Edit, Qt::Key_A, Ctrl, window);
        EXPECT_EQ(panel->Edit->selectedText(), panel->Edit->text()) << window;
    }
    Press(panel->Edit, Qt::Key_Z, Ctrl, true);
    // How much one undo takes back is up to QLineEdit, which may group typed characters, so the
    // test asks for a shorter text and not for an exact one.
    EXPECT_LT(panel->Edit->text().size(), 4);
    EXPECT_EQ(Ran, QStringList{"actNewIcon"});
}

TEST_F(ShortcutDispatch, AltAndAMenuLetterOpenTheMenuWhileNoCommandHoldsIt)
{
    Start();
    Focus(FWindow.get(), FWindow->WorkSpace());
    QTest::keyClick(FWindow->windowHandle(), Qt::Key_F, Qt::AltModifier);
    // Asking Qt for the active popup, and then comparing it with the first menu of the bar, shows
    // that Alt+F opened that very menu.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, FWindow->Menus().MenuBar->actions().front()->menu());
    // An open menu keeps its keys: Ctrl+O runs nothing.
    QTest::keyClick(popup, Qt::Key_O, Ctrl);
    EXPECT_TRUE(Ran.isEmpty());
    // The popup has to be gone before the next step, because an open menu keeps the keys to
    // itself.
    popup->close();
    QCoreApplication::processEvents();
    // Once a command holds Alt+F, the key runs it instead.
    SetActionShortCut(FWindow->Action("actOpen"), ShortCutFromKey(Qt::Key_F, Qt::AltModifier));
    Focus(FWindow.get(), FWindow->WorkSpace());
    QTest::keyClick(FWindow->windowHandle(), Qt::Key_F, Qt::AltModifier);
    // No popup and one entry in Ran: the command takes the key in place of the menu, not as well
    // as it.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Ran, QStringList{"actOpen"});
}

TEST_F(ShortcutDispatch, AModalDialogKeepsItsKeys)
{
    Start();
    auto modeless = Form("frmModeless", ShortCutFromKey(Qt::Key_K, Ctrl));
    Focus(modeless.get(), modeless->Edit);
    Press(modeless->Edit, Qt::Key_K, Ctrl, true);
    // Proves that the modeless form answers Ctrl+K before the dialog opens, so that the unchanged
    // count at the end means something.
    EXPECT_EQ(modeless->Runs, 1);

    auto modal = Form("frmModal", ShortCutFromKey(Qt::Key_K, Ctrl));
    // Form has already shown the window. Hiding it lets exec show it again as modal, since Qt
    // applies a change of modality when a window is shown.
    modal->hide();
    int recorded = -1;
    QString typed;
    // exec blocks until the dialog ends, so the key presses are queued beforehand and run inside
    // its event loop. The captured locals are still alive then, because exec returns before the
    // test does.
    QTimer::singleShot(0, [&] {
        Focus(modal.get(), modal->Recorder);
        Press(modal->Recorder, Qt::Key_K, Ctrl, true);
        Press(modal->Recorder, Qt::Key_N, Ctrl, true);
        Press(modal->Recorder, Qt::Key_Delete, {}, true);
        recorded = modal->Recorder->Presses;
        Focus(modal.get(), modal->Edit);
        Press(modal->Edit, Qt::Key_B, {}, true);
        typed = modal->Edit->text();
        // Ends exec; without it the test would wait here for good.
        modal->done(QDialog::Rejected);
    });
    modal->exec();
    // Ctrl+K, Ctrl+N and Delete arrive as plain presses, which makes three. Even the dialog's own
    // command on Ctrl+K stays idle.
    EXPECT_EQ(recorded, 3);
    EXPECT_EQ(typed, "b");
    EXPECT_EQ(modal->Runs, 0);
    EXPECT_EQ(modeless->Runs, 1);
    EXPECT_TRUE(Ran.isEmpty());
}

// Adds a real 16 by 16 icon on disk to the key tests. Open must run first: it sets Canvas, which
// Frame and AllClear go through, and keeps the starting pixels in FOriginal and the starting bytes
// in FSaved.
class ShortcutsOnAnIcon : public ShortcutDispatch {
public:
    void Open()
    {
        RegisterDocumentFormats();
        // The recorders are left out, because these tests need Save, Undo and Select All to do
        // their real work.
        Start(false);
        FFile = test::NewTempFolder() + "/fixture.ico";
        ASSERT_TRUE(WinMngr->New(FFile));
        auto icon = std::make_unique<TVTIcon>();
        icon->AddNewImage(16, 16, bc32Bits);
        TGPBitmap& bitmap = icon->Selected()->FBitmap;
        const TGPBitmap pattern = test::RandomBitmap(16, 16, 33);
        // Forcing the alpha byte to 255 makes each pixel opaque, for example 0x00123456 becomes
        // 0xFF123456. AllClear looks at alpha, so it is sure to be false until something clears
        // the image.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                bitmap.SetPixel(x, y, pattern.GetPixel(x, y) | 0xFF000000u);
        FOriginal = bitmap;
        WinMngr->Selected()->SetImage(std::move(icon));
        WinMngr->Selected()->SetModified(true);
        FWindow->Catalogue().Execute("actSave");
        ASSERT_TRUE(QFileInfo(FFile).isFile());
        WinMngr->Selected()->SetModified(false);
        // The icon is closed and read back from disk, so the tests start from a file that the
        // program itself wrote and loaded.
        WinMngr->Close(WinMngr->Selected());
        ASSERT_EQ(WinMngr->GetCount(), 0);
        FSaved = test::ReadAll(FFile);
        ASSERT_TRUE(FWindow->OpenFile(FFile));
        FWindow->Catalogue().UpdateAll();
        Canvas = WinMngr->Selected();
        Focus(FWindow.get(), Canvas);
        ASSERT_TRUE(test::SameArgb(Frame(), FOriginal));
    }
    // Fetches the bitmap through Canvas at each call, so a check after an edit or an undo sees the
    // image selected at that moment.
    TGPBitmap& Frame() const { return Canvas->GetImage()->Selected()->FBitmap; }
    bool AllClear() const
    {
        // Colour is ignored: 0x00123456 counts as clear, and a single pixel with any alpha left
        // makes the result false.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if ((Frame().GetPixel(x, y) >> 24) != 0)
                    return false;
        return true;
    }
    TfrmCanvas* Canvas = nullptr;
    QString FFile;
    QByteArray FSaved;
    TGPBitmap FOriginal;
};

TEST_F(ShortcutsOnAnIcon, SelectAllDeleteUndoAndSave)
{
    Open();
    Press(Canvas, Qt::Key_A, Ctrl, true);
    FWindow->Catalogue().UpdateAll();
    Press(Canvas, Qt::Key_Delete, {}, true);
    EXPECT_TRUE(AllClear());
    Press(Canvas, Qt::Key_S, Ctrl, false);
    const QByteArray cleared = test::ReadAll(FFile);
    // The file must have changed here, or the equal bytes at the end would prove nothing.
    EXPECT_NE(cleared, FSaved);
    Press(Canvas, Qt::Key_Z, Ctrl, true);
    EXPECT_TRUE(test::SameArgb(Frame(), FOriginal));
    Press(Canvas, Qt::Key_S, Ctrl, false);
    // Undo works across the save, and saving the same pixels again gives the same bytes as the
    // first file.
    EXPECT_EQ(test::ReadAll(FFile), FSaved);
}

TEST_F(ShortcutsOnAnIcon, DeleteTypedInAPanelsNumberBoxEditsTheBox)
{
    Open();
    // Everything is selected first, so a Delete that reached the canvas by mistake would visibly
    // clear it.
    Press(Canvas, Qt::Key_A, Ctrl, true);
    FWindow->Catalogue().UpdateAll();
    FWindow->DockPanel("pnlColors")->show();
    FWindow->DockPanel("pnlColors")->raise();
    TNumericEdit* box = nullptr;
    // Takes the first number box that is visible and enabled, since a hidden or disabled one could
    // not receive the focus.
    for (TNumericEdit* candidate : FWindow->PanelForm("pnlColors")->findChildren<TNumericEdit*>())
        if (!box && candidate->isVisible() && candidate->isEnabled())
            box = candidate;
    ASSERT_NE(box, nullptr);
    box->window()->activateWindow();
    box->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    // Puts the cursor before the first character and drops any selection, so Delete removes
    // exactly one: "255" would become "55".
    box->setCursorPosition(0);
    const QString before = box->text();
    // With an empty box the text before and after would match, and the check below would pass
    // without a key.
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(box->hasFocus());
    Press(box, Qt::Key_Delete, {}, true);
    EXPECT_EQ(box->text(), before.mid(1));
    EXPECT_TRUE(test::SameArgb(Frame(), FOriginal));
    // The panel's box stays its active control: Delete on the canvas is typing too.
    Focus(FWindow.get(), Canvas);
    Press(Canvas, Qt::Key_Delete, {}, true);
    EXPECT_TRUE(test::SameArgb(Frame(), FOriginal));
    // Shift+Delete is no Delete rule.
    Press(Canvas, Qt::Key_Delete, Qt::ShiftModifier, true);
    EXPECT_TRUE(test::SameArgb(Frame(), FOriginal));
}

// A document window's local command and a main-window command on the same key: the
// one of the form focused more recently runs.
TEST_F(ShortcutsOnAnIcon, ADocumentWindowsOwnCommandWinsWhileItWasFocusedLast)
{
    Open();
    const TShortCut key = ShortCutFromKey(Qt::Key_G, Ctrl | Qt::ShiftModifier);
    QAction* local = Canvas->actLocalGrid;
    SetActionShortCut(local, key);
    SetActionShortCut(FWindow->Action("actGrid"), key);
    // Each pass presses every key twice, so the setting and the window's grid are back at their
    // starting values for the second route.
    const bool grid = Setting->ShowGrid;
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window);
        const bool shown = local->isChecked();
        Focus(FWindow.get(), Canvas);
        // The canvas lies inside the main window but counts as a form of its own, and here it must
        // be ahead of FWindow.
        ASSERT_EQ(ScreenForms().Forms().front().Form, Canvas);
        Press(Canvas, Qt::Key_G, Ctrl | Qt::ShiftModifier, window);
        EXPECT_EQ(local->isChecked(), !shown) << "the window's own grid switches";
        EXPECT_EQ(Setting->ShowGrid.Get(), grid) << "the program's setting stays";
        Press(Canvas, Qt::Key_G, Ctrl | Qt::ShiftModifier, window);
        EXPECT_EQ(local->isChecked(), shown);
        // Focus in the main window's own part: its command runs.
        Focus(FWindow.get(), FWindow->WorkSpace());
        ASSERT_EQ(ScreenForms().Forms().front().Form, FWindow.get());
        Press(FWindow->WorkSpace(), Qt::Key_G, Ctrl | Qt::ShiftModifier, window);
        EXPECT_EQ(Setting->ShowGrid.Get(), !grid);
        EXPECT_EQ(local->isChecked(), !grid) << "the setting reaches every window";
        Press(FWindow->WorkSpace(), Qt::Key_G, Ctrl | Qt::ShiftModifier, window);
        EXPECT_EQ(Setting->ShowGrid.Get(), grid);
    }
    SetActionShortCut(local, scNone);
    SetActionShortCut(FWindow->Action("actGrid"), scNone);
}

TEST_F(ShortcutDispatch, AWheelNotchOverAThumbnailListFocusesIt)
{
    Start();
    auto form = Form("frmList", 0);
    form->resize(300, 200);
    auto* list = new TGDIList(form.get());
    list->SetItemType(TItemType::itSmallList);
    list->setGeometry(0, 0, 150, 100);
    // Forty items are more than a list 100 pixels high can show, which gives the wheel something
    // to scroll.
    for (int i = 0; i < 40; ++i)
        list->AddBatch(std::make_unique<TGDIListItem>());
    // Created after the list and placed over part of it, so the box lies on top as the later
    // sibling.
    auto* box = new TNumericEdit(form.get());
    box->setGeometry(70, 0, 60, 20);
    box->SetInteger(5);
    list->show();
    box->show();
    QCoreApplication::processEvents();
    Focus(form.get(), form->Edit);
    TGDIImage* surface = list->InnerImage();
    // Qt reports one wheel notch as 120, and a negative value turns the wheel towards the user,
    // which scrolls down.
    QWheelEvent notch(QPointF(5, 5), surface->mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &notch);
    EXPECT_TRUE(surface->hasFocus());
    EXPECT_EQ(list->ScrollPosition(), 10);
    Focus(form.get(), form->Edit);
    QWheelEvent up(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase,
                   false);
    QApplication::sendEvent(box, &up);
    // One notch up raises the value from 5 to 6, but unlike the list the box leaves the focus
    // where it was.
    EXPECT_EQ(box->ValueInteger(), 6);
    EXPECT_TRUE(form->Edit->hasFocus());
}

} // namespace
} // namespace velto
