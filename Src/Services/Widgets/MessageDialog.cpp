#include "Services/Widgets/MessageDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace velto {

namespace {

QMessageBox::StandardButton StandardButtonOf(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::mbOK:
        return QMessageBox::Ok;
    case TMsgDlgBtn::mbYes:
        return QMessageBox::Yes;
    case TMsgDlgBtn::mbNo:
        return QMessageBox::No;
    case TMsgDlgBtn::mbCancel:
        return QMessageBox::Cancel;
    case TMsgDlgBtn::mbRetry:
        return QMessageBox::Retry;
    case TMsgDlgBtn::mbClose:
        return QMessageBox::Close;
    default:
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

const TMsgDlgBtn AllShownButtons[] = {TMsgDlgBtn::mbOK,     TMsgDlgBtn::mbYes,   TMsgDlgBtn::mbNo,
                                      TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbClose};

} // namespace

std::unique_ptr<QMessageBox> TMessageBoxDialogService::CreateBox(const TMessageRequest& request)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(request.Caption);
    box->setIcon(IconOf(request.DlgType));
    // The message is the box's main text, shown literally: file names may hold "<".
    box->setTextFormat(Qt::PlainText);
    box->setText(request.Message);
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    QMessageBox::StandardButtons buttons;
    for (TMsgDlgBtn button : request.Buttons)
        buttons |= StandardButtonOf(button);
    if (buttons == QMessageBox::NoButton)
        buttons = QMessageBox::Ok;
    box->setStandardButtons(buttons);
    if (!request.Buttons.empty())
        if (QAbstractButton* first = box->button(StandardButtonOf(request.Buttons.front())))
            box->setDefaultButton(qobject_cast<QPushButton*>(first));
    return box;
}

int TMessageBoxDialogService::ResultOf(const QMessageBox& box, QAbstractButton* button)
{
    if (!button)
        return mrNone;
    for (TMsgDlgBtn candidate : AllShownButtons)
        if (box.button(StandardButtonOf(candidate)) == button)
            return ModalResultOf(candidate);
    return mrNone;
}

int TMessageBoxDialogService::ShowMessage(const TMessageRequest& request)
{
    const std::unique_ptr<QMessageBox> box = CreateBox(request);
    box->exec();
    return ResultOf(*box, box->clickedButton());
}

TQuestionAnswer TMessageBoxDialogService::AskQuestion(const TQuestionRequest& request,
                                                      const std::function<TQuestionAnswer()>& showDialog)
{
    Q_UNUSED(request);
    return showDialog ? showDialog() : TQuestionAnswer();
}

} // namespace velto
