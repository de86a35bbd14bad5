#pragma once

#include "Model/ObserverBase.h"
#include "Processing/Brush.h"
#include "Workspace/GDIList.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace velto {

// A preset of the brush library as a thumbnail-list item: its caption is the preset's
// name, its thumbnail the plain dab in black over white, at most the cell's height
// less 13 pixels, above the size in figures.
class TGDIListItemBrush : public TGDIListItem {
public:
    TGDIListItemBrush();

    TBrush& Brush() { return *FBrush; }
    const TBrush& Brush() const { return *FBrush; }

    // A selected item is framed in the selected-button colour.
    void DrawAdditional(TGPGraphics& Canvas, float X, float Y) override;
    void BitmapRedraw() override;
    int GetSmallSize() override { return 32; }
    int GetMediumSize() override { return 48; }
    int GetLargeSize() override { return 64; }
    void Redraw() { BitmapRedraw(); }

private:
    std::unique_ptr<TBrush> FBrush;
};

// The brush library in a thumbnail list (not owned): loads and saves brush files, opens
// the Brush Editor for new and edited presets and tells its observers when another
// preset is chosen. It starts with Last.brs of the settings folder, or the default
// library when that is missing or unreadable before its first preset, and writes
// Last.brs when it goes, unless the list is empty.
class TBrushMngr : public TSubject {
public:
    explicit TBrushMngr(TGDIList* List);
    ~TBrushMngr() override;
    TBrushMngr(const TBrushMngr&) = delete;
    TBrushMngr& operator=(const TBrushMngr&) = delete;

    // Appends the file's presets up to the first damaged one, then notifies. False for
    // a file that cannot be read, is too large, is not a brush file or is damaged; the
    // last three show "Invalid brush file!" when Verbose.
    bool Load(const QString& FileName, bool Verbose);
    // Default.brs in the "Default" folder of the brush presets, verbose.
    bool LoadDefault();
    // Through a temporary file: a failure leaves the old file.
    bool Save(const QString& FileName) const;
    // Empties the list without a notification.
    void Clear();
    // The editor for a new preset; OK appends it in black.
    void New();
    // The editor on the first selected preset; OK takes the edit and notifies.
    void Edit();
    void Duplicate();
    void Delete();
    // None while the list is empty.
    const TBrush* GetSelectedBrush() const;
    void ItemClicked(QObject* Sender, int Index, Qt::MouseButton Button);
    static std::unique_ptr<TGDIListItemBrush> CreateItem(const QString& Caption);

    // The Last.brs of the settings folder.
    static QString LastFileName();

    // Cleared when the list goes first.
    QPointer<TGDIList> List;

private:
    TGDIListItemBrush* FirstSelected() const;
};

// The library's manager while the Brushes panel exists; none otherwise.
extern TBrushMngr* BrushMngr;

} // namespace velto
