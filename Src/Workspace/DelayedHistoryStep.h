#pragma once

#include "Model/History.h"
#include "Model/ObserverBase.h"
#include "Services/Core/Timer.h"
#include "Workspace/HistoryManager.h"

#include <QString>

namespace velto {

class TfrmCanvas;
class TVTImage;

// One undo step recorded after a pause: a run of changes to the same thing (an opacity
// drag, palette-entry rewrites) becomes one step once the user has stopped for the
// interval. The step belongs to the window (and frame) it was held for and is recorded
// there whichever window is current by then.
//
// It is recorded early, before anything else can come in between: the history manager
// flushes it before it records, undoes, redoes or restores, and it flushes itself when
// another window becomes current or the window selects another frame or layer. A step
// whose window closed or whose frame left the document is dropped unrecorded.
class TDelayedHistoryStep : public IPendingHistoryStep, public IObserver {
public:
    TDelayedHistoryStep(QString SectionName, QString KeyName, THistoryType HistType, int Interval = 500);
    ~TDelayedHistoryStep() override;
    TDelayedHistoryStep(const TDelayedHistoryStep&) = delete;
    TDelayedHistoryStep& operator=(const TDelayedHistoryStep&) = delete;

    // Holds the step for that window and frame and starts the pause afresh. A step held
    // for another window or frame is recorded first.
    void Hold(TfrmCanvas& Window, TVTImage* Frame);
    // Records the held step now, if there is one and its window and frame still exist.
    void Flush() override;
    bool IsHeld() const { return FWindow != nullptr; }
    TfrmCanvas* Window() const { return FWindow; }
    TVTImage* Frame() const { return FFrame; }
    const TTimer& Timer() const { return FTimer; }

    void UpdateObserver(TSubject* Subject) override;

private:
    // Forgets the held step without recording it.
    void Drop();
    bool WindowAlive() const;
    bool FrameAlive() const;

    QString FSection;
    QString FKey;
    THistoryType FType;
    TTimer FTimer;
    TfrmCanvas* FWindow = nullptr;
    TVTImage* FFrame = nullptr;
    // The manager the step is registered with while it is held.
    THistoryManager* FManager = nullptr;
};

} // namespace velto
