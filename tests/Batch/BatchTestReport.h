#pragma once

#include "Batch/BatchProcess.h"
#include "Batch/BatchReport.h"
#include "Formats/MultiImageIO.h"

#include <QStringList>

#include <functional>

namespace velto::test {

// A result window that records what the job tells it, as the log would read.
class TRecordingReport : public IBatchReport {
public:
    void SetMax(int Value) override { Max = Value; }
    void StepIt() override
    {
        ++Steps;
        if (OnStep)
            OnStep(Steps);
    }
    bool IsCanceled() const override { return Canceled; }
    void ShowBlocking() override { ++Shown; }
    void AddFile(const QString& FileName) override { Lines << QStringLiteral("file ") + FileName; }
    void AddResult(TMsgDlgType ResType, const QString& FileName, const QString& Msg) override
    {
        Lines << QString::number(int(ResType)) + QLatin1Char(' ') + FileName + QStringLiteral(" - ") + Msg;
    }
    void CancelToClose() override { ++Closed; }

    int Max = -1;
    int Steps = 0;
    int Shown = 0;
    int Closed = 0;
    bool Canceled = false;
    QStringList Lines;
    std::function<void(int Steps)> OnStep;
};

// A job whose result window is a recorder kept by the test, with the document formats
// registered.
struct TRecordedJob {
    TRecordedJob() { RegisterDocumentFormats(); }
    TRecordingReport Report;
    TBatchProcess Process{[this] { return &Report; }};
};

} // namespace velto::test
