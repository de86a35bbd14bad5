#pragma once

#include <QColor>
#include <QToolButton>

#include <cstdint>

class QMenu;

namespace velto {

// A tool button with a small triangle in its lower right corner; a left press in that
// corner opens the button's pop-up menu.
class TPngSpeedButtonCorner : public QToolButton {
    Q_OBJECT
public:
    explicit TPngSpeedButtonCorner(QWidget* parent = nullptr);

    bool GetArrow() const { return FArrow; }
    void SetArrow(bool Value);
    uint8_t GetArrowSize() const { return FArrowSize; }
    void SetArrowSize(uint8_t Value);
    uint8_t GetArrowDistance() const { return FArrowDistance; }
    void SetArrowDistance(uint8_t Value);
    QColor GetArrowColor() const { return FArrowColor; }
    void SetArrowColor(const QColor& Value);
    // On: a press also acts as the button's own press; a corner press triggers the
    // button once and then opens the menu. Off: a corner press only opens the menu,
    // and right and middle presses do nothing.
    bool GetExecuteOnPopup() const { return FExecuteOnPopup; }
    void SetExecuteOnPopup(bool Value) { FExecuteOnPopup = Value; }
    // Not owned.
    QMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu* Value) { FPopupMenu = Value; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool InCorner(const QPoint& pos) const;

    bool FArrow = true;
    uint8_t FArrowSize = 5;
    uint8_t FArrowDistance = 3;
    QColor FArrowColor;
    bool FExecuteOnPopup = true;
    QMenu* FPopupMenu = nullptr;
};

} // namespace velto
