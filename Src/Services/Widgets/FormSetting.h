#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace velto {

// The placement of one form in the settings store, section = the form's object name:
// "Left", "Top", "Width" and "Height" (the last two only for a resizable form),
// "MonNum", "MonLeft", "MonTop", "MonWidth", "MonHeight" for the monitor that showed it,
// and "Maximized" for the main window. Creating the object places the form; freeing it
// writes the placement.
class TFormSetting {
public:
    // A key that was never stored reads as this.
    static constexpr int MaxInt = 2147483647;

    TFormSetting(QWidget* frm, bool isMain);
    ~TFormSetting();
    TFormSetting(const TFormSetting&) = delete;
    TFormSetting& operator=(const TFormSetting&) = delete;

    // The main window starts maximized (True also without a store).
    bool IsMaximized() const { return FMaximized; }
    // The stored monitor no longer matches a connected one.
    bool InvalidMonitor() const { return FInvalidMonitor; }
    bool IsMain() const { return FIsMain; }

    // Monitor 0 is the primary screen, the others follow in the system's order; their
    // desktop rectangles.
    static std::vector<QRect> Monitors();

private:
    void CentreOnMonitor0();
    bool IsSizeable() const;

    QPointer<QWidget> FFrm;
    bool FIsMain;
    bool FMaximized = false;
    bool FInvalidMonitor = false;
};

} // namespace velto
