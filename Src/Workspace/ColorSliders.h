#pragma once

#include "Workspace/ControlEvents.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QLabel;

namespace velto {

class TGDITrackBarEdit;
class TGPGraphics;

// One colour shown and edited through sliders, whatever the sliders are: the Colors
// panel switches between the RGB, HSB and gray sets through this. GetColor and
// SetColor use $00BBGGRR; the ARGB forms read alpha 255 and ignore the alpha written.
class IRGBColor {
public:
    virtual ~IRGBColor() = default;
    virtual uint8_t GetB() const = 0;
    virtual uint8_t GetG() const = 0;
    virtual uint8_t GetR() const = 0;
    virtual void SetB(uint8_t Value) = 0;
    virtual void SetG(uint8_t Value) = 0;
    virtual void SetR(uint8_t Value) = 0;
    virtual TNotifyEvent GetChange() const = 0;
    virtual void SetChange(TNotifyEvent Value) = 0;
    virtual void SetColor(uint32_t Value) = 0;
    virtual uint32_t GetColor() const = 0;
    virtual uint32_t GetColorARGB() const = 0;
    virtual void SetcolorARGB(uint32_t Value) = 0;
    virtual void SetColorFromRGB(uint8_t R, uint8_t G, uint8_t B) = 0;
    virtual TNotifyEvent GetOnScrollEnd() const = 0;
    virtual TNotifyEvent GetOnScrollStart() const = 0;
    virtual void SetOnScrollEnd(TNotifyEvent Value) = 0;
    virtual void SetOnScrollStart(TNotifyEvent Value) = 0;
    // The colour as ARGB with that alpha.
    virtual uint32_t GetColorWithAlpha(uint8_t Alpha) const = 0;
};

// What the three slider sets share: rows of sliders with a number box, each row's
// track painted with the gradient that moving it would give, row labels and unit
// labels, and the methods of IRGBColor that only combine R, G and B.
class TColorSliders : public QWidget, public IRGBColor {
    Q_OBJECT
public:
    TNotifyEvent GetChange() const override { return FChange; }
    void SetChange(TNotifyEvent Value) override { FChange = std::move(Value); }
    void SetColor(uint32_t Value) override;
    uint32_t GetColor() const override;
    uint32_t GetColorARGB() const override;
    void SetcolorARGB(uint32_t Value) override;
    TNotifyEvent GetOnScrollEnd() const override;
    TNotifyEvent GetOnScrollStart() const override;
    void SetOnScrollEnd(TNotifyEvent Value) override;
    void SetOnScrollStart(TNotifyEvent Value) override;
    uint32_t GetColorWithAlpha(uint8_t Alpha) const override;

    // Re-lays every row after a resize.
    void RefreshWidth();

    const std::vector<TGDITrackBarEdit*>& Sliders() const { return Slider; }
    const std::vector<QLabel*>& Labels() const { return Lbl; }
    const std::vector<QLabel*>& UnitLabels() const { return LblEnd; }

protected:
    struct TRow {
        const char* Caption;
        const char* Unit; // nullptr: no unit label
        int Max;
    };
    // Rows at x 10 and y 0, 18, 36, 133 x 17; labels at x 0; unit labels at x 145.
    TColorSliders(QWidget* parent, int Width, const std::vector<TRow>& Rows);

    // The gradient of one row, left to right across its inner track.
    virtual void DrawRow(int Row, TGPGraphics& Canvas, int Width, int Height) = 0;
    virtual void SlideChange() = 0;
    // Redraws every row and raises the change event.
    void RowsChanged();

    void resizeEvent(QResizeEvent* event) override;

    std::vector<TGDITrackBarEdit*> Slider;
    std::vector<QLabel*> Lbl;
    std::vector<QLabel*> LblEnd;
    TNotifyEvent FChange;

private:
    int FRightMargin = 0;
};

// Red, green and blue rows of 0..255; the colour lives in the positions.
class TRGBColorSliders : public TColorSliders {
    Q_OBJECT
public:
    explicit TRGBColorSliders(QWidget* parent = nullptr);

    uint8_t GetB() const override;
    uint8_t GetG() const override;
    uint8_t GetR() const override;
    void SetB(uint8_t Value) override;
    void SetG(uint8_t Value) override;
    void SetR(uint8_t Value) override;
    void SetColorFromRGB(uint8_t R, uint8_t G, uint8_t B) override;

    QString GetCaptionR() const;
    QString GetCaptionG() const;
    QString GetCaptionB() const;
    void SetCaptionR(const QString& Value);
    void SetCaptionG(const QString& Value);
    void SetCaptionB(const QString& Value);

protected:
    void DrawRow(int Row, TGPGraphics& Canvas, int Width, int Height) override;
    void SlideChange() override;
};

// Hue (0..360 degrees), saturation and brightness (0..100 %) rows over a colour held
// as R, G and B. Setting a channel moves the rows; a row that moves rebuilds the
// colour from the whole-number positions, so a colour that does not survive that
// round trip is replaced by the rebuilt one.
class THSBColorSliders : public TColorSliders {
    Q_OBJECT
public:
    explicit THSBColorSliders(QWidget* parent = nullptr);

    uint8_t GetB() const override { return FB; }
    uint8_t GetG() const override { return FG; }
    uint8_t GetR() const override { return FR; }
    void SetB(uint8_t Value) override;
    void SetG(uint8_t Value) override;
    void SetR(uint8_t Value) override;
    void SetColorFromRGB(uint8_t R, uint8_t G, uint8_t B) override;

    QString GetCaptionH() const;
    QString GetCaptionS() const;
    QString GetCaptionB() const;
    void SetCaptionH(const QString& Value);
    void SetCaptionS(const QString& Value);
    void SetCaptionB(const QString& Value);

protected:
    void DrawRow(int Row, TGPGraphics& Canvas, int Width, int Height) override;
    void SlideChange() override;

private:
    void MoveRows();

    uint8_t FR = 0;
    uint8_t FG = 0;
    uint8_t FB = 0;
};

// One row of the gray level K (0..100 %, 0 white, 100 black). Every channel reads the
// gray of the position, so a gray set and read back can differ by one step of the
// 101-step scale.
class TGrayColorSliders : public TColorSliders {
    Q_OBJECT
public:
    explicit TGrayColorSliders(QWidget* parent = nullptr);

    uint8_t GetB() const override { return Gray(); }
    uint8_t GetG() const override { return Gray(); }
    uint8_t GetR() const override { return Gray(); }
    // Each sets the gray level.
    void SetB(uint8_t Value) override { SetGray(Value); }
    void SetG(uint8_t Value) override { SetGray(Value); }
    void SetR(uint8_t Value) override { SetGray(Value); }
    // The colour reduced to gray first.
    void SetColorFromRGB(uint8_t R, uint8_t G, uint8_t B) override;

    QString GetCaption() const;
    void SetCaption(const QString& Value);

protected:
    void DrawRow(int Row, TGPGraphics& Canvas, int Width, int Height) override;
    void SlideChange() override;

private:
    uint8_t Gray() const;
    void SetGray(uint8_t Value);
};

} // namespace velto
