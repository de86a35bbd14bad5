/*
 * Creates small forms through CreateForm and checks their texts, icons, parents and lifetimes. The
 * global Lang object holds the current language file: a new form takes its texts from it while it
 * is created, and an existing form when the language is applied again. Texts are found by form
 * name and component name, so the object names set here must match the keys in the test files. The
 * language file, the theme icon, the main form and the list of live forms are shared by all tests,
 * so each test has to leave them as it found them.
 */
#include "Services/Widgets/BaseForm.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velto {

namespace {

// A small dialog with one component of each translated kind.
class TfrmTest : public TfrmBase, public ILanguageChanged {
public:
    // The order of registration matters: one test reaches btnOK as component number 1, right after
    // lblInfo. A new component belongs at the end.
    TfrmTest() : TfrmBase(QStringLiteral("frmTest"))
    {
        setWindowTitle(QStringLiteral("Test"));
        lblInfo = Make<QLabel>("lblInfo", QStringLiteral("Information"));
        btnOK = Make<QPushButton>("btnOK", QStringLiteral("OK"));
        btnOK->setToolTip(QStringLiteral("Accept"));
        gbOptions = new QGroupBox(QStringLiteral("Options"), this);
        gbOptions->setObjectName("gbOptions");
        Components().Add(gbOptions);
        cbMode = new QComboBox(this);
        cbMode->setObjectName("cbMode");
        cbMode->addItems({"One", "Two"});
        // Not the default first entry, so a test can see whether replacing the item texts keeps
        // the selection.
        cbMode->setCurrentIndex(1);
        Components().Add(cbMode);
        cbColor = new QComboBox(this);
        cbColor->setObjectName("cbColor");
        cbColor->addItems({"Black", "White"});
        // Registered as a colour box, its items are translated from the shared msgColor keys in
        // [MSG] and not from keys under its own name.
        Components().AddColorBox(cbColor);
        actOpen = new QAction(QStringLiteral("Open"), this);
        actOpen->setObjectName("actOpen");
        Components().Add(actOpen);
        menuBar = new QMenuBar(this);
        menuBar->setObjectName("MainMenu");
        QMenu* file = menuBar->addMenu(QStringLiteral("File"));
        file->addAction(actOpen);
        // Recent is the second entry of File, which is what the key 2-1 in the test file points
        // to.
        file->addMenu(QStringLiteral("Recent"))->addAction(QStringLiteral("one.ico"));
        Components().Add(menuBar);
        Components().AddActionManager("ActionManager1", {menuBar});
    }
    // Records the caption at the moment of the call, which shows whether the texts are already in
    // place when the form is notified.
    void OnLanguageChanged() override { CaptionAtChange = btnOK->text(); }

    // Fits widgets whose constructor takes a text and a parent. The form becomes the parent and so
    // deletes the widget; the name must be set because the translation keys are built from it.
    template <class T> T* Make(const char* name, const QString& text)
    {
        auto* widget = new T(text, this);
        widget->setObjectName(name);
        Components().Add(widget);
        return widget;
    }

    QLabel* lblInfo;
    QPushButton* btnOK;
    QGroupBox* gbOptions;
    QComboBox* cbMode;
    QComboBox* cbColor;
    QAction* actOpen;
    QMenuBar* menuBar;
    QString CaptionAtChange;
};

class TfrmOption : public TfrmTransparent {
public:
    TfrmOption() : TfrmTransparent(QStringLiteral("frmOption")) {}
    void SetTheme() override { ++ThemeCalls; }
    int ThemeCalls = 0;
};

class BaseForm : public ::testing::Test {
protected:
    // Runs after failed tests too, so a language file set in one test cannot translate the forms
    // of the next.
    void TearDown() override { Lang.SetFileName(QString()); }
};

} // namespace

TEST_F(BaseForm, WithoutALanguageFileFormsKeepTheirDesignedTexts)
{
    std::unique_ptr<TfrmTest> form(CreateForm<TfrmTest>());
    EXPECT_EQ(form->windowTitle(), "Test");
    EXPECT_EQ(form->btnOK->text(), "OK");
    EXPECT_EQ(form->cbMode->itemText(0), "One");
    // TfrmTest sets neither a size nor a font, so these are the defaults every such form starts
    // with.
    EXPECT_EQ(form->size(), QSize(426, 271));
    EXPECT_EQ(form->font().pointSize(), 8);
}

