/*
 * Keeps a brush as a mask plus settings and turns them into FBrush, the coloured dab. Setters
 * clamp their value and refresh what depends on it. MakeBrush scales and rotates the mask into a
 * new dab and then colours it, both with random jitter, while MakeBrushNormal does the same
 * without jitter. The spacing in pixels depends on the size and must be recalculated with it. A
 * brush is stored as name, mask bitmap and fixed-size record, and loading reads all three before
 * it changes the object. TBrushFile hands lists of brushes to the library file code.
 */
#include "Processing/Brush.h"
#include "Processing/LibraryFile.h"

#include "Model/Convert.h"
#include "Platform/BmpCodec.h"
#include "Platform/ByteCursor.h"
#include "Platform/ByteOrder.h"
#include "Platform/GPGraphics.h"
#include "Processing/PseudoRandom.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr char Magic[4] = {'V', 'T', 'B', 'R'};
constexpr int MaxNameLength = 4096;
constexpr int MaxMaskSide = 1024;
constexpr qint64 BmpHeaderBytes = 54;

int Nearest(double Value)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(std::lrint(Value));
}

int RandomSign()
{
    return Random(2) == 0 ? 1 : -1;
}

int WrapAngle(int Value)
{
    // The remainder keeps the sign of Value, so -30 stays -30 and needs the extra turn to become
    // 330.
    Value %= 360;
    return Value < 0 ? Value + 360 : Value;
}

// The mask image of a record: a whole 32-bit uncompressed Windows bitmap whose stated
// size covers its headers and pixels and lies within the stream. Reads exactly that
// many bytes; nothing is read when the header is refused.
std::optional<TGPBitmap> ReadMaskImage(QIODevice& stream)
{
    const QByteArray header = stream.peek(BmpHeaderBytes);
    if (header.size() != BmpHeaderBytes || header[0] != 'B' || header[1] != 'M')
        return std::nullopt;
    const char* h = header.constData();
    const uint32_t size = Le32(h + 2);
    const uint32_t offset = Le32(h + 10);
    const int32_t width = int32_t(Le32(h + 18));
    const int32_t height = int32_t(Le32(h + 22));
    if (Le32(h + 14) != 40 || Le16(h + 26) != 1 || Le16(h + 28) != 32 || Le32(h + 30) != 0)
        return std::nullopt;
    // A top-down bitmap stores a negative height and is refused here. The side limit also keeps
    // the pixel data within 4 MiB.
    if (width < 1 || width > MaxMaskSide || height < 1 || height > MaxMaskSide)
        return std::nullopt;
    const qint64 pixels = qint64(width) * height * 4;
    // The sums are in 64 bits, so a huge offset or size cannot wrap round and pass the test.
    if (offset < BmpHeaderBytes || qint64(offset) + pixels > qint64(size) || qint64(size) > StreamRemaining(stream))
        return std::nullopt;
    QByteArray image;
    if (!ReadExact(stream, size, image))
        return std::nullopt;
    std::optional<TGPBitmap> bitmap = TBmpCodec::Decode(image);
    if (!bitmap || bitmap->GetWidth() != width || bitmap->GetHeight() != height)
        return std::nullopt;
    return bitmap;
}

} // namespace

TBrush::TBrush() : FMask(DefaultMask())
{
    CalculateSpacingPx();
    MakeBrush(true);
}

TGPBitmap TBrush::DefaultMask()
{
    // Drawn once: every new brush, and every preset a file reads, starts from it.
    static const TGPBitmap disc = [] {
        TGPBitmap mask(MaskSide, MaskSide);
        TGPGraphics graphics(mask);
        graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
        graphics.FillEllipse(TGPSolidBrush(0xFF000000u), {2, 2, 96, 96});
        return mask;
    }();
    // Each caller gets its own pixels, so a later change to one brush's mask cannot reach the
    // shared disc.
    return disc.Clone();
}

