#include "Services/Widgets/MessageDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto {

using enum TMsgDlgBtn;

namespace {

// Clicks the button with the given text in the next message box that opens.
void ClickWhenShown(const QString& text)
{
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            if (box->standardButton(button) != QMessageBox::NoButton && button->text().remove('&') == text) {
                button->click();
                return;
            }
        box->reject();
    });
}

} // namespace

TEST(MessageDialog, YesNoCancelShowsThreeButtonsAndReturnsTheirResults)
{
    TMessageBoxDialogService service;
    SetDialogService(&service);
    const std::pair<const char*, int> presses[] = {{"Yes", mrYes}, {"No", mrNo}, {"Cancel", mrCancel}};
    for (const auto& [text, result] : presses) {
        ClickWhenShown(text);
        EXPECT_EQ(ShowMessageDlg("Save changes to a<b>.ico?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel),
                  result)
            << text;
    }
    SetDialogService(nullptr);

    const auto box = TMessageBoxDialogService::CreateBox(
        {"Velto", "Save changes to a<b>.ico?", TMsgDlgType::mtConfirmation, MessageBoxButtons(mbYes | mbNo | mbCancel)});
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
    const Case cases[] = {
        {mbAbort | mbRetry | mbIgnore | mbOK,
         TMsgDlgType::mtError,
         {{QMessageBox::Ok, mrOk}, {QMessageBox::Retry, mrRetry}},
         QMessageBox::Critical},
        {mbAbort | mbIgnore, TMsgDlgType::mtWarning, {{QMessageBox::Ok, mrOk}}, QMessageBox::Warning},
        {mbClose | mbHelp, TMsgDlgType::mtInformation, {{QMessageBox::Close, mrClose}}, QMessageBox::Information},
        {mbOK | mbCancel, TMsgDlgType::mtCustom, {{QMessageBox::Ok, mrOk}, {QMessageBox::Cancel, mrCancel}},
         QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        const auto box = TMessageBoxDialogService::CreateBox({"Velto", "m", c.type, MessageBoxButtons(c.buttons)});
        EXPECT_EQ(box->icon(), c.icon);
        ASSERT_EQ(box->buttons().size(), qsizetype(c.shown.size())) << c.buttons.toInt();
        for (const auto& [standard, result] : c.shown)
            EXPECT_EQ(TMessageBoxDialogService::ResultOf(*box, box->button(standard)), result);
    }
}

TEST(MessageDialog, QuestionsRunTheirOwnDialog)
{
    TMessageBoxDialogService service;
    bool ran = false;
    const TQuestionAnswer answer = service.AskQuestion({"c", "m", {"a"}}, [&] {
        ran = true;
        return TQuestionAnswer{0, true, true};
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(answer.UseAsDefault);
}

} // namespace velto
