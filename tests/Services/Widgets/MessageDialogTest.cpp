/*
 * Checks the dialog service both ways: the Create functions are inspected as unshown dialogs,
 * while the Ask functions and ShowMessageDlg run real modal dialogs. A modal call blocks its test,
 * so each answer is queued on a zero timer before the call and runs inside the dialog's own event
 * loop, where it finds the dialog as the active modal widget. The expected results cover button
 * and icon choice, file filters, column widths in the file list, colours, and an empty optional
 * when the user cancels.
 */
#include "Services/Widgets/MessageDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace velto {

using enum TMsgDlgBtn;

namespace {

// Clicks the button with the given text in the next message box that opens.
void ClickWhenShown(const QString& text)
{
    // The timer must be set before the dialog opens: nothing after a modal call runs until the
    // dialog has closed.
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // ASSERT_NE leaves only this lambda; the dialog stays open if it fails.
        ASSERT_NE(box, nullptr);
        // Button texts may carry a mnemonic mark, so "&Yes" is compared as "Yes".
        for (QAbstractButton* button : box->buttons())
            if (box->standardButton(button) != QMessageBox::NoButton && button->text().remove('&') == text) {
                button->click();
                return;
            }
        // Without a matching button the box is still closed, so the test fails on a wrong result
        // instead of hanging.
        box->reject();
    });
}

} // namespace

TEST(MessageDialog, YesNoCancelShowsThreeButtonsAndReturnsTheirResults)
{
    TMessageBoxDialogService service;
    // The registered service lives on this test's stack, so it has to be unregistered below before
    // the test ends.
    SetDialogService(&service);
    const std::pair<const char*, int> presses[] = {{"Yes", mrYes}, {"No", mrNo}, {"Cancel", mrCancel}};
    for (const auto& [text, result] : presses) {
        ClickWhenShown(text);
        EXPECT_EQ(ShowMessageDlg("Save changes to a<b>.ico?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel),
                  result)
            << text;
    }
    SetDialogService(nullptr);

    // The box is built but not shown here, so its properties can be read without a timer. Plain
    // text matters for this message: as rich text, the "<b>" in "a<b>.ico" would be taken as
    // markup and vanish from the file name.
    const auto box =
        TMessageBoxDialogService::CreateBox({"Velto", "Save changes to a<b>.ico?", TMsgDlgType::mtConfirmation,
                                             MessageBoxButtons(mbYes | mbNo | mbCancel)});
    EXPECT_EQ(box->windowTitle(), "Velto");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->buttons().size(), 3);
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(box->parentWidget(), nullptr);
}

