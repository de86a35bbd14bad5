/*
 * Collects the messages of a batch job in a coloured log and counts its steps on a progress bar
 * and the taskbar. Text is inserted at once through one open edit block, while scrolling and the
 * taskbar value wait for UpdateView on the next turn of the event loop. CancelToClose is the
 * single turning point of a run: the last StepIt reaches it by itself, but after a cancel the job
 * has to call it. Until then Cancel stays true and the window refuses to close.
 */
#include "Batch/Widgets/FormBatchResult.h"

#include "Services/Core/Language.h"
#include "Services/Widgets/FormSetting.h"
#include "Services/Widgets/TaskbarProgress.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace velto {

// The range of 0 to 0 shows a busy bar until SetMax gives the number of steps.
TfrmBatchProcess::TfrmBatchProcess() : TfrmBase(QStringLiteral("frmBatchProcess"))
{
    setWindowTitle(QStringLiteral("Batch Process"));
    setSizeGripEnabled(true);
    setMinimumSize(300, 300);
    resize(634, 383);
    auto* layout = new QVBoxLayout(this);
    reResult = new QPlainTextEdit(this);
    reResult->setObjectName(QStringLiteral("reResult"));
    reResult->setReadOnly(true);
    reResult->setUndoRedoEnabled(false);
    reResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    reResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reResult->setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    layout->addWidget(reResult, 1);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel1);
    auto* bottom = new QHBoxLayout;
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 0);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    bottom->addWidget(ProgressBar, 1);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    Components().Add(btnCancel);
}

TfrmBatchProcess::~TfrmBatchProcess()
{
    // An edit block still open here belongs to lines whose UpdateView has not run yet; it is
    // closed while the document exists.
    if (FAppending)
        FAppend.endEditBlock();
    SetTaskbarProgressState(TTaskBarProgressState::tbpsNone);
}

void TfrmBatchProcess::FormCreate()
{
    TfrmBase::FormCreate();
    txtWarning = Lang.ReadMessage(QStringLiteral("msgWarning"), QStringLiteral("Warning: "));
    txtSuccess = Lang.ReadMessage(QStringLiteral("msgSuccess"), QStringLiteral("Success: "));
    txtError = Lang.ReadMessage(QStringLiteral("msgError"), QStringLiteral("Error: "));
    txtProcessing = Lang.ReadMessage(QStringLiteral("msgProcessing"), QStringLiteral("Processing: "));
    SetTaskbarProgressState(TTaskBarProgressState::tbpsNormal);
}

void TfrmBatchProcess::FormClose(TCloseAction& action)
{
    // Closing waits for the job to end.
    if (ProgressBar->isVisible() || Cancel) {
        action = TCloseAction::caNone;
        return;
    }
    SetTaskbarProgressState(TTaskBarProgressState::tbpsNone);
    action = TCloseAction::caFree;
}

void TfrmBatchProcess::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // CancelToClose hides and shows the window again, so this event can come more than once; the
    // size setting is made on the first one only.
    if (!SizeSetting)
        SizeSetting = std::make_unique<TFormSetting>(this, false);
}

// A negative count gives a range of 0 to 0, yet FFileCount keeps the value as given.
void TfrmBatchProcess::SetMax(int Value)
{
    FFileCount = Value;
    ProgressBar->setRange(0, std::max(Value, 0));
}

void TfrmBatchProcess::ShowBlocking()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void TfrmBatchProcess::AppendLine(const QString& Text, const QColor& Color)
{
    if (!FAppending) {
        FAppend = QTextCursor(reResult->document());
        FAppend.movePosition(QTextCursor::End);
        FAppend.beginEditBlock();
        FAppending = true;
    }
    QTextCharFormat format;
    format.setForeground(Color);
    // An empty first line leaves the document empty, so isEmpty cannot tell it from no line at
    // all. The block's user state of 1 marks a line as written: after AppendLine("") the next call
    // sees the 1 and starts a new block, which keeps the blank line.
    if (!reResult->document()->isEmpty() || FAppend.block().userState() == 1)
        FAppend.insertBlock();
    FAppend.block().setUserState(1);
    FAppend.insertText(Text, format);
    ScheduleViewUpdate();
}

void TfrmBatchProcess::ScheduleViewUpdate()
{
    // One queued update serves all lines and steps of this turn; later calls find the flag set and
    // return.
    if (FViewPending)
        return;
    FViewPending = true;
    QTimer::singleShot(0, this, [this] { UpdateView(); });
}

