#pragma once

#include "Batch/Widgets/ListFillers.h"
#include "Model/CommonTypes.h"
#include "Model/FileTypes.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/BaseForm.h"
#include "Workspace/PanelSeams.h"

#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

class QAction;
class QBoxLayout;
class QFileSystemModel;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeView;

namespace velto {

class TPngImageList;

// Section "FormExplorer". The favourites are keys "FavoriteDir0", "FavoriteDir1" and so
// on, read in turn until the first empty or missing one (at most MaxFavorites); freeing
// the object writes them back without leaving a higher-numbered key behind and writes
// the settings file at once.
class TFrmExplorerSetting : public TSetting {
public:
    static constexpr int MaxFavorites = 1000;
    static constexpr int MinThumbSize = 16;
    static constexpr int MaxThumbSize = 256;

    TFrmExplorerSetting();
    ~TFrmExplorerSetting() override;

    TSettingProperty<int32_t> TreeHeight{this, "TreeHeight", 150};
    TSettingProperty<int32_t> TreeWidth{this, "TreeWidth", 150};
    TSettingProperty<int32_t> ThumbSize{this, "ThumbSize", 75};
    TSettingProperty<uint32_t> ThumbBKColor{this, "ThumbBKColor", 0xFF808080u};
    TSettingProperty<bool> ShowText{this, "ShowText", true};
    TSettingProperty<bool> ShowDir{this, "ShowDir", true};
    TSettingProperty<bool> ShowImg{this, "ShowImg", true};
    TSettingProperty<bool> ShowRes{this, "ShowRes", true};
    TSettingProperty<QString> Path;
    TSettingProperty<bool> ShowToolbar{this, "ShowToolbar", true};
    TSettingProperty<bool> ShowTreeView{this, "ShowTreeView", true};

    // Paths compare exactly: two folders that differ only in case are two entries.
    QStringList Favorites;

    // The thumbnail size held to MinThumbSize..MaxThumbSize.
    int ClampedThumbSize() const;

private:
    void LoadFavorites();
    void StoreFavorites();
};

// The Explorer panel "frmExplorer": a tree of the disk's folders and the thumbnails of
// the current folder's folders, pictures, icon documents and binaries, filled in the
// background. Closing it only hides it and stops the filling.
class TfrmExplorer : public TfrmBaseDockable, public IExplorerPanel {
    Q_OBJECT
public:
    explicit TfrmExplorer(QWidget* Parent = nullptr);
    ~TfrmExplorer() override;

    void FormCreate() override;
    void FormClose(TCloseAction& Action) override;

    // IExplorerPanel.
    TExplorerOptions Options() const override;
    void SetOptions(const TExplorerOptions& Options) override;
    // Takes the options from Setting; Force lists the folder again even when no option
    // that changes the listing changed.
    void ApplySettings(bool Force) override;
    QString GetPath() const override;
    void SetPath(const QString& Path) override;
    void SetIgnoreChange(bool Ignore) override { FIgnoreChange = Ignore; }
    void StopShowContent() override;
    QObject* FileList() const override;

    void ApplyTheme();

    void OpenSelectedFiles();
    void ImportSelectedFiles();
    void ImportSelectedFileAsMask();
    // Offers the selected files, in selection order, to AddFile until it refuses one.
    void AddFilesToBatch(const std::function<bool(const QString&)>& AddFile);
    // The selected items' files, in selection order.
    QStringList SelectedFiles() const;
    QStringList SelectedFiles(const std::vector<TFileTypes>& Types) const;

    void ShowContent(const QString& Path);
    void EndFill();
    // Puts tool bar, tree and splitter on top (upright panel) or on the left (wide).
    void Layout();
    bool IsVertical() const;
    // Enables the file menu's commands from the selected items' types.
    void pmFilesPopup();
    void AddFavorite(const QString& Folder);
    void DelFavorite(const QString& Folder);
    void FavoriteClick(const QString& Folder);
    // Rebuilds the favourites menu after its two commands and separator.
    void FillFavoritesMenu();
    // The folder the customisation dialog gets: the current folder without a selection,
    // the first selected item when it is a folder, none otherwise.
    QString CustomizeFolder() const;

    TFrmExplorerSetting& Setting() const { return *FSetting; }
    TExplorerListFiller* Filler() const { return FFiller.get(); }
    TGDIList* Files() const { return lstFiles; }
    QTreeView* Folders() const { return lstFolders; }
    QMenu* FilesMenu() const { return pmFiles; }
    QMenu* FavoritesMenu() const { return pmFavorites; }
    QLabel* EmptyPanel() const { return pnlEmpty; }
    QSplitter* Splitter() const { return Splitter1; }
    QToolBar* ToolBar() const { return ActionToolBar1; }
    QAction* FindAction(const QString& Name) const;
    bool Activated() const { return FActivated; }

    QAction* actUp;
    QAction* actRefresh;
    QAction* actNames;
    QAction* actFavorites;
    QAction* actAddFavorite;
    QAction* actDelFavorite;
    QAction* actObjectPacks;
    QAction* actHome;
    QAction* actOpen;
    QAction* actOpenInExplorer;
    QAction* actBatchIcon;
    QAction* actBatchImage;
    QAction* actBatchExtract;
    QAction* actCreateIcl;
    QAction* actCreateCul;
    QAction* actImgToWinIco;
    QAction* actImgToMacIco;
    QAction* actImgToCur;
    QAction* actCustomize;
    QAction* actPreferences;

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    QAction* AddAction(const char* Name, const QString& Caption, const QString& Hint, const char* Image);
    void SetImages(const TPngImageList& Images);
    void BuildTree();
    // Shows the tree's current folder, scrolling down and sideways as needed.
    void ScrollToCurrentFolder();
    void lstFoldersChange();
    void lstFilesDblClick();
    void SelectFolder(const QString& Folder);
    void Splitter1Moved();
    void StoreTreeSize();
    void OpenInFileManager();
    void ImportAs(int Kind);
    // The resource editor for a new library of that kind, with the selected files of
    // its type.
    void CreateLibrary(TResType Kind);
    // Waits for the workers of stopped fills that finished, so that they are freed.
    void ReapStopped(bool Wait);

    std::unique_ptr<TFrmExplorerSetting> FSetting;
    std::unique_ptr<TExplorerListFiller> FFiller;
    std::vector<std::unique_ptr<TListFillerThread>> FStopped;
    QToolBar* ActionToolBar1 = nullptr;
    QTreeView* lstFolders = nullptr;
    QFileSystemModel* FFolderModel = nullptr;
    QSplitter* Splitter1 = nullptr;
    TGDIList* lstFiles = nullptr;
    QLabel* pnlEmpty = nullptr;
    QMenu* pmFavorites = nullptr;
    QMenu* pmFiles = nullptr;
    QBoxLayout* FLayout = nullptr;
    bool FActivated = false;
    bool AllowFill = false;
    bool FIgnoreChange = false;
    bool FDestroyed = false;
    bool FLayoutVertical = true;
    bool FLaidOut = false;
    QString OldPath;
    // The folder selected before the tree lists anything.
    QString FPendingPath;
    int FThumbSize = -1;
    bool FShowNames = true;
    bool FShowDir = true;
    bool FShowImg = true;
    bool FShowRes = true;
    uint32_t FThumbColor = 0;
};

// The panel while it exists.
extern TfrmExplorer* frmExplorer;

} // namespace velto
