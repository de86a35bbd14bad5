#pragma once

#include "Model/ObserverBase.h"
#include "Processing/Brush.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"
#include "Tools/Tool.h"

#include <memory>

class QLabel;

namespace velto {

class TGDIImage;
class TGDITrackBarEdit;

// The blur and sharpen tools' options, section "FormToolBlur".
class TfrmToolBlurSetting : public TSetting {
public:
    TfrmToolBlurSetting() : TSetting(QStringLiteral("FormToolBlur")) {}

    TSettingProperty<int32_t> BrushSize{this, "BrushSize", 50};
    TSettingProperty<int32_t> Level{this, "Level", 2};
};

// The option panel of blur and sharpen: the dab preview, the size and the strength
// level 1 to 3. Only the dab's shape matters, so it follows the preset choice and not
// the colours.
class TfrmToolBlur : public TfrmTransparent, public ISizeBarPanel, public IObserver {
    Q_OBJECT
public:
    explicit TfrmToolBlur(QWidget* parent = nullptr);
    ~TfrmToolBlur() override;

    void FormCreate() override;
    void FormDestroy();
    void FormClose(TCloseAction& Action) override;
    void UpdateObserver(TSubject* Subject) override;

    TGDITrackBarEdit* SizeBar() const override { return barSize; }
    void SizeChanged() override { barSizeChange(); }

    void GetBrush();
    int GetLevel() const;
    void RefreshBrush();

    void barSizeChange();
    void imgBrushDblClick();

    TBrush& Brush() { return *FBrush; }
    bool IsBrushReady() const { return FIsBrushReady; }

    TGDIImage* imgBrush = nullptr;
    QLabel* lblSize = nullptr;
    TGDITrackBarEdit* barSize = nullptr;
    QLabel* lblPx = nullptr;
    QLabel* lblLevel = nullptr;
    TGDITrackBarEdit* barLevel = nullptr;

private:
    std::unique_ptr<TBrush> FBrush;
    // The brush library followed, none while there is none.
    TSubject* FPresets = nullptr;
    bool FIsBrushReady = false;
    std::unique_ptr<TfrmToolBlurSetting> Setting;
};

} // namespace velto
