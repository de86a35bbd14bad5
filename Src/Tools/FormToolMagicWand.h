#pragma once

#include "Services/Widgets/BaseForm.h"
#include "Tools/FormToolSel.h"

#include <memory>

class QLabel;

namespace velto {

class TGDITrackBarEdit;

// The magic wand's option panel: the mode buttons and the colour tolerance, kept in
// the selection tools' section.
class TfrmToolMagicWand : public TfrmTransparent {
    Q_OBJECT
public:
    explicit TfrmToolMagicWand(QWidget* parent = nullptr);
    ~TfrmToolMagicWand() override;

    void FormCreate() override;
    // Writes the mode and the tolerance back.
    void FormDestroy();
    void SetTheme() override;

    int GetTolerance() const;
    TSelectionType SelectionType() const { return Modes.Mode(); }

    TSelectionModeButtons Modes;
    QLabel* lblTolerance = nullptr;
    TGDITrackBarEdit* barTolerance = nullptr;
    QLabel* lblPercent = nullptr;

private:
    std::unique_ptr<TFrmToolSelectionSetting> Setting;
};

} // namespace velto
