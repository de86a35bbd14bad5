/*
 * Checks a colour manager that holds a foreground and a background ARGB colour, a selected index
 * and a gray mode with a pair of its own. A test calls Start, which builds the fixture behind the
 * global ColorMngr and attaches a recorder; changes then show up both in the getters and as
 * recorded notifications. Destroying the fixture writes the settings to a file, which later checks
 * read back or feed to a new fixture.
 */
#include "Workspace/ColorManager.h"

#include "Formats/Exporters.h"
#include "Services/Core/IniFile.h"
#include "Services/Core/SettingsBase.h"
#include "WorkspaceFakes.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace velto {

using test::WorkspaceFixture;

namespace {

// Copies the manager's state while the notification runs, so a test can see the colours as they
// were at each step and not just at the end. It reads the global ColorMngr, which must exist then.
class Recorder : public IObserver {
public:
    void UpdateObserver(TSubject*) override
    {
        Seen.push_back({ColorMngr->FGColor(), ColorMngr->BGColor(), ColorMngr->LastChanged()});
    }
    struct TSeen {
        uint32_t FG;
        uint32_t BG;
        TColorTypes Changed;
    };
    std::vector<TSeen> Seen;
};

class ColorManagerTest : public ::testing::Test {
protected:
    void Start(const QByteArray& Config = {})
    {
        Fixture = std::make_unique<WorkspaceFixture>(Config);
        ColorMngr->Attach(&Log);
    }
    void TearDown() override
    {
        // The recorder must leave before the manager goes. The null check serves tests that have
        // already reset the fixture.
        if (ColorMngr)
            ColorMngr->Detach(&Log);
        Fixture.reset();
    }
    // The section the manager wrote when the context went.
    static QString Stored(const char* Key)
    {
        TIniFile ini;
        ini.LoadFromFile(QDir::homePath() + "/.config/config.cfg");
        return ini.ReadString("Colors", QString::fromLatin1(Key), "missing");
    }

    std::unique_ptr<WorkspaceFixture> Fixture;
    Recorder Log;
};

TEST_F(ColorManagerTest, NewInstallationStartsBlackOverTransparentWithTheForegroundSelected)
{
    Start();
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF000000u);
    EXPECT_EQ(ColorMngr->BGColor(), 0x00FFFFFFu);
    EXPECT_EQ(ColorMngr->SelectedColor(), 0);
    EXPECT_FALSE(ColorMngr->GrayMode());
    EXPECT_EQ(ColorMngr->GetColor(), 0xFF000000u);
}

TEST_F(ColorManagerTest, SelectedColourDecidesWhatSetColorChanges)
{
    Start();
    ColorMngr->SetSelectedColor(1);
    ColorMngr->SetColor(0xFF123456u);
    EXPECT_EQ(ColorMngr->BGColor(), 0xFF123456u);
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF000000u);
    // One entry for two calls: selecting a colour does not notify, setting one does.
    ASSERT_EQ(Log.Seen.size(), 1u);
    EXPECT_EQ(Log.Seen[0].Changed, ctBG);
    // 0 stands for the selected colour, here the background; ctFG names the foreground whatever is
    // selected. Transparent is white with alpha 0, not an all-zero value.
    ColorMngr->MakeTransparent(0);
    EXPECT_EQ(ColorMngr->BGColor(), 0x00FFFFFFu);
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF000000u);
    ColorMngr->MakeTransparent(ctFG);
    EXPECT_EQ(ColorMngr->FGColor(), 0x00FFFFFFu);
}

TEST_F(ColorManagerTest, ResetDependsOnGrayMode)
{
    Start();
    ColorMngr->SetFGColor(0xFF112233u);
    ColorMngr->Reset();
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF000000u);
    EXPECT_EQ(ColorMngr->BGColor(), 0x00FFFFFFu);
    ColorMngr->SetGrayMode(true);
    // Drops the notices of the mode change, so that the two counted below belong to Reset,
    // foreground first.
    Log.Seen.clear();
    ColorMngr->Reset();
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF000000u);
    EXPECT_EQ(ColorMngr->BGColor(), 0xFFFFFFFFu);
    ASSERT_EQ(Log.Seen.size(), 2u);
    EXPECT_EQ(Log.Seen[0].Changed, ctFG);
    EXPECT_EQ(Log.Seen[1].Changed, ctBG);
}

TEST_F(ColorManagerTest, GrayModeGraysNewColoursAndSwitchKeepsThem)
{
    Start();
    ColorMngr->SetGrayMode(true);
    ColorMngr->SetFGColor(0x80FF0000u);
    EXPECT_EQ(ColorMngr->FGColor(), 0x804C4C4Cu); // (30 * 255) div 100 = 76
    ColorMngr->SetBGColor(0xFF0000FFu);
    EXPECT_EQ(ColorMngr->BGColor(), 0xFF1C1C1Cu); // (11 * 255) div 100 = 28
    Log.Seen.clear();
    // An exchange is one change, so one notice carries both flags, unlike the two of Reset.
    ColorMngr->Switch();
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF1C1C1Cu);
    EXPECT_EQ(ColorMngr->BGColor(), 0x804C4C4Cu);
    ASSERT_EQ(Log.Seen.size(), 1u);
    EXPECT_EQ(Log.Seen[0].Changed, ctFG | ctBG);
}

