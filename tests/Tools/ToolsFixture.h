#pragma once

#include "Services/Core/DialogService.h"
#include "Tools/CursorManager.h"
#include "Tools/FormTools.h"
#include "Tools/Tool.h"
#include "Tools/ToolManager.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WorkspaceFakes.h"

#include <QByteArray>
#include <QPoint>
#include <QStringList>

#include <memory>

class QWidget;

namespace velto {

class TVTMultiImage;
class TfrmCanvas;
class TfrmColors;
class TfrmHistory;

namespace test {

// The workspace context offscreen with the real tool frame over it: the cursor and tool
// managers, the History panel with its history manager, the Colors panel, and the Tools
// panel, whose creation makes the first tool. Questions go to a scripted dialog service.
// The main window is shown and virtual timers run.
class ToolsFixture {
public:
    explicit ToolsFixture(const QByteArray& Config = {});
    ~ToolsFixture();

    // A new window holding the document, rendered.
    TfrmCanvas* Open(std::unique_ptr<TVTMultiImage> Document);
    // A new icon window with one 32-bit frame of that size filled with the colour.
    TfrmCanvas* OpenIcon(int Width, int Height, uint32_t Color = 0xFFFFFFFFu);
    // Frees the Tools panel (writing its section) and makes it anew from the settings.
    void RecreatePalette();
    // Runs the releases the tool manager left for the event loop.
    static void FlushDeferred();

    TScriptedDialogService Dialogs;
    WorkspaceFixture Workspace;
    std::unique_ptr<TCusrsorMngr> Cursors;
    std::unique_ptr<TToolManager> Tools;
    TfrmHistory* History = nullptr;
    TfrmColors* Colors = nullptr;
    TfrmTools* Palette = nullptr;
};

// Real mouse events on a widget: the button state travels with the moves.
class Mouse {
public:
    explicit Mouse(QWidget* Target) : FTarget(Target) {}
    void Enter(QPoint At = {});
    void Leave();
    void Press(QPoint At, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Keys = {});
    void Move(QPoint At, Qt::KeyboardModifiers Keys = {});
    void Release(QPoint At, Qt::KeyboardModifiers Keys = {});
    // Press, moves in steps and release.
    void Drag(QPoint From, QPoint To, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Keys = {});

private:
    QWidget* FTarget;
    Qt::MouseButton FButton = Qt::NoButton;
};

// The adjustment slot: records each call; a colour return goes back to the previous
// tool, as the dialogs' returns do.
class RecordingAdjustments : public IAdjustmentManager {
public:
    void FlipHoriz() override { Calls << "FlipHoriz"; }
    void FlipVert() override { Calls << "FlipVert"; }
    void RotateLeft() override { Calls << "RotateLeft"; }
    void RotateRight() override { Calls << "RotateRight"; }
    void TransparentColorFromTool(uint32_t Color) override { Return("TransparentColor", Color); }
    void ReplaceColorFromTool(uint32_t Color) override { Return("ReplaceColor", Color); }
    void ReplaceColor2FromTool(uint32_t Color) override { Return("ReplaceColor2", Color); }
    void ReplacePixelFromTool(uint32_t Color) override { Return("ReplacePixel", Color); }
    void ReplacePixel2FromTool(uint32_t Color) override { Return("ReplacePixel2", Color); }
    QStringList Calls;

private:
    void Return(const char* Form, uint32_t Color);
};

// The Palette panel: records the colours it is asked to highlight.
class RecordingPalette : public IPalettePanel {
public:
    void SelectColor(uint32_t Color) override { Selected.push_back(Color); }
    std::vector<uint32_t> Selected;
};

// A tool that records its calls and whose flags the test sets.
class RecordingTool : public TTool {
public:
    RecordingTool(QStringList& Log, QString Name);
    ~RecordingTool() override;

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void MouseEnter() override;
    void SetWindow(TfrmCanvas* Window) override;
    void Deactivate() override;

    void Set(bool ChangesImage, THistoryType Type, bool CanBeCanceled = true)
    {
        FChangesImage = ChangesImage;
        FHistoryType = Type;
        FCanBeCanceled = CanBeCanceled;
    }
    void SetShape(bool Width, bool Angle)
    {
        FHasWidth = Width;
        FHasAngle = Angle;
    }
    void SetKey(const QString& Key) { FKeyName = Key; }
    void SetCursorNumber(int Number) { FCursor = Number; }
    void SetPanel(TfrmTransparent* Panel) { SetToolForm(Panel); }

    // Run inside MouseUp, after the base.
    std::function<void()> OnMouseUp;

private:
    QStringList& FLog;
    QString FName;
};

} // namespace test
} // namespace velto
