#pragma once

#include "Batch/BatchReport.h"
#include "Services/Widgets/BaseForm.h"

#include <QColor>
#include <QTextCursor>

#include <memory>

class QFrame;
class QProgressBar;
class QPushButton;
class QPlainTextEdit;

namespace velto {

class TFormSetting;

// "Batch Process": the log of a batch job, its progress bar and one button that is
// "Cancel" while the job runs and "Close" afterwards. The window has no owner, cannot be
// closed while the bar shows and frees itself when closed.
class TfrmBatchProcess : public TfrmBase, public IBatchReport {
    Q_OBJECT
public:
    TfrmBatchProcess();
    ~TfrmBatchProcess() override;

    void FormCreate() override;
    void FormClose(TCloseAction& action) override;

    void SetMax(int Value) override;
    void StepIt() override;
    bool IsCanceled() const override { return FIsCanceld; }
    // Application-modal while the job runs; returns at once.
    void ShowBlocking() override;
    void AddFile(const QString& FileName) override;
    void AddResult(TMsgDlgType ResType, const QString& FileName, const QString& Msg) override;
    void CancelToClose() override;

    void btnCancelClick();

    // The colours of the log's lines.
    static QColor WarningColor() { return QColor(0, 0, 255); }
    static QColor ErrorColor() { return QColor(255, 0, 0); }

    QPlainTextEdit* reResult;
    QProgressBar* ProgressBar;
    QPushButton* btnCancel;
    QFrame* Bevel1;

    int FFileCount = 0;
    int CurrFileCount = 0;
    bool Cancel = true;
    bool FIsCanceld = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Lines go into one edit of the log until the event loop next turns, when the view is
    // brought up to date once: one layout, one scroll and one taskbar value for a whole
    // turn of lines, however many.
    void AppendLine(const QString& Text, const QColor& Color);
    void ScheduleViewUpdate();
    void UpdateView();

    QTextCursor FAppend;
    bool FAppending = false;
    bool FViewPending = false;

    QString txtWarning;
    QString txtSuccess;
    QString txtError;
    QString txtProcessing;
    std::unique_ptr<TFormSetting> SizeSetting;
};

} // namespace velto
