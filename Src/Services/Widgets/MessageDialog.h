#pragma once

#include "Services/Core/DialogService.h"

#include <map>
#include <memory>

class QAbstractButton;
class QColorDialog;
class QFileDialog;
class QMessageBox;

namespace velto {

// The program's dialog service: message boxes as QMessageBox with the task dialog's
// buttons and results, questions through their own dialog, colours and files through
// Qt's own colour and file dialogs. The box has no owner window, is application-modal
// and stays on top.
class TMessageBoxDialogService : public IDialogService {
public:
    int ShowMessage(const TMessageRequest& request) override;
    TQuestionAnswer AskQuestion(const TQuestionRequest& request,
                                const std::function<TQuestionAnswer()>& showDialog) override;
    std::optional<QColor> AskColor(const TColorRequest& request) override;
    std::optional<TFileAnswer> AskFile(const TFileRequest& request) override;
    // Through the dialog registered for the kind; without one the preset is confirmed.
    std::optional<TExportOptions> AskExportOptions(const TExportOptionsRequest& request) override;

    using TOptionsDialog = std::function<std::optional<TExportOptions>(const TExportOptionsRequest&)>;
    void SetOptionsDialog(TExportOptionsKind kind, TOptionsDialog dialog);

    // The box for a request, not yet shown.
    static std::unique_ptr<QMessageBox> CreateBox(const TMessageRequest& request);
    // The modal result of a button of such a box; mrNone for anything else.
    static int ResultOf(const QMessageBox& box, QAbstractButton* button);

    // The colour and file dialogs for a request, not yet shown, and what an accepted one
    // answers.
    static std::unique_ptr<QColorDialog> CreateColorDialog(const TColorRequest& request);
    static std::unique_ptr<QFileDialog> CreateFileDialog(const TFileRequest& request);
    static TFileAnswer AnswerOf(const QFileDialog& dialog, const TFileRequest& request);
    // "Icons (*.ico *.icl)": the text a type entry shows.
    static QString FilterText(const TFileFilter& filter);

private:
    static void FitDetailColumns(QFileDialog& dialog);

    std::map<TExportOptionsKind, TOptionsDialog> FOptionsDialogs;
};

} // namespace velto