void TBrush::Copy(const TBrush* Br)
{
    if (!Br || Br == this)
        return;
    FMask = Br->FMask.Clone();
    FBrush = Br->FBrush.Clone();
    FSize = Br->FSize;
    FAngle = Br->FAngle;
    FSpacing = Br->FSpacing;
    FWidth = Br->FWidth;
    FHeight = Br->FHeight;
    FName = Br->FName;
    FColor = Br->FColor;
    FSizeJitter = Br->FSizeJitter;
    FWidthJitter = Br->FWidthJitter;
    FAngleJitter = Br->FAngleJitter;
    FHeightJitter = Br->FHeightJitter;
    FOpacityJitter = Br->FOpacityJitter;
    FSaturationJitter = Br->FSaturationJitter;
    FBrightnessJitter = Br->FBrightnessJitter;
    FHueJitter = Br->FHueJitter;
    FPosXJitter = Br->FPosXJitter;
    FPosYJitter = Br->FPosYJitter;
    ScatterX = Br->ScatterX;
    ScatterY = Br->ScatterY;
    // The dab and the scatter offsets copied above are drawn anew here, so with jitter set the
    // copy's dab can differ from Br's.
    CalculateSpacingPx();
    MakeBrush(true);
}

void TBrush::SetSize(int Value)
{
    FSize = std::clamp(Value, 1, MaxSize);
    CalculateSpacingPx();
    MakeBrush(true);
}

void TBrush::SetAngle(int Value)
{
    // The value is clamped, not wrapped: 360 becomes 359 and -90 becomes 0.
    FAngle = std::clamp(Value, 0, 359);
    MakeBrush(true);
}

void TBrush::SetSpacing(int Value)
{
    FSpacing = std::clamp(Value, 1, MaxSpacing);
    CalculateSpacingPx();
}

void TBrush::SetWidth(int Value)
{
    FWidth = std::clamp(Value, 1, 100);
    MakeBrush(true);
}

void TBrush::SetHeight(int Value)
{
    FHeight = std::clamp(Value, 1, 100);
    MakeBrush(true);
}

#define VELTO_BRUSH_JITTER_SETTER(Name)                                                                                \
    void TBrush::Set##Name(int Value)                                                                                  \
    {                                                                                                                  \
        F##Name = std::clamp(Value, 0, 100);                                                                           \
        MakeBrush(true);                                                                                               \
    }
VELTO_BRUSH_JITTER_SETTER(SizeJitter)
VELTO_BRUSH_JITTER_SETTER(WidthJitter)
VELTO_BRUSH_JITTER_SETTER(AngleJitter)
VELTO_BRUSH_JITTER_SETTER(HeightJitter)
VELTO_BRUSH_JITTER_SETTER(OpacityJitter)
VELTO_BRUSH_JITTER_SETTER(SaturationJitter)
VELTO_BRUSH_JITTER_SETTER(BrightnessJitter)
VELTO_BRUSH_JITTER_SETTER(HueJitter)
#undef VELTO_BRUSH_JITTER_SETTER

void TBrush::SetXJitter(int Value)
{
    // Position jitter moves the dab without altering it, so only new offsets are drawn.
    FPosXJitter = std::clamp(Value, 0, MaxScatter);
    SetScattering();
}

void TBrush::SetYJitter(int Value)
{
    FPosYJitter = std::clamp(Value, 0, MaxScatter);
    SetScattering();
}

bool TBrush::IsShapeDynamic() const
{
    return FSizeJitter != 0 || FAngleJitter != 0 || FWidthJitter != 0 || FHeightJitter != 0;
}

bool TBrush::IsColorDynamic() const
{
    return FHueJitter != 0 || FSaturationJitter != 0 || FBrightnessJitter != 0 || FOpacityJitter != 0;
}

void TBrush::MakeBrush(bool Force)
{
    SetScattering();
    if (Force || IsDynamic()) {
        // Shape comes first: it replaces FBrush with a fresh dab, and the colouring step then
        // works on those pixels.
        SetBrushShape(true);
        SetBrushColor(true);
    }
}

void TBrush::MakeBrushNormal()
{
    SetBrushShape(false);
    SetBrushColor(false);
}

