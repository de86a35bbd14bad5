#pragma once

#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"
#include "Workspace/GDIList.h"

#include <memory>

class QAction;
class QMenu;
class QToolBar;

namespace velto {

class TBrushMngr;
class TPngImageList;
struct TFileRequest;

// The Brushes panel's options, section "FormBrushes".
class TFrmBrushesSetting : public TSetting {
public:
    TFrmBrushesSetting() : TSetting(QStringLiteral("FormBrushes")) {}

    TSettingProperty<bool> ShowToolbar{this, "ShowToolbar", true};
    TSettingProperty<TItemType> ListType{this, "ListType", TItemType::itSmallThumb};
    // The item selected when the panel went.
    TSettingProperty<int32_t> LastBrush{this, "LastBrush", 0};
};

// The Brushes panel: the brush library's list with its commands and list views. It
// owns the brush manager, which keeps the library between runs; the painting tools
// take the selected preset from it.
class TfrmBrushes : public TfrmBaseDockable {
    Q_OBJECT
public:
    explicit TfrmBrushes(QWidget* parent = nullptr);
    ~TfrmBrushes() override;

    void FormCreate() override;
    void FormDestroy();
    // Delete, Edit, Save, Clear and Duplicate need an item.
    void SetAction();
    void ApplyTheme();
    void OnLanguageChanged();
    TFileRequest OpenRequest() const;
    TFileRequest SaveRequest() const;

    void ClearBrushes();
    void ResetBrushes();
    void LoadBrushes();
    void SaveBrushes();
    void SetListType(TItemType Type);

    TBrushMngr& Manager() const { return *FManager; }

    TGDIList* lstBrushes = nullptr;
    QToolBar* ActionToolBar1 = nullptr;
    QMenu* popBrushes = nullptr;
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
    // Adds a file's presets (the default library for an empty name) to the list, or puts
    // them in its place with Replace, only when the file reads whole; otherwise the list
    // is as it was.
    void ReadInto(const QString& FileName, bool Replace);

    std::unique_ptr<TFrmBrushesSetting> FSetting;
    std::unique_ptr<TBrushMngr> FManager;
    bool FDestroyed = false;
};

} // namespace velto
