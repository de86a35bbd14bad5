#pragma once

#include "Model/ObserverBase.h"
#include "Processing/Gradient.h"
#include "Workspace/GDIList.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace velto {

// Announces a change of the gradient library or of its selected preset.
class TGradientSubject : public TSubject {};

// A preset of the gradient library as a thumbnail-list item: its caption is the
// preset's name, its thumbnail the gradient from the top-left corner (position 0) to
// the bottom-right one (position 1), with lines of one colour parallel to the other
// diagonal whatever the cell's shape.
class TGDIListItemGradient : public TGDIListItem {
public:
    TGDIListItemGradient();

    TGradient& Gradient() { return *FGradient; }
    const TGradient& Gradient() const { return *FGradient; }

    // A selected item is framed in the highlight colour.
    void DrawAdditional(TGPGraphics& Canvas, float X, float Y) override;
    // Foreground and background stops take the colour manager's colours first, and
    // keep them.
    void BitmapRedraw() override;
    int GetSmallSize() override { return 32; }
    int GetMediumSize() override { return 48; }
    int GetLargeSize() override { return 64; }
    void Redraw() { BitmapRedraw(); }

private:
    std::unique_ptr<TGradient> FGradient;
};

// The gradient library in a thumbnail list (not owned): loads and saves gradient
// files, opens the Gradient Editor for new and edited presets and, as an observer of
// the colour manager, keeps foreground and background stops in the current colours.
// Changes are announced through FGradientSubject.
//
// It starts with Last.grd of the settings folder, or the default library when that is
// missing or damaged, and writes Last.grd when it goes, unless the list is empty.
class TGradientMngr : public IObserver {
public:
    explicit TGradientMngr(TGDIList* List);
    ~TGradientMngr() override;
    TGradientMngr(const TGradientMngr&) = delete;
    TGradientMngr& operator=(const TGradientMngr&) = delete;

    // Appends the file's presets up to the first damaged one. False for a file that
    // cannot be read, is too large, is not a gradient file or is damaged; the last three
    // show "Invalid gradient file!" when Verbose.
    bool LoadGradients(const QString& FileName, bool Verbose);
    // Default.grd in the "Default" folder of the gradient presets, verbose.
    bool LoadDefaultGradients();
    // Through a temporary file: a failure leaves the old file.
    bool SaveGradients(const QString& FileName);
    // Empties the list without a notification.
    void ClearGradients();
    // The editor for a new preset; OK appends it.
    void NewGradient();
    // The editor on the first selected preset; notifies also after Cancel.
    void EditGradient();
    void DuplicateGradient();
    // Removes the first selected preset, then notifies (also when none was selected).
    void DeleteGradient();
    // The built-in black-to-white gradient while the list is empty.
    const TGradient* GetSelectedGradient() const;
    void ItemClicked(QObject* Sender, int Index, Qt::MouseButton Button);
    // A change of the drawing colours redraws every thumbnail and notifies.
    void UpdateObserver(TSubject* Subject) override;

    // The Last.grd of the settings folder.
    static QString LastFileName();

    // Cleared when the list goes first.
    QPointer<TGDIList> List;
    TGradientSubject FGradientSubject;

private:
    TGDIListItemGradient* FirstSelected() const;

    TGradient FDefGrad;
};

// The library's manager while the Gradients panel exists; none otherwise.
extern TGradientMngr* GradientMngr;

} // namespace velto
