#pragma once

#include <QString>

#include <memory>

namespace velto {

class TExportParam;
class TVTMultiImage;

// One document window as the file road works with it.
class IDocumentWindow {
public:
    virtual ~IDocumentWindow() = default;
    // The full path of the window's file; an untitled window gives its untitled caption,
    // which is never an absolute path.
    virtual QString GetCaptionHint() const = 0;
    virtual TVTMultiImage* GetImage() const = 0;
    virtual void SetImage(std::unique_ptr<TVTMultiImage> Value) = 0;
    virtual bool GetModified() const = 0;
    virtual void SetModified(bool Value) = 0;
    // Composes the whole document into the canvas; with Flush repaints it.
    virtual void Render(bool Flush) = 0;
    // Every frame keeps the zoom that fits it into the window.
    virtual void ZoomFitAll() = 0;
    // Rebuilds the thumbnails of the document's frames.
    virtual void FillSidebar() = 0;
    // The canvas takes the selected frame's stored zoom.
    virtual void ZoomFromImage() = 0;
    // True until the first export that gave the window its file name.
    virtual bool FirstExportImage() const = 0;
    virtual void SetFirstExportImage(bool Value) = 0;
    // Whether the window told the user that a picture format merges the layers.
    virtual bool WasLayerWarningDisplayed() const = 0;
    virtual void SetLayerWarningDisplayed(bool Value) = 0;
    // The options of the window's last successful export; none at first.
    virtual const TExportParam* ExporterParam() const = 0;
    virtual void SetExporterParam(std::unique_ptr<TExportParam> Value) = 0;
};

// The list of open document windows and the current one.
class IDocumentWindows {
public:
    virtual ~IDocumentWindows() = default;
    // Opens an empty window for a full path, untitled for an empty name; it becomes the
    // current window. False when no window could be made.
    virtual bool New(const QString& Name) = 0;
    virtual IDocumentWindow* Selected() const = 0;
    virtual int GetCount() const = 0;
    // In the window order; none outside it.
    virtual IDocumentWindow* GetWindow(int Index) const = 0;
    virtual void Select(int Index) = 0;
    // The current window takes Name as its path and caption.
    virtual void Rename(const QString& Name) = 0;
    // Hides the main window and every visible floating panel, and shows them again.
    virtual void HideVelto() = 0;
    virtual void ShowVelto() = 0;
};

} // namespace velto
