/*
 * Builds a theme library with the MinGW tools, applies it to the main window and checks that the
 * history panel's actions and steps take their pictures from it. Every theme picture is one flat
 * colour, so a single pixel tells which picture an icon came from, at whatever size it is drawn.
 * Without the tools the test is skipped.
 */
#include "MainWindowFixture.h"

#include "Platform/PngCodec.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/FormHistory.h"
#include "Workspace/HistoryManager.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSet>

namespace velto {

namespace {

using ThemePanelsTest = test::MainWindowFixture;

// A theme library in the program's themes folder whose every picture is one colour of its own.
QString BuildTheme()
{
    const QString folder = TPathUtilities::GetThemePath();
    QDir().mkpath(folder);
    const QString pictures = test::NewTempFolder();
    QString script;
    QSet<QString> done;
    int number = 0;
    for (TThemeList which : {TThemeList::tlToolbar, TThemeList::tlTools, TThemeList::tlPanels,
                             TThemeList::tlSmallToolbar, TThemeList::tlFormImages})
        for (const QString& resource : TThemeManager::Names(which)) {
            // A name may stand in more than one list, but the library must define a resource once.
            if (done.contains(resource))
                continue;
            done.insert(resource);
            TGPBitmap bitmap(4, 4);
            // The running number gives an opaque colour of its own to each picture: 998 for the
            // first, 1995 for the second.
            bitmap.Fill(0xFF000000u | uint32_t(++number * 997 + 1));
            QByteArray png;
            TPngCodec::Encode(bitmap, png);
            const QString file = pictures + "/" + resource + ".png";
            test::WriteAll(file, png);
            // Quoted names and a language statement between them keep windres from
            // reading keywords or joining adjacent strings.
            script += "LANGUAGE 0, 0\n\"" + resource + "\" RCDATA \"" + file + "\"\n";
        }
    const QString dll = test::BuildResourceDll(pictures, "Test", script, true);
    // A failed build or copy returns an empty name, which the test asserts on. On success the bare
    // file name is returned, as ApplyTheme takes it.
    if (dll.isEmpty() || !QFile::copy(dll, folder + "/Test.dll"))
        return {};
    return "Test.dll";
}

// A null image gives 0, a value no opaque theme picture can have.
QRgb Middle(const QImage& Image)
{
    return Image.isNull() ? 0 : Image.pixel(Image.width() / 2, Image.height() / 2);
}

} // namespace

TEST_F(ThemePanelsTest, ALoadedThemeReachesTheHistoryPanelAndItsSteps)
{
    if (!test::HaveTool("x86_64-w64-mingw32-windres") || !test::HaveTool("x86_64-w64-mingw32-gcc"))
        GTEST_SKIP() << "building a theme library needs the MinGW tools";
    Start();
    auto* panel = dynamic_cast<TfrmHistory*>(FWindow->PanelForm("pnlHistory"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(HistoryMngr, nullptr);
    const QString theme = BuildTheme();
    ASSERT_FALSE(theme.isEmpty());

    FWindow->ApplyTheme(theme);
    ASSERT_TRUE(ThemeMngr->Loaded());
    const QList<QAction*> popup = panel->popHistory->actions();
    for (QAction* action : {panel->actUndo, panel->actRedo, panel->actUndoAll, panel->actRedoAll, panel->actClear,
                            panel->actPreferences}) {
        // The property ties an action to its place in the small toolbar list.
        const int index = action->property("imageIndex").toInt();
        // Two missing pictures would both give 0 and pass as equal, so the theme's picture must
        // exist first.
        ASSERT_FALSE(ThemeMngr->SmallToolbar.Image(index).isNull());
        EXPECT_EQ(Middle(action->icon().pixmap(10, 10).toImage()), Middle(ThemeMngr->SmallToolbar.Image(index)))
            << action->objectName().toStdString();
        EXPECT_TRUE(popup.contains(action)) << action->objectName().toStdString();
    }
    // The steps' icons are the theme's tool pictures.
    ASSERT_EQ(HistoryMngr->Images().Count(), ThemeMngr->Tools.Count());
    for (int i : {0, 17, 33})
        EXPECT_EQ(HistoryMngr->Images().Image(i), ThemeMngr->Tools.Image(i)) << i;
}

} // namespace velto
