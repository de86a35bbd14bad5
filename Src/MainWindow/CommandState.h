#pragma once

#include <QString>

#include <array>
#include <optional>

class QMainWindow;

namespace velto {

class TVTMultiImage;

// What a command's enabled state or check mark follows.
enum class TCommandRule {
    None,
    ThereIsAWindow,
    ThereIsAWindowNoQM,
    ThereIsASelection,
    IsAnImage,
    IsAnimation,
    IsCursor,
    IsNotAnImage,
    IsToolbar,
    CanDelete,
    Save,
    FrameUp,
    ImageUp,
    FrameDown,
    ImageDown,
    Paste,
    PasteNew,
    PasteLayer,
    SelFit,
    SelOrig,
    SelToFront,
    SelToBack,
    Last,
    Next,
    Prev,
    Undo,
    Redo,
    DeleteWorkspace,
    // Check marks; these never disable.
    MarkDefaultWorkspace,
    MarkPanel,
    MarkToolbar,
    MarkStatusbar,
    MarkToolProperties,
    MarkLocalToolbar,
    MarkAntialiasing,
    MarkSelTrans,
    MarkFilterAlpha,
    MarkAdjustAll,
};

// The kind of the selected window's document.
enum class TDocumentKind { None, Icon, Cursor, AnimatedCursor, Strip, Layered };

TDocumentKind DocumentKindOf(const TVTMultiImage& Document);

// Everything the rules read, taken once per update.
struct TCommandState {
    static constexpr int PanelCount = 12;

    bool HasWindow = false;
    TDocumentKind Kind = TDocumentKind::None;
    bool QuickMask = false;
    bool HasMask = false;
    // Width of the selection's bounding rectangle.
    int MaskWidth = 0;
    int FrameCount = 0;
    int FrameIndex = -1;
    bool Modified = false;
    // Floating pixels, in front of the frame or behind it, with the unscaled mask kept
    // and whether the selection rectangle's size differs from it.
    bool HasSelection = false;
    bool SelForeground = true;
    bool HasOrigMask = false;
    bool SelSizeDiffersFromOrig = false;
    bool ClipboardHasPicture = false;
    bool MoveToolActive = false;
    bool HasLastEffect = false;
    bool HasNextImage = false;
    bool HasPrevImage = false;
    bool HasUndo = false;
    bool HasRedo = false;
    bool CanDeleteWorkspace = false;
    QString Workspace;
    // Visibility of the dock panels, in the order of TfrmMain::PanelNames.
    std::array<bool, PanelCount> PanelVisible{};
    bool ToolbarVisible = false;
    bool StatusbarVisible = false;
    bool ToolPropertiesVisible = false;
    bool LocalToolbarVisible = false;
    bool Antialiasing = false;
    bool TransSel = false;
    bool FilterOnAlpha = false;
    bool AdjustAll = false;
};

// The state of the program now: the selected window's document, the managers, the main
// window's bars and dock panels, and the settings the toggles change.
TCommandState TakeCommandState(const QMainWindow& Main);

// Whether a command of that rule is enabled in the state. Mark rules and None enable.
bool RuleEnables(TCommandRule Rule, const TCommandState& State);
// The check mark a mark rule sets (Panel: the panel's index), none for other rules.
std::optional<bool> RuleChecks(TCommandRule Rule, int Panel, const TCommandState& State);

} // namespace velto
