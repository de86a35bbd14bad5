#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace velto {

class TSubject;

class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void UpdateObserver(TSubject* Subject) = 0;
};

// Observers are not owned: the list neither keeps them alive nor frees them.
class TSubject {
public:
    TSubject() = default;
    virtual ~TSubject() = default;
    TSubject(const TSubject&) = delete;
    TSubject& operator=(const TSubject&) = delete;

    // Appends unless already attached (identity of the pointer).
    void Attach(IObserver* Observer);
    // Removing an observer that is not attached does nothing.
    void Detach(IObserver* Observer);
    // Calls every observer in attach order. An observer may attach or detach others
    // (or itself) meanwhile: the walk goes over the list as it was at the start and
    // skips whoever was detached since; newcomers hear the next notification.
    void Notify();

    const std::vector<IObserver*>& Observers() const { return FObservers; }

private:
    std::vector<IObserver*> FObservers;
    // Bumped by every Detach, so a running Notify knows when to re-check membership.
    uint64_t FDetachCount = 0;
};

class TZoomChangedSubject : public TSubject {};
class TWindowSelectedSubject : public TSubject {};
class TWindowClosedSubject : public TSubject {};
class TImageChangedSubject : public TSubject {};
class TAllLayersChangedSubject : public TSubject {};
class TImageSelectedSubject : public TSubject {};
class TPaletteChangedSubject : public TSubject {};
class TWorkspaceChangedSubject : public TSubject {};

// The pointer data that tools publish and the status bar and Info panel show. Setting
// the fields does not notify; the tool calls Notify when it has set them.
class TCoordinateChangedSubject : public TSubject {
public:
    // The rendered view of the current document window (its canvas back buffer), or
    // none. Set by the window layer; without it CalcColors does nothing.
    using TBackBufferSource = std::function<const TGPBitmap*()>;

    void SetStart(const TPoint& Point);
    void SetStop(const TPoint& Point);
    void CalcAngle();
    void CalcColors();
    void SetBackBufferSource(TBackBufferSource Source) { FBackBufferSource = std::move(Source); }

    bool FIsMouseDown = false;
    TPoint FStart;
    TPoint FStop;
    TPoint FSize{1, 1};
    double FLength = 1;
    double FAngle = 0;
    int FR = 0;
    int FG = 0;
    int FB = 0;
    int FHue = 0;
    int FSat = 0;
    int FBr = 0;
    bool FOutOfScope = false;

private:
    void CalcSize();
    TBackBufferSource FBackBufferSource;
};

// The nine application-wide subjects, one per kind of change.
class TSubjectManager {
public:
    TSubjectManager();
    ~TSubjectManager();
    TSubjectManager(const TSubjectManager&) = delete;
    TSubjectManager& operator=(const TSubjectManager&) = delete;

    std::unique_ptr<TZoomChangedSubject> FZoomChanged;
    std::unique_ptr<TWindowSelectedSubject> FWindowSelected;
    std::unique_ptr<TCoordinateChangedSubject> FCoordinateChanged;
    std::unique_ptr<TWindowClosedSubject> FWindowClosed;
    std::unique_ptr<TImageChangedSubject> FImageChanged;
    std::unique_ptr<TAllLayersChangedSubject> FAllLayersChanged;
    std::unique_ptr<TImageSelectedSubject> FImageSelected;
    std::unique_ptr<TPaletteChangedSubject> FPaletteChanged;
    std::unique_ptr<TWorkspaceChangedSubject> FWorkspaceChanged;
};

// Created by the main window at start-up and freed at shut-down; none before and after.
extern TSubjectManager* SubjectMngr;

} // namespace velto
