#pragma once

#include "Processing/Widgets/FormPreviewBase.h"

class QLabel;

namespace velto {

class TGDITrackBarEdit;

// "Color Balance": red, green and blue each moved by -100 to 100 percent, between the
// colour it takes away and the one it adds; 0 at every opening.
class TfrmColBalance : public TfrmPreviewBase {
    Q_OBJECT
public:
    explicit TfrmColBalance(QWidget* parent = nullptr);

    void Apply(bool Preview) override;

    QLabel* lblCyan = nullptr;
    QLabel* lblRed = nullptr;
    QLabel* lblMagenta = nullptr;
    QLabel* lblGreen = nullptr;
    QLabel* lblYellow = nullptr;
    QLabel* lblBlue = nullptr;
    TGDITrackBarEdit* barRed = nullptr;
    TGDITrackBarEdit* barGreen = nullptr;
    TGDITrackBarEdit* barBlue = nullptr;
};

} // namespace velto
