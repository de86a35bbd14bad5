#pragma once

#include "Processing/Widgets/FormPreviewBase.h"

class QCheckBox;
class QLabel;

namespace velto {

class TGDITrackBarEdit;

// "Brightness and Contrast": brightness and contrast of -100 to 100 and the legacy
// contrast; it opens at 0, 0 and the standard contrast every time.
class TfrmContrast : public TfrmPreviewBase {
    Q_OBJECT
public:
    explicit TfrmContrast(QWidget* parent = nullptr);

    void Apply(bool Preview) override;

    QLabel* lblBri = nullptr;
    QLabel* lblCon = nullptr;
    TGDITrackBarEdit* barBri = nullptr;
    TGDITrackBarEdit* barCon = nullptr;
    QCheckBox* cbLegacy = nullptr;
};

} // namespace velto
