/*
 * Drives the colour panel with simulated mouse, slider, button and menu input and checks it
 * against the colour manager in both directions: input on the panel must change ColorMngr, and a
 * change in ColorMngr must show in the swatches and sliders. Start builds the workspace from
 * optional config bytes before it creates the panel. Open adds an icon window of a chosen depth,
 * because the alpha controls and the default colours depend on the selected frame. Settings are
 * checked across a restart: Stop writes them, then Stored reads the file. Colours given as numbers
 * are 0xAARRGGBB.
 */
#include "Workspace/FormColors.h"

#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/IniFile.h"
#include "Workspace/ColorManager.h"
#include "Workspace/ColorSliders.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velto {

using test::WorkspaceFixture;

namespace {

// Tests compare differences in Count, as earlier input may already have raised it.
class Counter : public IObserver {
public:
    void UpdateObserver(TSubject*) override { ++Count; }
    int Count = 0;
};

class FormColorsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDocumentFormats(); }
    // The fixture comes first because the panel takes its settings from the config given here.
    // Visibility and mouse positions are checked later, hence the wait for exposure. A failed
    // ASSERT_TRUE leaves Start alone, not the calling test.
    void Start(const QByteArray& Config = {})
    {
        Fixture = std::make_unique<WorkspaceFixture>(Config);
        Fixture->Main.Form()->show();
        Panel = CreateForm<TfrmColors>();
        Panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel));
        QApplication::processEvents();
    }
    // The panel goes before the workspace it works with. After Stop both pointers are already null
    // and deleting null does nothing, so a test may call Stop itself.
    void TearDown() override
    {
        delete Panel;
        Panel = nullptr;
        Fixture.reset();
    }
    // Stops the panel and the context, so their sections are written.
    void Stop()
    {
        delete Panel;
        Panel = nullptr;
        Fixture.reset();
    }
    // Palette entries beyond the frame's own count are dropped, and a frame without a palette
    // ignores them. FWindowSelected is notified after SetImage, because the window was selected
    // before it held this document.
    TfrmCanvas* Open(TBitCount Bits, const std::vector<uint32_t>& Palette = {})
    {
        EXPECT_TRUE(WinMngr->New("a.ico"));
        TfrmCanvas* wnd = WinMngr->Selected();
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(16, 16, Bits);
        TVTImage* frame = doc->Selected();
        for (size_t i = 0; i < Palette.size() && frame->FPalette && int(i) < frame->FPalette->Count(); ++i)
            frame->FPalette->SetPalette(int(i), Palette[i]);
        wnd->SetImage(std::move(doc));
        SubjectMngr->FWindowSelected->Notify();
        return wnd;
    }
    // Reads the file on disk, so it is of use after Stop. The default "missing" tells a key that
    // was never written from one with a wrong value.
    static QString Stored(const char* Section, const char* Key)
    {
        TIniFile ini;
        ini.LoadFromFile(QDir::homePath() + "/.config/config.cfg");
        return ini.ReadString(QString::fromLatin1(Section), QString::fromLatin1(Key), "missing");
    }

    std::unique_ptr<WorkspaceFixture> Fixture;
    TfrmColors* Panel = nullptr;
    TScriptedDialogService Dialogs;
};

TEST_F(FormColorsTest, NewInstallationShowsHsbSlidersAndTheManagersColours)
{
    Start();
    EXPECT_TRUE(Panel->HSBSliders->isVisible());
    EXPECT_FALSE(Panel->RGBSliders->isVisible());
    EXPECT_FALSE(Panel->GraySliders->isVisible());
    EXPECT_TRUE(Panel->actHSBSliders->isChecked());
    EXPECT_EQ(Panel->colFG->ColorARGB(), 0xFF000000u);
    EXPECT_EQ(Panel->colBG->ColorARGB(), 0x00FFFFFFu);
    EXPECT_TRUE(Panel->colFG->GetIsSelected());
    EXPECT_FALSE(Panel->colBG->GetIsSelected());
    EXPECT_EQ(Panel->AlphaSlider->GetPosition(), 255);
    EXPECT_EQ(Panel->windowTitle(), "Colors");
}

