#pragma once

#include <functional>
#include <memory>

namespace velto {

// A cancellable progress window as long work below the widgets layer sees it. The
// widgets layer installs the factory; without one there is no window and nothing
// can be cancelled.
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    virtual void SetMax(int Value) = 0;
    virtual void StepIt() = 0;
    virtual bool IsCanceled() const = 0;
    // Shows the window and keeps input away from the program's other windows until the
    // window is released; returns at once. A batch job's result window ends the blocking
    // with CancelToClose and stays open.
    virtual void ShowBlocking() = 0;
};

using TProgressWindowFactory = std::function<std::unique_ptr<IProgressWindow>()>;
void SetProgressWindowFactory(TProgressWindowFactory Factory);
// A new window, or none when no factory is installed.
std::unique_ptr<IProgressWindow> CreateProgressWindow();

} // namespace velto
