/*
 * Works the Preferences dialog with mouse and keyboard and reads the outcome from the global
 * settings, the preview and history panels, a recording Explorer and the desktop's file
 * associations. The broadest test runs a table of changes: it makes one on its page, confirms,
 * compares the option with the expected text, then reopens the dialog and compares the control.
 * Other tests write a settings, language or theme file before Start(), because the program picks
 * these up as it starts. The dialog is removed by a deferred deletion, so it must be flushed by
 * hand before the next one is opened.
 */
#include "MainWindow/FormPreferences.h"
#include "MainWindow/MainMenus.h"
#include "MainWindow/MainWindowFixture.h"

#include "Services/Core/IniFile.h"
#include "Services/Core/RegistryEditor.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/ColorBox.h"
#include "Services/Widgets/LanguageManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormHistory.h"
#include "Workspace/FormPreview.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/PanelSeams.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <map>

namespace velto {

namespace {

using test::MainWindowFixture;

// What a test changes through the widgets, and how it reads the result.
struct TBinding {
    // Goes into the failure trace, since the whole table runs inside one test.
    const char* Name;
    // Serves both as the row of the category list and as the index of the page; ShowCategory
    // asserts that the two agree.
    int Category;
    // Runs with the page of Category already showing.
    std::function<void(TfrmPreferences&)> Change;
    // The option as text after OK.
    std::function<QString()> Option;
    QString Expected;
    // The control's state as text; after reopening it equals the state the change left.
    std::function<QString(TfrmPreferences&)> Control;
};

void Click(QWidget* Widget)
{
    QTest::mouseClick(Widget, Qt::LeftButton, Qt::NoModifier, QPoint(8, Widget->height() / 2));
}

// Chooses an entry by the keyboard: Home, then Down; a separator passes on.
void Choose(QComboBox* Combo, int Index)
{
    Combo->setFocus();
    QTest::keyClick(Combo, Qt::Key_Home);
    // Index counts key presses, not rows. In the checker list row 1 is a separator, so one press
    // from row 0 lands on row 2.
    for (int i = 0; i < Index; ++i)
        QTest::keyClick(Combo, Qt::Key_Down);
}

// Chooses the entry of that text by the keyboard, from the first one down.
void ChooseText(QComboBox* Combo, const QString& Text)
{
    Combo->setFocus();
    QTest::keyClick(Combo, Qt::Key_Home);
    // The bound ends the loop when the text is not in the list; the assertion below then reports
    // it.
    for (int i = 0; i < Combo->count() && Combo->currentText() != Text; ++i)
        QTest::keyClick(Combo, Qt::Key_Down);
    ASSERT_EQ(Combo->currentText(), Text);
}

// The same from the last entry up: a colour box's first entry asks for a colour.
void ChooseFromEnd(QComboBox* Combo, int Index)
{
    Combo->setFocus();
    QTest::keyClick(Combo, Qt::Key_End);
    // Makes count - 1 - Index presses, so it reaches the wanted row only if no separator lies in
    // between.
    for (int i = Combo->count() - 1; i > Index; --i)
        QTest::keyClick(Combo, Qt::Key_Up);
}

// Selects the box's text by the keyboard and types Text over it.
void Type(QLineEdit* Edit, const QString& Text)
{
    // A disabled box would ignore the keys and keep its old value, and the test would then fail
    // far from the cause.
    ASSERT_TRUE(Edit->isEnabled());
    Edit->setFocus();
    QTest::keyClick(Edit, Qt::Key_Home);
    // Shift+End selects from the start to the end, so the typed text replaces the old content and
    // is not appended to it.
    QTest::keyClick(Edit, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(Edit, Text);
}

// Toggles a row of a check list by the keyboard.
void ToggleRow(QListWidget* List, int Row)
{
    List->setFocus();
    List->setCurrentRow(Row);
    // Space toggles the check mark of the current row, with no need to know where the check box is
    // painted.
    QTest::keyClick(List, Qt::Key_Space);
}

QString Checked(const QAbstractButton* Button)
{
    return Button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
}

QString Hex(uint32_t Value)
{
    // Padded to eight digits so that a zero alpha stays visible: 0x00FFFFFF gives "00ffffff".
    return QStringLiteral("%1").arg(Value, 8, 16, QLatin1Char('0'));
}

// An Explorer in the context that records what Preferences gives it.
class TRecordingExplorer : public IExplorerPanel {
public:
    TExplorerOptions Options() const override { return Stored; }
    void SetOptions(const TExplorerOptions& Value) override { Stored = Value; }
    void ApplySettings(bool Force) override { Applied.push_back(Force); }
    // The remaining members do nothing; they are here because the interface needs them.
    QString GetPath() const override { return {}; }
    void SetPath(const QString&) override {}
    void SetIgnoreChange(bool) override {}
    void StopShowContent() override {}
    QObject* FileList() const override { return nullptr; }

    // Tests fill this before opening the dialog and read it after OK, as Options() and
    // SetOptions() share it.
    TExplorerOptions Stored;
    // One entry per call with its Force argument, so that comparing the vector checks both the
    // number of calls and their values.
    std::vector<bool> Applied;
};

// Supplies the steps the tests are built from: open the dialog, go to a page, confirm. A test may
// end with the dialog still open, because TearDown deletes it.
class FormPreferencesTest : public MainWindowFixture {
public:
    void TearDown() override
    {
        // The dialog has to go before the base class takes down what it works on.
        if (frmPreferences)
            delete frmPreferences.data();
        // The context must not keep the address of a member that dies with this fixture. An
        // Explorer that is not this one is left alone.
        if (AppContext && AppContext->Explorer == &FExplorer)
            AppContext->Explorer = nullptr;
        MainWindowFixture::TearDown();
    }

    // Options > Preferences..., the Options menu's first item.
    TfrmPreferences& Open()
    {
        // The Options menu is found as the parent of its Languages submenu, and its first entry
        // must be the very action triggered below.
        auto* options = qobject_cast<QMenu*>(FWindow->Menus().Languages->parent());
        EXPECT_TRUE(options && options->actions().value(0) == FWindow->Action(QStringLiteral("actPreferences")));
        FWindow->Action(QStringLiteral("actPreferences"))->trigger();
        // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
        // functions.
        EXPECT_TRUE(frmPreferences);
        QCoreApplication::processEvents();
        // The reference is good until the dialog is confirmed or closed; after that, call Open()
        // again. With a dialog already open, the action reuses it.
        return *frmPreferences;
    }
    void ShowCategory(TfrmPreferences& Dialog, int Category)
    {
        QListWidget* list = Dialog.lbCategory;
        // The click needs the row's rectangle in viewport coordinates, which is why it goes to the
        // viewport and not to the list.
        const QRect row = list->visualItemRect(list->item(Category));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        ASSERT_EQ(Dialog.Pages->currentIndex(), Category);
        // Value controls report changes once they were painted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Runs OK by its button or by Enter on the focused control; the dialog goes.
    void Confirm(TfrmPreferences& Dialog, bool ByEnter)
    {
        // Enter goes to the control that has the focus, so this also shows that a combo box or an
        // edit box lets the key through to the OK button. Without a focused control the dialog
        // itself gets it.
        if (ByEnter)
            QTest::keyClick(Dialog.focusWidget() ? Dialog.focusWidget() : &Dialog, Qt::Key_Return);
        else
            QTest::mouseClick(Dialog.btnOK, Qt::LeftButton);
        // A deferred deletion waits for an event loop that the test body never returns to. Without
        // this line the dialog would still exist at the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(frmPreferences);
    }
    TFrmHistorySetting& History() const
    {
        // Looked up at each call, so it stays right after Start() has built a new window.
        return qobject_cast<TfrmHistory*>(FWindow->PanelForm(QStringLiteral("pnlHistory")))->Setting();
    }
    // The context has to exist by then, so call this after Start(); TearDown takes the pointer out
    // again.
    void UseExplorer() { AppContext->Explorer = &FExplorer; }
    // A settings file from an earlier run with these "Global" values.
    static void StoreGlobal(const std::vector<std::pair<const char*, const char*>>& Values)
    {
        // The file is replaced as a whole, so options that are not listed are absent from it. Call
        // this before Start(), which reads the file.
        QByteArray text = "[Global]\n";
        for (const auto& [key, value] : Values)
            text += QByteArray(key) + "=" + value + "\n";
        ASSERT_TRUE(QDir().mkpath(TPathUtilities::GetConfigFilePath()));
        ASSERT_TRUE(test::WriteAll(TPathUtilities::GetConfigFileName(), text));
    }

    TRecordingExplorer FExplorer;
};

std::vector<TBinding> Bindings()
{
    // Fetches the settings pointer when an option is read, not when the table is built.
    const auto global = [] { return Setting; };
    // The rows run in order in one running program, so each starts from what the earlier ones
    // stored. A row that clicks a check box expects the opposite of the value it found: tips were
    // on, hence "0".
    return {
        {"tips", 0, [](auto& d) { Click(d.cbTips); }, [=] { return QString::number(global()->TipsOnStartup); }, "0",
         [](auto& d) { return Checked(d.cbTips); }},
        {"bicubic", 0, [](auto& d) { Choose(d.cmbInterpolation, 3); },
         [=] { return QString::number(global()->InterpolationMode); }, "4",
         [](auto& d) { return d.cmbInterpolation->currentText(); }},
        {"nearest", 0, [](auto& d) { Choose(d.cmbInterpolation, 0); },
         [=] { return QString::number(global()->InterpolationMode); }, "5",
         [](auto& d) { return d.cmbInterpolation->currentText(); }},
        {"preview adjustments", 0, [](auto& d) { Click(d.cbPreviewAdjustments); },
         [=] { return QString::number(global()->PreviewAdjustments); }, "0",
         [](auto& d) { return Checked(d.cbPreviewAdjustments); }},
        {"antialias", 0, [](auto& d) { Click(d.cbAntialias); }, [=] { return QString::number(global()->Antialiasing); },
         "0", [](auto& d) { return Checked(d.cbAntialias); }},
        {"clipboard", 0, [](auto& d) { Click(d.cbClipbrd); }, [=] { return QString::number(global()->ClearClipboard); },
         "0", [](auto& d) { return Checked(d.cbClipbrd); }},
        {"selection transparency", 0, [](auto& d) { Click(d.cbSelTrans); },
         [=] { return QString::number(global()->TransSel); }, "0", [](auto& d) { return Checked(d.cbSelTrans); }},
        {"drag and drop", 0, [](auto& d) { Click(d.cbDragAndDrop); },
         [=] { return QString::number(global()->AllowDragAndDrop); }, "0",
         [](auto& d) { return Checked(d.cbDragAndDrop); }},
        {"checker large", 1, [](auto& d) { Choose(d.cmbSize, 2); },
         [=] { return QString::number(global()->CheckSize); }, "16", [](auto& d) { return d.cmbSize->currentText(); }},
        {"checker separator after custom", 1, [](auto& d) { Choose(d.cmbGrid, 1); },
         [=] {
             // Index and both colours are joined into one text, so a preset that stored its index
             // but not its colours would fail.
             return QStringLiteral("%1 %2 %3")
                 .arg(global()->CheckColorIndex)
                 .arg(Hex(global()->CheckColor1), Hex(global()->CheckColor2));
         },
         "2 ffefefef ffffffff", [](auto& d) { return d.cmbGrid->currentText(); }},
        {"checker dark", 1, [](auto& d) { ChooseText(d.cmbGrid, "Dark"); },
         [=] {
             return QStringLiteral("%1 %2 %3")
                 .arg(global()->CheckColorIndex)
                 .arg(Hex(global()->CheckColor1), Hex(global()->CheckColor2));
         },
         "5 ff212121 ff525252",
         [](auto& d) {
             // The two colour boxes are part of the state, so the reopened dialog must show the
             // preset's colours and not just its name.
             return d.cmbGrid->currentText() + Hex(d.cbColor1->ColorARGB()) + Hex(d.cbColor2->ColorARGB());
         }},
        {"checker custom", 1,
         [](auto& d) {
             // Custom has to come first: the colour boxes are disabled while a preset is chosen,
             // and the row before left Dark in force.
             Choose(d.cmbGrid, 0);
             ChooseFromEnd(d.cbColor1, 13); // Blue
             ChooseFromEnd(d.cbColor2, 12); // Yellow
         },
         [=] {
             return QStringLiteral("%1 %2 %3")
                 .arg(global()->CheckColorIndex)
                 .arg(Hex(global()->CheckColor1), Hex(global()->CheckColor2));
         },
         "0 ff0000ff ffffff00", [](auto& d) { return Hex(d.cbColor1->ColorARGB()) + Hex(d.cbColor2->ColorARGB()); }},
        {"grid dots", 2, [](auto& d) { Choose(d.cmbStyle, 2); }, [=] { return QString::number(global()->GridStyle); },
         "2", [](auto& d) { return d.cmbStyle->currentText(); }},
        {"grid black at 25 percent", 2,
         [](auto& d) {
             ChooseFromEnd(d.cbGridColor, 1);
             // The percentage becomes the alpha byte: 25 % of 255 is 63.75, which rounds to 64 or
             // 0x40, so black is stored as 40000000.
             Type(d.barGridOpac->Edit(), "25");
         },
         [=] { return Hex(global()->GridColor); }, "40000000",
         [](auto& d) { return Hex(d.cbGridColor->ColorARGB()) + QString::number(d.barGridOpac->GetPosition()); }},
        {"helper lines", 2,
         [](auto& d) {
             // The spacing box is disabled until this is ticked, and Type asserts that its box is
             // enabled.
             Click(d.cbShowLines);
             Type(d.edtLineSpacing, "64");
             ChooseFromEnd(d.cbLineColor, 10); // Red
             Type(d.barLineOpac->Edit(), "100");
         },
         [=] {
             return QStringLiteral("%1 %2 %3")
                 .arg(global()->ShowGridHelper)
                 .arg(global()->GridHelperStep)
                 .arg(Hex(global()->GridHelperColor));
         },
         "1 64 ffff0000",
         [](auto& d) {
             return Checked(d.cbShowLines) + d.edtLineSpacing->text() + Hex(d.cbLineColor->ColorARGB()) +
                    QString::number(d.barLineOpac->GetPosition());
         }},
        {"preview transparent", 3, [](auto& d) { Click(d.rbTransparent); },
         [] { return Hex(frmPreview->Setting().BKColor); }, "00ffffff",
         [](auto& d) { return Checked(d.rbTransparent); }},
        {"preview solid navy", 3,
         [](auto& d) {
             // The row before left the preview transparent, so this click is a real change.
             Click(d.rbSolid);
             ChooseFromEnd(d.cbPrevBKCol, 5);
         },
         [] { return Hex(frmPreview->Setting().BKColor); }, "ff000080",
         [](auto& d) { return Checked(d.rbSolid) + Hex(d.cbPrevBKCol->ColorARGB()); }},
        {"view box", 3,
         [](auto& d) {
             Click(d.cbShowBox);
             ChooseFromEnd(d.cbViewBoxCol, 13); // Blue as $00BBGGRR
         },
         [] {
             // This option keeps red in the lowest byte, so blue reads 00ff0000 here, while the
             // checker row gets ff0000ff for the same entry 13.
             return QStringLiteral("%1 %2")
                 .arg(frmPreview->Setting().ShowBox)
                 .arg(Hex(uint32_t(frmPreview->Setting().BoxColor)));
         },
         "0 00ff0000", [](auto& d) { return Checked(d.cbShowBox) + d.cbViewBoxCol->currentText(); }},
        {"palette", 4, [](auto& d) { Choose(d.cmbPalette, 1); },
         [=] { return QString::number(int(TPaletteAction(global()->PaletteAction))); }, "1",
         [](auto& d) { return d.cmbPalette->currentText(); }},
        {"import", 4, [](auto& d) { Choose(d.cmbImport, 1); },
         [=] { return QString::number(int(TResizeAction(global()->ImportAction))); }, "1",
         [](auto& d) { return d.cmbImport->currentText(); }},
        {"paste", 4, [](auto& d) { Choose(d.cmbPaste, 2); },
         [=] { return QString::number(int(TResizeAction(global()->PasteAction))); }, "2",
         [](auto& d) { return d.cmbPaste->currentText(); }},
        {"open", 4, [](auto& d) { Choose(d.cmbOpen, 3); },
         [=] { return QString::number(int(TOpenAction(global()->OpenAction))); }, "3",
         [](auto& d) { return d.cmbOpen->currentText(); }},
        {"strip first entry", 4, [](auto& d) { Choose(d.cmbToolbar, 0); },
         [=] { return QString::number(int(TToolbarAction(global()->OpenToolbarAction))); }, "0",
         [](auto& d) { return d.cmbToolbar->currentText(); }},
        {"link", 4, [](auto& d) { Choose(d.cmbLink, 1); },
         [=] { return QString::number(int(TLinkAction(global()->OpenLinkAction))); }, "1",
         [](auto& d) { return d.cmbLink->currentText(); }},
        {"option boxes", 5,
         [](auto& d) {
             // The order of these boxes must match that of the options read below and of the
             // second list in Control. The expected "100001111" says that the first box went on,
             // the next four went off and the last four went on.
             for (QCheckBox* box : {d.cbAdjustAll, d.cbAlpha, d.cbCompress, d.cbDithering, d.cbExportAlpha,
                                    d.cbOptimPal, d.cbJpegOptions, d.cbJpeg2000Options, d.cbGifOptions})
                 Click(box);
         },
         [=] {
             // One digit per option: a flag reads 0 or 1, so the nine positions stay aligned with
             // the boxes.
             const TGlobalSetting& g = *global();
             return QStringLiteral("%1%2%3%4%5%6%7%8%9")
                 .arg(g.AdjustAll)
                 .arg(g.FilterOnAlpha)
                 .arg(g.Compress)
                 .arg(g.Dithering)
                 .arg(g.ExportTransparency)
                 .arg(g.UseOptimizedPaletteFor4Bit)
                 .arg(g.UseDefJpegOptions)
                 .arg(g.UseDefJpeg2000Options)
                 .arg(g.UseDefGifOptions);
         },
         "100001111",
         [](auto& d) {
             QString state;
             for (QCheckBox* box : {d.cbAdjustAll, d.cbAlpha, d.cbCompress, d.cbDithering, d.cbExportAlpha,
                                    d.cbOptimPal, d.cbJpegOptions, d.cbJpeg2000Options, d.cbGifOptions})
                 state += Checked(box);
             return state;
         }},
        {"fixed zoom 3", 5,
         [](auto& d) {
             Click(d.rbFixed);
             // The box takes a factor and the option holds a percentage, so 3 is stored as 300.
             Type(d.edtZoomLevel, "3");
         },
         [=] { return QStringLiteral("%1 %2").arg(global()->FixedZoom).arg(global()->FixedZoomLevel); }, "1 300",
         [](auto& d) { return Checked(d.rbFixed) + d.edtZoomLevel->text(); }},
        {"dpi", 5, [](auto& d) { Type(d.edtDPI, "300"); }, [=] { return QString::number(global()->DPI); }, "300",
         [](auto& d) { return d.edtDPI->text(); }},
        {"dpi reset", 5,
         [](auto& d) {
             // A value other than the default is typed first, so that the 96 can only come from
             // the reset button.
             Type(d.edtDPI, "72");
             Click(d.btnResetDPI);
         },
         [=] { return QString::number(global()->DPI); }, "96", [](auto& d) { return d.edtDPI->text(); }},
        {"history", 7,
         [](auto& d) {
             Type(d.edtHistStep, "35");
             // The folder has to exist, because OK replaces a missing one with an empty path.
             Type(d.edtHistPath, QDir::tempPath());
         },
         [] {
             // Goes through the global window, since this free function has no fixture to call
             // History() on.
             const auto& h = qobject_cast<TfrmHistory*>(frmMain->PanelForm(QStringLiteral("pnlHistory")))->Setting();
             // The path is compared here and not printed, because the temporary folder differs
             // between machines; the "1" expected means equal.
             return QStringLiteral("%1 %2").arg(h.MaxSteps).arg(h.Path == QDir::tempPath());
         },
         "35 1", [](auto& d) { return d.edtHistStep->text() + d.edtHistPath->text(); }},
        {"quick mask", 8,
         [](auto& d) {
             Click(d.rbSel);
             // This opacity is stored as the percentage itself, not as an alpha byte like the one
             // in the grid colour.
             Type(d.barMaskOpacity->Edit(), "70");
         },
         [=] { return QStringLiteral("%1 %2").arg(global()->QuickMaskColIsMask).arg(global()->QuickMaskOpacity); },
         "0 70", [](auto& d) { return Checked(d.rbSel) + QString::number(d.barMaskOpacity->GetPosition()); }},
        {"update", 10, [](auto& d) { Click(d.cbUpdate); }, [=] { return QString::number(global()->UpdateOnStartup); },
         "0", [](auto& d) { return Checked(d.cbUpdate); }},
    };
}

} // namespace

TEST_F(FormPreferencesTest, EveryBindingGoesFromControlToOptionAndBack)
{
    Start();
    // Alternates between the OK button and Enter, so both ways of confirming are used across the
    // table.
    bool byEnter = false;
    for (const TBinding& binding : Bindings()) {
        SCOPED_TRACE(binding.Name);
        TfrmPreferences& dialog = Open();
        ShowCategory(dialog, binding.Category);
        binding.Change(dialog);
        // Read before confirming, because the dialog and its controls are gone afterwards.
        const QString shown = binding.Control(dialog);
        Confirm(dialog, byEnter);
        byEnter = !byEnter;
        EXPECT_EQ(binding.Option(), binding.Expected);
        TfrmPreferences& again = Open();
        EXPECT_EQ(binding.Control(again), shown);
        // Cancel, so that this second look stores nothing for the next row to trip over. The flush
        // below makes the next Open() build a new dialog.
        QTest::mouseClick(again.btnCancel, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FormPreferencesTest, OptionsShowOnOpeningAsStored)
{
    // Two of these are colours written as decimal numbers: 1073741824 is 0x40000000, and -16711936
    // taken as 32 unsigned bits is 0xFF00FF00.
    StoreGlobal({{"InterpolationMode", "6"},
                 {"FixedZoomLevel", "250"},
                 {"OpenToolbarAction", "1"},
                 {"GridColor", "1073741824"},
                 {"CheckColorIndex", "9"},
                 {"QuickMaskColor", "-16711936"}});
    Start();
    TfrmPreferences& dialog = Open();
    EXPECT_EQ(dialog.cmbInterpolation->currentText(), "High Quality Bilinear");
    // The box shows whole factors, so 250 % appears as 2 and the remainder is dropped.
    EXPECT_EQ(dialog.edtZoomLevel->text(), "2");
    // Any strip action but the first shows as the prompt.
    EXPECT_EQ(dialog.cmbToolbar->currentIndex(), 1);
    // The stored colour is split over two controls: the box shows it opaque, and its alpha 0x40,
    // 64 of 255, becomes 25 on the opacity bar.
    EXPECT_EQ(Hex(dialog.cbGridColor->ColorARGB()), "ff000000");
    EXPECT_EQ(dialog.barGridOpac->GetPosition(), 25);
    EXPECT_EQ(dialog.cmbGrid->currentText(), "Green");
    EXPECT_EQ(Hex(dialog.cbColor1->ColorARGB()), "ffcee7ce");
    // A preset is in force, so its colours can be seen but not edited.
    EXPECT_FALSE(dialog.cbColor1->isEnabled());
    EXPECT_EQ(Hex(dialog.colQuickMask->ColorARGB()), "ff00ff00");
    Confirm(dialog, false);
    // Confirming without a change still rewrites the option from what the box shows: 2 times 100
    // is 200, not the 250 that was loaded.
    EXPECT_EQ(Setting->FixedZoomLevel, 200);
    EXPECT_EQ(Setting->OpenToolbarAction, TToolbarAction::taPrompt);
    EXPECT_EQ(Setting->InterpolationMode, 6);
}

TEST_F(FormPreferencesTest, HostileGlobalValuesOpenOnDesignedEntriesAndOkStoresValidOnes)
{
    // The values fail in two ways. An unknown choice falls back to one fixed entry (interpolation
    // 9 to 6, checker 20 to 2, grid style 7 to 0), while a number is held to its range (spacing
    // 100000 to 100).
    StoreGlobal({{"InterpolationMode", "9"},
                 {"CheckColorIndex", "20"},
                 {"FixedZoomLevel", "-5"},
                 {"GridStyle", "7"},
                 {"GridHelperStep", "100000"}});
    Start();
    TfrmPreferences& dialog = Open();
    EXPECT_EQ(dialog.cmbInterpolation->currentText(), "High Quality Bilinear");
    EXPECT_EQ(dialog.cmbGrid->currentText(), "Extra Light");
    // The negative level is shown as the lowest factor, 1, and OK stores it as 100 %.
    EXPECT_EQ(dialog.edtZoomLevel->text(), "1");
    EXPECT_EQ(dialog.cmbStyle->currentIndex(), 0);
    EXPECT_EQ(dialog.edtLineSpacing->text(), "100");
    Confirm(dialog, true);
    // The settings now hold what the dialog showed, so the bad values do not outlive an OK.
    EXPECT_EQ(Setting->InterpolationMode, 6);
    EXPECT_EQ(Setting->CheckColorIndex, 2);
    EXPECT_EQ(Setting->FixedZoomLevel, 100);
    EXPECT_EQ(Setting->GridStyle, 0);
    EXPECT_EQ(Setting->GridHelperStep, 100);
}

TEST_F(FormPreferencesTest, TypedValuesOutOfRangeAreHeldToRange)
{
    Start();
    struct TCase {
        const char* Name;
        int Category;
        // A pointer to member, because each case works on a new dialog and a plain pointer would
        // outlive its box.
        TNumericEdit* TfrmPreferences::*Edit;
        const char* Typed;
        std::function<int()> Option;
        int Expected;
    };
    // The results show the ranges: spacing 4 to 100, history steps 1 to 99, DPI from 1. Zoom 250
    // is held to a factor of 100 and stored as a percentage, hence 10000.
    const TCase cases[] = {
        {"spacing 0", 2, &TfrmPreferences::edtLineSpacing, "0", [] { return int(Setting->GridHelperStep); }, 4},
        {"spacing 500", 2, &TfrmPreferences::edtLineSpacing, "500", [] { return int(Setting->GridHelperStep); }, 100},
        {"dpi 0", 5, &TfrmPreferences::edtDPI, "0", [] { return int(Setting->DPI); }, 1},
        {"zoom 250", 5, &TfrmPreferences::edtZoomLevel, "250", [] { return int(Setting->FixedZoomLevel); }, 10000},
        {"steps 0", 7, &TfrmPreferences::edtHistStep, "0", [this] { return int(History().MaxSteps); }, 1},
        {"steps 500", 7, &TfrmPreferences::edtHistStep, "500", [this] { return int(History().MaxSteps); }, 99},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmPreferences& dialog = Open();
        ShowCategory(dialog, c.Category);
        // The first spacing case ticks this and OK stores it, so the second finds it ticked.
        // Clicking again would untick it and disable the spacing box.
        if (c.Category == 2 && !dialog.cbShowLines->isChecked())
            Click(dialog.cbShowLines);
        Type(dialog.*c.Edit, QString::fromLatin1(c.Typed));
        Confirm(dialog, false);
        EXPECT_EQ(c.Option(), c.Expected);
    }
}

TEST_F(FormPreferencesTest, CancelAndTheCloseBoxLeaveOptionsAndAssociationsByteIdentical)
{
    Start();
    // Writes out what the program holds in memory, so that a value changed there but not yet saved
    // also shows in the file comparison.
    const auto saveAll = [this] {
        Setting->Save();
        frmPreview->Setting().Save();
        History().Save();
        EXPECT_TRUE(UpdateFile());
    };
    // Every file of the association store and of the desktop's defaults.
    const auto associationFiles = [] {
        std::map<QString, QByteArray> files;
        for (const QString& root :
             {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications",
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/mime"}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                // Keyed by full path, so an added, a removed and an altered file each make the
                // maps differ.
                files[file] = test::ReadAll(file);
            }
        }
        return files;
    };
    const auto optionSections = [] {
        // Compares the sections as parsed text and leaves out the dialog's own, because its
        // placement is stored even after Cancel.
        TIniFile ini;
        ini.LoadFromData(test::ReadAll(TPathUtilities::GetConfigFileName()));
        std::map<QString, QString> sections;
        for (const QString& section : ini.ReadSections())
            if (section != QLatin1String("frmPreferences"))
                for (const QString& key : ini.ReadSection(section))
                    sections[section] += key + "=" + ini.ReadString(section, key, {}) + "\n";
        return sections;
    };
    // One association taken first, so that clearing it would show.
    TRegistryEditor().SetAssociation(etIco, true, {});
    // Saved before the snapshot, so that options never written until now do not look like changes
    // later.
    saveAll();
    const auto sectionsBefore = optionSections();
    // The raw bytes are kept for the last check, where the file must differ by the dialog's own
    // section.
    const QByteArray configBefore = test::ReadAll(TPathUtilities::GetConfigFileName());
    const auto associationsBefore = associationFiles();
    // Two empty maps would compare equal and prove nothing.
    ASSERT_FALSE(sectionsBefore.empty());

    // The second pass is compared with the same snapshot, so changes left by either way of leaving
    // would show.
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        TfrmPreferences& dialog = Open();
        // Touches several kinds of control on different pages: check boxes here, then combo boxes,
        // a radio button, a typed value, the association list and an options request.
        for (QCheckBox* box : {dialog.cbTips, dialog.cbPortable, dialog.cbAntialias, dialog.cbContext, dialog.cbUpdate})
            Click(box);
        ChooseText(dialog.cmbGrid, "Medium");
        Choose(dialog.cmbInterpolation, 0);
        Click(dialog.rbSolid);
        Type(dialog.edtHistStep, "5");
        QTest::mouseClick(dialog.btnNone, Qt::LeftButton);
        FDialogs.AnswerOptions(TExportOptions{10, false, false, false});
        QTest::mouseClick(dialog.btnJpegOptions, Qt::LeftButton);
        if (closeBox)
            dialog.close();
        else
            QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(frmPreferences);
        // Saves again: a cancelled change that had reached the settings in memory would be written
        // now and show up below.
        saveAll();
        EXPECT_EQ(optionSections(), sectionsBefore);
        EXPECT_EQ(associationFiles(), associationsBefore);
        EXPECT_FALSE(TVersionUtilities::isPortable());
    }
    // Only the dialog's own placement joined the file.
    TIniFile after;
    after.LoadFromData(test::ReadAll(TPathUtilities::GetConfigFileName()));
    EXPECT_TRUE(after.ReadSections().contains("frmPreferences"));
    EXPECT_NE(test::ReadAll(TPathUtilities::GetConfigFileName()), configBefore);
}

TEST_F(FormPreferencesTest, ThePortableSwitchMovesTheSettingsAndARestartReadsThem)
{
    Start();
    // Kept before the switch, because GetConfigFileName() gives another path once portable mode is
    // on.
    const QString userConfig = TPathUtilities::GetConfigFileName();
    TfrmPreferences& dialog = Open();
    ASSERT_TRUE(dialog.cbPortable->isEnabled());
    EXPECT_FALSE(dialog.cbPortable->isChecked());
    Click(dialog.cbPortable);
    // A second change made together with the switch; after the restart it shows that the values
    // came from the portable file.
    Click(dialog.cbTips);
    Confirm(dialog, false);
    EXPECT_TRUE(TVersionUtilities::isPortable());
    EXPECT_TRUE(QFile::exists(FAppFolder + "/portable"));
    const QString portableConfig = TPathUtilities::GetConfigFileName();
    EXPECT_NE(portableConfig, userConfig);
    EXPECT_TRUE(portableConfig.startsWith(FAppFolder));
    EXPECT_TRUE(QFile::exists(portableConfig));
    // The settings are moved and not copied, so no second file stays behind in the user's folder.
    EXPECT_FALSE(QFile::exists(userConfig));

    // Imitates a restart. The window goes first, then the settings store is closed, so that
    // Start() has to read from disk and cannot answer from memory.
    FWindow.reset();
    CloseSettingsStore();
    Start();
    EXPECT_FALSE(Setting->TipsOnStartup);
    TfrmPreferences& again = Open();
    EXPECT_TRUE(again.cbPortable->isChecked());
    EXPECT_FALSE(again.cbTips->isChecked());
    // And back: the settings return to the user's folder.
    Click(again.cbPortable);
    Confirm(again, true);
    EXPECT_FALSE(TVersionUtilities::isPortable());
    EXPECT_EQ(TPathUtilities::GetConfigFileName(), userConfig);
    EXPECT_TRUE(QFile::exists(userConfig));
}

TEST_F(FormPreferencesTest, TheHistoryPanelOpensOnHistoryAndOneDialogServesBoth)
{
    Start();
    auto* panel = qobject_cast<TfrmHistory*>(FWindow->PanelForm(QStringLiteral("pnlHistory")));
    ASSERT_TRUE(panel);
    panel->actPreferences->trigger();
    ASSERT_TRUE(frmPreferences);
    // A plain copy of the address, to prove below that the menu reaches the same dialog.
    TfrmPreferences* first = frmPreferences;
    EXPECT_TRUE(first->isVisible());
    // The dialog does not block the main window, which is why the menu action can be triggered
    // again while it is open.
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->Pages->currentWidget(), first->pnlHistory);
    EXPECT_EQ(first->lbCategory->currentItem()->text(), "History");
    EXPECT_TRUE(first->pnlHistory->isVisible());
    EXPECT_FALSE(first->pnlGeneral->isVisible());

    // With the dialog still open, the action turns it to the General page and creates no second
    // one.
    FWindow->Action(QStringLiteral("actPreferences"))->trigger();
    EXPECT_EQ(frmPreferences.data(), first);
    EXPECT_EQ(first->Pages->currentWidget(), first->pnlGeneral);
}

TEST_F(FormPreferencesTest, DefaultButtonsAskTheOptionsAndOkAloneStoresThem)
{
    Start();
    TfrmPreferences& dialog = Open();
    ShowCategory(dialog, 5);
    // Each answer is queued before the click that uses it up, so the order of these pairs matters.
    FDialogs.AnswerOptions(TExportOptions{40, true, true, false});
    QTest::mouseClick(dialog.btnJpegOptions, Qt::LeftButton);
    FDialogs.AnswerOptions(TExportOptions{50, false, true, false});
    QTest::mouseClick(dialog.btnJpeg2000Options, Qt::LeftButton);
    // Dismissing the GIF request must do no harm; the same button then asks again and gets a real
    // answer.
    FDialogs.AnswerOptions(std::nullopt);
    QTest::mouseClick(dialog.btnGifOptions, Qt::LeftButton);
    FDialogs.AnswerOptions(TExportOptions{95, true, false, false});
    QTest::mouseClick(dialog.btnGifOptions, Qt::LeftButton);
    // The JPEG dialog again opens with what the first answer chose.
    FDialogs.AnswerOptions(std::nullopt);
    QTest::mouseClick(dialog.btnJpegOptions, Qt::LeftButton);

    // Five requests were made: JPEG, JPEG 2000, GIF dismissed, GIF answered and JPEG again. The
    // indexes below follow this order.
    ASSERT_EQ(FDialogs.OptionRequests.size(), 5u);
    for (const TExportOptionsRequest& request : FDialogs.OptionRequests)
        EXPECT_FALSE(request.ShowDefault);
    EXPECT_EQ(FDialogs.OptionRequests[0].Kind, TExportOptionsKind::okJpeg);
    EXPECT_EQ(FDialogs.OptionRequests[0].Preset.Quality, 95);
    EXPECT_EQ(FDialogs.OptionRequests[1].Kind, TExportOptionsKind::okJpeg2000);
    EXPECT_TRUE(FDialogs.OptionRequests[1].Preset.Lossless);
    EXPECT_EQ(FDialogs.OptionRequests[2].Kind, TExportOptionsKind::okGif);
    // The second JPEG request starts from the 40 answered earlier, although the settings still say
    // 95: until OK, the dialog keeps the answers to itself.
    EXPECT_EQ(FDialogs.OptionRequests[4].Preset.Quality, 40);
    EXPECT_EQ(Setting->DefJpegQuality, 95);
    EXPECT_TRUE(Setting->DefGifRepeat);

    Confirm(dialog, false);
    // Only now do the answers arrive. The GIF value is from the second request, and dismissing the
    // last JPEG request has not undone the 40.
    EXPECT_EQ(Setting->DefJpegQuality, 40);
    EXPECT_EQ(Setting->DefJpeg2000Quality, 50);
    EXPECT_FALSE(Setting->DefJpeg2000Lossless);
    EXPECT_FALSE(Setting->DefGifRepeat);
}

TEST_F(FormPreferencesTest, HistoryFolderIsChosenAndAMissingOneFallsBackToTheDefault)
{
    const QString folder = test::NewTempFolder();
    Start();
    // The folder was never created. It is put directly into the setting, as typing it would test
    // the box instead.
    History().Path = folder + "/gone";
    TfrmPreferences& dialog = Open();
    ShowCategory(dialog, TfrmPreferences::CategoryHistory);
    EXPECT_EQ(dialog.edtHistPath->text(), folder + "/gone");
    Confirm(dialog, false);
    // The dialog shows the missing folder as it is stored and replaces it with an empty path only
    // on OK.
    EXPECT_EQ(QString(History().Path), QString());

    TfrmPreferences& again = Open();
    // Queued before the click, since the folder is requested while the button's handler runs.
    FDialogs.AnswerFile(TFileAnswer{{folder}, 1});
    QTest::mouseClick(again.btnHistPath, Qt::LeftButton);
    ASSERT_EQ(FDialogs.FileRequests.size(), 1u);
    EXPECT_EQ(FDialogs.FileRequests[0].Kind, TFileDialogKind::fkFolder);
    EXPECT_EQ(FDialogs.FileRequests[0].Title, "Select a directory for storing history files.");
    EXPECT_EQ(again.edtHistPath->text(), folder);
    Confirm(again, false);
    EXPECT_EQ(QString(History().Path), folder);
}

TEST_F(FormPreferencesTest, QuickMaskColourComesFromTheColourRequest)
{
    Start();
    TfrmPreferences& dialog = Open();
    ShowCategory(dialog, 8);
    // The dismissed request comes first, so that the colour checked after it is still the original
    // red.
    FDialogs.AnswerColor(std::nullopt);
    QTest::mouseClick(dialog.colQuickMask, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(Hex(dialog.colQuickMask->ColorARGB()), "ffff0000");
    FDialogs.AnswerColor(QColor(0, 128, 255));
    QTest::mouseClick(dialog.colQuickMask, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(FDialogs.ColorRequests.size(), 2u);
    EXPECT_EQ(FDialogs.ColorRequests[0].Mode, TColorDialogMode::cmFull);
    EXPECT_EQ(FDialogs.ColorRequests[0].Initial, QColor(255, 0, 0));
    Confirm(dialog, false);
    // The answer 0, 128, 255 reads 00 80 ff in hex, and the stored colour has full alpha.
    EXPECT_EQ(Hex(Setting->QuickMaskColor), "ff0080ff");
}

TEST_F(FormPreferencesTest, ExplorerPageWorksThroughTheContextAndIsDisabledWithoutIt)
{
    Start();
    {
        TfrmPreferences& dialog = Open();
        // Without an Explorer in the context the page is disabled, yet the dialog must still open
        // and confirm.
        EXPECT_FALSE(dialog.pnlExplorer->isEnabled());
        Confirm(dialog, false);
    }
    UseExplorer();
    // The zero alpha in the last value selects the transparent thumbnail background, as checked
    // below.
    FExplorer.Stored = TExplorerOptions{true, false, true, 100, false, 0x00FFFFFFu};
    TfrmPreferences& dialog = Open();
    ShowCategory(dialog, TfrmPreferences::CategoryExplorer);
    EXPECT_TRUE(dialog.pnlExplorer->isEnabled());
    EXPECT_TRUE(dialog.cbDir->isChecked());
    EXPECT_FALSE(dialog.cbImg->isChecked());
    EXPECT_EQ(dialog.tbThumbSize->GetPosition(), 100);
    EXPECT_TRUE(dialog.rbThumbTransp->isChecked());
    // Transparent leaves no solid colour to show, so the box falls back to a mid grey.
    EXPECT_EQ(Hex(dialog.cbThumbBGCol->ColorARGB()), "ff808080");
    Click(dialog.cbImg);
    Click(dialog.cbShowName);
    Type(dialog.tbThumbSize->Edit(), "300");
    Click(dialog.rbThumbSolid);
    ChooseFromEnd(dialog.cbThumbBGCol, 16); // White
    Confirm(dialog, false);
    EXPECT_TRUE(FExplorer.Stored.ShowImg);
    EXPECT_TRUE(FExplorer.Stored.ShowText);
    // The typed 300 is held to the largest thumbnail size, 258.
    EXPECT_EQ(FExplorer.Stored.ThumbSize, 258);
    EXPECT_EQ(Hex(FExplorer.Stored.ThumbBKColor), "ffffffff");
    // A single call with false: options changed, but the checkerboard did not.
    EXPECT_EQ(FExplorer.Applied, std::vector<bool>{false});

    // A new checkerboard makes the Explorer list its folder again.
    TfrmPreferences& again = Open();
    ChooseText(again.cmbGrid, "Light");
    Confirm(again, false);
    EXPECT_EQ(FExplorer.Applied, (std::vector<bool>{false, true}));
    // The new pair also becomes the class-wide default of the images, beyond the settings.
    EXPECT_EQ(TGDIImage::DefCheckColor1(), 0xFFBDBDBDu);
}

TEST_F(FormPreferencesTest, AssociationRowsAndButtonsWriteEveryExtensionOfTheirRow)
{
    Start();
    TfrmPreferences& dialog = Open();
    ShowCategory(dialog, TfrmPreferences::CategoryAssociations);
    ASSERT_TRUE(dialog.pnlAssoc->isEnabled());
    EXPECT_EQ(dialog.lbAssoc->count(), 15);
    QTest::mouseClick(dialog.btnIcons, Qt::LeftButton);
    QTest::mouseClick(dialog.btnCursors, Qt::LeftButton);
    ToggleRow(dialog.lbAssoc, 7);
    ToggleRow(dialog.lbAssoc, 4);
    // Collects the first word of each checked row, so the comparison does not depend on the rest
    // of the row's text.
    QStringList shown;
    for (int row = 0; row < dialog.lbAssoc->count(); ++row)
        if (dialog.lbAssoc->item(row)->checkState() == Qt::Checked)
            shown << dialog.lbAssoc->item(row)->text().section(' ', 0, 0);
    EXPECT_EQ(shown, (QStringList{"ico", "icns", "icl", "cur", "cul", "jpg"}));
    Confirm(dialog, false);
    // Asks the association store directly, independent of what the dialog shows.
    TRegistryEditor editor;
    // The single row "jpg" covers two extensions, so etJpeg must be registered as well.
    for (TExtensionType type : {etIco, etIcns, etIcl, etCur, etCul, etJpg, etJpeg})
        EXPECT_TRUE(editor.isAssociated(type)) << TRegistryEditor::GetExtensionName(type).toStdString();
    for (TExtensionType type : {etAni, etBmp, etPng, etVel})
        EXPECT_FALSE(editor.isAssociated(type)) << TRegistryEditor::GetExtensionName(type).toStdString();

    // Unchecking "jpg" gives back both of its extensions.
    TfrmPreferences& again = Open();
    ShowCategory(again, TfrmPreferences::CategoryAssociations);
    EXPECT_EQ(again.lbAssoc->item(7)->checkState(), Qt::Checked);
    ToggleRow(again.lbAssoc, 7);
    QTest::mouseClick(again.btnNone, Qt::LeftButton);
    // None has cleared the list, so this toggle can only switch ico on.
    ToggleRow(again.lbAssoc, 0);
    Confirm(again, false);
    EXPECT_FALSE(editor.isAssociated(etJpg));
    EXPECT_FALSE(editor.isAssociated(etJpeg));
    EXPECT_FALSE(editor.isAssociated(etCur));
    EXPECT_TRUE(editor.isAssociated(etIco));
}

TEST_F(FormPreferencesTest, TheGridPreviewFollowsEveryChange)
{
    Start();
    TfrmPreferences& dialog = Open();
    ShowCategory(dialog, 2);
    ASSERT_TRUE(dialog.imgGridPrev);
    EXPECT_EQ(dialog.imgGridPrev->parentWidget(), dialog.Bevel4);
    EXPECT_EQ(dialog.imgGridPrev->GetZoom(), 500);
    EXPECT_TRUE(dialog.imgGridPrev->Grid().GetShow());
    Choose(dialog.cmbStyle, 1);
    ChooseFromEnd(dialog.cbGridColor, 10);
    Type(dialog.barGridOpac->Edit(), "50");
    // Spacing can be edited only while the helper lines are shown, so the box is tested before and
    // after the click.
    EXPECT_FALSE(dialog.edtLineSpacing->isEnabled());
    Click(dialog.cbShowLines);
    EXPECT_TRUE(dialog.edtLineSpacing->isEnabled());
    Type(dialog.edtLineSpacing, "48");
    // Read with the dialog still open and nothing confirmed: the preview takes each change at
    // once.
    const TGrid& grid = dialog.imgGridPrev->Grid();
    EXPECT_EQ(grid.GetStyle(), TGridStyle::gsDashed);
    // 50 % of 255 is 127.5, which rounds to 128 or 0x80, placed above the opaque red of entry 10.
    EXPECT_EQ(Hex(grid.GetColor()), "80ff0000");
    EXPECT_TRUE(grid.GetShowHelper());
    EXPECT_EQ(grid.GetHelperStep(), 48);
}

TEST_F(FormPreferencesTest, TheCheckerPreviewShowsTheChosenPairAndSize)
{
    Start();
    TfrmPreferences& dialog = Open();
    ShowCategory(dialog, 1);
    // Down from "Dark" passes the separator before the colours.
    ChooseText(dialog.cmbGrid, "Dark");
    QTest::keyClick(dialog.cmbGrid, Qt::Key_Down);
    EXPECT_EQ(dialog.cmbGrid->currentText(), "Red");
    Choose(dialog.cmbSize, 0);
    // The preview already carries the preset's pair, without waiting for OK.
    EXPECT_EQ(dialog.imgPreview->CheckColor1ARGB(), 0xFFFFCECEu);
    EXPECT_EQ(dialog.imgPreview->CheckColor2ARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(dialog.imgPreview->CheckSize(), csSmall);
    EXPECT_FALSE(dialog.cbColor1->isEnabled());
    // Custom brings back the custom colours, not the preset's.
    Choose(dialog.cmbGrid, 0);
    EXPECT_TRUE(dialog.cbColor1->isEnabled());
    EXPECT_EQ(dialog.cbColor1->ColorARGB(), 0xFFEFEFEFu);
}

TEST_F(FormPreferencesTest, ChoosingALanguageAndOkRetranslatesTheProgram)
{
    const QString languages = TPathUtilities::GetUserLanguagePath();
    ASSERT_TRUE(QDir().mkpath(languages));
    // Both language files have to be in the folder before Start() for the dialog to list them.
    ASSERT_TRUE(
        test::WriteAll(languages + "/English.lng", "[General]\nLanguageName=English\nLocalizedLanguageName=English\n"));
    // A section names the form, and a key names the control and its property. One entry is for the
    // main window and one for this dialog, so both can be checked.
    ASSERT_TRUE(test::WriteAll(languages + "/Hungarian.lng",
                               "[General]\nLanguageName=Hungarian\nLocalizedLanguageName=Magyar\n"
                               "[frmMain]\nactPreferences.Caption=Beállítások...\n"
                               "[frmPreferences]\nbtnCancel.Caption=Mégse\n"));
    Start();
    TfrmPreferences& dialog = Open();
    ShowCategory(dialog, 11);
    QListWidget* list = dialog.lstLang;
    // The row is searched by its text, the localized name followed by the plain one in brackets,
    // so the test does not depend on the order of the list. A -1 means that it was not found.
    int row = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == "Magyar (Hungarian)")
            row = i;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(list->currentItem());
    // The tooltip carries the file name, which is also what the setting stores.
    EXPECT_EQ(list->currentItem()->toolTip(), "English.lng");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
    Confirm(dialog, false);
    EXPECT_EQ(QString(Setting->LanguageFile), "Hungarian.lng");
    // The running window changes its texts on OK, with no restart.
    EXPECT_EQ(FWindow->Action(QStringLiteral("actPreferences"))->text(), "Beállítások...");
    TfrmPreferences& again = Open();
    EXPECT_EQ(again.btnCancel->text(), "Mégse");
    ASSERT_TRUE(again.lstLang->currentItem());
    EXPECT_EQ(again.lstLang->currentItem()->toolTip(), "Hungarian.lng");
}

TEST_F(FormPreferencesTest, ThemesFolderListsEachThemeOnceAndItsPicture)
{
    const QString themes = TPathUtilities::GetApplicationFolder() + "/Themes";
    ASSERT_TRUE(QDir().mkpath(themes));
    // The content does not matter, only the names do. The Dark and Light files fold into one
    // theme, "SimpleColor", and the text file is not listed.
    for (const char* name : {"SimpleColorDark.dll", "SimpleColorLight.dll", "Plain.dll", "Notes.txt"})
        ASSERT_TRUE(test::WriteAll(themes + "/" + name, "x"));
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // A picture belongs to a theme by its base name, so Plain gets one and SimpleColor has none.
    ASSERT_TRUE(picture.save(themes + "/Plain.png"));
    EXPECT_EQ(ThemeNames(themes), (QStringList{"Plain", "SimpleColor"}));

    Start();
    TfrmPreferences& dialog = Open();
    ShowCategory(dialog, 11);
    QStringList entries;
    for (int i = 0; i < dialog.cmbTheme->count(); ++i)
        entries << dialog.cmbTheme->itemText(i);
    // Classic stands first although the folder holds no file for it.
    EXPECT_EQ(entries, (QStringList{"Classic", "Plain", "SimpleColor"}));
    EXPECT_EQ(dialog.cmbTheme->currentText(), "SimpleColor");
    // The theme selected at first has no picture, so the image stays hidden until Plain is chosen.
    EXPECT_FALSE(dialog.imgTheme->isVisible());
    Choose(dialog.cmbTheme, 1);
    EXPECT_TRUE(dialog.imgTheme->isVisible());
    Confirm(dialog, false);
    EXPECT_EQ(QString(Setting->Theme), "Plain");
}

TEST(PreferencesValues, OpacityAndCheckerRules)
{
    // The opacity replaces the alpha that the colour came with: 0xFF turns into 0x40 here, and
    // 0x00 turns into 0xFF on the next line.
    EXPECT_EQ(ColorWithOpacity(0xFF000000u, 25), 0x40000000u);
    EXPECT_EQ(ColorWithOpacity(0x00123456u, 100), 0xFF123456u);
    EXPECT_EQ(ColorWithOpacity(0xFF123456u, 0), 0x00123456u);
    // 50 % is 127.5, which rounds to the even 128.
    EXPECT_EQ(ColorWithOpacity(0, 50) >> 24, 128u);
    // The way back also rounds: 64 of 255 is 25.1 % and gives 25; 128 of 255 is 50.2 % and gives
    // 50. So these percentages survive being stored as alpha.
    EXPECT_EQ(OpacityOfColor(0x40000000u), 25);
    EXPECT_EQ(OpacityOfColor(0x80000000u), 50);
    // The separators at 1 and 6, as well as 12, -1 and 20, fall back to entry 2. Valid entries
    // such as 0, 5 and 11 are kept.
    const std::pair<int, int> entries[] = {{0, 0}, {1, 2}, {6, 2}, {5, 5}, {11, 11}, {12, 2}, {-1, 2}, {20, 2}};
    for (const auto& [stored, shown] : entries)
        EXPECT_EQ(CheckerEntry(stored), shown) << stored;
    // Entry 0 is the custom pair, so it has no preset colours to return.
    EXPECT_FALSE(CheckerPreset(0));
    EXPECT_EQ(CheckerPreset(4), std::make_pair(0xFF525252u, 0xFF9C9C9Cu));
    EXPECT_EQ(TfrmPreferences::IconLocation(etIco), QString());
    // The number after the comma picks the icon inside the library; ico files get no location at
    // all.
    EXPECT_TRUE(TfrmPreferences::IconLocation(etJpeg).endsWith("/Velto2.dll,7"));
    EXPECT_TRUE(TfrmPreferences::IconLocation(etVel).endsWith("/Velto2.dll,5"));
}

} // namespace velto
