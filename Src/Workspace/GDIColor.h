#pragma once

#include "Workspace/GDIImage.h"

namespace velto {

// A colour box: one ARGB colour over the checkerboard, framed in two tones, with a
// selected mark (the desktop colour for the outer frame). A left press and release
// inside the box raise OnClick.
class TGDIColor : public TGDIImage {
    Q_OBJECT
public:
    explicit TGDIColor(QWidget* parent = nullptr);

    // The colour as $00BBGGRR (alpha dropped); writing stores it opaque.
    uint32_t GetColor() const;
    void SetColor(uint32_t Value);
    uint32_t ColorARGB() const { return FColor; }
    void SetColorARGB(uint32_t Value);
    bool GetIsSelected() const { return FIsSelected; }
    void SetIsSelected(bool Value);
    // A vertical gradient from the colour made opaque at the top to the colour with
    // its own alpha at the bottom.
    bool GetDrawAsGradient() const { return FDrawAsGradient; }
    void SetDrawAsGradient(bool Value) { FDrawAsGradient = Value; }
    // An inner frame in the opaque colour.
    bool GetShowFrame() const { return FShowFrame; }
    void SetShowFrame(bool Value) { FShowFrame = Value; }

    // DrawColor and repaint, once there is a back buffer.
    void ForceRepaint();
    // Draws the box into the back buffer, when there is one.
    void DrawColor();

    TNotifyEvent OnClick;

    void CanvasResized() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    uint32_t FColor = 0xFF000000u;
    bool FDrawAsGradient = false;
    bool FShowFrame = false;
    bool FIsSelected = false;
    bool FPressed = false;
};

} // namespace velto