TEST_F(BaseForm, FixtureLanguageFileTranslatesByComponentName)
{
    const QString path = test::NewTempFolder() + "/Deutsch.lng";
    // The literals are split after \xBC and \x96 because the following f is a hexadecimal digit
    // and would be read as part of the escape.
    ASSERT_TRUE(test::WriteAll(path,
                               "\xEF\xBB\xBF[frmTest]\r\nfrmTest.Caption=Pr\xC3\xBC"
                               "fung\r\n"
                               "lblInfo.Caption=<b>Hinweis</b>\r\nbtnOK.Caption=Gut\r\nbtnOK.Hint=<i>Annehmen</i>\r\n"
                               "gbOptions.Caption=Optionen\r\ncbMode.Item0=Eins\r\ncbMode.Item1=Zwei\r\n"
                               "actOpen.Caption=\xC3\x96"
                               "ffnen\r\n"
                               "[MSG]\r\nmsgColor.Item0=Schwarz\r\n"
                               "[Menu]\r\n1-0.Menu=Datei\r\n2-1.Menu=Zuletzt\r\n"));
    // Has to come before CreateForm, as the test never applies the language itself at this point.
    Lang.SetFileName(path);
    std::unique_ptr<TfrmTest> form(CreateForm<TfrmTest>());
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Pr\xC3\xBC"
                                                     "fung"));
    EXPECT_EQ(form->lblInfo->text(), "<b>Hinweis</b>");
    // The label would otherwise guess the format and show the translated text in bold instead of
    // with its tags.
    EXPECT_EQ(form->lblInfo->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->btnOK->text(), "Gut");
    EXPECT_EQ(form->CaptionAtChange, "Gut");
    EXPECT_EQ(form->gbOptions->title(), "Optionen");
    EXPECT_EQ(form->cbMode->itemText(0), "Eins");
    EXPECT_EQ(form->cbMode->currentIndex(), 1);
    EXPECT_EQ(form->cbColor->itemText(0), "Schwarz");
    EXPECT_EQ(form->actOpen->text(), QString::fromUtf8("\xC3\x96"
                                                       "ffnen"));
    // In the menu keys the first number is the level and the second the position from zero: 1-0 is
    // the first entry of the bar, 2-1 the second entry in the menu below it.
    const QList<QAction*> bar = form->menuBar->actions();
    ASSERT_EQ(bar.size(), 1);
    EXPECT_EQ(bar[0]->text(), "Datei");
    EXPECT_EQ(bar[0]->menu()->actions().at(1)->text(), "Zuletzt");

    // The markup-looking hint is shown literally and reads back as written.
    EXPECT_FALSE(form->btnOK->toolTip().contains("<i>"));
    EXPECT_EQ(form->LanguageComponent().Components()[1]->Text(TTextProperty::tpHint), "<i>Annehmen</i>");
    // Applying the language again must start from the text in the file. Starting from the tooltip,
    // which is already escaped, would escape it twice.
    Lang.ApplyLanguageToForm(form->LanguageComponent());
    EXPECT_EQ(form->LanguageComponent().Components()[1]->Text(TTextProperty::tpHint), "<i>Annehmen</i>");
}

TEST_F(BaseForm, AFileWithoutKeysBringsBackTheBuiltInTexts)
{
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(test::WriteAll(folder + "/Deutsch.lng",
                               "[frmTest]\r\nfrmTest.Caption=Pr\xC3\xBC"
                               "fung\r\nbtnOK.Caption=Gut\r\nbtnOK.Hint=Annehmen\r\ncbMode.Item0=Eins\r\n"
                               "actOpen.Caption=Laden\r\n[MSG]\r\nmsgColor.Item0=Schwarz\r\n"
                               "[Menu]\r\n1-0.Menu=Datei\r\n"));
    // A valid file with no key for this form. The form was created in German, so it must have kept
    // its designed texts from before the first translation to be able to return to them.
    ASSERT_TRUE(test::WriteAll(folder + "/Empty.lng", "[General]\r\nLanguageName=Empty\r\n"));
    Lang.SetFileName(folder + "/Deutsch.lng");
    std::unique_ptr<TfrmTest> form(CreateForm<TfrmTest>());
    ASSERT_EQ(form->btnOK->text(), "Gut");
    const QString hint = form->btnOK->toolTip();
    Lang.SetFileName(folder + "/Empty.lng");
    Lang.ApplyLanguageToForm(form->LanguageComponent());
    EXPECT_EQ(form->windowTitle(), "Test");
    EXPECT_EQ(form->btnOK->text(), "OK");
    EXPECT_NE(form->btnOK->toolTip(), hint);
    EXPECT_EQ(form->btnOK->toolTip(), "Accept");
    EXPECT_EQ(form->cbMode->itemText(0), "One");
    EXPECT_EQ(form->cbColor->itemText(0), "Black");
    EXPECT_EQ(form->actOpen->text(), "Open");
    EXPECT_EQ(form->menuBar->actions().at(0)->text(), "File");
    // And the translation again on the way back.
    Lang.SetFileName(folder + "/Deutsch.lng");
    Lang.ApplyLanguageToForm(form->LanguageComponent());
    EXPECT_EQ(form->btnOK->text(), "Gut");
    EXPECT_EQ(form->menuBar->actions().at(0)->text(), "Datei");
}

