/*
 * Carries values between the controls of the preferences dialog and the places they are kept: the
 * global settings, the preview, explorer and history panels, and the registry. FormCreate fills
 * the lists and then calls LoadFromSettings, which copies the stored values into the controls.
 * While the dialog is open, the handlers change only controls and a few temporary fields and
 * redraw the two samples, so nothing is stored until SaveToSettings writes it back, partly through
 * the smaller Save methods. FLoading holds the redraws back while the controls are being filled. A
 * panel that does not exist has its page section disabled, and its values are neither read nor
 * written.
 */
#include "MainWindow/FormPreferences.h"

#include "MainWindow/FormMain.h"
#include "Platform/GPBitmap.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/RegistryEditor.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/ColorBox.h"
#include "Services/Widgets/LanguageManager.h"
#include "Services/Widgets/ThemeManager.h"
#include "Tools/ToolManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormHistory.h"
#include "Workspace/FormPreview.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowManager.h"
#include "Workspace/WorkspaceManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>

#include <algorithm>
#include <array>

namespace velto {

namespace {

// Colours here are ARGB with alpha in the top byte; OR-ing this in forces full alpha.
constexpr uint32_t Opaque = 0xFF000000u;
// Stands for "no background colour". It is the largest value with zero alpha, so a colour with any
// alpha at all compares greater.
constexpr uint32_t Transparent = 0x00FFFFFFu;
// Grey put in the thumbnail colour box while the background is transparent. SaveExplorer ignores
// the box in that state, so the grey is stored only if the solid option is chosen.
constexpr uint32_t TransparentShownAs = 0xFF808080u;
// The interpolation list's entries in order.
constexpr std::array<int, 5> InterpolationModes = {5, 3, 6, 4, 7};
// The size list's entries in order; loading searches this array for the index and saving indexes
// it with the chosen entry.
constexpr std::array<TCheckSize, 3> CheckSizes = {csSmall, csMedium, csLarge};
// FixedZoomLevel counts in hundredths of the number in edtZoomLevel, so 100 in the box is 10000
// here.
constexpr int MaxZoomLevel = 10000;

// The extension types of each association row; a row shows checked when its first
// type is associated.
const std::array<std::vector<TExtensionType>, 15>& AssociationRows()
{
    // The position in this array is the row number in lbAssoc, so the two must keep the same
    // order. The vectors are built once, on the first call.
    static const std::array<std::vector<TExtensionType>, 15> rows = {{{etIco},
                                                                      {etIcns},
                                                                      {etIcl},
                                                                      {etCur},
                                                                      {etAni},
                                                                      {etCul},
                                                                      {etBmp},
                                                                      {etJpg, etJpeg},
                                                                      {etJp2, etJ2K},
                                                                      {etPng},
                                                                      {etGif},
                                                                      {etTif, etTiff},
                                                                      {etXpm, etPm},
                                                                      {etApng},
                                                                      {etVel}}};
    return rows;
}

// The order OK writes the associations in.
constexpr std::array<TExtensionType, 19> AssociationOrder = {etIco,  etIcns, etIcl, etCur,  etAni, etCul, etBmp,
                                                             etJpg,  etJpeg, etJp2, etJ2K,  etPng, etGif, etTif,
                                                             etTiff, etXpm,  etPm,  etApng, etVel};

// Gives null when there is no main form or when its history panel is missing or of another class,
// so callers must check before use.
TFrmHistorySetting* HistorySetting()
{
    auto* panel = frmMain ? qobject_cast<TfrmHistory*>(frmMain->PanelForm(QStringLiteral("pnlHistory"))) : nullptr;
    return panel ? &panel->Setting() : nullptr;
}

// Null when the application context or its explorer is absent; loading then disables the explorer
// section and saving skips it.
IExplorerPanel* Explorer()
{
    return AppContext ? AppContext->Explorer : nullptr;
}

// Turns a stored mode into its list position: mode 6 gives 2. A mode that is not in the list gives
// -1, which the caller replaces with the default's position.
int IndexOfMode(int Mode)
{
    const auto* at = std::find(InterpolationModes.begin(), InterpolationModes.end(), Mode);
    return at == InterpolationModes.end() ? -1 : int(at - InterpolationModes.begin());
}

// Accepts a stored index only from 0 to Count - 1. With a Count of 3, a value of 2 is kept, while
// 3 or -1 gives Designed.
int ComboIndex(int Value, int Count, int Designed)
{
    return Value >= 0 && Value < Count ? Value : Designed;
}

} // namespace

// Builds the icon reference that SaveAssociations passes to the registry. The type's number is
// used directly as an array index, so the enumeration's values must stay below 19. Types without
// an entry, here etIco, etCur and etAni, and numbers out of range give an empty string.
QString TfrmPreferences::IconLocation(int ExtensionType)
{
    // The lambda runs once, on the first call. Unlisted types are filled with -1 because 0 is a
    // real icon index, the one for etBmp.
    static const std::array<int, 19> indexes = [] {
        std::array<int, 19> result{};
        result.fill(-1);
        const std::pair<TExtensionType, int> table[] = {
            {etIcns, 4}, {etIcl, 3}, {etCul, 1}, {etBmp, 0},  {etJpg, 7},  {etJpeg, 7}, {etJp2, 6},   {etJ2K, 6},
            {etPng, 8},  {etGif, 2}, {etTif, 9}, {etTiff, 9}, {etXpm, 10}, {etPm, 10},  {etApng, 11}, {etVel, 5}};
        for (const auto& [type, index] : table)
            result[size_t(type)] = index;
        return result;
    }();
    if (ExtensionType < 0 || ExtensionType >= int(indexes.size()) || indexes[size_t(ExtensionType)] < 0)
        return {};
    // A file path, a comma and an icon index is the form Windows uses for icon locations; etPng
    // ends in "Velto2.dll,8".
    return TPathUtilities::GetApplicationFolder() + QStringLiteral("/Velto2.dll,") +
           QString::number(indexes[size_t(ExtensionType)]);
}

// The order matters. LoadFromSettings looks up the stored theme in the list and reads associations
// through RegEditor, so GetThemes and the creation of RegEditor come before it.
void TfrmPreferences::FormCreate()
{
    TfrmBase::FormCreate();
    imgGridPrev = new TGDIZoomImage(Bevel4);
    imgGridPrev->setObjectName(QStringLiteral("imgGridPrev"));
    imgGridPrev->setGeometry(1, 1, Bevel4->width() - 2, Bevel4->height() - 2);
    imgGridPrev->SetAutoResizeBitmap(false);
    imgGridPrev->ResizeBitmap(32, 20);
    if (TGPBitmap* bitmap = imgGridPrev->GetBitmap())
        bitmap->Fill(0xFFFFFFFFu);
    imgGridPrev->SetZoom(500);
    imgGridPrev->Grid().SetShow(true);
    GetThemes();
    // Without a loaded theme the picture comes from the built-in toolbar list, so the information
    // image does not depend on theme files.
    const QImage info = ThemeMngr && ThemeMngr->Loaded() ? ThemeMngr->Toolbar.Image(32)
                                                         : TThemeManager::BuiltInList(TThemeList::tlToolbar).Image(32);
    if (!info.isNull())
        imgInfo->setPixmap(QPixmap::fromImage(info));
    RegEditor = std::make_unique<TRegistryEditor>();
    LoadFromSettings();
    SelectCategory(0);
    RedrawGrid();
    // SaveToSettings tests this enabled state and ignores the box when switching is not possible.
    cbPortable->setEnabled(TVersionUtilities::CanMakePortable() && TSysUtilities::IsAdmin());
    // FillLanguages reads its entries from this enumerator and would leave the list empty without
    // it.
    Lng = std::make_unique<TLanguageEnumerator>();
    FillLanguages();
}

// Entry 0 is kept and everything after it is replaced, so a repeated call does not list themes
// twice.
void TfrmPreferences::GetThemes()
{
    while (cmbTheme->count() > 1)
        cmbTheme->removeItem(1);
    cmbTheme->addItems(ThemeNames(TPathUtilities::GetThemePath()));
}

// Opens a page by number; a number outside the list opens page 0.
void TfrmPreferences::SelectCategory(int Index)
{
    const int row = Index >= 0 && Index < lbCategory->count() ? Index : 0;
    // Setting the row that is already current emits no change signal, so the page is brought up by
    // a direct call.
    if (lbCategory->currentRow() == row)
        lbCategoryClick();
    else
        lbCategory->setCurrentRow(row);
}

void TfrmPreferences::lbCategoryClick()
{
    // The list reports -1 when no row is current; that shows the first page.
    const int row = std::max(0, lbCategory->currentRow());
    Pages->setCurrentIndex(row);
    // The colours chosen on other pages stay as they are until OK or Cancel.
    CheckerEntryChosen();
}

// Fills the controls from the stored values, bringing many of them into range on the way so that a
// damaged or outdated setting still gives a usable dialog. Needs the theme list and RegEditor to
// be ready.
void TfrmPreferences::LoadFromSettings()
{
    const TGlobalSetting& global = GlobalSetting();
    // Until this is cleared, RedrawChecker and RedrawGrid return at once. They would otherwise
    // draw with half of the controls still holding their previous values.
    FLoading = true;

    cbTips->setChecked(global.TipsOnStartup);
    cbPortable->setChecked(TVersionUtilities::isPortable());
    // A stored mode missing from the list falls back to the setting's default.
    const int mode = IndexOfMode(global.InterpolationMode);
    cmbInterpolation->setCurrentIndex(mode >= 0 ? mode : IndexOfMode(global.InterpolationMode.Default()));
    cbPreviewAdjustments->setChecked(global.PreviewAdjustments);
    cbAntialias->setChecked(global.Antialiasing);
    cbClipbrd->setChecked(global.ClearClipboard);
    cbSelTrans->setChecked(global.TransSel);
    cbDragAndDrop->setChecked(global.AllowDragAndDrop);

    // An unknown size selects entry 1, csMedium.
    const auto size = std::find(CheckSizes.begin(), CheckSizes.end(), TCheckSize(global.CheckSize));
    cmbSize->setCurrentIndex(size == CheckSizes.end() ? 1 : int(size - CheckSizes.begin()));
    // The custom pair is kept apart from the colour boxes, because choosing a preset overwrites
    // the boxes.
    FCustomColor1 = global.CheckColor1 | Opaque;
    FCustomColor2 = global.CheckColor2 | Opaque;
    // Set before the list's index, so that CheckerEntryChosen sees no move away from the custom
    // entry and does not take the boxes' old colours for the custom pair.
    FCheckEntry = CheckerEntry(global.CheckColorIndex);
    cmbGrid->setCurrentIndex(FCheckEntry);
    // The boxes first get the stored pair even under a preset entry; CheckerEntryChosen, reached
    // through SelectCategory, then puts in the preset's colours.
    cbColor1->SetColorARGB(FCustomColor1);
    cbColor2->SetColorARGB(FCustomColor2);

    cmbStyle->setCurrentIndex(ComboIndex(global.GridStyle, 3, global.GridStyle.Default()));
    cbGridColor->SetColorARGB(global.GridColor);
    // The opacity is part of the stored colour. It is split off for the bar here and joined again
    // by ColorWithOpacity when drawing or saving.
    barGridOpac->SetPosition(OpacityOfColor(global.GridColor));
    cbShowLines->setChecked(global.ShowGridHelper);
    edtLineSpacing->SetInteger(std::clamp(int(global.GridHelperStep), 4, 100));
    cbLineColor->SetColorARGB(global.GridHelperColor);
    barLineOpac->SetPosition(OpacityOfColor(global.GridHelperColor));

    pnlPreview->setEnabled(frmPreview != nullptr);
    if (frmPreview) {
        const TFrmPreviewSetting& preview = frmPreview->Setting();
        // Any nonzero alpha counts as solid: 0x01000000 does, 0x00FFFFFF does not.
        const bool solid = preview.BKColor > Transparent;
        rbSolid->setChecked(solid);
        rbTransparent->setChecked(!solid);
        // White is only a starting colour for the box while the background is transparent.
        cbPrevBKCol->SetColorARGB(solid ? uint32_t(preview.BKColor) : 0xFFFFFFFFu);
        cbShowBox->setChecked(preview.ShowBox);
        cbViewBoxCol->SetColor(uint32_t(int32_t(preview.BoxColor)));
    }

    cmbPalette->setCurrentIndex(int(TPaletteAction(global.PaletteAction)));
    cmbImport->setCurrentIndex(int(TResizeAction(global.ImportAction)));
    cmbPaste->setCurrentIndex(int(TResizeAction(global.PasteAction)));
    cmbOpen->setCurrentIndex(int(TOpenAction(global.OpenAction)));
    cmbToolbar->setCurrentIndex(global.OpenToolbarAction == TToolbarAction::taOpenToolabar ? 0 : 1);
    cmbLink->setCurrentIndex(int(TLinkAction(global.OpenLinkAction)));

    cbAdjustAll->setChecked(global.AdjustAll);
    cbAlpha->setChecked(global.FilterOnAlpha);
    cbCompress->setChecked(global.Compress);
    cbDithering->setChecked(global.Dithering);
    cbExportAlpha->setChecked(global.ExportTransparency);
    cbOptimPal->setChecked(global.UseOptimizedPaletteFor4Bit);
    rbFixed->setChecked(global.FixedZoom);
    rbFit->setChecked(!global.FixedZoom);
    // A stored 2550 shows as 25, since the division drops the remainder; values under 100 show as
    // 1.
    edtZoomLevel->SetInteger(std::clamp(global.FixedZoomLevel / 100, 1, 100));
    cbJpegOptions->setChecked(global.UseDefJpegOptions);
    cbJpeg2000Options->setChecked(global.UseDefJpeg2000Options);
    cbGifOptions->setChecked(global.UseDefGifOptions);
    // These export defaults have no control of their own on the page. AskDefaultOptions changes
    // the temporary fields, and SaveToSettings copies them to the settings, so cancelling loses
    // only the copies.
    tmpJpegQuality = std::clamp(int(global.DefJpegQuality), 1, 100);
    tmpJpeg2000Quality = std::clamp(int(global.DefJpeg2000Quality), 1, 100);
    tmpJpeg2000Lossless = global.DefJpeg2000Lossless;
    tmpGifRepeat = global.DefGifRepeat;
    edtDPI->SetInteger(std::clamp(int(global.DPI), 1, 9999));

    pnlExplorer->setEnabled(Explorer() != nullptr);
    if (IExplorerPanel* explorer = Explorer()) {
        const TExplorerOptions options = explorer->Options();
        cbDir->setChecked(options.ShowDir);
        cbImg->setChecked(options.ShowImg);
        cbRes->setChecked(options.ShowRes);
        tbThumbSize->SetPosition(std::clamp(int(options.ThumbSize), 34, 258));
        cbShowName->setChecked(options.ShowText);
        // Only the exact marker value counts as transparent here, unlike the preview's test on
        // alpha.
        const bool transparent = options.ThumbBKColor == Transparent;
        rbThumbTransp->setChecked(transparent);
        rbThumbSolid->setChecked(!transparent);
        cbThumbBGCol->SetColorARGB(transparent ? TransparentShownAs : options.ThumbBKColor);
    }

    const TFrmHistorySetting* history = HistorySetting();
    pnlHistory->setEnabled(history != nullptr);
    if (history) {
        edtHistStep->SetInteger(history->GetMaxSteps());
        edtHistPath->setText(history->Path);
    }

    rbMask->setChecked(global.QuickMaskColIsMask);
    rbSel->setChecked(!global.QuickMaskColIsMask);
    colQuickMask->SetColorARGB(global.QuickMaskColor);
    barMaskOpacity->SetPosition(std::clamp(int(global.QuickMaskOpacity), 0, 100));

    LoadAssociations();

    cbUpdate->setChecked(global.UpdateOnStartup);

    // The match ignores case. A name that is not listed gives -1 and shows entry 0; FThemeShown
    // remembers the entry shown so that SaveToSettings can tell whether the user chose another.
    const int theme = cmbTheme->findText(global.Theme, Qt::MatchFixedString);
    cmbTheme->setCurrentIndex(std::max(0, theme));
    FThemeShown = cmbTheme->currentIndex();
    ShowThemePicture();

    // Cleared before the redraws below, which would do nothing while it is set.
    FLoading = false;
    EnableControls();
    RedrawChecker();
    RedrawGrid();
}

// Shows which file types are associated at present.
void TfrmPreferences::LoadAssociations()
{
    // Without write access the section is disabled, and SaveToSettings then skips the associations
    // altogether.
    const bool writable = RegEditor && RegEditor->CanWriteRegistry();
    pnlAssoc->setEnabled(writable);
    if (!RegEditor)
        return;
    // Bounded by both the table and the list, so a shorter list is not read past its end.
    for (size_t row = 0; row < AssociationRows().size() && int(row) < lbAssoc->count(); ++row)
        lbAssoc->item(int(row))->setCheckState(RegEditor->isAssociated(AssociationRows()[row].front()) ? Qt::Checked
                                                                                                       : Qt::Unchecked);
    cbContext->setChecked(RegEditor->isInContextMenu());
}

// Lists the languages in the enumerator's order. The list must not be sorted or filtered, because
// SaveToSettings uses the row number as the index into Lng.
void TfrmPreferences::FillLanguages()
{
    lstLang->clear();
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    lstLang->setItemDelegate(new TLanguageLineDelegate(lstLang));
    const QString current = GlobalSetting().LanguageFile;
    for (int i = 0; Lng && i < Lng->Count(); ++i) {
        const TLanguageInfo info = Lng->GetLanguage(i);
        // Constructing the item with the list as parent also appends it.
        auto* item = new QListWidgetItem(LanguageLineText(info), lstLang);
        item->setData(LanguageFlagRole, LoadLanguageFlag(info));
        item->setToolTip(info.FileName);
        if (info.FileName == current)
            lstLang->setCurrentItem(item);
    }
}

void TfrmPreferences::ShowThemePicture()
{
    // The size is asked for before decoding, so an oversized picture is refused without loading
    // its pixels. A missing or unreadable file gives an invalid size and ends in the hidden label
    // below.
    QImageReader reader(TPathUtilities::GetThemePath() + "/" + cmbTheme->currentText() + ".png");
    // A theme picture is a small preview; anything larger is not shown.
    const QSize size = reader.size();
    QImage picture;
    if (size.isValid() && size.width() <= 1024 && size.height() <= 1024)
        picture = reader.read();
    if (picture.isNull()) {
        imgTheme->clear();
        imgTheme->hide();
        return;
    }
    // Fits the picture inside the label's maximum size with its proportions kept; smaller pictures
    // are enlarged.
    imgTheme->setPixmap(
        QPixmap::fromImage(picture.scaled(imgTheme->maximumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    imgTheme->show();
}

// Brings the colour boxes in line with the chosen checkerboard entry. lbCategoryClick also calls
// it on each page change, so it has to cope with an entry that has not changed.
void TfrmPreferences::CheckerEntryChosen()
{
    const int entry = cmbGrid->currentIndex();
    if (entry < 0)
        return;
    // Apart from the custom entry, an entry without a preset is a separator and cannot stay
    // chosen.
    if (entry != CheckCustom && !CheckerPreset(entry)) {
        // A separator: the entry after it.
        cmbGrid->setCurrentIndex(std::min(entry + 1, CheckEntries - 1));
        return;
    }
    // The boxes hold the user's own colours only while the custom entry is active, so they are
    // saved just on leaving it. From custom red and blue to a preset, red and blue are stored;
    // going on to a second preset leaves them alone, and returning to custom restores them. Saving
    // on every change would replace them with preset colours.
    if (FCheckEntry == CheckCustom && entry != CheckCustom) {
        FCustomColor1 = cbColor1->ColorARGB();
        FCustomColor2 = cbColor2->ColorARGB();
    }
    FCheckEntry = entry;
    if (const auto preset = CheckerPreset(entry)) {
        cbColor1->SetColorARGB(preset->first);
        cbColor2->SetColorARGB(preset->second);
    } else {
        cbColor1->SetColorARGB(FCustomColor1);
        cbColor2->SetColorARGB(FCustomColor2);
    }
    EnableControls();
    RedrawChecker();
}

void TfrmPreferences::RedrawChecker()
{
    if (FLoading)
        return;
    // With nothing chosen the index is -1, which the clamp turns into the first size.
    const TCheckSize size = CheckSizes[size_t(std::clamp(cmbSize->currentIndex(), 0, 2))];
    imgPreview->SetChecker(cbColor1->ColorARGB(), cbColor2->ColorARGB(), size);
}

// Draws the sample with the same clamping and colour mixing as SaveToSettings, so it shows what OK
// would store. Change both together.
void TfrmPreferences::RedrawGrid()
{
    // The sample image is created in FormCreate, and a call before that has nothing to draw on.
    if (FLoading || !imgGridPrev)
        return;
    TGrid& grid = imgGridPrev->Grid();
    grid.SetStyle(TGridStyle(std::clamp(cmbStyle->currentIndex(), 0, 2)));
    grid.SetColor(ColorWithOpacity(cbGridColor->ColorARGB(), barGridOpac->GetPosition()));
    grid.SetShowHelper(cbShowLines->isChecked());
    grid.SetStrongColor(ColorWithOpacity(cbLineColor->ColorARGB(), barLineOpac->GetPosition()));
    grid.SetStrongStep(std::clamp(edtLineSpacing->GetInteger(), 4, 100));
    imgGridPrev->Repaint();
}

void TfrmPreferences::EnableControls()
{
    // The boxes can be edited only for the custom entry; under a preset they just display its
    // colours.
    const bool custom = cmbGrid->currentIndex() == CheckCustom;
    cbColor1->setEnabled(custom);
    cbColor2->setEnabled(custom);
    const bool lines = cbShowLines->isChecked();
    edtLineSpacing->setEnabled(lines);
    cbLineColor->setEnabled(lines);
    barLineOpac->SetEnabled(lines);
    // These labels are found by object name, and a name that is not found is skipped.
    for (const char* name : {"lblLineSpacing", "lblLineColor", "lblLineOpac"})
        if (auto* label = pnlGrid->findChild<QLabel*>(QString::fromLatin1(name)))
            label->setEnabled(lines);
    cbPrevBKCol->setEnabled(rbSolid->isChecked());
    cbThumbBGCol->setEnabled(rbThumbSolid->isChecked());
}

// Asks for the default export options of one format, given as the number of a TExportOptionsKind.
// The answer goes to the temporary fields only; without a dialog service, or when the user
// cancels, they stay unchanged.
void TfrmPreferences::AskDefaultOptions(int Kind)
{
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    TExportOptionsRequest request;
    request.Kind = TExportOptionsKind(Kind);
    request.ShowDefault = false;
    // JPEG and JPEG 2000 have separate qualities. For GIF the JPEG one is passed along, but the
    // answer's quality is not taken back.
    request.Preset.Quality = request.Kind == TExportOptionsKind::okJpeg2000 ? tmpJpeg2000Quality : tmpJpegQuality;
    request.Preset.Lossless = tmpJpeg2000Lossless;
    request.Preset.Repeat = tmpGifRepeat;
    const std::optional<TExportOptions> answer = dialogs->AskExportOptions(request);
    if (!answer)
        return;
    // Takes only the fields belonging to the format asked about, so the other formats' defaults
    // cannot change.
    switch (request.Kind) {
    case TExportOptionsKind::okJpeg:
        tmpJpegQuality = std::clamp(answer->Quality, 1, 100);
        break;
    case TExportOptionsKind::okJpeg2000:
        tmpJpeg2000Quality = std::clamp(answer->Quality, 1, 100);
        tmpJpeg2000Lossless = answer->Lossless;
        break;
    case TExportOptionsKind::okGif:
        tmpGifRepeat = answer->Repeat;
        break;
    }
}

// Changes only the text of the edit box; SaveHistory checks the folder when the settings are
// saved.
void TfrmPreferences::BrowseHistoryPath()
{
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    TFileRequest request;
    request.Title =
        Lang.ReadMessage(QStringLiteral("msgHistDir"), QStringLiteral("Select a directory for storing history files."));
    request.Kind = TFileDialogKind::fkFolder;
    request.Folder = edtHistPath->text();
    const std::optional<TFileAnswer> answer = dialogs->AskFile(request);
    if (answer && !answer->FileNames.isEmpty())
        edtHistPath->setText(answer->FileNames.front());
}

void TfrmPreferences::PickQuickMaskColor()
{
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    TColorRequest request;
    request.Initial = QColor::fromRgba(colQuickMask->ColorARGB());
    request.Mode = TColorDialogMode::cmFull;
    // A cancelled dialog and an invalid colour both leave the present colour in place.
    if (const std::optional<QColor> color = dialogs->AskColor(request); color && color->isValid())
        colQuickMask->SetColorARGB(color->rgba());
}

// Writes the controls back and tells the open windows, panels and tools to take up the new values.
// Each refresh call follows the assignments it depends on, so keep that order when adding a
// setting.
void TfrmPreferences::SaveToSettings()
{
    // SaveCheckerboard dereferences Setting without a test of its own and relies on this one.
    if (!Setting)
        return;
    TGlobalSetting& global = *Setting;

    global.TipsOnStartup = cbTips->isChecked();
    // Acts only when the box differs from the present mode, so pressing OK without changing it
    // does not switch again. The settings store and the two menus are updated after the switch.
    if (cbPortable->isEnabled() && cbPortable->isChecked() != TVersionUtilities::isPortable()) {
        if (cbPortable->isChecked())
            TVersionUtilities::MakePortable();
        else
            TVersionUtilities::MakeNotPortable();
        RetargetSettingsStore();
        if (LanguageMngr)
            LanguageMngr->RefreshLanguageMenu();
        if (WorkspaceMngr)
            WorkspaceMngr->RefreshWorkspaceMenu();
    }

    global.PreviewAdjustments = cbPreviewAdjustments->isChecked();
    global.ClearClipboard = cbClipbrd->isChecked();
    global.Antialiasing = cbAntialias->isChecked();
    // Compared before the assignment below, after which the two would be equal and the selections
    // would not be refreshed.
    const bool transSelChanged = global.TransSel != cbSelTrans->isChecked();
    global.TransSel = cbSelTrans->isChecked();
    if (transSelChanged && WinMngr)
        WinMngr->RefreshSelections();
    global.AllowDragAndDrop = cbDragAndDrop->isChecked();
    // No selection, -1, is stored as the first entry's mode, 5.
    global.InterpolationMode = InterpolationModes[size_t(std::clamp(cmbInterpolation->currentIndex(), 0, 4))];
    global.UpdateOnStartup = cbUpdate->isChecked();

    if (pnlAssoc->isEnabled())
        SaveAssociations();

    // Uses the accepted entry and not the list's index, which could be resting on a separator.
    global.CheckColorIndex = FCheckEntry;
    global.GridStyle = std::clamp(cmbStyle->currentIndex(), 0, 2);
    global.GridColor = ColorWithOpacity(cbGridColor->ColorARGB(), barGridOpac->GetPosition());
    global.ShowGridHelper = cbShowLines->isChecked();
    global.GridHelperStep = std::clamp(edtLineSpacing->GetInteger(), 4, 100);
    global.GridHelperColor = ColorWithOpacity(cbLineColor->ColorARGB(), barLineOpac->GetPosition());
    if (WinMngr)
        WinMngr->RefreshGrids();

    // The result is passed to SaveExplorer, so a changed checkerboard also forces the explorer to
    // update.
    bool checkerChanged = false;
    SaveCheckerboard(checkerChanged);

    if (frmPreview) {
        TFrmPreviewSetting& preview = frmPreview->Setting();
        // The forced alpha keeps a solid colour above Transparent, so that the next load reads it
        // as solid again.
        preview.BKColor = rbSolid->isChecked() ? (cbPrevBKCol->ColorARGB() | Opaque) : Transparent;
        preview.ShowBox = cbShowBox->isChecked();
        preview.BoxColor = int32_t(cbViewBoxCol->GetColor());
        frmPreview->DrawPreview();
        frmPreview->UpdateRect();
    }

    SaveExplorer(checkerChanged);
    SaveHistory();

    global.PaletteAction = TPaletteAction(std::clamp(cmbPalette->currentIndex(), 0, 3));
    global.ImportAction = TResizeAction(std::clamp(cmbImport->currentIndex(), 0, 3));
    global.PasteAction = TResizeAction(std::clamp(cmbPaste->currentIndex(), 0, 3));
    global.OpenAction = TOpenAction(std::clamp(cmbOpen->currentIndex(), 0, 4));
    global.OpenToolbarAction =
        cmbToolbar->currentIndex() == 0 ? TToolbarAction::taOpenToolabar : TToolbarAction::taPrompt;
    global.OpenLinkAction = TLinkAction(std::clamp(cmbLink->currentIndex(), 0, 2));

    global.AdjustAll = cbAdjustAll->isChecked();
    global.FilterOnAlpha = cbAlpha->isChecked();
    global.Compress = cbCompress->isChecked();
    global.Dithering = cbDithering->isChecked();
    global.ExportTransparency = cbExportAlpha->isChecked();
    global.UseOptimizedPaletteFor4Bit = cbOptimPal->isChecked();
    global.UseDefJpegOptions = cbJpegOptions->isChecked();
    global.UseDefJpeg2000Options = cbJpeg2000Options->isChecked();
    global.UseDefGifOptions = cbGifOptions->isChecked();
    global.DefJpegQuality = tmpJpegQuality;
    global.DefJpeg2000Quality = tmpJpeg2000Quality;
    global.DefJpeg2000Lossless = tmpJpeg2000Lossless;
    global.DefGifRepeat = tmpGifRepeat;
    global.DPI = std::clamp(edtDPI->GetInteger(), 1, 9999);
    // Back to hundredths: 25 becomes 2500. Only 100, which gives 10000, passes the test below.
    const int zoom = std::clamp(edtZoomLevel->GetInteger(), 1, 100) * 100;
    // The largest zoom step: a level past the last step below it is the largest.
    global.FixedZoomLevel = zoom > 9996 ? MaxZoomLevel : zoom;
    global.FixedZoom = rbFixed->isChecked();
    if (WinMngr)
        WinMngr->RefreshAutoZoom();

    global.QuickMaskColIsMask = rbMask->isChecked();
    global.QuickMaskColor = colQuickMask->ColorARGB();
    global.QuickMaskOpacity = barMaskOpacity->GetPosition();
    if (ToolMngr)
        ToolMngr->ApplyQuickMaskSettings();

    // A stored theme the folder does not list keeps its name until another one is chosen.
    if (cmbTheme->currentIndex() != FThemeShown)
        global.Theme = cmbTheme->currentText();

    // The current item can exist without being selected, so both are checked. The language is
    // applied only when its file differs from the one in use.
    const QListWidgetItem* language = lstLang->currentItem();
    if (language && language->isSelected() && Lng) {
        const TLanguageInfo info = Lng->GetLanguage(lstLang->row(language));
        if (!info.FileName.isEmpty() && info.FileName != global.LanguageFile && LanguageMngr)
            LanguageMngr->ApplyLanguage(info.FileName);
    }
}

// Writes the context menu entry and every association, the unchecked ones included, so that
// clearing a row removes its association. lbAssoc must have an item for each table row.
void TfrmPreferences::SaveAssociations()
{
    if (!RegEditor)
        return;
    RegEditor->SetContextMenu(cbContext->isChecked());
    for (TExtensionType type : AssociationOrder) {
        bool checked = false;
        // Finds the row that contains the type. Types sharing a row share its check mark, so etTif
        // and etTiff are both set from one box; a type in no row would count as unchecked.
        for (size_t row = 0; row < AssociationRows().size(); ++row) {
            const auto& types = AssociationRows()[row];
            if (std::find(types.begin(), types.end(), type) != types.end())
                checked = lbAssoc->item(int(row))->checkState() == Qt::Checked;
        }
        RegEditor->SetAssociation(type, checked, IconLocation(type));
    }
}

// Stores the checkerboard and passes it to the images, reporting through CheckerChanged whether
// anything differed.
void TfrmPreferences::SaveCheckerboard(bool& CheckerChanged)
{
    TGlobalSetting& global = *Setting;
    // Alpha is forced here so that it cannot by itself make the colours differ from the stored
    // opaque ones.
    const uint32_t color1 = cbColor1->ColorARGB() | Opaque;
    const uint32_t color2 = cbColor2->ColorARGB() | Opaque;
    const TCheckSize size = CheckSizes[size_t(std::clamp(cmbSize->currentIndex(), 0, 2))];
    CheckerChanged = color1 != global.CheckColor1 || color2 != global.CheckColor2 || size != global.CheckSize;
    // A different entry with the same colours and size needs no repaint; its index was already
    // stored by SaveToSettings.
    if (!CheckerChanged)
        return;
    global.CheckSize = size;
    global.CheckColor1 = color1;
    global.CheckColor2 = color2;
    TGDIImage::SetCheckerAll(color1, color2, size);
}

// Force is true when the checkerboard changed, which the explorer's own options do not show.
void TfrmPreferences::SaveExplorer(bool Force)
{
    IExplorerPanel* explorer = Explorer();
    if (!explorer || !pnlExplorer->isEnabled())
        return;
    // Starts from the present options, so those without a control in this dialog keep their
    // values.
    TExplorerOptions options = explorer->Options();
    options.ShowImg = cbImg->isChecked();
    options.ShowDir = cbDir->isChecked();
    options.ShowRes = cbRes->isChecked();
    options.ThumbSize = std::clamp(tbThumbSize->GetPosition(), 34, 258);
    options.ShowText = cbShowName->isChecked();
    options.ThumbBKColor = rbThumbTransp->isChecked() ? Transparent : (cbThumbBGCol->ColorARGB() | Opaque);
    explorer->SetOptions(options);
    explorer->ApplySettings(Force);
}

void TfrmPreferences::SaveHistory()
{
    TFrmHistorySetting* history = HistorySetting();
    if (!history)
        return;
    // The step count is kept from 1 to 99.
    history->MaxSteps = std::clamp(edtHistStep->GetInteger(), 1, 99);
    const QString path = edtHistPath->text().trimmed();
    // An empty path, a missing folder or a plain file resets to the default path. A relative
    // folder is stored as an absolute one.
    if (!path.isEmpty() && QFileInfo(path).isDir())
        history->Path = QFileInfo(path).absoluteFilePath();
    else
        history->ResetPath();
}

// Opens the dialog at a page given as text: "3" opens row 3, while text that is not a number, or a
// row that does not exist, opens the first page.
void ShowPreferences(const QString& Category)
{
    bool isNumber = false;
    const int index = Category.toInt(&isNumber);
    // An existing form is reused, and the calls below bring it to the front if it was already open
    // behind other windows.
    if (!frmPreferences)
        frmPreferences = CreateForm<TfrmPreferences>();
    frmPreferences->SelectCategory(isNumber ? index : 0);
    frmPreferences->show();
    frmPreferences->raise();
    frmPreferences->activateWindow();
}

} // namespace velto
