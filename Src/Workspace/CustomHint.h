#pragma once

#include <QPoint>
#include <QString>

#include <memory>

class QLabel;

namespace velto {

// A small hint window shown below the mouse pointer, in the palette's tool-tip colours.
class TCustomHint {
public:
    TCustomHint();
    ~TCustomHint();
    TCustomHint(const TCustomHint&) = delete;
    TCustomHint& operator=(const TCustomHint&) = delete;

    // Shows Hint 20 pixels below the pointer's global position (taken from the mouse
    // event that calls it), or hides the window for an empty text or with ShowHint
    // off. Calling it on every move makes the hint follow the pointer.
    void ActivateHint(const QPoint& GlobalPos);
    void Hide();

    QString GetHint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = Value; }
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    // The hint window, created at the first showing; none before.
    QLabel* Window() const { return HintWnd.get(); }

private:
    std::unique_ptr<QLabel> HintWnd;
    QString FHint;
    bool FShowHint = true;
};

} // namespace velto
