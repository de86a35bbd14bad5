#pragma once

#include "Services/Widgets/DockLayout.h"
#include "Services/Widgets/DockStyle.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QDockWidget;
class QMainWindow;
class QMenu;

namespace velto {

class TDockManager;
class TPngImageList;

// A button of a panel header, painted from the dock colours: the close cross or the
// menu arrow.
class TDockHeaderButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class TGlyph { gClose, gMenu };
    TDockHeaderButton(TDockManager& Manager, TGlyph Glyph, QWidget* Parent);
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TDockManager& FManager;
    TGlyph FGlyph;
};

// The title bar of a dock panel: header image, caption, the menu button while the
// panel has a header menu, and the close button. Mouse presses on it pass on to the
// dock widget, which moves the panel.
class TDockPanelHeader : public QWidget {
    Q_OBJECT
public:
    TDockPanelHeader(TDockManager& Manager, QDockWidget* Panel, int ImageIndex);

    int ImageIndex() const { return FImageIndex; }
    QMenu* Menu() const;
    // Shows the menu button while Menu is not null.
    void SetMenu(QMenu* Menu);
    QAbstractButton* MenuButton() const { return FMenuButton; }
    QAbstractButton* CloseButton() const { return FCloseButton; }
    // The focus is inside the panel.
    bool IsActive() const;
    // The header's background colour at the top edge.
    QColor BackgroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceButtons();

    TDockManager& FManager;
    QDockWidget* FPanel;
    int FImageIndex;
    QPointer<QMenu> FMenu;
    TDockHeaderButton* FMenuButton;
    TDockHeaderButton* FCloseButton;
};

// The panels of the main window around its document area: their headers, the colours
// of the two dock styles, the drag notifications, and the layout files, read and
// written from the live window. Corners belong to the side areas, so a layout is a
// row of left panels, a column of top panels, the document area and bottom panels, and
// right panels.
class TDockManager : public QObject {
    Q_OBJECT
public:
    explicit TDockManager(QMainWindow* Window);
    ~TDockManager() override;

    QMainWindow* Window() const { return FWindow; }
    // Takes a dock widget of the window as a panel, with its header.
    void AddPanel(QDockWidget* Panel, int ImageIndex);
    const std::vector<QDockWidget*>& Panels() const { return FPanels; }
    // The panel of a layout id "frmMain." plus the panel's name; none for another id.
    QDockWidget* PanelById(const QString& Id) const;
    QString PanelId(const QDockWidget* Panel) const;
    TDockPanelHeader* Header(const QDockWidget* Panel) const;

    // The header images (not owned); none draws no image.
    void SetImages(const TPngImageList* Images);
    const TPngImageList* Images() const { return FImages; }
    void SetHeaderMenu(QDockWidget* Panel, QMenu* Menu);

    // Selects a style's own colours; FixColors then adjusts them and ApplyColors paints.
    void SetDockStyle(TDockStyle Style);
    TDockStyle DockStyle() const { return FStyle; }
    TDockColors& Colors() { return FColors; }
    const TDockColors& Colors() const { return FColors; }
    void ApplyColors();

    // The panel's own shown state; a tab behind another is still shown.
    static bool PanelVisible(const QDockWidget* Panel);
    // Shown and not behind another tab of its group.
    bool IsOnScreen(const QDockWidget* Panel) const;

    // A panel's drag starts when its header is pressed and moved beyond the drag
    // distance, and ends at the release.
    std::function<void(QDockWidget*)> OnStartDock;
    std::function<void(QDockWidget*)> OnEndDock;

    // The program's own elements beside the sites: handed over after a file was read
    // and applied, and asked for while one is written.
    std::function<void(const std::vector<TLayoutElement>& AppInfo)> OnReadAppInfo;
    std::function<void(std::vector<TLayoutElement>& AppInfo)> OnWriteAppInfo;

    // Reads and checks the whole file first; false (nothing changed) for a missing,
    // unreadable or refused file.
    bool LoadFromFile(const QString& FileName);
    bool LoadFromText(const QByteArray& Text);
    // Through a temporary file and rename; false keeps the old file.
    bool SaveToFile(const QString& FileName);
    QByteArray SaveToText();
    // The live window as a layout (without the program's elements).
    TDockLayout CurrentLayout() const;
    // Panels the layout does not name stay where they are; unknown ids are ignored.
    void ApplyLayout(const TDockLayout& Layout);
    // Sizes the docked panels by the shares of the last layout; runs by itself once the
    // window has its size, until the user presses in the window.
    void ApplyShares();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TDrag {
        QPointer<QDockWidget> Panel;
        QPoint PressPos;
        bool Dragging = false;
    };

    QDockWidget* FirstPanel(const TDockZone& Zone) const;
    void PlaceArea(Qt::DockWidgetArea Area, const std::vector<const TDockZone*>& Zones, Qt::Orientation O);
    void FillZone(const TDockZone& Zone, QDockWidget* First);
    void ApplyVisibility(const TDockZone& Zone);
    void ShareZone(const TDockZone& Zone, QSize Extent);
    TDockZone PanelZone(QDockWidget* Panel) const;

    QMainWindow* FWindow;
    std::vector<QDockWidget*> FPanels;
    QHash<const QDockWidget*, TDockPanelHeader*> FHeaders;
    QHash<const QDockWidget*, QSize> FFloatSizes;
    QSize FSpaceFloatSize{382, 450};
    const TPngImageList* FImages = nullptr;
    TDockStyle FStyle = TDockStyle::dsVS2005;
    TDockColors FColors;
    TDrag FDrag;
    std::optional<TDockZone> FPendingShares;
};

} // namespace velto
