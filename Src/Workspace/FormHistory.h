#pragma once

#include "Services/Core/Language.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/GDIList.h"
#include "Workspace/HistoryManager.h"

#include <memory>

class QAction;
class QMenu;
class QToolBar;

namespace velto {

// One listed step: its icon from the step icons and its name from its section and key.
class TGDIListItemHistory : public TGDIListItem {
public:
    TGDIListItemHistory(int Idx, const TPngImageList* ImgList, QString Section, QString Key);

    int GetSmallSize() override { return 20; }
    // The icon as 32-bit ARGB, drawn at (1, 1).
    void BitmapRedraw() override;

    int FIdx;
    const TPngImageList* FImgList;
    QString FSection;
    QString FKey;
};

// The History panel: the steps of the current document's shown history, the current
// state selected, with the commands that move in it. It owns the history manager.
class TfrmHistory : public TfrmBaseDockable, public IHistoryView, public ILanguageChanged {
    Q_OBJECT
public:
    explicit TfrmHistory(QWidget* parent = nullptr);
    ~TfrmHistory() override;

    // Reads the settings, sweeps leftover snapshot files when this is the only running
    // instance, then creates the manager over the list and attaches it to the subjects.
    void FormCreate() override;
    void FormDestroy();
    void SetAction();
    void ApplyTheme();
    void ApplySettings() {}
    void OnLanguageChanged() override;

    void StepsChanged(THistoryScroll Scroll) override;

    TFrmHistorySetting& Setting() const { return *FSetting; }

    TGDIList* lstHistory = nullptr;
    QToolBar* ActionToolBar = nullptr;
    QMenu* popHistory = nullptr;
    QAction* actUndo = nullptr;
    QAction* actRedo = nullptr;
    QAction* actUndoAll = nullptr;
    QAction* actRedoAll = nullptr;
    QAction* actClear = nullptr;
    QAction* actPreferences = nullptr;

private:
    QAction* AddAction(const char* name, const QString& caption, int image);
    void SetImages(const TPngImageList& Images);

    std::unique_ptr<TFrmHistorySetting> FSetting;
    std::unique_ptr<THistoryManager> FManager;
    bool FDestroyed = false;
};

} // namespace velto
