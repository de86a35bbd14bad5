/*
 * Holds one history step back until a timer pause ends, then records it for the window and frame
 * it was held for. Hold stores the target, registers with the current history manager and restarts
 * the timer; Flush and Drop end the holding, with and without recording. Notifications about
 * windows and frames arrive in UpdateObserver, which can end it early. The target is kept as plain
 * pointers, so its existence is checked before anything is recorded.
 */
#include "Workspace/DelayedHistoryStep.h"

#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

namespace velto {

namespace {

std::vector<TSubject*> WatchedSubjects()
{
    if (!SubjectMngr)
        return {};
    return {SubjectMngr->FWindowSelected.get(), SubjectMngr->FImageSelected.get(), SubjectMngr->FWindowClosed.get()};
}

} // namespace

TDelayedHistoryStep::TDelayedHistoryStep(QString SectionName, QString KeyName, THistoryType HistType, int Interval)
    : FSection(std::move(SectionName)), FKey(std::move(KeyName)), FType(HistType)
{
    FTimer.SetInterval(Interval);
    FTimer.SetOnTimer([this] { Flush(); });
    for (TSubject* subject : WatchedSubjects())
        subject->Attach(this);
}

TDelayedHistoryStep::~TDelayedHistoryStep()
{
    // A step still held at this point is discarded, not recorded.
    Drop();
    for (TSubject* subject : WatchedSubjects())
        subject->Detach(this);
}

void TDelayedHistoryStep::Hold(TfrmCanvas& Window, TVTImage* Frame)
{
    if (IsHeld() && (FWindow != &Window || FFrame != Frame))
        Flush();
    FWindow = &Window;
    FFrame = Frame;
    if (FManager != HistoryMngr) {
        if (FManager)
            FManager->UnregisterPendingStep(this);
        FManager = HistoryMngr;
        if (FManager)
            FManager->RegisterPendingStep(this);
    }
    // Disabling first restarts the pause of a running timer.
    FTimer.SetEnabled(false);
    FTimer.SetEnabled(true);
}

void TDelayedHistoryStep::Drop()
{
    FTimer.SetEnabled(false);
    FWindow = nullptr;
    FFrame = nullptr;
    // The manager registered with is still the program's one, or gone with its panel.
    if (FManager && FManager == HistoryMngr)
        FManager->UnregisterPendingStep(this);
    FManager = nullptr;
}

bool TDelayedHistoryStep::WindowAlive() const
{
    // The order of the tests matters: FWindow may point to a freed window, so it must be found in
    // the manager's list before it is dereferenced.
    return FWindow && WinMngr && WinMngr->IndexOf(FWindow) >= 0 && !FWindow->GetIsClosing() && FWindow->GetImage();
}

bool TDelayedHistoryStep::FrameAlive() const
{
    // A null frame means the step is tied to the window alone. The search below dereferences
    // FWindow, so WindowAlive must have returned true first.
    if (!FFrame)
        return true;
    const TVTMultiImage& image = *FWindow->GetImage();
    for (int i = 0; i < image.GetImageCount(); ++i)
        if (image.GetImage(i) == FFrame)
            return true;
    return false;
}

void TDelayedHistoryStep::Flush()
{
    if (!IsHeld())
        return;
    TfrmCanvas* window = FWindow;
    TVTImage* frame = FFrame;
    // Evaluated before Drop, which clears the fields that both tests read.
    const bool alive = WindowAlive() && FrameAlive();
    // Forgotten before recording: the manager flushes its pending steps on the way.
    Drop();
    if (alive && HistoryMngr)
        HistoryMngr->AddToHistory(*window, frame, FSection, FKey, FType);
}

void TDelayedHistoryStep::UpdateObserver(TSubject* Subject)
{
    if (!IsHeld() || !SubjectMngr || !Subject)
        return;
    if (Subject == SubjectMngr->FWindowClosed.get()) {
        if (!WindowAlive())
            Drop();
    } else if (Subject == SubjectMngr->FWindowSelected.get()) {
        if (!WinMngr || WinMngr->Selected() != FWindow)
            Flush();
    } else if (Subject == SubjectMngr->FImageSelected.get()) {
        if (WindowAlive() && FWindow->GetImage()->Selected() != FFrame)
            Flush();
    }
}

} // namespace velto
