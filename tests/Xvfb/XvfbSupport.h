#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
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

// Runs a command line (a tool and its arguments) for at most Seconds and gives its trimmed
// output; empty when it fails or runs out of time.
QString Run(const QStringList& Arguments, int Seconds = 10);
// Types a space-separated list of xdotool key names, DelayMs apart, and lets the
// program take them in.
void Keys(const QString& Keys, int DelayMs = 150);
// The first visible window whose title starts with Title (the desktop may add the
// program's name), waiting up to Seconds; empty when none shows.
QString WindowTitled(const QString& Title, int Seconds = 10);
// Whether no visible window titled so is left within three seconds.
bool Gone(const QString& Title);
// A window's client area's top left corner on the screen.
QPoint TopLeft(const QString& Window);

// Expects every visible control placed directly on Form to lie whole inside it; Name
// tells the failures apart.
void ExpectChildrenInside(const QWidget& Form, const QString& Name);

// The whole screen as the server shows it, saved as a PNG in the harness's shots folder
// of the build tree under the name given. Returns the saved path, empty on failure.
QString SaveScreenshot(const QString& name);

} // namespace velto::xvfb
