#pragma once

#include "Model/History.h"
#include "Model/ObserverBase.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/ThemeManager.h"

#include <QString>

#include <functional>
#include <vector>

namespace velto {

class TfrmCanvas;
class TVTImage;
class TVTMultiImage;

// The History panel's options, section "FormHistory".
class TFrmHistorySetting : public TSetting {
public:
    TFrmHistorySetting() : TSetting(QStringLiteral("FormHistory")) {}

    TSettingProperty<bool> ShowToolbar{this, "ShowToolbar", true};
    // most states a history keeps
    TSettingProperty<int32_t> MaxSteps{this, "MaxSteps", 20};
    // folder of the snapshot and mask files; empty is the private per-user folder
    TSettingProperty<QString> Path{this, "Path", QString()};

    // "MaxSteps" within 1..99, the range Preferences offers: no history holds fewer than
    // one state, and a trim to fewer could never end.
    int GetMaxSteps() const;
    // "Path" when it names an existing folder, else empty (the default folder); the
    // setting is corrected on the way.
    QString GetPath();
    void ResetPath() { Path.Set(QString()); }
};

// A step a command holds back while the user keeps changing the same thing, recorded
// later. Every registered one is flushed before the history manager records, undoes,
// redoes or restores, so its step comes first.
class IPendingHistoryStep {
public:
    virtual ~IPendingHistoryStep() = default;
    // Records the held step, if any, through the history manager.
    virtual void Flush() = 0;
};

// One listed state: the step that made it and its snapshot.
struct THistoryStep {
    QString Section;
    QString Key;
    const TMemento* Memento = nullptr;
};

// Where the list shows: the start, the end, or only as far as the selected item needs.
enum class THistoryScroll { hsNone, hsStart, hsEnd, hsSelected, hsSelectedEnd };

// What the manager needs of the control that shows its steps.
class IHistoryView {
public:
    virtual ~IHistoryView() = default;
    // The steps or the selected one changed; the control shows them anew.
    virtual void StepsChanged(THistoryScroll Scroll) = 0;
};

// Records undo steps of the current document and moves in its history. The manager keeps
// the list of states it shows, the selected one being the document's current state, over
// the shown history (the selected frame's, or a layered document's); the view only shows
// the steps and reports clicks.
class THistoryManager : public IObserver {
public:
    THistoryManager(IHistoryView* View, TPngImageList Images, TFrmHistorySetting& Setting);
    ~THistoryManager() override;
    THistoryManager(const THistoryManager&) = delete;
    THistoryManager& operator=(const THistoryManager&) = delete;

    // Records one step of the current window's document.
    void AddToHistory(const QString& SectionName, const QString& KeyName, THistoryType HistType);
    // Records one step for a named window and frame, also one the list is not showing:
    // then only that document's history takes it and the list stays as it is.
    void AddToHistory(TfrmCanvas& Window, TVTImage* Frame, const QString& SectionName, const QString& KeyName,
                      THistoryType HistType);
    void Undo();
    void Redo();
    void UndoAll();
    void RedoAll();
    // One step back or forward on every frame of the document at once.
    void UndoAllImages();
    void RedoAllImages();
    // A click on a listed state restores it.
    void ItemClicked(int Index);
    bool HasUndo() const;
    bool HasRedo() const;
    void Clear();
    // Recomputes every caption (the language changed).
    void UpdateNames();
    // The step icons; the listed steps are drawn again with them.
    void SetImages(TPngImageList Images);
    const TPngImageList& Images() const { return FImages; }
    // The display name of a step: an action's caption without "...", else the message.
    static QString GetName(const QString& Section, const QString& Key);
    // The image of the tool-palette action of that exact name; 33 without one.
    static int GetImageIndex(const QString& Key);
    void FillFromHistory();
    void UpdateObserver(TSubject* Subject) override;
    void WindowSelected(bool Force);
    void WindowClosed();

    // A step registers while it holds something to record; the selected-step event is
    // raised, as Undo becomes possible.
    void RegisterPendingStep(IPendingHistoryStep* Step);
    void UnregisterPendingStep(IPendingHistoryStep* Step);

    int GetCount() const { return int(FSteps.size()); }
    const std::vector<THistoryStep>& Steps() const { return FSteps; }
    // -1 when nothing is selected.
    int SelectedIndex() const { return FSelected; }
    QString Caption(int Index) const;
    TVTMultiImage* Image() const { return FImage; }

    // Raised whenever the selected step may have changed.
    std::function<void()> FOnItemSelected;

    static constexpr int NoActionImage = 33;

private:
    void FlushPending();
    void ItemSelected();
    void Changed(THistoryScroll Scroll);
    void DropSelection();
    // Sets the steps from the document's shown history, its current state selected.
    void Reload(THistoryScroll Scroll);
    bool MayRecord();
    // The window shown whose document is Image, none when the list shows none.
    TfrmCanvas* ShownWindow() const;
    void MoveTo(int Index, THistoryScroll Scroll);
    void RestoreHistory(bool All, bool Undo);

    IHistoryView* FView;
    TPngImageList FImages;
    TFrmHistorySetting& FSetting;
    TVTMultiImage* FImage = nullptr;
    std::vector<THistoryStep> FSteps;
    int FSelected = -1;
    std::vector<IPendingHistoryStep*> FPending;
    bool FFlushing = false;
};

// The manager while the History panel exists; none otherwise.
extern THistoryManager* HistoryMngr;

} // namespace velto