void TfrmBatchProcess::UpdateView()
{
    // CancelToClose calls this directly, perhaps with a timer still queued. The later call then
    // finds FAppending false and does not end the edit block twice.
    FViewPending = false;
    if (FAppending) {
        FAppending = false;
        FAppend.endEditBlock();
    }
    QScrollBar* bar = reResult->verticalScrollBar();
    bar->setValue(bar->maximum());
    // Once the bar is hidden the taskbar state has been reset, and a late update must not set a
    // value again. The total is at least 1, so it is never zero.
    if (!ProgressBar->isHidden())
        SetTaskbarProgressValue(uint64_t(std::max(ProgressBar->value(), 0)), uint64_t(std::max(FFileCount, 1)));
}

// Writes a blank line and then, for the second of five files, "2/5 Processing: name ...". The
// number counts calls of this method, not steps of the bar.
void TfrmBatchProcess::AddFile(const QString& FileName)
{
    const QColor text = palette().color(QPalette::WindowText);
    AppendLine(QString(), text);
    ++CurrFileCount;
    AppendLine(QString::number(CurrFileCount) + QLatin1Char('/') + QString::number(FFileCount) + QLatin1Char(' ') +
                   txtProcessing + FileName + QStringLiteral(" ..."),
               text);
}

// A type without a case of its own, such as mtInformation, is logged as a success. mtCustom is for
// messages about the whole run: FileName is ignored and a blank line sets the text apart.
void TfrmBatchProcess::AddResult(TMsgDlgType ResType, const QString& FileName, const QString& Msg)
{
    QColor color = palette().color(QPalette::WindowText);
    QString prefix = txtSuccess;
    switch (ResType) {
    case TMsgDlgType::mtWarning:
        color = WarningColor();
        prefix = txtWarning;
        break;
    case TMsgDlgType::mtError:
        color = ErrorColor();
        prefix = txtError;
        break;
    case TMsgDlgType::mtCustom:
        color = WarningColor();
        break;
    default:
        break;
    }
    if (ResType == TMsgDlgType::mtCustom) {
        AppendLine(QString(), color);
        AppendLine(Msg, color);
    } else {
        AppendLine(QStringLiteral("      ") + prefix + FileName + QStringLiteral(" - ") + Msg, color);
    }
}

void TfrmBatchProcess::StepIt()
{
    // The value stops at the maximum. With a maximum of 3 the third step ends the run; with a
    // maximum of 0 the first one does. A cancelled run is not ended here, so it cannot be reported
    // as completed.
    ProgressBar->setValue(std::min(ProgressBar->value() + 1, ProgressBar->maximum()));
    ScheduleViewUpdate();
    if (ProgressBar->value() >= ProgressBar->maximum() && !FIsCanceld)
        CancelToClose();
}

void TfrmBatchProcess::CancelToClose()
{
    // Cancel doubles as the guard for a single ending: a job may call this after the last StepIt
    // already has, and the closing message still appears once.
    if (!Cancel)
        return;
    Cancel = false;
    btnCancel->setEnabled(true);
    btnCancel->setText(Lang.ReadMessage(QStringLiteral("msgClose"), QStringLiteral("Close")));
    AddResult(TMsgDlgType::mtCustom, QString(),
              FIsCanceld ? Lang.ReadMessage(QStringLiteral("msgCancelled"), QStringLiteral("Operation cancelled!"))
                         : Lang.ReadMessage(QStringLiteral("msgComplete"), QStringLiteral("Operation completed!")));
    ProgressBar->hide();
    SetTaskbarProgressState(TTaskBarProgressState::tbpsNone);
    // The window stays as an ordinary one; the modality changes only while hidden.
    if (isVisible() && windowModality() != Qt::NonModal) {
        // Hiding and showing may move the window, so its place is taken before and put back.
        const QRect place = geometry();
        hide();
        setWindowModality(Qt::NonModal);
        setGeometry(place);
        show();
    }
    reResult->setFocus();
    UpdateView();
}

void TfrmBatchProcess::btnCancelClick()
{
    if (Cancel) {
        // The job stops after the current file or item and then closes the run.
        FIsCanceld = true;
        // The button is disabled until CancelToClose enables it again as "Close".
        btnCancel->setEnabled(false);
        return;
    }
    close();
}

} // namespace velto
