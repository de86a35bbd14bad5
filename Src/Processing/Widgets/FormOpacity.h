#pragma once

#include "Processing/Widgets/FormPreviewBase.h"

class QLabel;

namespace velto {

class TGDITrackBarEdit;

// "Opacity": the alpha of every visible pixel moved by -100 to 100 percent; fully
// transparent pixels stay so. 0 at every opening.
class TfrmOpacity : public TfrmPreviewBase {
    Q_OBJECT
public:
    explicit TfrmOpacity(QWidget* parent = nullptr);

    void Apply(bool Preview) override;

    QLabel* lblOpacity = nullptr;
    QLabel* lblPercent = nullptr;
    TGDITrackBarEdit* barOpacity = nullptr;
};

} // namespace velto
