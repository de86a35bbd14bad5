/*
 * Draws a drop or inner shadow on the target frames, with a live preview. The first show copies
 * the stored options into the controls and sets FActivated; before that, neither a changed control
 * nor Apply has any effect. From then on a change refreshes the preview, and Apply passes the
 * control values to the matching adjustment. For large targets FOptimized makes the sliders report
 * less often and puts up a busy cursor while drawing.
 */
#include "Processing/Widgets/FormShadow.h"

#include "Model/VTImage.h"
#include "Processing/Adjustment.h"
#include "Processing/Widgets/AlphaDialogParts.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Services/Widgets/ColorBox.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <optional>

namespace velto {

using namespace AlphaDialogParts;

TfrmShadow::TfrmShadow(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmShadow"), parent)
{
    setWindowTitle(QStringLiteral("Shadow"));
    QWidget* area = ContentArea();
    rbDrop = new QRadioButton(QStringLiteral("Drop Shadow"), area);
    rbDrop->setObjectName(QStringLiteral("rbDrop"));
    rbInner = new QRadioButton(QStringLiteral("Inner Shadow"), area);
    rbInner->setObjectName(QStringLiteral("rbInner"));
    rbDrop->setChecked(true);
    Components().Add(rbDrop);
    Components().Add(rbInner);
    lblColor = NewLabel(Components(), QStringLiteral("lblColor"), QStringLiteral("Color"), area);
    cbColor = new TColorBox(QStringLiteral("cbColor"), Components(), area);
    cbColor->setFixedWidth(150);
    lblColor->setBuddy(cbColor);
    lblSize = NewLabel(Components(), QStringLiteral("lblSize"), QStringLiteral("Size"), area);
    barSize = NewBar(QStringLiteral("barSize"), 0, 10, area);
    lblOpac = NewLabel(Components(), QStringLiteral("lblOpac"), QStringLiteral("Opacity"), area);
    // A change rather than an absolute opacity, hence the range on both sides of 0; the stored
    // default is -30.
    barOpac = NewBar(QStringLiteral("barOpac"), -100, 100, area);
    lblPosX = NewLabel(Components(), QStringLiteral("lblPosX"), QStringLiteral("X Position"), area);
    barPosX = NewBar(QStringLiteral("barPosX"), -100, 100, area);
    lblPosY = NewLabel(Components(), QStringLiteral("lblPosY"), QStringLiteral("Y Position"), area);
    barPosY = NewBar(QStringLiteral("barPosY"), -100, 100, area);

    auto* kinds = new QHBoxLayout;
    kinds->addWidget(rbDrop);
    kinds->addWidget(rbInner);
    kinds->addStretch();
    auto* grid = new QGridLayout(area);
    grid->addLayout(kinds, 0, 0, 1, 2);
    grid->addWidget(lblColor, 1, 0);
    grid->addWidget(cbColor, 1, 1, Qt::AlignLeft);
    int row = 2;
    for (auto [label, bar] : {std::pair{lblSize, barSize}, std::pair{lblOpac, barOpac}, std::pair{lblPosX, barPosX},
                              std::pair{lblPosY, barPosY}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(bar, row, 1);
        // The label's buddy is the edit box inside the bar, so keyboard focus goes to the number.
        label->setBuddy(bar->Edit());
        bar->OnChange = [this](QObject*) { ControlChanged(); };
        ++row;
    }
    grid->setColumnStretch(2, 1);
    connect(rbDrop, &QRadioButton::toggled, this, [this] { ControlChanged(); });
    connect(cbColor, &TColorBox::ColorChosen, this, [this] { ControlChanged(); });
    resize(400, 250);
}

// Saves on any way of closing. Without the test, a dialog never shown would overwrite the stored
// options with the controls' starting values.
TfrmShadow::~TfrmShadow()
{
    if (!FActivated)
        return;
    FSetting.Drop = rbDrop->isChecked();
    FSetting.Color = cbColor->ColorARGB();
    FSetting.Size = barSize->GetPosition();
    FSetting.Opac = barOpac->GetPosition();
    FSetting.XPos = barPosX->GetPosition();
    FSetting.YPos = barPosY->GetPosition();
}

void TfrmShadow::FormCreate()
{
    TfrmPreviewBase::FormCreate();
    SetOptimization();
}

void TfrmShadow::cbPreviewClick()
{
    // The mode is settled first, so that a preview started by the base call already finds the
    // right FOptimized.
    SetOptimization();
    TfrmPreviewBase::cbPreviewClick();
}

// Slow mode needs both a checked preview box and a large target; turning the preview off therefore
// restores continuous sliders. It is worked out at creation and at each click on the preview box,
// not at every change.
void TfrmShadow::SetOptimization()
{
    FOptimized = cbPreview->isChecked() && LargeTarget(LargeSide);
    for (TGDITrackBarEdit* bar : {barSize, barOpac, barPosX, barPosY})
        bar->SetContinousUpdate(!FOptimized);
}

void TfrmShadow::showEvent(QShowEvent* event)
{
    TfrmPreviewBase::showEvent(event);
    if (FActivated)
        return;
    (FSetting.Drop ? rbDrop : rbInner)->setChecked(true);
    cbColor->SetColorARGB(FSetting.Color);
    // The sliders clamp what the settings file holds.
    barSize->SetPosition(FSetting.Size);
    barOpac->SetPosition(FSetting.Opac);
    barPosX->SetPosition(FSetting.XPos);
    barPosY->SetPosition(FSetting.YPos);
    // Set after all the controls are filled, so that their change handlers stay quiet and one
    // refresh shows the complete set.
    FActivated = true;
    RefreshPreview();
}

void TfrmShadow::ControlChanged()
{
    if (FActivated)
        RefreshPreview();
}

void TfrmShadow::Apply(bool Preview)
{
    // Until the first show the controls hold starting values, not the user's options, so nothing
    // is drawn from them.
    if (!FActivated)
        return;
    // Declared outside the condition so that the cursor object lives until the function returns.
    std::optional<TBusyCursor> busy;
    if (FOptimized)
        busy.emplace();
    // Read once before the loop, so every target frame gets the same values.
    const bool drop = rbDrop->isChecked();
    const uint32_t color = cbColor->GetColor();
    const int opacity = barOpac->GetPosition(), size = barSize->GetPosition();
    const int x = barPosX->GetPosition(), y = barPosY->GetPosition();
    ForEachTarget(Preview, [&](TVTImage& frame, const TGPBitmap* mask) {
        if (drop)
            TAdjustment::Shadow(frame.FBitmap, mask, color, opacity, size, x, y);
        else
            TAdjustment::InnerShadow(frame.FBitmap, mask, color, opacity, size, x, y);
    });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
