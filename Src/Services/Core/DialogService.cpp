/*
 * Routes message boxes through one installed service and supplies a scripted service that answers
 * from queues. ShowMessageDlg reduces the button set to what a box can show, builds the request
 * and passes it on, or logs the text when no service is installed. The scripted service records
 * each request before answering it, takes one queued answer per request in order, and falls back
 * to a fixed reply when the queue is empty.
 */
#include "Services/Core/DialogService.h"

#include <QDebug>

#include <algorithm>

namespace velto {

namespace {

IDialogService*& InstalledService()
{
    // The local static is initialised on first use, so code running during static initialisation
    // can already call this. Returning a reference lets SetDialogService assign through it.
    static IDialogService* service = nullptr;
    return service;
}

} // namespace

std::vector<TMsgDlgBtn> MessageBoxButtons(TMsgDlgButtons buttons)
{
    std::vector<TMsgDlgBtn> shown;
    // The order comes from this list and not from the flags: a set of No, Abort and Yes gives Yes,
    // No.
    for (TMsgDlgBtn button : {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel,
                              TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbClose})
        if (buttons.testFlag(button))
            shown.push_back(button);
    if (shown.empty())
        shown.push_back(TMsgDlgBtn::mbOK);
    return shown;
}

int ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::mbOK:
        return mrOk;
    case TMsgDlgBtn::mbCancel:
        return mrCancel;
    case TMsgDlgBtn::mbAbort:
        return mrAbort;
    case TMsgDlgBtn::mbRetry:
        return mrRetry;
    case TMsgDlgBtn::mbIgnore:
        return mrIgnore;
    case TMsgDlgBtn::mbYes:
        return mrYes;
    case TMsgDlgBtn::mbNo:
        return mrNo;
    case TMsgDlgBtn::mbClose:
        return mrClose;
    // All, NoToAll, YesToAll and Help have no modal result here and end as mrNone.
    default:
        return mrNone;
    }
}

IDialogService* DialogService()
{
    return InstalledService();
}

void SetDialogService(IDialogService* service)
{
    InstalledService() = service;
}

int ShowMessageDlg(const QString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons, QObject* form)
{
    Q_UNUSED(form);
    TMessageRequest request{QStringLiteral("Velto"), msg, dlgType, MessageBoxButtons(buttons)};
    IDialogService* service = DialogService();
    if (!service) {
        qWarning("Velto: %s", qPrintable(msg));
        // A caller that tests for a particular button, such as mrYes, takes this as not pressed.
        return mrNone;
    }
    return service->ShowMessage(request);
}

// The previous service is read before the body replaces it. Nested instances must be destroyed in
// reverse order, or the restored pointer may name one that is gone.
TScriptedDialogService::TScriptedDialogService() : FPrevious(DialogService())
{
    SetDialogService(this);
}

TScriptedDialogService::~TScriptedDialogService()
{
    SetDialogService(FPrevious);
}

int TScriptedDialogService::ShowMessage(const TMessageRequest& request)
{
    Messages.push_back(request);
    if (FButtons.empty())
        return request.Buttons.empty() ? mrNone : ModalResultOf(request.Buttons.front());
    const TMsgDlgBtn button = FButtons.front();
    // The scripted button is used up even when the box does not show it, so later answers stay in
    // step with later boxes.
    FButtons.pop_front();
    if (std::find(request.Buttons.begin(), request.Buttons.end(), button) == request.Buttons.end()) {
        ++Mismatches;
        return mrNone;
    }
    return ModalResultOf(button);
}

TQuestionAnswer TScriptedDialogService::AskQuestion(const TQuestionRequest& request,
                                                    const std::function<TQuestionAnswer()>& showDialog)
{
    Q_UNUSED(showDialog);
    Questions.push_back(request);
    // The default answer has Option 0 but Chosen false, which marks a dialog closed without a
    // choice.
    if (FAnswers.empty())
        return TQuestionAnswer();
    TQuestionAnswer answer = FAnswers.front();
    FAnswers.pop_front();
    // Valid options run from 0 to the number of choices minus 1: with three choices, 3 is a
    // mismatch. A question without choices rejects any scripted answer.
    if (answer.Option < 0 || answer.Option >= request.Choices.size()) {
        ++Mismatches;
        return TQuestionAnswer();
    }
    return answer;
}

std::optional<QColor> TScriptedDialogService::AskColor(const TColorRequest& request)
{
    ColorRequests.push_back(request);
    if (FColors.empty())
        return std::nullopt;
    // A queued none and an empty queue give the same result, a cancelled question.
    const std::optional<QColor> color = FColors.front();
    FColors.pop_front();
    return color;
}

std::optional<TFileAnswer> TScriptedDialogService::AskFile(const TFileRequest& request)
{
    FileRequests.push_back(request);
    if (FFiles.empty())
        return std::nullopt;
    const bool chosen = FFiles.front().has_value();
    // The answer is copied out before pop_front destroys the queue's element.
    TFileAnswer answer = chosen ? *FFiles.front() : TFileAnswer();
    FFiles.pop_front();
    if (!chosen)
        return std::nullopt;
    return answer;
}

std::optional<TExportOptions> TScriptedDialogService::AskExportOptions(const TExportOptionsRequest& request)
{
    OptionRequests.push_back(request);
    // An empty queue confirms the preset here instead of cancelling. To cancel, a none must be
    // queued.
    if (FOptionAnswers.empty())
        return request.Preset;
    std::optional<TExportOptions> answer = FOptionAnswers.front();
    FOptionAnswers.pop_front();
    return answer;
}

} // namespace velto
