#pragma once

#include "Model/History.h"

#include <QString>

namespace velto {

class TfrmCanvas;
class TVTMultiImage;

// What the effect and adjustment commands share: the window they work on, the options
// they read and the steps that finish every command.
class TImageCommand {
public:
    TImageCommand() = delete;

    // The current document window when it holds a document with a selected frame.
    static TfrmCanvas* Window();
    static bool AdjustAll();
    static bool FilterOnAlpha();
    static bool PreviewAdjustments();
    static void SetPreviewAdjustments(bool Value);

    // A floating selection is merged into its frame with a step of its own.
    static void DropSelection();
    // One undo step of the current window, section "frmMain".
    static void Record(const QString& Key, THistoryType Type);
    static void NotifyImageChanged();
    static void NotifyAllLayersChanged();
    static void Repaint(TfrmCanvas& Window);
    // "There is already an image with this format in the icon/cursor!"
    static void WarnNotUnique();
    // Whether every frame of the document keeps one size (layers, strips, animations).
    static bool SameSize(const TVTMultiImage& Document);
};

// The busy cursor for the life of the object.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace velto