bool TBrush::LoadMask(const TGPBitmap& Picture)
{
    if (Picture.IsNull())
        return false;
    // The picture is stretched to the square mask whatever its proportions. FBrush still shows the
    // old mask until the next redraw, so the caller has to follow up with MakeBrush or
    // MakeBrushNormal.
    TGPBitmap mask(MaskSide, MaskSide);
    TGPGraphics graphics(mask);
    graphics.SetInterpolationMode(TInterpolationMode::InterpolationModeHighQualityBicubic);
    graphics.DrawImage(Picture, TGPRectF{0, 0, float(MaskSide), float(MaskSide)});
    FMask = mask;
    return true;
}

void TBrush::CalculateSpacingPx()
{
    // The spacing is at least one pixel: 25 percent of size 10 gives 2, while 5 percent gives 0
    // and is raised to 1.
    const int64_t px = int64_t(FSpacing) * FSize / 100;
    FSpacingPx = int(std::clamp<int64_t>(px, 1, INT32_MAX));
}

void TBrush::SetScattering()
{
    // Half the jitter is the reach in either direction: a jitter of 10 asks for Random(6), a shift
    // of up to 5. The + 1 keeps the argument above zero when there is no jitter.
    ScatterX = RandomSign() * Random(FPosXJitter / 2 + 1);
    ScatterY = RandomSign() * Random(FPosYJitter / 2 + 1);
}

void TBrush::SetBrushShape(bool Jitter)
{
    int angle = FAngle;
    int w = 0;
    int h = 0;
    if (Jitter) {
        // Jitter only shrinks: size 40 with a size jitter of 50 subtracts Random(21), leaving 20
        // to 40, and width and height start from that reduced size. Since their percentages stop
        // at 100, the shape cannot outgrow the FSize bitmap.
        const int s = std::max(1, FSize - Random(Nearest(FSizeJitter * FSize / 100.0) + 1));
        angle = WrapAngle(FAngle + RandomSign() * Random(Nearest(FAngleJitter * 359 / 100.0) + 1));
        w = std::clamp(FWidth * s / 100 - Random(Nearest(FWidthJitter * s / 100.0) + 1), 1, 100);
        h = std::clamp(FHeight * s / 100 - Random(Nearest(FHeightJitter * s / 100.0) + 1), 1, 100);
    } else {
        // A shape narrower than one pixel would leave the dab empty.
        w = std::max(1, FWidth * FSize / 100);
        h = std::max(1, FHeight * FSize / 100);
    }
    TGPBitmap dab(FSize, FSize);
    TGPGraphics graphics(dab);
    const float half = FSize / 2.0f;
    // Moving to the centre, rotating and moving back turns the mask about the middle of the dab.
    // Corners that turn past the bitmap's edge are cut off.
    graphics.TranslateTransform(half, half);
    graphics.RotateTransform(float(angle));
    graphics.TranslateTransform(-half, -half);
    graphics.SetInterpolationMode(TInterpolationMode::InterpolationModeHighQualityBicubic);
    graphics.DrawImage(FMask, TGPRectF{float((FSize - w) / 2), float((FSize - h) / 2), float(w), float(h)});
    FBrush = dab;
}

void TBrush::SetBrushColor(bool Jitter)
{
    int a = int(FColor >> 24);
    int r = int((FColor >> 16) & 0xFF);
    int g = int((FColor >> 8) & 0xFF);
    int b = int(FColor & 0xFF);
    if (Jitter) {
        int hue = 0;
        int saturation = 0;
        int brightness = 0;
        TConvertColor::RGBToHSB(r, g, b, hue, saturation, brightness);
        // Hue is a circle and wraps, so a step of 30 down from 10 lands on 340; saturation,
        // brightness and alpha stop at their limits.
        hue = WrapAngle(hue + RandomSign() * Random(Nearest(FHueJitter * 359 / 100.0) + 1));
        saturation = std::clamp(saturation + RandomSign() * Random(FSaturationJitter + 1), 0, 100);
        brightness = std::clamp(brightness + RandomSign() * Random(FBrightnessJitter + 1), 0, 100);
        a = std::clamp(a + RandomSign() * Random(Nearest(FOpacityJitter * 255 / 100.0) + 1), 0, 255);
        TConvertColor::HSBToRGB(hue, saturation, brightness, r, g, b);
    }
    ColorizeBitmap((uint32_t(a) << 24) | (uint32_t(r & 0xFF) << 16) | (uint32_t(g & 0xFF) << 8) | uint32_t(b & 0xFF),
                   FBrush);
}

