#pragma once

#include "Formats/WindowSeam.h"
#include "Model/DataType.h"
#include "Model/FileTypes.h"
#include "Model/ObserverBase.h"
#include "Model/VTMultiImage.h"
#include "Services/Core/Timer.h"
#include "Services/Widgets/BaseForm.h"
#include "Workspace/CaptionHint.h"
#include "Workspace/ZoomBase.h"

#include <QColor>
#include <QRect>

#include <array>
#include <memory>

class QAction;
class QComboBox;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace velto {

class TExportParam;
class TGDIAdvancedImage;
class TGDIList;
class TGPGraphics;

// "WindowColor" as a colour: a $00BBGGRR value, or a system colour reference (high
// byte $FF and an index) resolved from the application palette.
QColor WindowColorToQColor(uint32_t Value);

// The zoom view of a scrolling canvas.
class TAdvancedImageZoomView : public IZoomView {
public:
    explicit TAdvancedImageZoomView(TGDIAdvancedImage& Image) : FImage(Image) {}
    int GetZoom() const override;
    void SetZoom(int zoom) override;
    int GetHorzPosition() const override;
    int GetVertPosition() const override;
    void SetHorzPosition(int position) override;
    void SetVertPosition(int position) override;
    int GetClientWidth() const override;
    int GetClientHeight() const override;
    void SetZoomFit() override;
    void SetZoomOriginal() override;
    void SetAllowRepaint(bool allow) override;

private:
    TGDIAdvancedImage& FImage;
};

// The zoom operations bound to one document window's canvas.
class TZoomCanvas : public TZoomBase {
public:
    explicit TZoomCanvas(TGDIAdvancedImage& Image) : FView(Image) {}
    IZoomView* GetImage() const override { return &FView; }

private:
    mutable TAdvancedImageZoomView FView;
};

// The window of one open document: a local tool bar with a zoom box over the document,
// the side bar of frame thumbnails and the canvas, within a sub-window of the work
// space. It owns its document and holds the per-window state other parts read: the
// modified mark, automatic zoom, quick mask and the document's full path (the text of
// its caption tooltip).
class TfrmCanvas : public TfrmBase,
                   public IObserver,
                   public IImageWindow,
                   public IRenderTarget,
                   public IDocumentWindow {
    Q_OBJECT
public:
    // Local tool-bar positions, separators counted.
    enum TToolbarPosition {
        posNewImg = 0,
        posDelImg = 1,
        posImportImg = 2,
        posZoomOut = 4,
        posPlaceholder = 5,
        posZoomIn = 6,
        posAutoZoom = 8,
        posLocalGrid = 9,
        posLocalSidebar = 10,
        posCompressSeparator = 11,
        posCompress = 12,
        posCursorSeparator = 13,
        posHotSpot = 14,
        posTestCursor = 15,
        posFrameRate = 16,
        posAuthor = 17,
        posTranspCol = 18,
        ToolbarPositions = 19
    };

    explicit TfrmCanvas(QWidget* parent = nullptr);
    ~TfrmCanvas() override;

    void FormCreate() override;
    void FormClose(TCloseAction& action) override;
    // Asks about unsaved changes; whether the window may close.
    bool FormCloseQuery();

    TVTMultiImage* GetImage() const override { return FImage.get(); }
    void SetImage(std::unique_ptr<TVTMultiImage> Value) override;
    bool GetModified() const override { return FModified; }
    void SetModified(bool Value) override { FModified = Value; }
    int GetID() const { return FID; }
    void SetID(int Value) { FID = Value; }
    bool GetAutoZoom() const { return FAutoZoom; }
    void SetAutoZoom(bool Value);
    bool GetQuickMaskMode() const { return FQuickMaskMode; }
    void SetQuickMaskMode(bool Value);
    bool GetDrawSelection() const { return FDrawSelection; }
    void SetDrawSelection(bool Value) { FDrawSelection = Value; }
    QString GetCaptionHint() const override { return CapHint->GetHint(); }
    void SetCaptionHint(const QString& Value) { CapHint->SetHint(Value); }
    TCaptionHint& CaptionHint() const { return *CapHint; }
    bool WasLayerWarningDisplayed() const override { return FLayerWarning; }
    void SetLayerWarningDisplayed(bool Value) override { FLayerWarning = Value; }
    bool FirstExportImage() const override { return FFirstExportImage; }
    void SetFirstExportImage(bool Value) override { FFirstExportImage = Value; }
    // The options of the last successful export of this document; none at first.
    const TExportParam* ExporterParam() const override { return FExporterParam.get(); }
    // Frees the held options and keeps Value.
    void SetExporterParam(std::unique_ptr<TExportParam> Value) override;
    bool IsDown() const { return Down; }
    bool GetIsClosing() const { return IsClosing; }

    // The sub-window of the work space that holds this window, none before it has one.
    QMdiSubWindow* SubWindow() const;
    // Follows the pointer over the sub-window's title bar once the window is in one.
    void AttachSubWindow();
    // The label area of the sub-window's title bar, in its coordinates; empty without a
    // title bar.
    QRect TitleLabelRect() const;
    // The colour of the area around the image.
    void SetWindowColor(uint32_t Value);
    QColor WindowColor() const { return FWindowColor; }
    // Normal bounds kept while the window is a tab.
    QRect FNormalBounds;

    void ShowLocalToolbar(bool Show);
    void ShowSidebar(bool Show);
    // Rebuilds every thumbnail in document order, then RefreshSidebar.
    void FillSidebar() override;
    // Moves the side bar's selection to the selected frame and redraws the list.
    void RefreshSidebar();
    // Re-captions and redraws the selected frame's thumbnail.
    void ChangedSidebar();
    // A click on thumbnail Index makes its frame the selected one.
    void SidebarItemClicked(int Index);
    // The side bar moved a thumbnail: the frame follows, the window is modified.
    void ItemReordered(int OldIndex, int NewIndex);
    // The side bar of a layered document moved a layer.
    void LayerReordered(int OldIndex, int NewIndex);

    // Drops of our own drags: from the Explorer's file list, from a document side bar
    // and from a canvas. Shift is the keys held at the drop.
    bool CanvasDragOver(QObject* Source) const;
    void CanvasDragDrop(QObject* Source, Qt::KeyboardModifiers Shift);
    bool SidebarDragOver(QObject* Source) const;
    void SidebarDragDrop(QObject* Source, Qt::KeyboardModifiers Shift);
    void ShowGrid(bool Show);
    void RefreshGrid();
    void SetActions();
    // The compression command and the file type's items, with every action-state
    // refresh (SetActions).
    void UpdateActions();
    void FocusImage();
    void StartAnts(bool Run);
    bool AntsRunning() const { return TmrAnt.GetEnabled(); }

    void UpdateObserver(TSubject* Subject) override;

    // IImageWindow
    TVTImage* SelectedImage() override;
    std::vector<TVTImage*> Images() override;
    void Render() override { Render(true); }
    // IRenderTarget: the canvas's back buffer.
    TGPBitmap* BackBuffer() override;
    void ResizeCanvas(int Width, int Height) override;

    // Composes the whole document into the canvas; with Flush repaints it.
    void Render(bool Flush) override;
    // Composes only a rectangle of frame pixels; with Flush repaints it on the screen.
    void Render(const TGPRect& Rect, bool Flush);
    // The screen rectangle of a frame rectangle at the selected frame's zoom.
    TGPRect ScreenRect(const TGPRect& Rect) const;
    void ShowZoom();
    void ZoomChanged();
    void ZoomFit();
    void ZoomFitAll() override;
    void ZoomFromImage() override;
    TZoomCanvas& Zoom() const { return *FZoom; }

    // The road of the canvas's mouse events to the active tool, in client coordinates
    // of the canvas. While a button is held, moves and the release reach the tool
    // wherever the pointer is, and crossing the canvas's edge is a leave or an enter.
    void CanvasMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y, bool Double = false);
    void CanvasMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    void CanvasMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void CanvasMouseEnter();
    void CanvasMouseLeave();
    // The double click marks the press that comes with it.
    void CanvasDblClick();
    // A drag started on the canvas ended; NoTarget when nothing took it.
    void CanvasEndDrag(bool NoTarget);
    // The canvas's client area, where a held pointer counts as inside.
    void SetCanvasArea(const QRect& Area) { FCanvasArea = Area; }

