/*
 * Shows coordinates in the status bar. TStatusBarManager attaches itself to the coordinate
 * subject, turns each notification into three texts and passes them to its TStatusPanel widgets,
 * which repaint only when their text changes. The Qt status bar owns the panels while the manager
 * holds guarded pointers, so either side may go first.
 */
#include "MainWindow/StatusBarManager.h"

#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/ToolSeam.h"

#include <QPainter>
#include <QStatusBar>

namespace velto {

TStatusPanel::TStatusPanel(int Index, int Width, QWidget* Parent) : QWidget(Parent), FIndex(Index)
{
    setObjectName(QStringLiteral("StatusPanel%1").arg(Index));
    setFixedWidth(Width);
    setMinimumHeight(16);
}

void TStatusPanel::SetText(const QString& Text)
{
    if (Text == FText)
        return;
    FText = Text;
    update();
}

void TStatusPanel::SetImages(const TPngImageList* Images)
{
    FImages = Images;
    update();
}

QImage TStatusPanel::Image() const
{
    // Panel 2, for example, takes image 11 + 2 = 13.
    return FImages ? FImages->Image(TStatusBarManager::FirstImage + FIndex) : QImage();
}

void TStatusPanel::paintEvent(QPaintEvent*)
{
    // The fourth panel paints nothing, and without an image list the text is not drawn either.
    if (!FImages || FIndex > 2)
        return;
    QPainter painter(this);
    const QImage image = Image();
    if (!image.isNull())
        painter.drawImage(0, 2, image);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(15, 0, width() - 15, height()), Qt::AlignLeft | Qt::AlignVCenter, FText);
}

TStatusBarManager::TStatusBarManager()
{
    if (SubjectMngr)
        SubjectMngr->FCoordinateChanged->Attach(this);
}

TStatusBarManager::~TStatusBarManager()
{
    // Detaching keeps the subject from notifying a destroyed observer; the subject manager itself
    // may already be gone.
    if (SubjectMngr)
        SubjectMngr->FCoordinateChanged->Detach(this);
    for (auto& panel : FPanels)
        delete panel.data();
}

void TStatusBarManager::SetBar(QStatusBar* Bar)
{
    FBar = Bar;
    if (!Bar)
        return;
    for (int i = 0; i < 4; ++i) {
        FPanels[size_t(i)] = new TStatusPanel(i, PanelWidths[i], Bar);
        // Passes on a list set before the bar existed; SetImages reaches panels made earlier, so
        // the two calls work in either order.
        FPanels[size_t(i)]->SetImages(FImgLst);
        Bar->addWidget(FPanels[size_t(i)]);
    }
}

void TStatusBarManager::SetImages(const TPngImageList* Images)
{
    FImgLst = Images;
    for (auto& panel : FPanels)
        if (panel && panel->Index() < 3)
            panel->SetImages(Images);
}

TStatusPanel* TStatusBarManager::Panel(int Index) const
{
    return Index >= 0 && Index < 4 ? FPanels[size_t(Index)].data() : nullptr;
}

void TStatusBarManager::UpdateObserver(TSubject* Subject)
{
    // One observer method serves all subjects, so the sender is told apart by its address.
    if (SubjectMngr && Subject == SubjectMngr->FCoordinateChanged.get())
        RefreshCoordiantes(*SubjectMngr->FCoordinateChanged);
}

void TStatusBarManager::RefreshCoordiantes(const TCoordinateChangedSubject& Subject)
{
    // Texts left empty clear their panels: all three when the pointer is out of scope, the start
    // and size ones when no button is down or there is no tool.
    QString texts[3];
    if (!Subject.FOutOfScope) {
        texts[0] = QStringLiteral("%1, %2").arg(Subject.FStop.X).arg(Subject.FStop.Y);
        const ITool* tool = AppContext && AppContext->ToolMngr ? AppContext->ToolMngr->Tool() : nullptr;
        if (Subject.FIsMouseDown && tool) {
            // The tool decides whether a start point or a size means anything for its gesture.
            if (tool->HasAnchor())
                texts[1] = QStringLiteral("%1, %2").arg(Subject.FStart.X).arg(Subject.FStart.Y);
            if (tool->HasWidth())
                texts[2] = QStringLiteral("%1 x %2").arg(Subject.FSize.X).arg(Subject.FSize.Y);
        }
    }
    for (int i = 0; i < 3; ++i)
        if (FPanels[size_t(i)])
            FPanels[size_t(i)]->SetText(texts[i]);
}

} // namespace velto