TEST_F(FormColorsTest, SliderTypeRoundTripsAndOutOfRangeReadsAsHsb)
{
    struct Case {
        const char* Stored;
        TSlyderType Kind;
    };
    // Only 0, 1 and 2 name a slider set. One past the end, a negative number and text that is no
    // number all read as stHSB, the set a new installation shows.
    const Case cases[] = {{"0", TSlyderType::stGray}, {"1", TSlyderType::stRGB},  {"2", TSlyderType::stHSB},
                          {"3", TSlyderType::stHSB},  {"-1", TSlyderType::stHSB}, {"x", TSlyderType::stHSB}};
    for (const Case& c : cases) {
        Start(QByteArray("[FormColor]\r\nSlyderType=") + c.Stored + "\r\n");
        EXPECT_EQ(Panel->Setting().SlyderType.Get(), c.Kind) << c.Stored;
        // Compares two booleans: the grey sliders must be the current set exactly when the kind is
        // stGray, so the other rows prove that they are not.
        EXPECT_EQ(Panel->GetSlider() == Panel->GraySliders, c.Kind == TSlyderType::stGray) << c.Stored;
        Stop();
    }
    Start();
    Panel->actRGBSliders->trigger();
    EXPECT_TRUE(Panel->RGBSliders->isVisible());
    EXPECT_FALSE(Panel->actHSBSliders->isChecked());
    Stop();
    EXPECT_EQ(Stored("FormColor", "SlyderType"), "1");
}

TEST_F(FormColorsTest, HueDragNotifiesOncePerMoveWithoutEchoAndTheSwatchFollows)
{
    Start();
    ColorMngr->SetFGColor(0xFFFF0000u);
    Counter counter;
    ColorMngr->Attach(&counter);
    TGDITrackBar* hue = Panel->HSBSliders->Sliders()[0]->Track();
    const int y = hue->height() / 2;
    QTest::mousePress(hue, Qt::LeftButton, Qt::NoModifier, QPoint(hue->ThumbCenter(), y));
    // Taken after the press, which may itself set a colour, so that just the moves are counted.
    const int before = counter.Count;
    std::vector<uint32_t> seen;
    for (int x : {20, 40, 60, 80}) {
        QTest::mouseMove(hue, QPoint(x, y));
        seen.push_back(ColorMngr->FGColor());
        // After x = 20 the list holds one colour and the count must be before + 1, after x = 40
        // before + 2. A slider that answered the manager's change by setting the colour again
        // would push it higher.
        EXPECT_EQ(counter.Count, before + int(seen.size())) << x;
        EXPECT_EQ(Panel->colFG->ColorARGB(), ColorMngr->FGColor()) << x;
        EXPECT_EQ(Panel->HSBSliders->GetColorWithAlpha(255), ColorMngr->FGColor()) << x;
    }
    QTest::mouseRelease(hue, Qt::LeftButton, Qt::NoModifier, QPoint(80, y));
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]);
    // The manager outlives this local observer, so it has to be detached before the test returns.
    ColorMngr->Detach(&counter);
}

TEST_F(FormColorsTest, ManagerChangesReachTheSlidersOfTheSelectedColour)
{
    Start();
    Panel->actRGBSliders->trigger();
    QTest::mouseClick(Panel->colBG, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
    EXPECT_EQ(ColorMngr->SelectedColor(), 1);
    EXPECT_TRUE(Panel->colBG->GetIsSelected());
    EXPECT_FALSE(Panel->colFG->GetIsSelected());
    // The background is now the selected colour, so 0x80102030 splits into 0x80 for the alpha
    // slider and 102030 for the RGB set.
    ColorMngr->SetBGColor(0x80102030u);
    EXPECT_EQ(Panel->RGBSliders->GetColorWithAlpha(0x80), 0x80102030u);
    EXPECT_EQ(Panel->AlphaSlider->GetPosition(), 0x80);
    EXPECT_EQ(Panel->colBG->ColorARGB(), 0x80102030u);
    // Moving alpha replaces the top byte alone, 0x80102030 to 0x40102030, and leaves the
    // unselected foreground as it was.
    Panel->AlphaSlider->SetPosition(0x40);
    EXPECT_EQ(ColorMngr->BGColor(), 0x40102030u);
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF000000u);
}

