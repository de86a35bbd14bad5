#pragma once

#include "Platform/GPBitmap.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace velto {

// The parameters of a brush record as a brush file stores them: 22 little-endian
// 32-bit words, the last six reserved (written as zero, ignored when read).
struct TBrushRec {
    int32_t Size = 100;
    int32_t Angle = 0;
    int32_t Spacing = 25;
    int32_t Width = 100;
    int32_t Height = 100;
    uint32_t Color = 0xFF000000u;
    int32_t SizeJitter = 0;
    int32_t WidthJitter = 0;
    int32_t AngleJitter = 0;
    int32_t HeightJitter = 0;
    int32_t OpacityJitter = 0;
    int32_t SaturationJitter = 0;
    int32_t BrightnessJitter = 0;
    int32_t HueJitter = 0;
    int32_t XJitter = 0;
    int32_t YJitter = 0;
    int32_t Reserved[6] = {};
};
static_assert(sizeof(TBrushRec) == 88);

// A brush preset: a named shape mask and the parameters that turn it into a dab, the
// square Size x Size ARGB bitmap the painting tools stamp. Only the mask's alpha reaches
// the dab. A dynamic brush draws a new dab per stamp (shape and colour jitter); any
// brush draws new scatter offsets per stamp, which the tools add to the stamp position.
//
// The setters keep every value in the range the editor offers and rebuild the dab
// where the value shapes it; SetSpacing and SetColor do not rebuild it.
class TBrush {
public:
    // Values a brush keeps to; the reader and the setters hold them.
    static constexpr int MaxSize = 100;
    static constexpr int MaxSpacing = 300;
    static constexpr int MaxScatter = 100;
    // The side of the masks the program makes.
    static constexpr int MaskSide = 100;

    // A 100-pixel black disc at spacing 25 %.
    TBrush();
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;

    // Takes Br's mask, dab and every parameter (name and scatter offsets included), then
    // rebuilds the dab; nothing without Br.
    void Copy(const TBrush* Br);

    int Size() const { return FSize; }
    int Angle() const { return FAngle; }
    int Spacing() const { return FSpacing; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    const QString& Name() const { return FName; }
    uint32_t Color() const { return FColor; }
    int SizeJitter() const { return FSizeJitter; }
    int WidthJitter() const { return FWidthJitter; }
    int AngleJitter() const { return FAngleJitter; }
    int HeightJitter() const { return FHeightJitter; }
    int OpacityJitter() const { return FOpacityJitter; }
    int SaturationJitter() const { return FSaturationJitter; }
    int BrightnessJitter() const { return FBrightnessJitter; }
    int HueJitter() const { return FHueJitter; }
    int PosXJitter() const { return FPosXJitter; }
    int PosYJitter() const { return FPosYJitter; }
    // The stamp distance in path points: Spacing x Size div 100, at least 1.
    int SpacingPx() const { return FSpacingPx; }
    // The current dab, Size x Size.
    const TGPBitmap& Brush() const { return FBrush; }
    const TGPBitmap& Mask() const { return FMask; }

    void SetSize(int Value);
    void SetAngle(int Value);
    void SetSpacing(int Value);
    void SetWidth(int Value);
    void SetHeight(int Value);
    void SetName(const QString& Value) { FName = Value; }
    void SetColor(uint32_t Value) { FColor = Value; }
    void SetSizeJitter(int Value);
    void SetWidthJitter(int Value);
    void SetAngleJitter(int Value);
    void SetHeightJitter(int Value);
    void SetOpacityJitter(int Value);
    void SetSaturationJitter(int Value);
    void SetBrightnessJitter(int Value);
    void SetHueJitter(int Value);
    void SetXJitter(int Value);
    void SetYJitter(int Value);

    bool IsShapeDynamic() const;
    bool IsColorDynamic() const;
    // Scattering alone does not make a brush dynamic.
    bool IsDynamic() const { return IsShapeDynamic() || IsColorDynamic(); }

    // New scatter offsets; with Force or a dynamic brush also a new jittered dab.
    void MakeBrush(bool Force);
    // The dab from the plain parameters, without any randomness; the offsets stay.
    void MakeBrushNormal();
    // The picture becomes the mask, stretched to 100 x 100 without keeping its aspect.
    // The dab is not rebuilt. A null picture changes nothing and gives false.
    bool LoadMask(const TGPBitmap& Picture);
    void CalculateSpacingPx();

    bool SaveToStream(QIODevice& Stream) const;
    // One record, parsed whole before anything changes: a bad record leaves the brush
    // as it was and gives false.
    bool LoadFromStream(QIODevice& Stream);

    void SetScattering();
    void SetBrushShape(bool Jitter);
    void SetBrushColor(bool Jitter);
    // Every pixel takes the colour's red, green and blue; its alpha becomes
    // ((Ca x 100) div 255) x alpha div 100, Ca being the colour's alpha.
    static void ColorizeBitmap(uint32_t Color, TGPBitmap& Bitmap);
    // The mask a new brush has: an anti-aliased opaque black disc in (2, 2, 96, 96) of
    // a transparent 100 x 100 bitmap.
    static TGPBitmap DefaultMask();

    // The offset the painting tools add to the next stamp; within plus or minus half
    // the scatter range.
    int ScatterX = 0;
    int ScatterY = 0;

private:
    TBrushRec Record() const;
    void SetRecord(const TBrushRec& Rec);

    int FSize = 100;
    int FAngle = 0;
    int FSpacing = 25;
    int FWidth = 100;
    int FHeight = 100;
    QString FName;
    TGPBitmap FBrush;
    TGPBitmap FMask;
    uint32_t FColor = 0xFF000000u;
    int FSizeJitter = 0;
    int FWidthJitter = 0;
    int FAngleJitter = 0;
    int FHeightJitter = 0;
    int FOpacityJitter = 0;
    int FSaturationJitter = 0;
    int FBrightnessJitter = 0;
    int FHueJitter = 0;
    int FPosXJitter = 0;
    int FPosYJitter = 0;
    int FSpacingPx = 25;
};

// Brush files: the magic "VTBR", an int32 count and that many records.
class TBrushFile {
public:
    // Files past this size are not read.
    static constexpr qint64 MaxFileSize = qint64(256) << 20;

    // Appends the brushes of the stream up to the first bad record. True when the magic
    // is right and every record is whole; a count of 0 is an empty library.
    static bool Read(QIODevice& Stream, std::vector<std::unique_ptr<TBrush>>& Brushes);
    // The same for a file; false for a file that cannot be opened or is too large.
    static bool Load(const QString& FileName, std::vector<std::unique_ptr<TBrush>>& Brushes);
    static bool Write(QIODevice& Stream, const std::vector<const TBrush*>& Brushes);
    // Through a temporary file renamed over the target: a failure leaves the old file.
    static bool Save(const QString& FileName, const std::vector<const TBrush*>& Brushes);
};

} // namespace velto
