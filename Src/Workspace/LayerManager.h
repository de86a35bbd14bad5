#pragma once

#include "Model/BlendModes.h"
#include "Model/ObserverBase.h"
#include "Workspace/DelayedHistoryStep.h"
#include "Workspace/GDIList.h"
#include "Workspace/PanelSeams.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace velto {

class TfrmCanvas;
class TVTImageLayer;
class TVTLayeredImage;

// One layer in the Layers list: its thumbnail, its name and, right of the name, the
// visibility box with the eye of a visible layer. A left press in the box toggles the
// layer's visibility instead of selecting the item.
class TGDIListItemLayer : public TGDIListItem {
public:
    TGDIListItemLayer();

    int GetSmallSize() override { return 32; }
    int GetMediumSize() override { return 48; }
    int GetLargeSize() override { return 64; }
    int GetTextItemSize() override { return 24; }
    // The layer over the list's checkerboard, fitted with its aspect kept.
    void BitmapRedraw() override;
    void DrawAdditional(TGPGraphics& Canvas, float X, float Y) override;
    void MouseDown(TGDIList* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    bool CanSelect(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;

    // The box's hit area in item coordinates of an item W x H, edges included.
    static bool InVisibilityBox(int W, int H, int X, int Y);

    TVTImageLayer* FImage = nullptr;
    bool FCanSelect = true;
    std::function<void(TGDIListItemLayer* Sender, Qt::MouseButton Button)> FOnVisibleChange;
};

// The controller of the Layers list and every layer command of the program. It is bound
// to the current window while that window holds a layered document (the panel enabled,
// one item per layer, the document's selected layer selected) and unbound otherwise (the
// panel disabled, the list empty). Commands change the bound window's document, render
// it and tell the observers; recording their undo steps is the caller's, except for the
// reorders and the import, which record their own.
//
// An opacity change of the header is held as a delayed step of the bound window; every
// command records it first.
class TLayerManager : public ILayerManager, public IObserver {
public:
    explicit TLayerManager(TGDIList& List);
    ~TLayerManager() override;
    TLayerManager(const TLayerManager&) = delete;
    TLayerManager& operator=(const TLayerManager&) = delete;

    void RefreshList() override;
    void FillFromImage(TVTLayeredImage& Img);
    void EnabledForm();
    void DisableForm();

    void New();
    void Duplicate();
    void Delete();
    // Deletes the layers at those indexes in that order while more than one is left; the
    // caller passes them descending and records the step.
    void DeleteBatch(const std::vector<int>& Idx);
    void MergeDown();
    void Flatten();
    // Merges every visible layer into the bottom one, bottom first, and drops the others.
    static void FlattenImage(TVTLayeredImage& Img);
    void MoveUp();
    void MoveDown();
    // Moves a layer stepwise to another place and records "actMoveUp".
    void Move(int OldIndex, int NewIndex) override;
    // Imports picture files as new layers above the selected one, in order, stopping at
    // the first that fails; whether the last one tried succeeded. A run that added a
    // layer records one "actImport" step.
    bool Import(const QStringList& FileNames);
    // The Layer Properties dialog on the selected layer; whether it was confirmed.
    bool Properties();
    void Select(int Idx, bool ForceSelection);
    QString GetNextName() const;
    std::unique_ptr<TGDIListItemLayer> CreateItem(const QString& Text);
    void RepaintImage(int Idx);
    void ImageChanged();
    void AllImagesChanged();

    // The header's two controls: each change renders the bound window. The opacity is
    // recorded after a pause, the blend mode at once.
    void SetOpacity(int Value);
    void SetBlendMode(int Index);
    // Records a held opacity step now.
    void FlushPending();
    // Records one step of the bound window ("frmLayers", Key).
    void Record(const QString& Key, THistoryType HistType);

    void UpdateObserver(TSubject* Subject) override;

    TfrmCanvas* Window() const { return FWindow; }
    TVTLayeredImage* Image() const;
    // The selected layer of the bound window, none when unbound.
    TVTImageLayer* SelectedLayer() const;
    int SelectedIndex() const;
    bool IsEnabled() const { return FEnabled; }
    const TDelayedHistoryStep& OpacityStep() const { return FOpacityStep; }
    TGDIList& List() const { return FList; }

    // The panel's handlers.
    std::function<void()> FOnItemSelected;
    std::function<void()> FOnItemDoubleClicked;
    // The panel enables or disables its controls.
    std::function<void(bool Enabled)> FOnEnable;

    static const QString Section;

private:
    void ItemClicked(int Index, Qt::MouseButton Button);
    void ItemReordered(int OldIndex, int NewIndex);
    void VisibleChange();
    void ItemSelected();
    void DropSelection();
    // Moves the layer at OldIndex to NewIndex one neighbour at a time, the list too
    // when WithList.
    void MoveStepwise(int OldIndex, int NewIndex, bool WithList);
    // Renders the bound window with flush and tells ImageChanged.
    void RenderChanged();
    // Inserts an item for the layer at Index and selects it.
    void InsertItem(int Index, TVTImageLayer& Layer);
    // Selects the list item of the document's selected layer.
    void SelectItemOfImage();
    bool ImportOne(const QString& FileName);
    void Notify(TSubject* Subject);
    TGDIListItemLayer* ItemAt(int Index) const;

    TGDIList& FList;
    TfrmCanvas* FWindow = nullptr;
    bool FNeedsRender = false;
    bool FEnabled = false;
    TDelayedHistoryStep FOpacityStep;
};

// The panel's manager while the Layers panel exists; none otherwise.
extern TLayerManager* LayerMngr;

} // namespace velto
