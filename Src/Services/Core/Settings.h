#pragma once

#include "Services/Core/SettingsBase.h"

#include <cstdint>
#include <memory>

namespace velto {

enum class TPaletteAction { paChange, paNoChange, paAutomatic, paPrompt };
enum class TResizeAction { raResize, raCrop, raAdvanced, raPrompt };
enum class TOpenAction { oaImage, oaIcon, oaCursor, oaAni, oaPrompt };
enum class TToolbarAction { taOpenToolabar, taRegularOpen, taPrompt };
enum class TLinkAction { laOpenLink, laOpenIcon, laPrompt };
enum class TDockStyle { dsVS2005, dsVS2010 };

constexpr int32_t SettingEnumLast(TPaletteAction)
{
    return int32_t(TPaletteAction::paPrompt);
}
constexpr int32_t SettingEnumLast(TResizeAction)
{
    return int32_t(TResizeAction::raPrompt);
}
constexpr int32_t SettingEnumLast(TOpenAction)
{
    return int32_t(TOpenAction::oaPrompt);
}
constexpr int32_t SettingEnumLast(TToolbarAction)
{
    return int32_t(TToolbarAction::taPrompt);
}
constexpr int32_t SettingEnumLast(TLinkAction)
{
    return int32_t(TLinkAction::laPrompt);
}
constexpr int32_t SettingEnumLast(TDockStyle)
{
    return int32_t(TDockStyle::dsVS2010);
}

// The application-wide options, section "Global".
class TGlobalSetting : public TSetting {
public:
    // The system colour "button face" as a colour reference (high byte $FF, index 15):
    // the default window background, resolved where it is painted.
    static constexpr uint32_t clBtnFace = 0xFF00000Fu;

    TGlobalSetting() : TSetting(QStringLiteral("Global")) {}

