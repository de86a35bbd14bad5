#pragma once

#include "Processing/Widgets/FormPreviewBase.h"

class QCheckBox;
class QLabel;

namespace velto {

class TGDITrackBarEdit;

// "Add Noise": an amount of 0 to 600 and monochromatic noise; it opens at 0, colour
// noise, every time.
class TfrmNoise : public TfrmPreviewBase {
    Q_OBJECT
public:
    explicit TfrmNoise(QWidget* parent = nullptr);

    void Apply(bool Preview) override;

    QLabel* lblAmount = nullptr;
    TGDITrackBarEdit* barAmount = nullptr;
    QCheckBox* cbMono = nullptr;
};

} // namespace velto
