#pragma once

#include "Model/ObserverBase.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class QStatusBar;

namespace velto {

class TCoordinateChangedSubject;
class TPngImageList;

// One drawn panel of the status bar: image 11 + its index of the status image list
// at its left and top + 2, the text at left + 15. Setting its text repaints it, an
// empty one included.
class TStatusPanel : public QWidget {
    Q_OBJECT
public:
    TStatusPanel(int Index, int Width, QWidget* Parent);
    int Index() const { return FIndex; }
    const QString& Text() const { return FText; }
    void SetText(const QString& Text);
    void SetImages(const TPngImageList* Images);
    // The image this panel draws, null without an image list.
    QImage Image() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FIndex;
    QString FText;
    const TPngImageList* FImages = nullptr;
};

// Shows the pointer position, the gesture's start point and its size in the status
// bar from the coordinate-changed subject.
class TStatusBarManager : public IObserver {
public:
    // The first image of the panels in the status image list.
    static constexpr int FirstImage = 11;
    static constexpr int PanelWidths[4] = {75, 75, 75, 50};

    TStatusBarManager();
    ~TStatusBarManager() override;
    TStatusBarManager(const TStatusBarManager&) = delete;
    TStatusBarManager& operator=(const TStatusBarManager&) = delete;

    // Gives the bar its four panels; the first three are drawn here.
    void SetBar(QStatusBar* Bar);
    void SetImages(const TPngImageList* Images);
    void UpdateObserver(TSubject* Subject) override;
    void RefreshCoordiantes(const TCoordinateChangedSubject& Subject);

    TStatusPanel* Panel(int Index) const;

private:
    QPointer<QStatusBar> FBar;
    std::array<QPointer<TStatusPanel>, 4> FPanels;
    const TPngImageList* FImgLst = nullptr;
};

} // namespace velto
