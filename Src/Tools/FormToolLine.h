#pragma once

#include "Model/BlendModes.h"
#include "Platform/GPPen.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"

#include <memory>
#include <vector>

class QComboBox;

namespace velto {

class TGDITrackBarEdit;

// The line and curve tools' options, section "FormToolLine". Indexes outside their
// lists read as the first entry, widths outside 1..100 as the nearest end.
class TFrmToolLineSetting : public TSetting {
public:
    TFrmToolLineSetting() : TSetting(QStringLiteral("FormToolLine")) {}

    TSettingProperty<int32_t> LineWidth{this, "LineWidth", 1};
    TSettingProperty<int32_t> StartCap{this, "StartCap", 0};
    TSettingProperty<int32_t> EndCap{this, "EndCap", 0};
    TSettingProperty<int32_t> DashStyle{this, "DashStyle", 0};
};

// The option panel of the line and curve tools: pen width, blend mode, dash style and
// the caps at the line's start and end, each list showing a picture of its entries.
class TfrmToolLine : public TfrmTransparent {
    Q_OBJECT
public:
    // The dash styles, in list order.
    enum TDashStyle { dsSolid = 0, dsDash = 1, dsDot = 2, dsDashDot = 3, dsDashDotDot = 4 };
    static constexpr int DashStyleCount = 5;
    static constexpr int CapCount = 7;

    explicit TfrmToolLine(QWidget* parent = nullptr);
    ~TfrmToolLine() override;

    void FormCreate() override;
    // Writes the controls into the section, so the next panel reads them.
    void FormDestroy();

    int GetLineWidth() const;
    TLineCap GetStartCap() const;
    TLineCap GetEndCap() const;
    int GetDashStyle() const;
    const TBlend& GetBlendMode() const { return *FBlendMode; }
    // A pen of the panel's width, caps and dash style.
    TGPPen CreatePen(uint32_t Color) const;

    // The cap of a list entry: flat, round, triangle and the square, round, diamond and
    // arrow anchors; flat for an index outside the list.
    static TLineCap CapOfEntry(int Index);
    // Dash and gap lengths in widths; solid (empty) for an index outside the list.
    static std::vector<float> DashPattern(int Style);

    TGDITrackBarEdit* barWidth = nullptr;
    QComboBox* cmbBlendModes = nullptr;
    QComboBox* cmbStyle = nullptr;
    QComboBox* cmbStart = nullptr;
    QComboBox* cmbEnd = nullptr;

private:
    void FillPictures();

    std::unique_ptr<TBlend> FBlendMode;
    std::unique_ptr<TFrmToolLineSetting> Setting;
};

} // namespace velto
