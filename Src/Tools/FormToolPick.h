#pragma once

#include "Services/Widgets/BaseForm.h"

#include <cstdint>

class QCheckBox;
class QLabel;

namespace velto {

class TGDIColor;

// The pickers' option panel: the colour under the pointer as a swatch and as A, R, G, B
// and H, S, B numbers. With Ignore Alpha the colour is taken opaque. The colour a picker
// delivers is the swatch's.
class TfrmToolPick : public TfrmTransparent {
    Q_OBJECT
public:
    explicit TfrmToolPick(QWidget* parent = nullptr);

    void FormCreate() override;
    // Shows an ARGB colour.
    void SetColor(uint32_t Color);
    // A transparent swatch and "-" for the six colour numbers; the alpha keeps its text.
    void NoColor();
    uint32_t Color() const;

    TGDIColor* colColor = nullptr;
    QLabel *lblRed = nullptr, *lblGreen = nullptr, *lblBlue = nullptr, *lblHue = nullptr, *lblSat = nullptr,
           *lblBright = nullptr, *lblAlpha = nullptr;
    QLabel *lblR = nullptr, *lblG = nullptr, *lblB = nullptr, *lblH = nullptr, *lblS = nullptr, *lblBr = nullptr,
           *lblA = nullptr;
    QCheckBox* cbIgnoreAlpha = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace velto
