#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/GPBrush.h"
#include "Platform/GPFont.h"
#include "Platform/GPPath.h"
#include "Platform/GPPen.h"
#include "Platform/Geometry.h"

#include <QTransform>

#include <vector>

namespace velto {

// Enumerations keep the platform raster engine's numbers: settings store them.
enum class TCompositingMode { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };
enum class TInterpolationMode {
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7
};
enum class TSmoothingMode {
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4
};
enum class TPixelOffsetMode {
    PixelOffsetModeDefault = 0,
    PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4
};
enum class TMatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
enum class TTextRenderingHint { TextRenderingHintSingleBitPerPixel = 2, TextRenderingHintAntiAlias = 4 };

// Drawing onto a bitmap, after the platform raster engine.
//
// Pixel centres lie on integer world coordinates unless the pixel-offset mode is Half
// or HighQuality; Qt puts them half a pixel further, so everything drawn through Qt is
// shifted by that half pixel. Shapes, strokes and text are rasterised by Qt into a
// coverage mask only; their colour comes from the brush and is composited by our own
// loop in unpremultiplied ARGB, so low-alpha colours survive. Unscaled images at whole
// pixel offsets are exact copies; the high-quality interpolation modes scale with our
// own resampler, nearest neighbour by our own loop; rotated and other scaled images are
// resampled by Qt.
class TGPGraphics {
public:
    explicit TGPGraphics(TGPBitmap& target);

    // The clip is a rectangle in device pixels.
    void SetClip(const TGPRect& rect);
    void ResetClip();
    TGPRect GetClip() const { return FClip; }
    // The bitmap drawn into, for painters that write their pixels straight into it.
    TGPBitmap& Target() const { return FTarget; }

    void SetCompositingMode(TCompositingMode mode) { FCompositingMode = mode; }
    TCompositingMode GetCompositingMode() const { return FCompositingMode; }
    void SetInterpolationMode(TInterpolationMode mode) { FInterpolationMode = mode; }
    TInterpolationMode GetInterpolationMode() const { return FInterpolationMode; }
    void SetSmoothingMode(TSmoothingMode mode) { FSmoothingMode = mode; }
    TSmoothingMode GetSmoothingMode() const { return FSmoothingMode; }
    void SetPixelOffsetMode(TPixelOffsetMode mode) { FPixelOffsetMode = mode; }
    TPixelOffsetMode GetPixelOffsetMode() const { return FPixelOffsetMode; }
    // Text is anti-aliased, or every pixel is wholly inside or outside the glyphs.
    void SetTextRenderingHint(TTextRenderingHint hint) { FTextRenderingHint = hint; }
    TTextRenderingHint GetTextRenderingHint() const { return FTextRenderingHint; }

    // Angles in degrees, clockwise on screen. Prepend applies the new step before the
    // existing transform.
    void TranslateTransform(float dx, float dy, TMatrixOrder order = TMatrixOrder::MatrixOrderPrepend);
    void RotateTransform(float angle, TMatrixOrder order = TMatrixOrder::MatrixOrderPrepend);
    void ResetTransform() { FTransform.reset(); }
    const QTransform& GetTransform() const { return FTransform; }

    // Every pixel inside the clip becomes Color, whatever the compositing mode.
    void Clear(uint32_t color);

    // False for a null image or target, or a non-positive source rectangle.
    bool DrawImage(const TGPBitmap& image, int x, int y);
    bool DrawImage(const TGPBitmap& image, const TGPRectF& dest);
    bool DrawImage(const TGPBitmap& image, const TGPRectF& dest, const TGPRectF& source);

    void FillRectangle(const TGPBrush& brush, const TGPRectF& rect);
    void FillEllipse(const TGPBrush& brush, const TGPRectF& rect);
    void FillPolygon(const TGPBrush& brush, const std::vector<TGPPointF>& points);
    void FillPath(const TGPBrush& brush, const TGPGraphicsPath& path);

    void DrawLine(const TGPPen& pen, float x1, float y1, float x2, float y2);
    void DrawLines(const TGPPen& pen, const std::vector<TGPPointF>& points);
    void DrawRectangle(const TGPPen& pen, const TGPRectF& rect);
    void DrawEllipse(const TGPPen& pen, const TGPRectF& rect);
    void DrawPath(const TGPPen& pen, const TGPGraphicsPath& path);
    // The cardinal spline through the points (TGPGraphicsPath::AddCurve).
    void DrawCurve(const TGPPen& pen, const std::vector<TGPPointF>& points, float tension = 0.5f);

    // Origin is the top-left corner of the text's box; the text rendering hint decides
    // the edges.
    void DrawString(const QString& text, const TGPFont& font, const TGPPointF& origin, const TGPBrush& brush);
    TGPRectF MeasureString(const QString& text, const TGPFont& font) const { return font.MeasureString(text); }

private:
    bool AntiAlias() const;
    double PixelShift(bool antiAlias) const;
    QTransform DeviceTransform(bool antiAlias) const;
    TGPRect DrawArea() const;
    TGPRect DeviceBounds(const QRectF& worldRect) const;
    // With Extra the two paths' coverages are united (the larger of the two at every
    // pixel) and the brush is laid once.
    void FillWorldPath(const QPainterPath& path, const TGPBrush& brush, bool antiAlias,
                       const QPainterPath* extra = nullptr);
    void StrokeWorldPath(const QPainterPath& path, const TGPPen& pen);
    bool FillWholePixels(const TGPBrush& brush, const TGPRectF& rect);
    void DrawImageNearest(const TGPBitmap& image, const TGPRectF& dest, const TGPRectF& source);
    void CopyImageExact(const TGPBitmap& image, int x, int y, const TGPRect& source);
    bool ResampleImage(const TGPBitmap& image, const QRectF& dest, const QRectF& source);
    void PaintImage(const TGPBitmap& image, const QRectF& dest, const QRectF& source);
    void Compose(uint32_t& dst, uint32_t src, uint32_t coverage) const;

    TGPBitmap& FTarget;
    TGPRect FClip;
    TCompositingMode FCompositingMode = TCompositingMode::CompositingModeSourceOver;
    TInterpolationMode FInterpolationMode = TInterpolationMode::InterpolationModeBilinear;
    TSmoothingMode FSmoothingMode = TSmoothingMode::SmoothingModeNone;
    TPixelOffsetMode FPixelOffsetMode = TPixelOffsetMode::PixelOffsetModeNone;
    TTextRenderingHint FTextRenderingHint = TTextRenderingHint::TextRenderingHintAntiAlias;
    QTransform FTransform;
};

// Source-over of one unpremultiplied pixel onto another, alpha scaled by coverage
// (0..255) first. Shared by the image copy loops so that they agree with the drawing.
uint32_t BlendSourceOver(uint32_t dst, uint32_t src, uint32_t coverage = 255);

} // namespace velto