void TBrush::ColorizeBitmap(uint32_t Color, TGPBitmap& Bitmap)
{
    const TBitmapWriteView view = Bitmap.WriteView();
    if (!view)
        return;
    // The colour's alpha becomes a whole percentage that scales each pixel's alpha: 128 gives 50,
    // and a pixel alpha of 200 ends at 100. The mask's own colours are dropped. A second run on
    // the same bitmap would scale again, hence the fresh dab beforehand.
    const uint32_t factor = ((Color >> 24) * 100) / 255;
    const uint32_t rgb = Color & 0x00FFFFFFu;
    for (int y = 0; y < view.Height(); ++y) {
        uint32_t* row = view.Row(y);
        for (int x = 0; x < view.Width(); ++x)
            row[x] = ((factor * (row[x] >> 24) / 100) << 24) | rgb;
    }
}

TBrushRec TBrush::Record() const
{
    TBrushRec rec;
    rec.Size = FSize;
    rec.Angle = FAngle;
    rec.Spacing = FSpacing;
    rec.Width = FWidth;
    rec.Height = FHeight;
    rec.Color = FColor;
    rec.SizeJitter = FSizeJitter;
    rec.WidthJitter = FWidthJitter;
    rec.AngleJitter = FAngleJitter;
    rec.HeightJitter = FHeightJitter;
    rec.OpacityJitter = FOpacityJitter;
    rec.SaturationJitter = FSaturationJitter;
    rec.BrightnessJitter = FBrightnessJitter;
    rec.HueJitter = FHueJitter;
    rec.XJitter = FPosXJitter;
    rec.YJitter = FPosYJitter;
    return rec;
}

// Only the stored settings change here. The pixel spacing, the offsets and the dab stay as they
// were until the caller runs CalculateSpacingPx and MakeBrush, as LoadFromStream does.
void TBrush::SetRecord(const TBrushRec& Rec)
{
    // The ranges the setters keep, without a dab per value.
    FSize = std::clamp(Rec.Size, 1, MaxSize);
    FAngle = std::clamp(Rec.Angle, 0, 359);
    FSpacing = std::clamp(Rec.Spacing, 1, MaxSpacing);
    FWidth = std::clamp(Rec.Width, 1, 100);
    FHeight = std::clamp(Rec.Height, 1, 100);
    FColor = Rec.Color;
    FSizeJitter = std::clamp(Rec.SizeJitter, 0, 100);
    FWidthJitter = std::clamp(Rec.WidthJitter, 0, 100);
    FAngleJitter = std::clamp(Rec.AngleJitter, 0, 100);
    FHeightJitter = std::clamp(Rec.HeightJitter, 0, 100);
    FOpacityJitter = std::clamp(Rec.OpacityJitter, 0, 100);
    FSaturationJitter = std::clamp(Rec.SaturationJitter, 0, 100);
    FBrightnessJitter = std::clamp(Rec.BrightnessJitter, 0, 100);
    FHueJitter = std::clamp(Rec.HueJitter, 0, 100);
    FPosXJitter = std::clamp(Rec.XJitter, 0, MaxScatter);
    FPosYJitter = std::clamp(Rec.YJitter, 0, MaxScatter);
}

