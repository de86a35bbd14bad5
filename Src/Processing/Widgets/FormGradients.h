#pragma once

#include "Services/Core/Language.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"
#include "Workspace/GDIList.h"

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolBar;

namespace velto {

class TGradientMngr;
class TPngImageList;
struct TFileRequest;

class TFrmGradientsSetting : public TSetting {
public:
    TFrmGradientsSetting() : TSetting(QStringLiteral("FormGradients")) {}

    TSettingProperty<bool> ShowToolbar{this, "ShowToolbar", true};
    TSettingProperty<TItemType> ListType{this, "ListType", TItemType::itSmallThumb};
    // The preset selected when the panel went.
    TSettingProperty<int32_t> LastGradient{this, "LastGradient", 0};
};

// The Gradients panel: the gradient library in a thumbnail list with its commands. It
// creates the gradient manager, which lives exactly as long as the panel and follows
// the drawing colours.
class TfrmGradients : public TfrmBaseDockable, public ILanguageChanged {
    Q_OBJECT
public:
    explicit TfrmGradients(QWidget* parent = nullptr);
    ~TfrmGradients() override;

    void FormCreate() override;
    void FormDestroy();
    // Delete, Edit, Save, Clear and Duplicate need a preset.
    void SetAction();
    void ApplyTheme();
    void OnLanguageChanged() override;

    void ClearGradients();
    void ResetGradients();
    void LoadGradients();
    void SaveGradients();
    void SetListType(TItemType Type);

    TFrmGradientsSetting& Setting() const { return *FSetting; }
    TGradientMngr& Manager() const { return *FManager; }
    // The dialogs' questions.
    TFileRequest OpenRequest() const;
    TFileRequest SaveRequest() const;

    TGDIList* lstGradient = nullptr;
    QToolBar* ActionToolBar1 = nullptr;
    QMenu* popGradient = nullptr;
    QAction* actNew = nullptr;
    QAction* actEdit = nullptr;
    QAction* actDuplicate = nullptr;
    QAction* actDelete = nullptr;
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
    QAction* actTextOnly = nullptr;

private:
    QAction* AddAction(const char* Name, const QString& Caption, int Image);
    void SetImages(const TPngImageList& Images);
    QAction* ListTypeAction(TItemType Type) const;
    // Runs a read that appends to the list: a failed one leaves the list exactly as it
    // was, a successful one with Replace then drops the presets there before.
    bool ReadInto(const std::function<bool()>& Load, bool Replace);

    std::unique_ptr<TFrmGradientsSetting> FSetting;
    std::unique_ptr<TGradientMngr> FManager;
    bool FDestroyed = false;
};

// The panel while it exists.
extern TfrmGradients* frmGradients;

} // namespace velto
