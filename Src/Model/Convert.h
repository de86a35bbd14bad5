#pragma once

#include "Platform/Geometry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace velto {

// Colour models. Channels are 0..255, hue 0..359 degrees, saturation, brightness and
// CMYK components 0..100.
class TConvertColor {
public:
    static void HSBToRGB(int H, int S, int B, int& R, int& G, int& Bl);
    static void RGBToHSB(int R, int G, int B, int& H, int& S, int& Br);
    // One component of RGBToHSB, equal to what it gives, for work that needs no other.
    static int HueOf(int R, int G, int B);
    static int SaturationOf(int R, int G, int B);
    static int BrightnessOf(int R, int G, int B);
    // "#RRGGBB" with upper-case hexadecimal digits.
    static QString RGBToHTML(int R, int G, int B);
    static void RGBToGray(int R, int G, int B, int& Gray);
    static void CMYKToRGB(int C, int M, int Y, int K, int& R, int& G, int& B);
};

class TConvertUnit {
public:
    static double PixelToPercent(int Value, int Total);
    static int PercentToPixel(int Percent, int Total);
    static int PercentToPixel(double Percent, int Total);
};

class TConvertEndian {
public:
    static uint16_t Swap2(uint32_t Value);
    static uint32_t Swap4(uint32_t Value);
};

// Big-endian UTF-16, the string encoding of the palette, brush, gradient and layered
// image files.
class TConvertString {
public:
    // Len * 2 bytes: the first Len code units of S, high byte first. Units past the end
    // of S are written as 0; a negative Len gives an empty buffer.
    static QByteArray StringToByteArray(const QString& S, int Len);
    // Reads Len big-endian units from Buf, turning them to host order in Buf itself as
    // the file readers expect. Fails, leaving Buf alone, when Buf holds fewer than
    // Len * 2 bytes.
    static std::optional<QString> ByteArrayToString(QByteArray& Buf, int Len);
};

// Dest is the box, Src the picture; only their sizes count and results are relative to
// the box's top-left corner.
class TConvertCoordinate {
public:
    // Fitted into the box without enlarging, centred.
    static TGPRectF GetImgDest(const TGPRectF& Dest, const TGPRectF& Src);
    // At its own size, centred, never left of or above the box.
    static TGPRectF GetImgDest2(const TGPRectF& Dest, const TGPRectF& Src);
    // Scaled up or down to fit, centred.
    static TGPRectF GetImgDest3(const TGPRectF& Dest, const TGPRectF& Src);
    static TPoint GetImportedSize(int W, int H, int Max);
    static TPoint GetImportedSize2(int W, int H, int MaxW, int MaxH);
    // Rect clipped to (0, 0, Bounds.Width, Bounds.Height); sizes never below 0.
    static TGPRect GetNormalizeDrawingRect(const TGPRect& Bounds, const TGPRect& Rect);
    static TGPRectF GetRect(const TPoint& P1, const TPoint& P2);
    static TGPRect GetRect2(const TPoint& P1, const TPoint& P2);
    static void NormalizeCoordinates(int& X1, int& Y1, int& X2, int& Y2);
};

class TNormalize {
public:
    static double Clamp(double Value, double Min, double Max);
    static void MakeInterval(int& Value, int Min, int Max);
    static void MakeInterval(uint8_t& Value, uint8_t Min, uint8_t Max);
    // Clamped to 0..359, not wrapped.
    static void MakeAngle(int& Value);
    static void MakePercent(uint8_t& Value);
    static void MakePercent(int& Value);
};

class TConvertBase {
public:
    // Eight characters "0"/"1", most significant bit first.
    static QString ConvertToBinary(uint8_t Value);
    // The first eight characters as digits weighted 128, 64, ..., 1, summed modulo 256;
    // empty when one of them is not a decimal digit or S is shorter.
    static std::optional<uint8_t> ConvertToDecimal(const QString& S);
};

} // namespace velto
