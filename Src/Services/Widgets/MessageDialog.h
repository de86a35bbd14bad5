#pragma once

#include "Services/Core/DialogService.h"

#include <memory>

class QAbstractButton;
class QMessageBox;

namespace velto {

// The program's dialog service: message boxes as QMessageBox with the task dialog's
// buttons and results, questions through their own dialog. The box has no owner window,
// is application-modal and stays on top.
class TMessageBoxDialogService : public IDialogService {
public:
    int ShowMessage(const TMessageRequest& request) override;
    TQuestionAnswer AskQuestion(const TQuestionRequest& request,
                                const std::function<TQuestionAnswer()>& showDialog) override;

    // The box for a request, not yet shown.
    static std::unique_ptr<QMessageBox> CreateBox(const TMessageRequest& request);
    // The modal result of a button of such a box; mrNone for anything else.
    static int ResultOf(const QMessageBox& box, QAbstractButton* button);
};

} // namespace velto
