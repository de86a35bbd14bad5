#pragma once

#include <QString>
#include <QWidget>

namespace velto::xvfb {

// What the X server, not Qt, says a window's property holds: xprop's line for it.
QString ServerProperty(const QWidget& window, const QString& property);

// Moves the server's pointer to a screen position, clicks and double-clicks there,
// through xdotool, so the window manager and the application see real input.
bool MovePointer(int x, int y);
bool DoubleClickPointer(int button = 1);
// Holds a button down, and lets it go, where the pointer is.
bool PressPointer(int button = 1);
bool ReleasePointer(int button = 1);
// Presses a button at one screen position, moves in steps to another and releases there.
bool DragPointer(const QPoint& from, const QPoint& to, int button = 1);

// The whole screen as the server shows it, saved as a PNG in the harness's shots folder
// of the build tree under the name given. Returns the saved path, empty on failure.
QString SaveScreenshot(const QString& name);

} // namespace velto::xvfb
