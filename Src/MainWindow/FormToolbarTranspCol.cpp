/*
 * Lets the user choose the transparent colour of an image strip from a stretched colour chart, a
 * palette list or the colour dialog. All three routes end in SetSelectedColor, which sets the
 * swatch, updates the warning and, for a frame with a palette, selects the closest entry in the
 * list. That selection calls back into SetSelectedColor through ItemClicked, and the cycle ends
 * when the selected entry already has the wanted colour. SetFrame belongs before the first colour
 * is set, since both the warning and the palette come from the frame.
 */
#include "MainWindow/FormToolbarTranspCol.h"

#include "Model/GDIUtils.h"
#include "Model/VTImage.h"
#include "Processing/ColorChart.h"
#include "Services/Core/DialogService.h"
#include "Tools/CursorManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDIList.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/SwatchesManager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace velto {

namespace {

// OR-ing this in sets alpha to 255 and keeps the rest: 0x00336699 becomes 0xFF336699.
constexpr uint32_t Opaque = 0xFF000000u;

} // namespace

TColorChartView::TColorChartView(QWidget* parent) : QWidget(parent), FChart(TColorChart::Create()) {}

void TColorChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), FChart.Image());
}

void TColorChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    int x = 0;
    int y = 0;
    const QPoint at = event->position().toPoint();
    // The chart is drawn stretched, so PixelOf needs the widget's present size to turn the pointer
    // position into a chart pixel. When it returns false, nothing is emitted.
    if (TColorChart::PixelOf(at.x(), at.y(), width(), height(), x, y))
        emit Picked(FChart.ScanLine(y)[x] | Opaque);
}

