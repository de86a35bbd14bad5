/*
 * Blurs the target frames with one radius from a slider and previews the result. SetOptimization
 * decides whether the preview counts as slow; this sets both how eagerly the slider reports its
 * moves and whether Apply shows the busy cursor. It is worked out when the form is created and
 * again when Preview is clicked.
 */
#include "Processing/Widgets/FormGaussBlur.h"

#include "Model/VTMultiImage.h"
#include "Processing/GaussBlur.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

#include <optional>

namespace velto {

namespace {

constexpr int LargeSide = 256;

} // namespace

TfrmGaussBlur::TfrmGaussBlur(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmGaussBlur"), parent)
{
    setWindowTitle(QStringLiteral("Gaussian Blur"));
    lblRadius = new QLabel(QStringLiteral("Radius"), ContentArea());
    lblRadius->setObjectName(QStringLiteral("lblRadius"));
    barRadius = new TGDITrackBarEdit(ContentArea());
    barRadius->setObjectName(QStringLiteral("barRadius"));
    barRadius->SetMax(50);
    barRadius->SetMin(0);
    barRadius->SetPosition(0);
    barRadius->setFixedSize(330, 24);
    barRadius->SetEditWidth(30);
    auto* row = new QHBoxLayout(ContentArea());
    row->addWidget(lblRadius);
    row->addWidget(barRadius);
    row->addStretch();
    Components().Add(lblRadius);
    barRadius->OnChange = [this](QObject*) { RefreshPreview(); };
    setFixedSize(440, 110);
}

void TfrmGaussBlur::FormCreate()
{
    TfrmPreviewBase::FormCreate();
    SetOptimization();
}

int TfrmGaussBlur::Radius() const
{
    return barRadius->GetPosition();
}

void TfrmGaussBlur::cbPreviewClick()
{
    // Comes first, so that a preview started by the base's step already runs with the new state.
    SetOptimization();
    TfrmPreviewBase::cbPreviewClick();
}

void TfrmGaussBlur::SetOptimization()
{
    const TfrmCanvas* window = Window();
    // With no canvas window or no selected frame the size plays no part, and the other two
    // conditions decide.
    const TVTImage* frame = window ? window->GetImage()->Selected() : nullptr;
    // The limit itself still counts as small: 256 x 256 is quick, 257 x 10 is slow.
    FOptimized = cbPreview->isChecked() || TImageCommand::AdjustAll() ||
                 (frame && (frame->GetWidth() > LargeSide || frame->GetHeight() > LargeSide));
    barRadius->SetContinousUpdate(!FOptimized);
}

void TfrmGaussBlur::Apply(bool Preview)
{
    // Built only when needed and destroyed at the end of the method, so the cursor covers the
    // redraw as well.
    std::optional<TBusyCursor> busy;
    if (FOptimized)
        busy.emplace();
    const int radius = Radius();
    ForEachTarget(Preview, [radius](TVTImage& frame, const TGPBitmap* mask) {
        if (mask)
            GBlurMask(frame.FBitmap, *mask, radius);
        else
            GBlur(frame.FBitmap, radius);
    });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
