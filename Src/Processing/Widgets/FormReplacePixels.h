#pragma once

#include "Processing/CommonTypes.h"
#include "Processing/Widgets/FormPreviewBase.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/GDIList.h"

class QAction;
class QLabel;
class QToolBar;
class QToolButton;

namespace velto {

class TGDIColor;
class TGDITrackBarEdit;

// The replace-pixels dialog's option: the entry selected at the last close. It lives in
// the section with the empty name.
class TfrmReplacePixelsSetting : public TSetting {
public:
    TfrmReplacePixelsSetting() : TSetting(QString()) {}
    TSettingProperty<int32_t> SelectedIndex{this, "SelectedIndex", 0};
};

// One entry of the replace list: the old colour, with the new colour in a notched band at
// the right, the tolerance as its caption.
class TGDIListItemReplaceColor : public TGDIListItem {
public:
    explicit TGDIListItemReplaceColor(const TReplaceData& Data = {});

    void DrawAdditional(TGPGraphics& Canvas, float X, float Y) override;
    void BitmapRedraw() override;

    const TReplaceData& GetData() const { return FData; }
    // Opaque ARGB.
    uint32_t GetOldColor() const;
    uint32_t GetNewColor() const;
    // Take red, green and blue of an ARGB colour and redraw.
    void SetOldColor(uint32_t Value);
    void SetNewColor(uint32_t Value);
    // The caption becomes "Tolerance: " and the number, translated.
    void SetTolerance(uint8_t Value);
    void Redraw();

private:
    TReplaceData FData;
};

// "Replace Pixels": a list of exact colour replacements, each old colour within its
// tolerance in red, green and blue becoming its new colour; the first entry that
// matches a pixel wins. Lists are opened from and saved to replace files. The picker
// buttons keep the list in "Last.rep" of the settings folder over a trip to the canvas
// picker, which opens the dialog again with the list, the selected entry and the colour
// picked.
class TfrmReplacePixels : public TfrmPreviewBase {
    Q_OBJECT
public:
    explicit TfrmReplacePixels(QWidget* parent = nullptr);
    ~TfrmReplacePixels() override;

    void Apply(bool Preview) override;
    void SeedPickedColor(TPickerForm Picker, uint32_t Color) override;

    // The list of the file; "Invalid replace file!" for a damaged one, silence for one
    // that cannot be opened. Either leaves the list as it was.
    void Load(const QString& FileName);
    bool Save(const QString& FileName) const;
    // Last.rep and the entry selected at the last close.
    void LoadLastColors();
    static QString LastFileName();
    // Of the selected entry; setting one redraws the entry and refreshes the preview.
    void SetOldColor(uint32_t Value);
    void SetNewColor(uint32_t Value);
    uint32_t GetOldColor() const;
    uint32_t GetNewColor() const;
    TArrayOfReplaceData Entries() const;
    TGDIListItemReplaceColor* SelectedEntry() const;

    QLabel* lblOldColor = nullptr;
    TGDIColor* colCol = nullptr;
    QToolButton* btnPick = nullptr;
    QLabel* lblToler = nullptr;
    TGDITrackBarEdit* barToler = nullptr;
    QLabel* lblNewColor = nullptr;
    TGDIColor* colNewCol = nullptr;
    QToolButton* btnPickRes = nullptr;
    TGDIList* lstColors = nullptr;
    QToolBar* ActionToolBar1 = nullptr;
    QAction* actNew = nullptr;
    QAction* actLoad = nullptr;
    QAction* actSave = nullptr;
    QAction* actAdd = nullptr;
    QAction* actDelete = nullptr;

private:
    QAction* AddAction(const char* Name, const QString& Caption, int Picture);
    void AddDefaultEntry();
    // Selects the entry, shows it and redraws the list.
    void SelectEntry(int Index);
    void ShowSelected();
    void ControlsToEntry();
    void UpdateButtons();
    void ItemClicked(int Index);
    void SwatchClick(bool Old);
    void StartPicker(TPickerForm Picker);
    void actNewExecute();
    void actLoadExecute();
    void actSaveExecute();

    TfrmReplacePixelsSetting FSetting;
    bool FShowing = false;
};

} // namespace velto
