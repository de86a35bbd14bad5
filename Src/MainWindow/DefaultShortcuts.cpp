/*
 * Keeps a table of action names with their default shortcuts and sets each one on the catalogue's
 * action of that name. Both functions use the same table, so a new default needs only a new row
 * whose name matches a catalogue action. Apply the defaults before shortcuts are loaded from a
 * file, or they are set over the loaded ones.
 */
#include "MainWindow/DefaultShortcuts.h"

#include "MainWindow/CommandCatalogue.h"
#include "Services/Widgets/ShortcutIO.h"

namespace velto {

namespace {

TShortCut Key(int Key, Qt::KeyboardModifiers Modifiers)
{
    return ShortCutFromKey(Key, Modifiers);
}

} // namespace

const std::vector<std::pair<const char*, TShortCut>>& DefaultShortcuts()
{
    constexpr auto ctrl = Qt::ControlModifier;
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. An empty modifier set, as for F1, means the bare key.
    static const std::vector<std::pair<const char*, TShortCut>> shortcuts = {
        {"actNewIcon", Key(Qt::Key_N, ctrl)},   {"actOpen", Key(Qt::Key_O, ctrl)},
        {"actSave", Key(Qt::Key_S, ctrl)},      {"actSaveAs", Key(Qt::Key_S, ctrl | Qt::ShiftModifier)},
        {"actClose", Key(Qt::Key_W, ctrl)},     {"actExit", Key(Qt::Key_Q, ctrl)},
        {"actUndo", Key(Qt::Key_Z, ctrl)},      {"actRedo", Key(Qt::Key_Y, ctrl)},
        {"actCut", Key(Qt::Key_X, ctrl)},       {"actCopy", Key(Qt::Key_C, ctrl)},
        {"actPaste", Key(Qt::Key_V, ctrl)},     {"actSelAll", Key(Qt::Key_A, ctrl)},
        {"actSelNone", Key(Qt::Key_D, ctrl)},   {"actSelInvert", Key(Qt::Key_I, ctrl | Qt::ShiftModifier)},
        {"actZoomIn", Key(Qt::Key_Plus, ctrl)}, {"actZoomOut", Key(Qt::Key_Minus, ctrl)},
        {"actFitScreen", Key(Qt::Key_0, ctrl)}, {"actActualPixels", Key(Qt::Key_1, ctrl)},
        {"actLast", Key(Qt::Key_F, ctrl)},      {"actNext", Key(Qt::Key_PageDown, ctrl)},
        {"actPrev", Key(Qt::Key_PageUp, ctrl)}, {"actHelp", Key(Qt::Key_F1, {})},
    };
    return shortcuts;
}

void ApplyDefaultShortcuts(TCommandCatalogue& Catalogue)
{
    for (const auto& [name, value] : DefaultShortcuts())
        SetActionShortCut(Catalogue.Action(QString::fromLatin1(name)), value);
}

} // namespace velto