    // The components.
    TGDIAdvancedImage* imgCanvas = nullptr;
    TGDIList* SideBar = nullptr;
    QToolBar* ActionToolBar1 = nullptr;
    QComboBox* cmbZoom = nullptr;
    QMenu* popColor = nullptr;
    std::array<QAction*, ToolbarPositions> ToolbarItems{};
    QAction* actNewImg = nullptr;
    QAction* actDelImg = nullptr;
    QAction* actImportImg = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actPlaceholder = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actAutoZoom = nullptr;
    QAction* actLocalGrid = nullptr;
    QAction* actLocalSidebar = nullptr;
    QAction* actCompress = nullptr;
    QAction* actHotSpot = nullptr;
    QAction* actTestCursor = nullptr;
    QAction* actFrameRate = nullptr;
    QAction* actAuthor = nullptr;
    QAction* actTranspCol = nullptr;
    QAction* actColorGray = nullptr;
    QAction* actColorBlack = nullptr;
    QAction* actColorCustom = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    QAction* AddAction(const QString& name, const QString& caption, const QString& hint, int image);
    void SelectSelf();
    void RunMainAction(const QString& name);
    void ShowTypeItems();
    void ColorChosen(uint32_t Value);
    void CompressExecute();
    void CreateEmptyMaskIfNeeded();
    void AntsTick();
    void CreateCanvas();
    // The side bar, in the row it shares with the canvas.
    QWidget* CreateSidebar();
    void DetachSidebar();
    QObject* SidebarImage() const;
    void SetCompressionIndicators(bool Allow);
    void SetSidebarReorder(bool Layers);
    // Whether the side bar holds one thumbnail for each of the document's frames, in order.
    bool SidebarShowsDocument() const;
    // Selects the selected frame's thumbnail and redraws the side bar.
    void ShowSidebarSelection();
    // Redraws and repaints the thumbnail of frame Index.
    void RedrawThumbnail(int Index);
    void ApplyZoomText();
    void BeforePaint(TGPGraphics& Canvas);
    void CanvasScrolled();

    std::unique_ptr<TVTMultiImage> FImage;
    bool FModified = true;
    int FID = 0;
    bool FAutoZoom = true;
    bool FWasZoomFit = false;
    bool FAllowScrolPosRefresh = true;
    bool FQuickMaskMode = false;
    bool FDrawSelection = true;
    TFileTypes OldPreferedExtension = ftOther;
    std::unique_ptr<TCaptionHint> CapHint;
    bool FLayerWarning = false;
    bool FFirstExportImage = true;
    std::unique_ptr<TExportParam> FExporterParam;
    bool Down = false;
    bool IsClosing = false;
    bool IsConstructed = false;
    bool FPointerInside = false;
    bool FNextPressDouble = false;
    std::unique_ptr<TZoomCanvas> FZoom;
    QRect FCanvasArea;
    QColor FWindowColor;
    TTimer TmrAnt;
};

} // namespace velto
