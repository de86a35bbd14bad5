#pragma once

#include "Formats/PaletteIO.h"
#include "Workspace/GDIList.h"

#include <optional>

namespace velto {

// A colour cell of a list: the item's bitmap filled with the colour, the caption its
// name, a frame in the highlight colour while selected. Pointing at it shows the colour
// in the Info panel.
class TGDIListItemColor : public TGDIListItem {
public:
    explicit TGDIListItemColor(uint32_t Color = 0xFF000000u) : FColor(Color) { BitmapRedraw(); }

    uint32_t Color() const { return FColor; }
    void SetColor(uint32_t Value);

    void DrawAdditional(TGPGraphics& Canvas, float X, float Y) override;
    void MouseMove(TGDIList* Sender, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void BitmapRedraw() override;

private:
    uint32_t FColor;
};

// The swatch library over the Swatches panel's list: named opaque colours loaded from
// and saved to palette files. A left click on a swatch sets the selected drawing colour,
// a middle click the background.
//
// The list persists in "Last.aco" in the settings folder, read when the manager is made
// (the shipped default swatches when that file is missing or unreadable) and written
// when it goes, an empty list too, so that a cleared library stays cleared.
class TSwatchesMngr {
public:
    // An Adobe swatch file counts its colours in 16 bits.
    static constexpr uint32_t MaxSwatches = 65535;

    explicit TSwatchesMngr(TGDIList& List);
    ~TSwatchesMngr();
    TSwatchesMngr(const TSwatchesMngr&) = delete;
    TSwatchesMngr& operator=(const TSwatchesMngr&) = delete;

    TGDIList& List() const { return FList; }
    int Count() const { return FList.GetCount(); }

    // The whole file, or none when it cannot be opened, has no reader for its extension
    // or is damaged. Verbose shows one message for the failure: "Invalid palette file!"
    // for a damaged file, "Cannot open file %s!" otherwise.
    static std::optional<TPalette> ReadSwatchFile(const QString& FileName, bool Verbose);
    // Reads the file whole, then empties the list when Clear is set and appends one
    // swatch per colour: the entry's name, or its HTML text for an empty name, and the
    // colour made opaque. A file that cannot be read, or whose colours would pass
    // MaxSwatches, changes nothing and gives false (with its message when Verbose).
    bool LoadSwatch(const QString& FileName, bool Verbose, bool Clear = false);
    bool LoadDefaultSwatches(bool Verbose = false, bool Clear = false);
    static QString DefaultSwatchesFile();
    static QString LastSwatchesFile();
    // All swatches as a palette file of that kind; the writer's result.
    bool SaveSwatch(const QString& FileName, TPaletteType PaletteType) const;

    // Appends a swatch with repaint; nothing once the list holds MaxSwatches.
    void NewSwatch(uint32_t Color, const QString& Name);
    void NewSwatch(uint32_t Color);
    // The Swatch Edit dialog on the first selected swatch; applied on OK.
    void EditSwatch();
    void DeleteSwatch();
    void ClearSwatches();
    void CopyColorAsHTML() const;
    void ItemClicked(QObject* Sender, int Index, Qt::MouseButton Button);

    static std::unique_ptr<TGDIListItemColor> CreateItem(uint32_t Color, const QString& Caption);
    // Appends such an item to List without repaint; its caption is fitted once, to the
    // list's cell.
    static void AddItem(TGDIList& List, uint32_t Color, const QString& Caption);
    TGDIListItemColor* Swatch(int Index) const;

private:
    TGDIListItemColor* FirstSelected() const;

    TGDIList& FList;
};

// The Swatches panel's manager while the panel exists.
extern TSwatchesMngr* SwatchesMngr;

} // namespace velto
