#pragma once

#include "Formats/PaletteIO.h"
#include "Model/ObserverBase.h"
#include "Services/Core/Language.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"

#include <QImage>

#include <memory>

class QAction;
class QMenu;

namespace velto {

class TDelayedHistoryStep;
class TGDIImage;
class TGDIList;
class TGDIListItemColor;
class TGPGraphics;
class TPngImageList;
class TVTPalette;
struct TFileRequest;

// The colour fields the Palette panel shows for frames without a palette.
enum class TPalettePictureType { ptNormal, ptPale, ptGray };
constexpr int32_t SettingEnumLast(TPalettePictureType)
{
    return int32_t(TPalettePictureType::ptGray);
}

// The Palette panel's options, section "FormPalette": the colour field last chosen.
class TFrmPaletteSetting : public TSetting {
public:
    TFrmPaletteSetting() : TSetting(QStringLiteral("FormPalette")) {}

    TSettingProperty<TPalettePictureType> PaletteType{this, "PaletteType", TPalettePictureType::ptNormal};
};

// The Palette panel. For a current frame of 1, 4 or 8 bits it lists the palette's
// entries: a click makes an entry the selected drawing colour, and a change of that
// colour while an entry is selected rewrites the entry (recolouring the frame's pixels of
// the old colour when no other entry holds it), one undo step after a pause. Palette
// files load into and save from the frame's palette. Other frames, and no document, show
// a colour field to pick from. A strip on the left picks the transparent colour. The
// dock panel's header menu follows: the file commands while a palette is listed, else
// the colour fields.
class TfrmPalette : public TfrmBaseDockable, public IObserver, public ILanguageChanged {
    Q_OBJECT
public:
    // The colour fields' size.
    static constexpr int FieldSize = 200;

    explicit TfrmPalette(QWidget* parent = nullptr);
    ~TfrmPalette() override;

    void FormCreate() override;
    void FormDestroy();
    void ApplyTheme();
    void OnLanguageChanged() override;
    void UpdateObserver(TSubject* Subject) override;

    // Lists the palette when it differs from the list; an empty palette or none shows
    // the colour field.
    void ShowPalette(const TVTPalette* Palette);
    // True when the list does not show exactly this palette's entries.
    bool PaletteChanged(const TVTPalette* Palette) const;
    // Selects the first entry of exactly this colour, or none.
    void SelectColor(uint32_t Color);
    // Follows a change of the drawing colours into the selected entry.
    void ColorChanged();
    void SelectPalette(TPalettePictureType Kind);
    // While suspended, colour changes only move the selection and rewrite no entry.
    void SetRewriteSuspended(bool Value) { FRewriteSuspended = Value; }

    // Copies a palette file's colours into the first entries of Palette, after telling
    // how the counts differ; false, with the reader's message, when the file cannot be
    // read. The panel's commands ask for the file and record the step.
    static bool LoadPalette(const QString& FileName, TVTPalette& Palette);
    static bool SavePalette(const QString& FileName, const TVTPalette& Palette, TPaletteType Kind);
    void LoadPaletteCommand();
    void SavePaletteCommand();
    TFileRequest OpenRequest() const;
    TFileRequest SaveRequest() const;

    // A colour field as drawn: hue across, black at the top through the full colour to
    // white at the bottom; paler; or a grey ramp.
    static QImage FieldPicture(TPalettePictureType Kind);
    // The field's colour under a point of the picture control, opaque.
    uint32_t FieldColorAt(int X, int Y) const;

    TFrmPaletteSetting& Setting() const { return *FSetting; }
    TPalettePictureType PictureType() const { return FPictureType; }
    TGDIListItemColor* Entry(int Index) const;
    const TDelayedHistoryStep& EntryStep() const { return *FEntryStep; }

    TGDIImage* imgTransparent = nullptr;
    TGDIImage* imgPal = nullptr;
    TGDIList* lstPal = nullptr;
    QMenu* popPalette = nullptr;
    QMenu* popPalettePal = nullptr;
    QAction* actNormalPalette = nullptr;
    QAction* actPalePalette = nullptr;
    QAction* actGrayPalette = nullptr;
    QAction* actLoadPalette = nullptr;
    QAction* actSavePalette = nullptr;

private:
    QAction* AddAction(const char* Name, const QString& Caption);
    void SetImages(const TPngImageList& Images);
    std::vector<TSubject*> Subjects() const;
    void ShowCurrentPalette();
    void ShowField();
    void DrawTransparentStrip();
    void ItemClicked(int Index, Qt::MouseButton Button);
    void FieldPressed(Qt::MouseButton Button, int X, int Y);
    void TransparentPressed(Qt::MouseButton Button);
    int SelectedIndex() const;
    void ClearInfo();

    std::unique_ptr<TFrmPaletteSetting> FSetting;
    std::unique_ptr<TDelayedHistoryStep> FEntryStep;
    TPalettePictureType FPictureType = TPalettePictureType::ptNormal;
    QImage FPicture;
    bool FRewriteSuspended = false;
    bool FDestroyed = false;
};

// The Palette panel while it exists.
extern TfrmPalette* frmPalette;

} // namespace velto
