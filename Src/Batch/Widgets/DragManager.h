#pragma once

#include "Platform/GPBitmap.h"
#include "Workspace/DragSeam.h"

#include <QObject>

#include <optional>

namespace velto {

class TfrmCanvas;

// The routes of the program's own drags: files of the Explorer, frames of a document
// window's side bar and a canvas's floating selection, dropped on a canvas, a side bar,
// the Layers list or the empty work space. Each route works on the current document
// window, which the drop handler made the target. Stateless; it is the context's drag
// manager while it lives.
class TDragManager : public QObject, public IDragManager {
    Q_OBJECT
public:
    explicit TDragManager(QObject* Parent = nullptr);
    ~TDragManager() override;

    // The Explorer's first selected picture as floating pixels at (0, 0) of the current
    // frame, fitted with the paste option.
    void ExplorerToSelection() override;
    // The Explorer's first selected file as the current document's selection mask.
    void ExplorerToMask() override;
    // The Explorer's selected files imported into the current document.
    void ExplorerToSidebar() override;
    // The Explorer's selected files opened.
    void ExplorerToWorkspace() override;
    // The floating pixels of the canvas Source move to (X, Y) of ToWindow's frame. The
    // source keeps them until the target holds them.
    void SelectionToSelection(QObject* Source, TfrmCanvas* ToWindow, int X, int Y) override;
    // The floating selection of FromWindow as a new layered image.
    void SelectionToWorkspace(TfrmCanvas* FromWindow) override;
    // The selected frame of the side bar's window as floating pixels on Win's frame.
    void SidebarToSelection(QObject* FromSidebar, TfrmCanvas* Win) override;
    // The selected frame of one side bar's window added to the other's document.
    void SidebarToSidebar(QObject* FromSidebar, QObject* ToSidebar) override;
    // The selected frame of the side bar's window as a new layered image.
    void SidebarToWorkspace(QObject* FromSidebar) override;

    // The document window whose side bar or canvas is Control; none otherwise.
    static TfrmCanvas* GetWindow(const QObject* Control);

private:
    // Merges the current document's floating selection into its frame and clears the
    // selection, each recording its own step when it acts.
    static void ClearSelection();
    // Bitmap fitted to the current frame with the paste option; none when the question
    // or the Import dialog was cancelled.
    static std::optional<TGPBitmap> Fit(TGPBitmap& Bitmap);
    // Bitmap as the current document's floating pixels at (X, Y) over a rectangular
    // mask; the move tool, when active, takes them up.
    static void Place(const TGPBitmap& Bitmap, int X, int Y);
};

} // namespace velto