TEST_F(ColorManagerTest, SwitchOutsideGrayModeKeepsColoursExactly)
{
    Start();
    ColorMngr->SetFGColor(0x12345678u);
    ColorMngr->SetBGColor(0xFEDCBA98u);
    ColorMngr->Switch();
    EXPECT_EQ(ColorMngr->FGColor(), 0xFEDCBA98u);
    EXPECT_EQ(ColorMngr->BGColor(), 0x12345678u);
}

TEST_F(ColorManagerTest, GrayModeTwiceBringsBackThePairAndTheSliderSet)
{
    Start();
    // 2 plays the slider set in use outside gray mode. Entering selects 1 and leaving brings back
    // the remembered 2, which two rounds record as 1, 2, 1, 2.
    int shown = 2;
    std::vector<int> selected;
    ColorMngr->SetSliderSwitch({[&] { return shown; },
                                [&](int Kind) {
                                    selected.push_back(Kind);
                                    shown = Kind;
                                }});
    ColorMngr->SetFGColor(0xFFFF8000u);
    ColorMngr->SetBGColor(0xFF0080FFu);
    for (int round = 0; round < 2; ++round) {
        Log.Seen.clear();
        ColorMngr->SetGrayMode(true);
        EXPECT_EQ(ColorMngr->FGColor(), 0xFF000000u);
        EXPECT_EQ(ColorMngr->BGColor(), 0xFFFFFFFFu);
        EXPECT_EQ(Log.Seen.size(), 2u);
        ColorMngr->SetGrayMode(true);
        EXPECT_EQ(Log.Seen.size(), 2u) << "no change, no notification";
        ColorMngr->SetGrayMode(false);
        EXPECT_EQ(ColorMngr->FGColor(), 0xFFFF8000u);
        EXPECT_EQ(ColorMngr->BGColor(), 0xFF0080FFu);
    }
    EXPECT_EQ(selected, (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(ColorManagerTest, GrayPairUsedLastComesBackInGrayMode)
{
    Start();
    ColorMngr->SetGrayMode(true);
    // Stored in the gray pair; the green set below, outside gray mode, goes to the colour pair and
    // leaves this one alone.
    ColorMngr->SetFGColor(0xFF808080u);
    ColorMngr->SetGrayMode(false);
    ColorMngr->SetFGColor(0xFF00FF00u);
    ColorMngr->SetGrayMode(true);
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF808080u);
}

TEST_F(ColorManagerTest, CopyAsHtmlIgnoresAlpha)
{
    Start();
    ColorMngr->SetSelectedColor(1);
    ColorMngr->CopyAsHTML();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#FFFFFF");
    ColorMngr->SetSelectedColor(0);
    ColorMngr->SetFGColor(0x40FF8000u);
    ColorMngr->CopyAsHTML();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "#FF8000");
}

TEST_F(ColorManagerTest, SettingsRoundTripSavesTheColourPairEvenInGrayMode)
{
    Start();
    ColorMngr->SetFGColor(0xFFFF0000u);
    ColorMngr->SetBGColor(0x800000FFu);
    ColorMngr->SetSelectedColor(1);
    ColorMngr->SetGrayMode(true);
    ColorMngr->SetFGColor(0xFF404040u);
    ColorMngr->Detach(&Log);
    Fixture.reset();
    // Colours are stored as signed 32-bit decimals: 0xFFFF0000 becomes -65536.
    EXPECT_EQ(Stored("FGColor"), QString::number(int32_t(0xFFFF0000u)));
    EXPECT_EQ(Stored("BGColor"), QString::number(int32_t(0x800000FFu)));
    EXPECT_EQ(Stored("GrayFGColor"), QString::number(int32_t(0xFF404040u)));
    EXPECT_EQ(Stored("SelectedColor"), "1");

    QFile file(QDir::homePath() + "/.config/config.cfg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Start(file.readAll());
    // The colour pair shows here, so gray mode itself is not restored; its pair comes back once
    // the mode is set.
    EXPECT_EQ(ColorMngr->FGColor(), 0xFFFF0000u);
    EXPECT_EQ(ColorMngr->BGColor(), 0x800000FFu);
    EXPECT_EQ(ColorMngr->SelectedColor(), 1);
    ColorMngr->SetGrayMode(true);
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF404040u);
}

TEST_F(ColorManagerTest, AnyNonZeroSelectedColourReadsAsTheBackground)
{
    // -16776961 is 0xFF0000FF as a signed number. With no BGColor in the file, the background
    // falls back to transparent white, which GetColor returns for index 1.
    Start("[Colors]\r\nSelectedColor=7\r\nFGColor=-16776961\r\n");
    EXPECT_EQ(ColorMngr->SelectedColor(), 1);
    EXPECT_EQ(ColorMngr->FGColor(), 0xFF0000FFu);
    EXPECT_EQ(ColorMngr->GetColor(), 0x00FFFFFFu);
}

TEST_F(ColorManagerTest, ExportersDrawOverTheBackgroundWhileTheManagerLives)
{
    Start();
    ColorMngr->SetBGColor(0xFF336699u);
    EXPECT_EQ(ExportBackgroundColor(), 0xFF336699u);
    ColorMngr->Detach(&Log);
    Fixture.reset();
    // The export colour falls back to its default instead of asking a manager that is gone.
    EXPECT_EQ(ExportBackgroundColor(), 0x00FFFFFFu);
}

} // namespace
} // namespace velto
