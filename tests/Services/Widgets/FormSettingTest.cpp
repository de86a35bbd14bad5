/*
 * Tests TFormSetting, which places a form from stored values when it is constructed and writes the
 * form's place back when it is destroyed. The values sit in a section named after the form's
 * object name, together with a description of the monitor they were saved on. If that description
 * is missing or no longer fits, the form is centred on monitor 0. The form has to outlive its
 * TFormSetting, and tests that check saved values end the object's life in an inner block first.
 */
#include "Services/Widgets/FormSetting.h"

#include "Services/Core/SettingsBase.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Each test gets its own store in a new folder, so no stored section carries over from another
// test.
class FormSetting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenSettingsStore(test::NewTempFolder() + "/Settings/config.cfg"));
        FMonitor = TFormSetting::Monitors().at(0);
    }
    void TearDown() override { CloseSettingsStore(); }

    // Every form starts at 200 by 100. A fixed one has equal minimum and maximum sizes, and its
    // stored width and height are then neither applied nor written.
    std::unique_ptr<QWidget> Form(const char* name, bool sizeable)
    {
        auto form = std::make_unique<QWidget>();
        form->setObjectName(name);
        form->resize(200, 100);
        if (!sizeable)
            form->setFixedSize(200, 100);
        return form;
    }
    // Takes pairs such as "Left=5 Top=5", so a value can hold neither a blank nor an equals sign.
    // Empty text stores nothing, and a leading blank is harmless, which lets callers append to
    // Monitor0().
    void Store(const char* section, const QString& keys)
    {
        for (const QString& pair : keys.split(' ', Qt::SkipEmptyParts)) {
            const QStringList kv = pair.split('=');
            SettingsStore()->WriteString(section, kv[0], kv[1]);
        }
    }
    // Describes the monitor as it is now, so that stored bounds joined to it are accepted as
    // current.
    QString Monitor0() const
    {
        return QString("MonNum=0 MonLeft=%1 MonTop=%2 MonWidth=%3 MonHeight=%4")
            .arg(FMonitor.left())
            .arg(FMonitor.top())
            .arg(FMonitor.width())
            .arg(FMonitor.height());
    }
    // Top left corner that centres a 200 by 100 form: on a 1920 by 1080 monitor at 0,0 it is
    // 860,490.
    QPoint Centred() const
    {
        return {FMonitor.left() + FMonitor.width() / 2 - 100, FMonitor.top() + FMonitor.height() / 2 - 50};
    }

    QRect FMonitor;
};

} // namespace

TEST_F(FormSetting, MissingOrStaleMonitorCentresOnMonitor0)
{
    struct Case {
        const char* what;
        QString keys;
        // True only for a complete description that does not match a present monitor. An
        // incomplete one counts as nothing stored, although the form is centred either way.
        bool invalid;
    };
    const Case cases[] = {
        {"nothing stored", "", false},
        {"MonHeight missing",
         QString("MonNum=0 MonLeft=%1 MonTop=%2 MonWidth=%3 Left=5 Top=5").arg(FMonitor.left()).arg(FMonitor.top()).arg(FMonitor.width()),
         false},
        {"second monitor removed", "MonNum=1 MonLeft=1920 MonTop=0 MonWidth=1280 MonHeight=1024 Left=2000 Top=10", true},
        {"monitor resized", QString("MonNum=0 MonLeft=%1 MonTop=%2 MonWidth=%3 MonHeight=%4 Left=5 Top=5")
                                .arg(FMonitor.left()).arg(FMonitor.top()).arg(FMonitor.width() + 1).arg(FMonitor.height()),
         true},
    };
    for (const Case& c : cases) {
        // Needed in each round, because the TFormSetting of the round before wrote its values into
        // this same section when it was destroyed.
        SettingsStore()->EraseSection("frmMain");
        Store("frmMain", c.keys);
        auto form = Form("frmMain", true);
        TFormSetting setting(form.get(), true);
        EXPECT_EQ(setting.InvalidMonitor(), c.invalid) << c.what;
        EXPECT_EQ(form->pos(), Centred()) << c.what;
        EXPECT_EQ(form->size(), QSize(200, 100)) << c.what;
        // No case stores a Maximized value, so the answer comes from the true passed to the
        // constructor.
        EXPECT_TRUE(setting.IsMaximized()) << c.what;
    }
}