TfrmToobarTranspCol::TfrmToobarTranspCol() : TfrmDialog(QStringLiteral("frmToobarTranspCol"))
{
    setWindowTitle(QStringLiteral("Transparent Color"));
    setSizeGripEnabled(true);
    setMinimumSize(216, 178);
    resize(260, 300);
    auto* layout = new QVBoxLayout(this);
    auto* colorRow = new QHBoxLayout;
    lblColor = new QLabel(QStringLiteral("Transparent Color"), this);
    lblColor->setObjectName(QStringLiteral("lblColor"));
    colCol = new TGDIColor(this);
    colCol->setObjectName(QStringLiteral("colCol"));
    colCol->setFixedSize(40, 20);
    colCol->OnClick = [this](QObject*) { colColClick(); };
    colorRow->addWidget(lblColor);
    colorRow->addWidget(colCol);
    colorRow->addStretch();
    layout->addLayout(colorRow);
    imgColors = new TColorChartView(this);
    imgColors->setObjectName(QStringLiteral("imgColors"));
    imgColors->setMinimumSize(100, 60);
    // The pick cursor is optional; without a context or cursor manager the chart keeps the
    // ordinary pointer.
    if (AppContext && AppContext->CursorMngr)
        imgColors->setCursor(AppContext->CursorMngr->GetCursor(TCusrsorMngr::CursorSlot(QStringLiteral("PICK"))));
    connect(imgColors, &TColorChartView::Picked, this, [this](uint32_t Color) { imgColorsMouseDown(Color); });
    lstColors = new TGDIList(this);
    lstColors->setObjectName(QStringLiteral("lstColors"));
    lstColors->SetItemType(TItemType::itMediumThumb);
    lstColors->SetAlwaysSelected(true);
    lstColors->OnItemClicked = [this](QObject*, int, Qt::MouseButton) { ItemClicked(); };
    // Chart and list have the same stretch in the layout and take turns; the chart shows until
    // SetFrame decides.
    lstColors->hide();
    layout->addWidget(imgColors, 1);
    layout->addWidget(lstColors, 1);
    auto* warningRow = new QHBoxLayout;
    imgWarning = new QLabel(this);
    imgWarning->setObjectName(QStringLiteral("imgWarning"));
    imgWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    lblWarning = new QLabel(QStringLiteral("The color is used in the image"), this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    // The row keeps its height while hidden, so the dialog does not jump.
    for (QLabel* part : {imgWarning, lblWarning}) {
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
        part->hide();
    }
    warningRow->addWidget(imgWarning);
    warningRow->addWidget(lblWarning, 1);
    layout->addLayout(warningRow);
    layout->addLayout(CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel")));
    Components().Add(lblColor);
    Components().Add(lblWarning);
}

void TfrmToobarTranspCol::SetFrame(const TVTImage& Frame)
{
    FFrame = &Frame;
    lstColors->Clear();
    // The flag and the palette object are both checked, because the entries are read through the
    // pointer below.
    const bool palette = Frame.HasPalette() && Frame.FPalette;
    imgColors->setVisible(!palette);
    lstColors->setVisible(palette);
    if (!palette)
        return;
    // Entries are stored opaque so that they compare equal to the colours SelectColor is given,
    // which are made opaque too.
    for (const uint32_t entry : Frame.FPalette->Entries())
        lstColors->AddBatch(std::make_unique<TGDIListItemColor>(entry | Opaque));
    lstColors->RefreshScrolbar();
    lstColors->DrawItems();
}

uint32_t TfrmToobarTranspCol::GetSelectedColor() const
{
    return colCol->ColorARGB();
}

void TfrmToobarTranspCol::SetSelectedColor(uint32_t Color)
{
    colCol->SetColorARGB(Color);
    // Tests the colour as passed in, before a palette entry replaces it; if one does, the nested
    // call tests that entry's colour and sets the warning anew.
    const bool used = FFrame && TGDIBitmap::IsColorUsed(FFrame->FBitmap, Color);
    imgWarning->setVisible(used);
    lblWarning->setVisible(used);
    // With black selected nowhere yet and closest to 0xFF010101, the black entry gets selected and
    // ItemClicked calls back with 0xFF000000. Its closest entry is black itself, now selected, so
    // SelectColor returns at once. An empty palette has no closest colour and is left out.
    if (FFrame && FFrame->HasPalette() && FFrame->FPalette && FFrame->FPalette->Count() > 0)
        SelectColor(FFrame->FPalette->GetClosestColor(Color) | Opaque);
}

void TfrmToobarTranspCol::SelectColor(uint32_t Color)
{
    // This early return is what ends the cycle between SetSelectedColor, SelectColor and
    // ItemClicked; without it they would call each other without end.
    const std::vector<TGDIListItem*> selected = lstColors->Selected();
    if (!selected.empty())
        if (const auto* item = dynamic_cast<const TGDIListItemColor*>(selected.front()); item && item->Color() == Color)
            return;
    // Of several equal entries the first is taken; if none matches, the selection stays as it was.
    for (int i = 0; i < lstColors->GetCount(); ++i)
        if (const auto* item = dynamic_cast<const TGDIListItemColor*>(lstColors->GetItem(i));
            item && item->Color() == Color) {
            lstColors->HandleSelection(i);
            // Carries the new selection to the swatch and the warning, as a click on the entry
            // would.
            ItemClicked();
            lstColors->DrawItems();
            lstColors->update();
            return;
        }
}

void TfrmToobarTranspCol::imgColorsMouseDown(uint32_t Color)
{
    SetSelectedColor(Color | Opaque);
}

void TfrmToobarTranspCol::colColClick()
{
    // With a palette only its entries may be chosen, so the free colour dialog stays closed.
    if (FFrame && FFrame->HasPalette())
        return;
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    const std::optional<QColor> chosen =
        dialogs->AskColor({QColor::fromRgb(GetSelectedColor() | Opaque), TColorDialogMode::cmSolidColors});
    // A cancelled dialog gives no colour, and the swatch keeps the one it had.
    if (chosen)
        SetSelectedColor(chosen->rgb() | Opaque);
}

void TfrmToobarTranspCol::ItemClicked()
{
    // Reads the selection and not a clicked index, so SelectColor can call this as well as the
    // list.
    const std::vector<TGDIListItem*> selected = lstColors->Selected();
    if (selected.empty())
        return;
    if (const auto* item = dynamic_cast<const TGDIListItemColor*>(selected.front()))
        SetSelectedColor(item->Color());
}

} // namespace velto
