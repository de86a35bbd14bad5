#pragma once

#include "Model/ObserverBase.h"
#include "Services/Widgets/BaseForm.h"
#include "Workspace/ZoomBase.h"

class QAction;
class QComboBox;
class QLabel;
class QToolButton;

namespace velto {

class TPngImageList;
class TfrmCanvas;

// Suspends a window's selection outline while the object lives, unless the window shows
// its quick mask: a zoom re-renders once, without the outline of the old zoom.
class TOutlineSuspension {
public:
    explicit TOutlineSuspension(TfrmCanvas* Window);
    ~TOutlineSuspension();
    TOutlineSuspension(const TOutlineSuspension&) = delete;
    TOutlineSuspension& operator=(const TOutlineSuspension&) = delete;

private:
    TfrmCanvas* FWindow;
    bool FOld = true;
};

// The zoom tool's option panel: zoom out, the zoom box, zoom in, actual pixels and fit.
// It follows the zoom of the selected window.
class TfrmToolZoom : public TfrmTransparent, public IObserver {
    Q_OBJECT
public:
    explicit TfrmToolZoom(QWidget* parent = nullptr);
    ~TfrmToolZoom() override;

    void FormCreate() override;
    void SetTheme() override;
    void UpdateObserver(TSubject* Subject) override;
    // The box shows the zoom; the buttons follow it.
    void ShowZoom();
    void UpdateButtons();
    // Applies the box's text; a refused text shows the zoom again.
    void ApplyText();

    TZoom Zoom;
    QLabel* lblZoom = nullptr;
    QLabel* lblView = nullptr;
    QToolButton* btnZoomOut = nullptr;
    QComboBox* cmbZoom = nullptr;
    QToolButton* btnZoomIn = nullptr;
    QToolButton* btnZoomOrig = nullptr;
    QToolButton* btnZoomFit = nullptr;
    QAction* actZoomOrig = nullptr;
    QAction* actZoomFit = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAction* AddAction(const char* Name, const QString& Caption, const QString& Hint);
    // Runs a zoom with the selected window's selection outline suspended.
    void RunZoom(void (TZoomBase::*Operation)());
    void SetImages(const TPngImageList& Images);
};

} // namespace velto