TEST_F(FormColorsTest, DoubleClickAsksForAColourAndSetsItOpaque)
{
    Start();
    // The alpha 0x20 is dropped for the dialog, whose initial colour must equal the opaque 336699.
    // The answer's alpha 0x10 is dropped too, which gives 0xFF123456.
    ColorMngr->SetFGColor(0x20336699u);
    Dialogs.AnswerColor(QColor(0x12, 0x34, 0x56, 0x10));
    QTest::mouseDClick(Panel->colFG, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_EQ(Dialogs.ColorRequests.size(), 1u);
    EXPECT_EQ(Dialogs.ColorRequests[0].Initial, QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF123456u);
    Dialogs.AnswerColor(std::nullopt);
    QTest::mouseDClick(Panel->colFG, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF123456u) << "a cancelled dialog changes nothing";
}

TEST_F(FormColorsTest, PaletteFrameHidesAlphaAndSlidersSetOpaqueColours)
{
    Start();
    // Starts with alpha 0x40, so the 0xFF found after the slider moves must come from the palette
    // frame.
    ColorMngr->SetFGColor(0x40808080u);
    Open(bc8Bits);
    EXPECT_FALSE(Panel->AlphaSlider->isVisible());
    EXPECT_FALSE(Panel->lblAlpha->isVisible());
    Panel->HSBSliders->Sliders()[2]->SetPosition(20);
    EXPECT_EQ(ColorMngr->FGColor() >> 24, 0xFFu);
    Open(bc32Bits);
    EXPECT_TRUE(Panel->AlphaSlider->isVisible());
    Open(bc4Bits);
    EXPECT_FALSE(Panel->AlphaSlider->isVisible());
    // Clears the modified marks so that no window has unsaved work when CloseAll runs. With no
    // window left, the alpha slider must come back.
    for (int i = 0; i < WinMngr->GetCount(); ++i)
        WinMngr->GetWindow(i)->SetModified(false);
    WinMngr->CloseAll();
    QApplication::processEvents();
    EXPECT_EQ(WinMngr->GetCount(), 0);
    EXPECT_TRUE(Panel->AlphaSlider->isVisible());
}

TEST_F(FormColorsTest, DefaultColoursTakeEntryZeroWhenThePaletteLacksBlack)
{
    Start();
    // Equal greys with 112233 in entry 0: there is no black to find, so the default foreground
    // falls back to entry 0.
    std::vector<uint32_t> palette(256, 0xFF808080u);
    palette[0] = 0xFF112233u;
    Open(bc8Bits, palette);
    ColorMngr->SetFGColor(0xFFABCDEFu);
    Panel->btnDefault->click();
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF112233u);
    EXPECT_EQ(ColorMngr->BGColor(), 0x00FFFFFFu);

    // Entry 0 still holds 112233, so this shows that black is looked for in the whole palette
    // before the fallback is used.
    palette[7] = 0xFF000000u;
    Open(bc8Bits, palette);
    Panel->actDefaultColors->trigger();
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF000000u) << "black is in the palette";

    TfrmCanvas* wnd = Open(bc8Bits, std::vector<uint32_t>(256, 0xFF808080u));
    wnd->SetQuickMaskMode(true);
    Panel->actDefaultColors->trigger();
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF000000u) << "quick-mask mode keeps black";
}

TEST_F(FormColorsTest, ButtonsAndMenuRunTheManagersCommands)
{
    Start();
    ColorMngr->SetFGColor(0xFF102030u);
    ColorMngr->SetBGColor(0xFF405060u);
    Panel->btnSwitch->click();
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF405060u);
    EXPECT_EQ(Panel->colFG->ColorARGB(), 0xFF405060u);
    EXPECT_EQ(Panel->colBG->ColorARGB(), 0xFF102030u);
    Panel->btnTransparent->click();
    EXPECT_EQ(ColorMngr->FGColor(), 0x00FFFFFFu);
    Panel->actBGTransparent->trigger();
    EXPECT_EQ(ColorMngr->BGColor(), 0x00FFFFFFu);
    ColorMngr->SetFGColor(0xFFFF8000u);
    Panel->actCopyHtml->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#FF8000");
    const QList<QAction*> menu = Panel->popColor->actions();
    // An ASSERT, as the indexes below would run past the end of a shorter menu.
    ASSERT_EQ(menu.size(), 5);
    EXPECT_EQ(menu[0], Panel->actGraySlider);
    EXPECT_EQ(menu[1], Panel->actHSBSliders);
    EXPECT_EQ(menu[2], Panel->actRGBSliders);
    EXPECT_TRUE(menu[3]->isSeparator());
    EXPECT_EQ(menu[4], Panel->actCopyHtml);
}

TEST_F(FormColorsTest, GrayModeShowsTheGraySliderAndLeavingItTheSetBefore)
{
    Start();
    // RGB is not the start-up set, so coming back to it after grey mode proves that the earlier
    // choice was kept.
    Panel->actRGBSliders->trigger();
    ColorMngr->SetGrayMode(true);
    EXPECT_TRUE(Panel->GraySliders->isVisible());
    EXPECT_TRUE(Panel->actGraySlider->isChecked());
    // Grey mode shows an opaque white background; the transparent 0x00FFFFFF returns when the mode
    // ends.
    EXPECT_EQ(Panel->colBG->ColorARGB(), 0xFFFFFFFFu);
    ColorMngr->SetGrayMode(false);
    EXPECT_TRUE(Panel->RGBSliders->isVisible());
    EXPECT_EQ(Panel->colBG->ColorARGB(), 0x00FFFFFFu);
}

TEST_F(FormColorsTest, NarrowPanelKeepsItsMinimumWidth)
{
    Start();
    Panel->resize(0, 79);
    EXPECT_EQ(Panel->width(), 100);
    Panel->resize(300, 79);
    // A panel 300 wide leaves 238 pixels for the sliders.
    EXPECT_EQ(Panel->HSBSliders->width(), 300 - 58 - 4);
}

} // namespace
} // namespace velto
