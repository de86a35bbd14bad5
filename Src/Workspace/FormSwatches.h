#pragma once

#include "Services/Core/Language.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"
#include "Workspace/GDIList.h"

#include <memory>

class QAction;
class QMenu;
class QToolBar;

namespace velto {

class TPngImageList;
class TSwatchesMngr;
struct TFileRequest;

// The Swatches panel's options, section "FormSwatches".
class TFrmSwatchesSetting : public TSetting {
public:
    TFrmSwatchesSetting() : TSetting(QStringLiteral("FormSwatches")) {}

    TSettingProperty<bool> ShowToolbar{this, "ShowToolbar", true};
    // one of the six list views; any other value reads as small thumbnails
    TSettingProperty<TItemType> ListType{this, "ListType", TItemType::itSmallThumb};
};

// The Swatches panel: the swatch library's list with its commands and list views. It
// owns the swatches manager, which keeps the library between runs.
class TfrmSwatches : public TfrmBaseDockable, public ILanguageChanged {
    Q_OBJECT
public:
    explicit TfrmSwatches(QWidget* parent = nullptr);
    ~TfrmSwatches() override;

    void FormCreate() override;
    void FormDestroy();
    void SetAction();
    void ApplyTheme();
    void OnLanguageChanged() override;
    // The open and save questions as the commands ask them.
    TFileRequest OpenRequest() const;
    TFileRequest SaveRequest() const;

    void NewSwatch();
    void ClearSwatches();
    void ResetSwatches();
    void LoadSwatches();
    void SaveSwatches();
    void SetListType(TItemType Type);

    TSwatchesMngr& Manager() const { return *FManager; }
    TFrmSwatchesSetting& Setting() const { return *FSetting; }

    TGDIList* lstSwatches = nullptr;
    QToolBar* ActionToolBar1 = nullptr;
    QMenu* popSwatches = nullptr;
    QAction* actNew = nullptr;
    QAction* actEdit = nullptr;
    QAction* actDelete = nullptr;
    QAction* actHTML = nullptr;
    QAction* actClear = nullptr;
    QAction* actDefault = nullptr;
    QAction* actLoad = nullptr;
    QAction* actSave = nullptr;
    QAction* actSmallThumb = nullptr;
    QAction* actMediumThumb = nullptr;
    QAction* actLargeThumb = nullptr;
    QAction* actSmallList = nullptr;
    QAction* actMediumList = nullptr;
    QAction* actLargeList = nullptr;

private:
    QAction* AddAction(const char* Name, const QString& Caption, int Image);
    void SetImages(const TPngImageList& Images);
    QAction* ListTypeAction(TItemType Type) const;

    std::unique_ptr<TFrmSwatchesSetting> FSetting;
    std::unique_ptr<TSwatchesMngr> FManager;
    bool FDestroyed = false;
};

} // namespace velto
