/*
 * Helpers and a gtest fixture for driving the resource editor window with real mouse clicks. Free
 * functions write sample images to disk and turn the listings of wrestool and icotool into text a
 * test can compare. The fixture sets up the application folder, settings store and document
 * formats before each test. A test gets its window from Editor, which waits for the first
 * activation, acts on it through Click and SelectOnly, and reads the outcome with Captions,
 * ResNames and MessageTexts.
 */
#pragma once

#include "Batch/Widgets/FormResEditor.h"
#include "Formats/MultiImageIO.h"
#include "Platform/PngCodec.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velto::test {

inline QByteArray Png(int width, int height, uint32_t seed)
{
    QByteArray png;
    TPngCodec::Encode(RandomBitmap(width, height, seed), png);
    return png;
}

// Gives back the path itself on success and a null string when the write fails, so the result can
// be passed on directly as a file name.
inline QString WriteIcon(const QString& Path, bool Cursor, const std::vector<TIconFileImage>& Images)
{
    return WriteAll(Path, MakeIconFile(Cursor, Images)) ? Path : QString();
}

// "wrestool -l" without the bracketed details.
inline QStringList Wrestool(const QString& File)
{
    QByteArray out;
    // A failed run gives a list of one entry, not an empty one, so it cannot pass for a file
    // without resources.
    if (RunTool("wrestool", {"-l", File}, &out) != 0)
        return {"wrestool failed"};
    QString text = QString::fromUtf8(out);
    // The dot does not match line breaks, so the greedy pattern cuts within one line: "--type=14
    // --name=1 [type=group_icon size=20]" becomes "--type=14 --name=1".
    text.remove(QRegularExpression(" \\[.*\\]"));
    return text.split('\n', Qt::SkipEmptyParts);
}

// "icotool -l" of a file, without the file's name.
inline QString IcotoolList(const QString& File)
{
    QByteArray out;
    if (RunTool("icotool", {"-l", File}, &out) != 0)
        return QStringLiteral("icotool failed");
    QString text = QString::fromUtf8(out);
    text.replace(File, QString());
    return text;
}

// Runs Drive on the active modal dialog once its modal run has started.
inline void WhenModal(const std::function<void(QWidget*)>& Drive)
{
    // Call this before the code that opens the dialog: the dialog's own event loop fires the
    // timer. Drive is copied because it runs after this function has returned, and it gets null
    // when no modal widget is up.
    QTimer::singleShot(0, [Drive] { Drive(QApplication::activeModalWidget()); });
}

// The windows run their first activation once the event loop is back after the first
// show.
template <class TWindow> void WaitForFirstActivation(TWindow* Window)
{
    // Keeps processing events for up to 5000 ms. A timeout is recorded as a failure but does not
    // stop the caller.
    EXPECT_TRUE(QTest::qWaitFor([Window] { return Window->FirstActivationDone(); }, 5000));
}

// A fresh settings store and data folder, a scripted dialog service and the document
// formats, for the resource windows.
class ResourceFixture : public ::testing::Test {
public:
    // Stored configuration is removed before the store opens, so it cannot open on old settings.
    // If the assertion fails, gtest skips the test body but still runs TearDown.
    void SetUp() override
    {
        FAppFolder = NewTempFolder();
        TPathUtilities::SetApplicationFolder(FAppFolder);
        QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
        ASSERT_TRUE(OpenSettingsStore());
        RegisterDocumentFormats();
        FFolder = NewTempFolder();
    }
    void TearDown() override
    {
        CloseSettingsStore();
        TPathUtilities::SetApplicationFolder(QString());
    }

    // Kind and start path are set before show, so they are in place when the first activation
    // runs. The caller owns the window.
    std::unique_ptr<TfrmResEditor> Editor(TResType Kind, const QString& OpenAtStart = {})
    {
        std::unique_ptr<TfrmResEditor> editor(CreateForm<TfrmResEditor>());
        editor->SetResType(Kind);
        editor->SetOpenAtStart(OpenAtStart);
        editor->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        WaitForFirstActivation(editor.get());
        return editor;
    }
    // The assertions leave only this helper; the calling test goes on after a failure.
    static void Click(TfrmResEditor& Editor, QAction* Action)
    {
        // The open action has a button of its own; the others are looked up in the toolbar, which
        // gives null for an action it does not hold.
        QWidget* button = Action == Editor.actOpen ? Editor.btnOpen : Editor.ActionToolBar1->widgetForAction(Action);
        ASSERT_NE(button, nullptr) << Action->objectName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << Action->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }
    static QStringList Captions(const TGDIList& List)
    {
        QStringList captions;
        for (int i = 0; i < List.GetCount(); ++i)
            captions << List.GetItem(i)->GetText();
        return captions;
    }
    static QStringList ResNames(const TGDIList& List)
    {
        QStringList names;
        // The cast's result is used unchecked, so the list must hold only TGDIListItemExtract
        // items.
        for (int i = 0; i < List.GetCount(); ++i)
            names << dynamic_cast<TGDIListItemExtract*>(List.GetItem(i))->FResName;
        return names;
    }
    static QPoint Cell(const TGDIList& List, int Index)
    {
        // A point 30 pixels right of and below the item's position: (100, 0) gives (130, 30).
        const TPoint p = List.GetPosition(Index, true);
        return {p.X + 30, p.Y + 30};
    }
    static void SelectOnly(TGDIList& List, int Index)
    {
        QTest::mouseClick(List.InnerImage(), Qt::LeftButton, {}, Cell(List, Index));
        ASSERT_EQ(List.GetSelectedCount(), 1);
        ASSERT_EQ(List.IndexOf(List.GetSelectedItem(0)), Index);
    }
    QString Icon(const QString& Name, const std::vector<TIconFileImage>& Images)
    {
        return WriteIcon(FFolder + "/" + Name, false, Images);
    }
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest& m : FDialogs.Messages)
            texts << m.Message;
        return texts;
    }

    QString FAppFolder;
    QString FFolder;
    TScriptedDialogService FDialogs;
};

} // namespace velto::test
