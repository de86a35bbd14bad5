#pragma once

#include "Processing/Widgets/FormPreviewBase.h"

class QLabel;

namespace velto {

class TGDITrackBarEdit;

// "Gaussian Blur": one radius, 0 to 50, 0 at every opening.
class TfrmGaussBlur : public TfrmPreviewBase {
    Q_OBJECT
public:
    explicit TfrmGaussBlur(QWidget* parent = nullptr);

    void FormCreate() override;
    void Apply(bool Preview) override;
    void cbPreviewClick() override;
    // A slow preview (Preview on, all frames, or a frame over 256 pixels either way)
    // hears the slider 500 ms after its last move, and shows the busy cursor; otherwise
    // every move counts at once.
    void SetOptimization();
    bool Optimized() const { return FOptimized; }
    int Radius() const;

    QLabel* lblRadius = nullptr;
    TGDITrackBarEdit* barRadius = nullptr;

private:
    bool FOptimized = false;
};

} // namespace velto
