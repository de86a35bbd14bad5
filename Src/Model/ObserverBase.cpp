/*
 * Delivers change notifications to attached observers and derives the pointer data that goes with
 * one of them. A subject notifies from a copy of its list, with a detach counter telling it when
 * that copy may be stale. In the coordinate subject the setters recompute size and length, and the
 * stop point also samples a colour from the back buffer; publishing takes a separate Notify.
 */
#include "Model/ObserverBase.h"

#include "Model/Convert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velto {

TSubjectManager* SubjectMngr = nullptr;

void TSubject::Attach(IObserver* Observer)
{
    // Refusing duplicates means an observer is called once per notification and a single Detach
    // removes it completely.
    if (Observer && std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end())
        FObservers.push_back(Observer);
}

void TSubject::Detach(IObserver* Observer)
{
    const auto it = std::find(FObservers.begin(), FObservers.end(), Observer);
    if (it == FObservers.end())
        return;
    FObservers.erase(it);
    ++FDetachCount;
}

void TSubject::Notify()
{
    // Attaching or detaching during the walk may reallocate or shift the live list, which would
    // break an iteration over it.
    const std::vector<IObserver*> snapshot = FObservers;
    const uint64_t detachCount = FDetachCount;
    for (IObserver* observer : snapshot) {
        // The search is skipped while nothing was detached. It compares pointers only, so an
        // observer freed after its Detach is not touched.
        if (FDetachCount != detachCount &&
            std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end())
            continue;
        observer->UpdateObserver(this);
    }
}

void TCoordinateChangedSubject::CalcSize()
{
    // Both end pixels count: from 3 to 7 is 5 wide, in either direction.
    FSize = {std::abs(FStop.X - FStart.X) + 1, std::abs(FStop.Y - FStart.Y) + 1};
}

void TCoordinateChangedSubject::SetStart(const TPoint& Point)
{
    FStart = Point;
    CalcSize();
    CalcAngle();
    FOutOfScope = false;
}

void TCoordinateChangedSubject::SetStop(const TPoint& Point)
{
    FStop = Point;
    CalcSize();
    CalcAngle();
    CalcColors();
    FOutOfScope = false;
}

void TCoordinateChangedSubject::CalcAngle()
{
    // Converting before subtracting keeps distant points from overflowing int. An offset of 3 and
    // 4 gives the length 5 + 1 = 6.
    const double dx = double(FStop.X) - FStart.X;
    const double dy = double(FStop.Y) - FStart.Y;
    // Two decimals, halves to the even digit, then the 1 that counts the start pixel.
    FLength = std::nearbyint(std::sqrt(dx * dx + dy * dy) * 100.0) / 100.0 + 1;
}

void TCoordinateChangedSubject::CalcColors()
{
    const TGPBitmap* buffer = FBackBufferSource ? FBackBufferSource() : nullptr;
    // Without a buffer the previous colour values stay.
    if (!buffer || buffer->IsNull())
        return;
    // A point outside the buffer reads as opaque black.
    uint32_t color = 0xFF000000u;
    if (FStop.X >= 0 && FStop.Y >= 0 && FStop.X < buffer->GetWidth() && FStop.Y < buffer->GetHeight())
        color = buffer->GetPixel(FStop.X, FStop.Y);
    FR = (color >> 16) & 0xFF;
    FG = (color >> 8) & 0xFF;
    FB = color & 0xFF;
    TConvertColor::RGBToHSB(FR, FG, FB, FHue, FSat, FBr);
}

TSubjectManager::TSubjectManager()
    : FZoomChanged(std::make_unique<TZoomChangedSubject>()),
      FWindowSelected(std::make_unique<TWindowSelectedSubject>()),
      FCoordinateChanged(std::make_unique<TCoordinateChangedSubject>()),
      FWindowClosed(std::make_unique<TWindowClosedSubject>()), FImageChanged(std::make_unique<TImageChangedSubject>()),
      FAllLayersChanged(std::make_unique<TAllLayersChangedSubject>()),
      FImageSelected(std::make_unique<TImageSelectedSubject>()),
      FPaletteChanged(std::make_unique<TPaletteChangedSubject>()),
      FWorkspaceChanged(std::make_unique<TWorkspaceChangedSubject>())
{
}

// Freed in the order of creation, which members by themselves would reverse.
TSubjectManager::~TSubjectManager()
{
    FZoomChanged.reset();
    FWindowSelected.reset();
    FCoordinateChanged.reset();
    FWindowClosed.reset();
    FImageChanged.reset();
    FAllLayersChanged.reset();
    FImageSelected.reset();
    FPaletteChanged.reset();
    FWorkspaceChanged.reset();
}

} // namespace velto