bool TBrush::SaveToStream(QIODevice& Stream) const
{
    // Everything is gathered in memory first, so a mask that fails to encode leaves the stream
    // untouched.
    QByteArray bytes;
    // The length counts UTF-16 units and is little-endian, but the units themselves are
    // big-endian: a name of AB is stored as 02 00 00 00 00 41 00 42.
    PutLe32(bytes, uint32_t(FName.size()));
    for (QChar unit : FName)
        PutBe16(bytes, unit.unicode());
    QByteArray image;
    if (!TBmpCodec::Encode(FMask, image))
        return false;
    bytes.append(image);
    const TBrushRec rec = Record();
    // This order is the file format: LoadFromStream reads the same fields at offsets 0 to 60, four
    // bytes apart.
    const int32_t words[16] = {rec.Size,
                               rec.Angle,
                               rec.Spacing,
                               rec.Width,
                               rec.Height,
                               int32_t(rec.Color),
                               rec.SizeJitter,
                               rec.WidthJitter,
                               rec.AngleJitter,
                               rec.HeightJitter,
                               rec.OpacityJitter,
                               rec.SaturationJitter,
                               rec.BrightnessJitter,
                               rec.HueJitter,
                               rec.XJitter,
                               rec.YJitter};
    for (int32_t word : words)
        PutLe32(bytes, uint32_t(word));
    // The loader takes sizeof(TBrushRec) bytes after the mask, so the 64 bytes of words and these
    // 24 must add up to exactly that.
    bytes.append(QByteArray(24, '\0'));
    return Stream.write(bytes) == bytes.size();
}

bool TBrush::LoadFromStream(QIODevice& Stream)
{
    int32_t nameLength = 0;
    if (!ReadLibraryInt32(Stream, nameLength) || nameLength < 0 || nameLength > MaxNameLength ||
        2 * qint64(nameLength) > StreamRemaining(Stream))
        return false;
    QByteArray nameBytes;
    if (!ReadExact(Stream, 2 * qint64(nameLength), nameBytes))
        return false;
    std::optional<TGPBitmap> mask = ReadMaskImage(Stream);
    if (!mask)
        return false;
    QByteArray recBytes;
    if (!ReadExact(Stream, qint64(sizeof(TBrushRec)), recBytes))
        return false;

    QString name(nameLength, Qt::Uninitialized);
    for (int32_t i = 0; i < nameLength; ++i)
        name[i] = QChar(Be16(nameBytes.constData() + 2 * i));
    TBrushRec rec;
    const char* at = recBytes.constData();
    rec.Size = int32_t(Le32(at + 0));
    rec.Angle = int32_t(Le32(at + 4));
    rec.Spacing = int32_t(Le32(at + 8));
    rec.Width = int32_t(Le32(at + 12));
    rec.Height = int32_t(Le32(at + 16));
    rec.Color = Le32(at + 20);
    rec.SizeJitter = int32_t(Le32(at + 24));
    rec.WidthJitter = int32_t(Le32(at + 28));
    rec.AngleJitter = int32_t(Le32(at + 32));
    rec.HeightJitter = int32_t(Le32(at + 36));
    rec.OpacityJitter = int32_t(Le32(at + 40));
    rec.SaturationJitter = int32_t(Le32(at + 44));
    rec.BrightnessJitter = int32_t(Le32(at + 48));
    rec.HueJitter = int32_t(Le32(at + 52));
    rec.XJitter = int32_t(Le32(at + 56));
    rec.YJitter = int32_t(Le32(at + 60));

    // Every read has succeeded by now, so a refused record leaves this brush as it was, though the
    // stream may have moved on.
    FName = name;
    FMask = *mask;
    SetRecord(rec);
    CalculateSpacingPx();
    MakeBrush(true);
    return true;
}

bool TBrushFile::Read(QIODevice& Stream, std::vector<std::unique_ptr<TBrush>>& Brushes)
{
    // The caller's vector owns the brushes read. Reading and writing pass the same Magic, which
    // has to match for a saved library to load again.
    return TLibraryFile<TBrush>::Read(Stream, Magic, Brushes);
}

bool TBrushFile::Load(const QString& FileName, std::vector<std::unique_ptr<TBrush>>& Brushes)
{
    // A file on disk is also held to MaxFileSize, a limit that Read does not pass.
    return TLibraryFile<TBrush>::Load(FileName, MaxFileSize, Magic, Brushes);
}

bool TBrushFile::Write(QIODevice& Stream, const std::vector<const TBrush*>& Brushes)
{
    return TLibraryFile<TBrush>::Write(Stream, Magic, Brushes);
}

bool TBrushFile::Save(const QString& FileName, const std::vector<const TBrush*>& Brushes)
{
    return TLibraryFile<TBrush>::Save(FileName, Magic, Brushes);
}

} // namespace velto
