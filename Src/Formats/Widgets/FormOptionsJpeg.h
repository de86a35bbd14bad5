#pragma once

#include "Formats/Widgets/FormOptions.h"

class QLabel;
class QPushButton;

namespace velto {

class TGDITrackBarEdit;

// "Jpeg Options": the quality, 1 to 100.
class TfrmOptionsJpeg : public TfrmOptions {
    Q_OBJECT
public:
    TfrmOptionsJpeg();

    QLabel* lblQuality;
    TGDITrackBarEdit* barQuality;
    QPushButton* btnReset;

protected:
    void SetOptions(const TExportOptions& Options) override;
    void GetOptions(TExportOptions& Options) const override;
};

// The quality row both JPEG dialogs share: the label above, the slider with its
// number box (1 to 100, 95 at first) and "Reset" beside it.
void CreateQualityRow(TfrmOptions& Form, QBoxLayout& Layout, QLabel*& Label, TGDITrackBarEdit*& Bar,
                      QPushButton*& Reset);

} // namespace velto
