#pragma once

#include "Platform/GPBitmap.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velto::test {

// Runs a Python script with the system's Pillow; false when it failed.
bool RunPillow(const QString& script, const QStringList& arguments, QByteArray* out = nullptr);

// Frame `frame` of a picture as Pillow decodes it, converted to RGBA.
std::optional<TGPBitmap> PillowDecode(const QString& path, int frame = 0);

// A picture as ImageMagick decodes it (first frame), 8 bits per channel with alpha.
std::optional<TGPBitmap> MagickDecode(const QString& path, const QStringList& options = {});

// Largest difference of any channel (alpha included) between two bitmaps of one
// size; -1 when the sizes differ. Fully transparent pixels compare equal whatever
// colour they carry.
int MaxChannelDifference(const TGPBitmap& a, const TGPBitmap& b);

// A smooth picture (gradients and a few soft shapes) that lossy coders keep close.
TGPBitmap SmoothPicture(int width, int height, bool withAlpha);

// Writes a bitmap as a PNG file; false when it could not be written.
bool SavePng(const TGPBitmap& bitmap, const QString& path);

} // namespace velto::test
