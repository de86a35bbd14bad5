#pragma once

#include "Model/History.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/GDIList.h"

#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;

namespace velto {

class TGDITrackBarEdit;
class TLayerManager;

// The Layers panel's options, section "FormLayers".
class TFrmLayersSetting : public TSetting {
public:
    TFrmLayersSetting() : TSetting(QStringLiteral("FormLayers")) {}

    TSettingProperty<bool> ShowToolbar{this, "ShowToolbar", true};
    TSettingProperty<TItemType> ListType{this, "ListType", TItemType::itMediumList};
    TSettingProperty<bool> ShowHeader{this, "ShowHeader", true};

    // "ListType" when it is one of the four list kinds the panel offers, else the default.
    TItemType GetListType() const;
};

// The Layers panel: the layers of the current layered document with the layer commands,
// and a header with the selected layer's blend mode and opacity. It owns the layer
// manager; every command is one undo step of the window it changed.
class TfrmLayers : public TfrmBaseDockable, public ILanguageChanged {
    Q_OBJECT
public:
    explicit TfrmLayers(QWidget* parent = nullptr);
    ~TfrmLayers() override;

    // Applies the settings and creates the manager over the list.
    void FormCreate() override;
    void FormDestroy();
    // The action states from the list and the selected layer.
    void SetAction();
    // The blend mode and opacity of the selected layer, without an edit.
    void FillHeader();
    void ApplyTheme();
    void OnLanguageChanged() override;
    // The open-dialog filter of "Import From File...".
    static std::vector<TFileFilter> ImportFilters();

    TLayerManager& Manager() const { return *FManager; }
    TFrmLayersSetting& Setting() const { return *FSetting; }

    QWidget* pnlHeader = nullptr;
    QLabel* lblMode = nullptr;
    QComboBox* cmbBlendModes = nullptr;
    QLabel* lblOpacity = nullptr;
    TGDITrackBarEdit* barOpac = nullptr;
    QLabel* lblPercent = nullptr;
    TGDIList* lstLayers = nullptr;
    QToolBar* ActionToolBar1 = nullptr;
    QMenu* popLayers = nullptr;
    QAction* actNewLayer = nullptr;
    QAction* actImport = nullptr;
    QAction* actDuplicateLayer = nullptr;
    QAction* actProperties = nullptr;
    QAction* actDeleteLayer = nullptr;
    QAction* actMoveUp = nullptr;
    QAction* actMoveDown = nullptr;
    QAction* actMergeDown = nullptr;
    QAction* actFlatten = nullptr;
    QAction* actSmall = nullptr;
    QAction* actMedium = nullptr;
    QAction* actLarge = nullptr;
    QAction* actNoThumb = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddAction(const char* name, const QString& caption, int image);
    void SetImages(const TPngImageList& Images);
    void LayoutHeader();
    void SetListType(TItemType Type);
    void EnableControls(bool Enabled);
    // Runs a layer command and records its step under the action's name.
    void RunCommand(void (TLayerManager::*Command)(), QAction* Action, THistoryType HistType);
    void ImportFromFile();
    // Scrolls the bound window's side bar to its selected thumbnail.
    void ScrollSidebar();
    bool ListDragOver(QObject* Source);
    void ListDragDrop(QObject* Source);

    std::unique_ptr<TFrmLayersSetting> FSetting;
    std::unique_ptr<TLayerManager> FManager;
    // Set while the header shows the layer, so that its controls' changes edit nothing.
    bool FFillingHeader = false;
    bool FDestroyed = false;
};

// The Layers panel while it exists; none otherwise. Its actions are the layer commands
// of the whole program, each recording its own undo step.
extern TfrmLayers* frmLayers;

} // namespace velto