    // run the update check at start
    TSettingProperty<bool> UpdateOnStartup{this, "UpdateOnStartup", true};
    // language file name in the Languages folder
    TSettingProperty<QString> LanguageFile{this, "LanguageFile", QStringLiteral("English.lng")};
    // name of the current workspace
    TSettingProperty<QString> Workspace{this, "Workspace", QStringLiteral("Default")};
    // show the welcome window at start
    TSettingProperty<bool> TipsOnStartup{this, "TipsOnStartup", true};
    // Preferences checkerboard colour entry: 0 custom colours, 2 "Extra Light"
    TSettingProperty<int32_t> CheckColorIndex{this, "CheckColorIndex", 2};
    TSettingProperty<bool> ShowGrid{this, "ShowGrid", false};
    TSettingProperty<bool> ShowSidebar{this, "ShowSidebar", true};
    // ARGB
    TSettingProperty<uint32_t> GridColor{this, "GridColor", 0x40800000u};
    TSettingProperty<bool> ShowGridHelper{this, "ShowGridHelper", false};
    // ARGB
    TSettingProperty<uint32_t> GridHelperColor{this, "GridHelperColor", 0x80000000u};
    // pixels between helper lines
    TSettingProperty<int32_t> GridHelperStep{this, "GridHelperStep", 8};
    // 0 "Solid", 1 "Dashed Lines", 2 "Dots"
    TSettingProperty<int32_t> GridStyle{this, "GridStyle", 0};
    TSettingProperty<TPaletteAction> PaletteAction{this, "PaletteAction", TPaletteAction::paAutomatic};
    TSettingProperty<TResizeAction> ImportAction{this, "ImportAction", TResizeAction::raPrompt};
    TSettingProperty<TResizeAction> PasteAction{this, "PasteAction", TResizeAction::raPrompt};
    TSettingProperty<TOpenAction> OpenAction{this, "OpenAction", TOpenAction::oaPrompt};
    TSettingProperty<TToolbarAction> OpenToolbarAction{this, "OpenToolbarAction", TToolbarAction::taPrompt};
    TSettingProperty<TLinkAction> OpenLinkAction{this, "OpenLinkAction", TLinkAction::laPrompt};
    // 3 bilinear, 4 bicubic, 5 nearest neighbour, 6 high-quality bilinear, 7 high-quality bicubic
    TSettingProperty<int32_t> InterpolationMode{this, "InterpolationMode", 6};
    // a user-interface colour $00BBGGRR or a system colour reference
    TSettingProperty<uint32_t> WindowColor{this, "WindowColor", clBtnFace};
    // ARGB
    TSettingProperty<uint32_t> QuickMaskColor{this, "QuickMaskColor", 0xFFFF0000u};
    // percent
    TSettingProperty<int32_t> QuickMaskOpacity{this, "QuickMaskOpacity", 50};
    // the colour marks the masked area (False: the selected area)
    TSettingProperty<bool> QuickMaskColIsMask{this, "QuickMaskColIsMask", true};
    TSettingProperty<bool> PreviewAdjustments{this, "PreviewAdjustments", true};
    TSettingProperty<bool> FilterOnAlpha{this, "FilterOnAlpha", true};
    TSettingProperty<bool> Dithering{this, "Dithering", true};
    TSettingProperty<bool> Antialiasing{this, "Antialiasing", true};
    // PNG-compression flag of every new icon frame
    TSettingProperty<bool> Compress{this, "Compress", true};
    TSettingProperty<bool> ExportTransparency{this, "ExportTransparency", true};
    TSettingProperty<bool> UseDefJpegOptions{this, "UseDefJpegOptions", false};
    TSettingProperty<int32_t> DefJpegQuality{this, "DefJpegQuality", 95};
    TSettingProperty<bool> UseDefJpeg2000Options{this, "UseDefJpeg2000Options", false};
    TSettingProperty<int32_t> DefJpeg2000Quality{this, "DefJpeg2000Quality", 95};
    TSettingProperty<bool> DefJpeg2000Lossless{this, "DefJpeg2000Lossless", true};
    TSettingProperty<bool> UseDefGifOptions{this, "UseDefGifOptions", false};
    TSettingProperty<bool> DefGifRepeat{this, "DefGifRepeat", true};
    TSettingProperty<bool> ClearClipboard{this, "ClearClipboard", true};
    TSettingProperty<bool> TransSel{this, "TransSel", true};
    TSettingProperty<bool> AllowDragAndDrop{this, "AllowDragAndDrop", true};
    TSettingProperty<bool> AutoZoom{this, "AutoZoom", true};
    TSettingProperty<TDockStyle> DockStyle{this, "DockStyle", TDockStyle::dsVS2005};
    TSettingProperty<bool> AllowPanelAutoHide{this, "AllowPanelAutoHide", false};
    TSettingProperty<bool> FixedZoom{this, "FixedZoom", false};
    // percent, limited to 2..10000 where it is used
    TSettingProperty<int32_t> FixedZoomLevel{this, "FixedZoomLevel", 100};
    // ARGB
    TSettingProperty<uint32_t> CheckColor1{this, "CheckColor1", 0xFFEFEFEFu};
    // ARGB
    TSettingProperty<uint32_t> CheckColor2{this, "CheckColor2", 0xFFFFFFFFu};
    // a plain theme name, never a path
    TSettingProperty<QString> Theme{this, "Theme", QStringLiteral("SimpleColor")};
    TSettingProperty<bool> AdjustAll{this, "AdjustAll", false};
    TSettingProperty<bool> ShowTypeInTitle{this, "ShowTypeInTitle", true};
    TSettingProperty<bool> UseOptimizedPaletteFor4Bit{this, "UseOptimizedPaletteFor4Bit", false};
    TSettingProperty<bool> AutoOrderIconImages{this, "AutoOrderIconImages", true};
    TSettingProperty<int32_t> DPI{this, "DPI", 96};
    TSettingProperty<bool> SaveIconImagesInReverseOrder{this, "SaveIconImagesInReverseOrder", false};

    // The checkerboard cell size; deliberately not persisted, every start begins with 8.
    int32_t CheckSize = 8;

    int32_t GetInterpolationMode() const { return InterpolationMode; }

private:
    friend const TGlobalSetting& GlobalSetting();
    explicit TGlobalSetting(TDefaultsOnly) : TSetting(QStringLiteral("Global"), TDefaultsOnly()) {}
};

// The global options object: created before the managers and freed (which writes its
// section) at shut-down. None while it does not exist.
extern TGlobalSetting* Setting;
void CreateGlobalSetting();
void FreeGlobalSetting();
// The global options as the engine reads them: the options object, or while none exists
// (tests, tools) one that holds every declared default and never touches the store.
const TGlobalSetting& GlobalSetting();

// Document-window options, section "Windows".
class TWindowSetting : public TSetting {
public:
    TWindowSetting() : TSetting(QStringLiteral("Windows")) {}

    TSettingProperty<bool> Maximized{this, "Maximized", false};
};

} // namespace velto