TEST_F(BaseForm, ApplicationWalkFollowsFormCreationOrder)
{
    const QString path = test::NewTempFolder() + "/Deutsch.lng";
    ASSERT_TRUE(test::WriteAll(path, "[frmTest]\nbtnOK.Caption=Gut\n"));
    // Both forms are created before a language is chosen, so their captions can only change
    // through the walk over the application's forms.
    auto first = std::unique_ptr<TfrmTest>(CreateForm<TfrmTest>());
    auto second = std::unique_ptr<TfrmTest>(CreateForm<TfrmTest>());
    Lang.SetFileName(path);
    Lang.ApplyLanguage(ApplicationComponents());
    EXPECT_EQ(first->btnOK->text(), "Gut");
    EXPECT_EQ(second->btnOK->text(), "Gut");
    const auto forms = ApplicationComponents().Components();
    // Exactly two: a form that an earlier test failed to destroy would still be listed and break
    // this count.
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[0], &first->LanguageComponent());
    // Destroying a form also takes it off the application's list, so the walk meets no dead form.
    first.reset();
    EXPECT_EQ(ApplicationComponents().Components().size(), 1u);
}

TEST_F(BaseForm, DeletedComponentsAreSkipped)
{
    const QString path = test::NewTempFolder() + "/Deutsch.lng";
    ASSERT_TRUE(test::WriteAll(path, "[frmTest]\nlblInfo.Caption=Hinweis\nbtnOK.Caption=Gut\n"));
    std::unique_ptr<TfrmTest> form(CreateForm<TfrmTest>());
    // Both objects are registered, the menu bar with the action manager as well, and the form
    // still exists. Applying the language must notice that they are gone and go on to btnOK.
    delete form->lblInfo;
    delete form->menuBar;
    Lang.SetFileName(path);
    Lang.ApplyLanguageToForm(form->LanguageComponent());
    EXPECT_EQ(form->btnOK->text(), "Gut");
}

TEST_F(BaseForm, CloseActions)
{
    QPointer<TfrmBase> dialog = CreateForm<TfrmBase>(QStringLiteral("frmDialog"));
    dialog->show();
    dialog->close();
    // A closed dialog is deleted through a posted event. No event loop runs here, so the event is
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());

    std::unique_ptr<TfrmBaseDockable> panel(CreateForm<TfrmBaseDockable>(QStringLiteral("frmPanel")));
    panel->show();
    panel->reject();
    // The same delivery for a panel, which must only hide. The unique_ptr still owns it, so a
    // panel that deleted itself would be destroyed twice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(panel->isVisible());

    std::unique_ptr<TfrmOption> option(CreateForm<TfrmOption>());
    // One call also shows that the form was complete by then: a virtual call from a base
    // constructor would not have reached this override.
    EXPECT_EQ(option->ThemeCalls, 1);
}

TEST_F(BaseForm, DialogsTakeTheThemeFormIconWhileAThemeIsLoaded)
{
    std::unique_ptr<TfrmBase> plain(CreateForm<TfrmBase>(QStringLiteral("frmPlain")));
    const qint64 before = plain->windowIcon().cacheKey();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    const QIcon themeIcon(pixmap);
    SetThemeFormIcon(themeIcon);
    std::unique_ptr<TfrmBase> themed(CreateForm<TfrmBase>(QStringLiteral("frmThemed")));
    // Cleared before the checks, so the themed dialog must have kept the icon it took when it was
    // created. The plain one, made earlier, must not have changed.
    SetThemeFormIcon(QIcon());
    EXPECT_EQ(themed->windowIcon().cacheKey(), themeIcon.cacheKey());
    EXPECT_EQ(plain->windowIcon().cacheKey(), before);
}

TEST_F(BaseForm, DialogsCentreOverTheMainFormAndTakeItAsParent)
{
    QWidget main;
    main.setGeometry(100, 100, 800, 600);
    main.show();
    SetMainForm(&main);
    TfrmBase* dialog = CreateForm<TfrmBase>(QStringLiteral("frmDialog"));
    EXPECT_EQ(dialog->parentWidget(), &main);
    // A widget with a parent is normally drawn inside it, so the dialog needs its window flag to
    // stay a window of its own.
    EXPECT_TRUE(dialog->isWindow());
    dialog->show();
    // The few pixels allow for rounding and for the window frame, which is counted for the main
    // form but not for the dialog.
    EXPECT_LE((dialog->geometry().center() - main.frameGeometry().center()).manhattanLength(), 4);
    // The main form lives on the stack, so the global pointer has to be cleared before it goes.
    // The dialog is its child and is deleted first, which also takes it off the parent's list.
    SetMainForm(nullptr);
    delete dialog;
}

} // namespace velto
