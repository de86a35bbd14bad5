/*
 * Gives the codec tests a second opinion by having Pillow or ImageMagick decode a picture in a
 * separate process. Each peer writes its result as a PNG, a lossless step, which is then read back
 * as a bitmap. The other helpers make test pictures, store them and measure how far two decoders
 * differ.
 */
#include "PeerDecode.h"

#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>

namespace velto::test {

bool RunPillow(const QString& script, const QStringList& arguments, QByteArray* out)
{
    // With -c, Python passes the extra arguments as sys.argv[1] onwards. An uncaught exception
    // ends it with a non-zero code, which becomes false here.
    return RunTool("/usr/bin/python3", QStringList{"-c", script} + arguments, out) == 0;
}

std::optional<TGPBitmap> PillowDecode(const QString& path, int frame)
{
    // A new folder for each call means that an earlier result can't be mistaken for this one.
    const QString target = NewTempFolder() + "/pillow.png";
    const QString script = "import sys\n"
                           "from PIL import Image\n"
                           "im = Image.open(sys.argv[1])\n"
                           "im.seek(int(sys.argv[3]))\n"
                           "im.convert('RGBA').save(sys.argv[2])\n";
    if (!RunPillow(script, {path, target, QString::number(frame)}))
        return std::nullopt;
    return TPngCodec::Decode(ReadAll(target));
}

std::optional<TGPBitmap> MagickDecode(const QString& path, const QStringList& options)
{
    const QString target = NewTempFolder() + "/magick.png";
    // "[0]" picks the first frame, and the PNG32 prefix forces 8-bit RGBA even for grey or palette
    // pictures.
    if (RunTool("convert", QStringList{path + "[0]"} + options + QStringList{"-depth", "8", "PNG32:" + target}) != 0)
        return std::nullopt;
    return TPngCodec::Decode(ReadAll(target));
}

int MaxChannelDifference(const TGPBitmap& a, const TGPBitmap& b)
{
    // Null bitmaps also give -1, so having nothing to compare is never reported as a difference of
    // 0.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.IsNull())
        return -1;
    int worst = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        const uint32_t* ra = a.ScanLine(y);
        const uint32_t* rb = b.ScanLine(y);
        for (int x = 0; x < a.GetWidth(); ++x) {
            // Both pixels must be transparent to be skipped. If only one is, its colour and alpha
            // count.
            if ((ra[x] >> 24) == 0 && (rb[x] >> 24) == 0)
                continue;
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((ra[x] >> shift) & 0xFF) - int((rb[x] >> shift) & 0xFF)));
        }
    }
    return worst;
}

TGPBitmap SmoothPicture(int width, int height, bool withAlpha)
{
    TGPBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            const int r = int(std::lrint(255 * u));
            const int g = int(std::lrint(255 * v));
            const int b = int(std::lrint(127.5 + 127.5 * std::sin(6.28 * (u + v))));
            // Alpha is full along the top and left edges and falls towards the bottom right. In a
            // 16 x 16 picture the last pixel gets 255 * (1 - 225 / 256), rounded to 31.
            const int a = withAlpha ? int(std::lrint(255 * (1 - u * v))) : 255;
            row[x] = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
        }
    }
    return bitmap;
}

bool SavePng(const TGPBitmap& bitmap, const QString& path)
{
    QByteArray png;
    return TPngCodec::Encode(bitmap, png) && WriteAll(path, png);
}

} // namespace velto::test
