#pragma once

#include "Formats/Widgets/FormOptions.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace velto {

class TGDITrackBarEdit;

// "Jpeg2000 Options": lossless compression, or a quality of 1 to 100. The quality can
// be set only while lossless is off.
class TfrmOptionsJpeg2000 : public TfrmOptions {
    Q_OBJECT
public:
    TfrmOptionsJpeg2000();

    QCheckBox* cbLossless;
    QLabel* lblQuality;
    TGDITrackBarEdit* barQuality;
    QPushButton* btnReset;

    // The quality follows the lossless box.
    void Enabling();

protected:
    void SetOptions(const TExportOptions& Options) override;
    void GetOptions(TExportOptions& Options) const override;
    void showEvent(QShowEvent* event) override;
};

} // namespace velto