TEST_F(FormSetting, RestoresAndCutsToTheDesktop)
{
    const QRect desktop = QApplication::primaryScreen()->virtualGeometry();
    Store("frmWide", Monitor0() + QString(" Left=%1 Top=%2 Width=%3 Height=150")
                                      .arg(desktop.left() + 10)
                                      .arg(desktop.top() + 20)
                                      .arg(desktop.width() * 2));
    auto wide = Form("frmWide", true);
    TFormSetting wideSetting(wide.get(), false);
    EXPECT_FALSE(wideSetting.IsMaximized());
    EXPECT_EQ(wide->pos(), QPoint(desktop.left() + 10, desktop.top() + 20));
    // The form is cut at the right edge of the desktop: with a desktop 1920 wide starting at 0,
    // 1920 - 10 = 1910 is left of the stored 3840. For a negative left edge the two terms cancel
    // out and the same 10 is taken off.
    EXPECT_EQ(wide->width(), desktop.width() - (std::abs(desktop.left()) + desktop.left() + 10));
    EXPECT_EQ(wide->height(), 150);

    // Starts 50 pixels outside the desktop. The form moves to the edge and loses those 50, so 300
    // becomes 250 and its right side stays where it was.
    Store("frmLeft", Monitor0() + QString(" Left=%1 Top=%2 Width=300 Height=120").arg(desktop.left() - 50).arg(desktop.top()));
    auto left = Form("frmLeft", true);
    TFormSetting leftSetting(left.get(), false);
    EXPECT_EQ(left->pos(), desktop.topLeft());
    EXPECT_EQ(left->size(), QSize(250, 120));

    Store("frmFixed", Monitor0() + " Left=30 Top=40 Width=999 Height=999");
    auto fixed = Form("frmFixed", false);
    {
        // The block ends the object's life, so the move to 60,70 is saved before the store is
        // read.
        TFormSetting fixedSetting(fixed.get(), false);
        EXPECT_EQ(fixed->geometry(), QRect(30, 40, 200, 100));
        fixed->move(60, 70);
    }
    // The keys were put there by the test itself. With them gone, the next save shows whether a
    // fixed form writes a size.
    SettingsStore()->DeleteKey("frmFixed", "Width");
    SettingsStore()->DeleteKey("frmFixed", "Height");
    {
        TFormSetting again(fixed.get(), false);
    }
    EXPECT_FALSE(SettingsStore()->ValueExists("frmFixed", "Width"));
    EXPECT_FALSE(SettingsStore()->ValueExists("frmFixed", "Height"));
    EXPECT_EQ(SettingsStore()->ReadInteger("frmFixed", "Left", 0), 60);
    EXPECT_FALSE(SettingsStore()->ValueExists("frmFixed", "Maximized"));
}

TEST_F(FormSetting, MainWindowSavedMaximizedKeepsItsRestoredBounds)
{
    auto main = Form("frmMain", true);
    {
        TFormSetting setting(main.get(), true);
        // Set before the window is maximized, so these are the bounds it would return to, and the
        // ones that must be saved.
        main->setGeometry(40, 50, 300, 200);
        main->show();
        main->showMaximized();
        // Lets the change of window state arrive before the destructor reads the form.
        QApplication::processEvents();
    }
    // The default of -1 tells a missing value from a stored 0.
    EXPECT_EQ(SettingsStore()->ReadInteger("frmMain", "Maximized", -1), 1);
    EXPECT_EQ(SettingsStore()->ReadInteger("frmMain", "Left", 0), 40);
    EXPECT_EQ(SettingsStore()->ReadInteger("frmMain", "Top", 0), 50);
    EXPECT_EQ(SettingsStore()->ReadInteger("frmMain", "Width", 0), 300);
    EXPECT_EQ(SettingsStore()->ReadInteger("frmMain", "Height", 0), 200);
    EXPECT_EQ(SettingsStore()->ReadInteger("frmMain", "MonNum", -1), 0);
    EXPECT_EQ(SettingsStore()->ReadInteger("frmMain", "MonWidth", -1), FMonitor.width());

    auto next = Form("frmMain", true);
    TFormSetting restored(next.get(), true);
    EXPECT_TRUE(restored.IsMaximized());
    EXPECT_FALSE(restored.InvalidMonitor());
    // The constructor only reports that the window was maximized; it applies the normal bounds and
    // leaves maximizing to the caller.
    EXPECT_EQ(next->geometry(), QRect(40, 50, 300, 200));
}

TEST(FormSettingWithoutStore, CentresAndStartsMaximized)
{
    // Holds only if every earlier fixture closed its store. Construction and destruction of the
    // TFormSetting below both run without one.
    ASSERT_EQ(SettingsStore(), nullptr);
    QWidget form;
    form.setObjectName("frmMain");
    form.resize(200, 100);
    TFormSetting setting(&form, true);
    EXPECT_TRUE(setting.IsMaximized());
    const QRect monitor = TFormSetting::Monitors().at(0);
    EXPECT_EQ(form.pos(), QPoint(monitor.left() + monitor.width() / 2 - 100, monitor.top() + monitor.height() / 2 - 50));
}

} // namespace velto