TEST(MessageDialog, ButtonsAndIconsFollowTheTaskDialogMapping)
{
    struct Case {
        TMsgDlgButtons buttons;
        TMsgDlgType type;
        std::vector<std::pair<QMessageBox::StandardButton, int>> shown;
        QMessageBox::Icon icon;
    };
    // Abort, Ignore and Help get no button. Abort, Retry, Ignore and OK together therefore leave
    // OK and Retry, and Abort with Ignore leaves nothing, in which case a lone OK appears so that
    // the box can be answered.
    const Case cases[] = {
        {mbAbort | mbRetry | mbIgnore | mbOK,
         TMsgDlgType::mtError,
         {{QMessageBox::Ok, mrOk}, {QMessageBox::Retry, mrRetry}},
         QMessageBox::Critical},
        {mbAbort | mbIgnore, TMsgDlgType::mtWarning, {{QMessageBox::Ok, mrOk}}, QMessageBox::Warning},
        {mbClose | mbHelp, TMsgDlgType::mtInformation, {{QMessageBox::Close, mrClose}}, QMessageBox::Information},
        {mbOK | mbCancel,
         TMsgDlgType::mtCustom,
         {{QMessageBox::Ok, mrOk}, {QMessageBox::Cancel, mrCancel}},
         QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        const auto box = TMessageBoxDialogService::CreateBox({"Velto", "m", c.type, MessageBoxButtons(c.buttons)});
        EXPECT_EQ(box->icon(), c.icon);
        // The count is asserted first: it shows that no extra button exists, which the lookups
        // below would not notice.
        ASSERT_EQ(box->buttons().size(), qsizetype(c.shown.size())) << c.buttons.toInt();
        for (const auto& [standard, result] : c.shown)
            EXPECT_EQ(TMessageBoxDialogService::ResultOf(*box, box->button(standard)), result);
    }
}

TEST(MessageDialog, QuestionsRunTheirOwnDialog)
{
    TMessageBoxDialogService service;
    bool ran = false;
    // The service hands the question to the callback and returns what the callback answers; no
    // timer is needed because no modal dialog opens.
    const TQuestionAnswer answer = service.AskQuestion({"c", "m", {"a"}, {}, {}}, [&] {
        ran = true;
        return TQuestionAnswer{0, true, true};
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(answer.UseAsDefault);
}

TEST(MessageDialog, FileQuestionsUseQtsOwnDialogWithEveryField)
{
    const std::vector<TFileFilter> filters{{"Icons", {"*.ico"}}, {"Cursors", {"*.cur", "*.ani"}}};
    struct Case {
        TFileDialogKind kind;
        QFileDialog::FileMode mode;
        QFileDialog::AcceptMode accept;
    };
    const Case cases[] = {{TFileDialogKind::fkOpen, QFileDialog::ExistingFile, QFileDialog::AcceptOpen},
                          {TFileDialogKind::fkOpenMultiple, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen},
                          {TFileDialogKind::fkSave, QFileDialog::AnyFile, QFileDialog::AcceptSave},
                          {TFileDialogKind::fkFolder, QFileDialog::Directory, QFileDialog::AcceptOpen}};
    for (const Case& c : cases) {
        // The filter index counts from 1, so 2 selects "Cursors", the second of the two filters.
        const auto dialog =
            TMessageBoxDialogService::CreateFileDialog({"Pick", filters, 2, QDir::tempPath(), "x.ico", "ico", c.kind});
        EXPECT_EQ(dialog->windowTitle(), "Pick");
        EXPECT_EQ(dialog->fileMode(), c.mode);
        EXPECT_EQ(dialog->acceptMode(), c.accept);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->defaultSuffix(), "ico");
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
        if (c.kind != TFileDialogKind::fkFolder) {
            EXPECT_EQ(dialog->nameFilters(), QStringList({"Icons (*.ico)", "Cursors (*.cur *.ani)"}));
            EXPECT_EQ(dialog->selectedNameFilter(), "Cursors (*.cur *.ani)");
        }
    }
    // Index 7 lies beyond the two filters, and the dialog falls back to the first one.
    const auto outOfRange =
        TMessageBoxDialogService::CreateFileDialog({"Pick", filters, 7, {}, {}, {}, TFileDialogKind::fkOpen});
    EXPECT_EQ(outOfRange->selectedNameFilter(), "Icons (*.ico)");
}

// A view's column hint is protected; the width the column's texts need.
int ContentWidth(QTreeView& list, int column)
{
    // QTreeView narrows the access of this function, but its base class has it public. The call is
    // virtual, so the tree view's own calculation still runs.
    return static_cast<QAbstractItemView&>(list).sizeHintForColumn(column);
}

TEST(MessageDialog, TheFileListShowsSizeTypeAndDateWholeBesideTheName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The long name competes for width with the other columns, and 123456 bytes give the size
    // column a text of some length.
    for (const char* name : {"a picture with a long name.png", "b.ico"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(123456, 'x'));
    }
    const auto dialog = TMessageBoxDialogService::CreateFileDialog(
        {"Open", {{"All", {"*"}}}, 1, folder.path(), {}, {}, TFileDialogKind::fkOpen});
    dialog->setViewMode(QFileDialog::Detail);
    auto* model = dialog->findChild<QFileSystemModel*>();
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(model && list);
    // The folder is read in the background, so the spy has to be connected before the dialog is
    // shown. The count is checked before waiting because wait() only notices signals that arrive
    // after it starts.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog->show();
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
    QApplication::processEvents();
    // Column 0 is the name; 1 to 3 are size, type and date. Each must be at least as wide as its
    // contents, and a scroll maximum of 0 means that all columns fit without scrolling sideways.
    for (int column = 1; column < 4; ++column)
        EXPECT_GE(list->header()->sectionSize(column), ContentWidth(*list, column)) << column;
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
}

TEST(MessageDialog, AcceptedFileQuestionAnswersNamesAndIndex)
{
    const QString path = QDir::tempPath() + "/pick.ico";
    // The file has to exist, since a dialog in open mode does not accept a missing name.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TMessageBoxDialogService service;
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog; through the base pointer the
        // virtual call still reaches the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<TFileAnswer> answer =
        service.AskFile({"Open", {{"Icons", {"*.ico"}}}, 1, QDir::tempPath(), {}, {}, TFileDialogKind::fkOpen});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->FileNames, QStringList({path}));
    EXPECT_EQ(answer->FilterIndex, 1);

    // Closing the dialog counts as cancelling, which gives an empty answer rather than one with no
    // file names. This question also has no filters at all, although its index is 1.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(service.AskFile({"Open", {}, 1, QDir::tempPath(), {}, {}, TFileDialogKind::fkOpen}), std::nullopt);
}

TEST(MessageDialog, ColourQuestionsStartOnTheInitialColourAndCanBeCancelled)
{
    TMessageBoxDialogService service;
    const auto dialog = TMessageBoxDialogService::CreateColorDialog({QColor(10, 20, 30), TColorDialogMode::cmFull});
    EXPECT_EQ(dialog->currentColor(), QColor(10, 20, 30));
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));

    QTimer::singleShot(0, [] {
        auto* open = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(open, nullptr);
        // The chosen colour differs from the initial black, so the answer can't be just the
        // starting value handed back.
        open->setCurrentColor(QColor(200, 100, 50));
        open->accept();
    });
    EXPECT_EQ(service.AskColor({QColor(Qt::black), TColorDialogMode::cmSolidColors}), QColor(200, 100, 50));
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(service.AskColor({QColor(Qt::black), TColorDialogMode::cmFull}), std::nullopt);
}

} // namespace velto
