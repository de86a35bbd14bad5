#pragma once

#include <QRect>
#include <QString>

#include <vector>

class QMdiArea;
class QObject;
class QWidget;

namespace velto {

// A panel of a dock site: its visibility and a spare tag that hiding the program uses.
class IDockPanel {
public:
    virtual ~IDockPanel() = default;
    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool Visible) = 0;
    virtual int Tag() const = 0;
    virtual void SetTag(int Tag) = 0;
};

// A dock site; a floating one has a floating form with bounds.
class IDockSite {
public:
    virtual ~IDockSite() = default;
    virtual bool IsFloating() const = 0;
    virtual QRect FloatingBounds() const = 0;
    virtual void MoveFloating(int Left, int Top) = 0;
    virtual std::vector<IDockPanel*> Panels() const = 0;
};

// The list of open windows inside the Window menu; the main window hands one to the
// window manager (TWindowManager::SetMenu), which keeps it filled.
class IWindowListMenu {
public:
    virtual ~IWindowListMenu() = default;
    virtual void Fill() = 0;
};

// The main window as the workspace reaches it.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // The form, named "frmMain".
    virtual QWidget* Form() const = 0;
    // Runs one of its actions by name ("actSave", "actNew", "actZoomIn", ...).
    virtual void ExecuteAction(const QString& Name) = 0;
    virtual void SetCaption(const QString& Caption) = 0;
    // The work-space panel the document windows live in.
    virtual QMdiArea* WorkSpace() const = 0;
    // The bar "ToolProperties" the current tool's option panel shows in.
    virtual QWidget* ToolProperties() const = 0;
    // The work space's drop handlers: files and frames dropped on the empty work space.
    virtual bool WorkSpaceDragOver(QObject* Source, Qt::KeyboardModifiers Shift) = 0;
    virtual void WorkSpaceDragDrop(QObject* Source, Qt::KeyboardModifiers Shift) = 0;
    virtual std::vector<IDockSite*> DockSites() const = 0;
    virtual void SetVisible(bool Visible) = 0;
    // The whole desktop over every screen; its left or top may be negative.
    virtual QRect DesktopBounds() const = 0;
    virtual bool IsOnlyInstance() const = 0;
    virtual void ShowPreferences(const QString& Category) = 0;
    // Whether the Histogram's dock panel shows.
    virtual bool HistogramVisible() const = 0;
};

} // namespace velto
