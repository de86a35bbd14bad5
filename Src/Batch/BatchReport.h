#pragma once

#include "Services/Core/DialogService.h"
#include "Services/Core/ProgressWindow.h"

#include <QString>

namespace velto {

// The result window as a batch job sees it, used on the user-interface thread only. The
// progress part counts files: SetMax is the number of files, StepIt ends one, IsCanceled
// tells that the user pressed Cancel. ShowBlocking keeps the program's other windows
// from input while the job runs; CancelToClose ends that blocking and the running state
// (the button becomes "Close", the bar goes), and the window stays open for the user.
class IBatchReport : public IProgressWindow {
public:
    void SetFileCount(int Count) { SetMax(Count); }
    // The processing line of the next file.
    virtual void AddFile(const QString& FileName) = 0;
    // One result line: a warning, an error, a success (any other type) or, for
    // mtCustom, an empty line and the message alone.
    virtual void AddResult(TMsgDlgType ResType, const QString& FileName, const QString& Msg) = 0;
    virtual void CancelToClose() = 0;
};

} // namespace velto
