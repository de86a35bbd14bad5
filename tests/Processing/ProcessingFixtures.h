#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <QStringList>

#include <optional>

namespace velto::test {

// RandomBitmap made fully opaque: the peer tools and our engines agree only where
// alpha plays no part.
inline TGPBitmap OpaqueRandomBitmap(int width, int height, uint32_t seed)
{
    TGPBitmap bitmap = RandomBitmap(width, height, seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.ScanLine(y)[x] |= 0xFF000000u;
    return bitmap;
}

// Writes input as PNG, runs ImageMagick's convert with "in.png", arguments, "out.png"
// and reads the result back; none when the tool is missing or fails.
inline std::optional<TGPBitmap> RunConvert(const TGPBitmap& input, const QStringList& arguments)
{
    if (!HaveTool("convert"))
        return std::nullopt;
    const QString folder = NewTempFolder();
    QByteArray png;
    if (!TPngCodec::Encode(input, png) || !WriteAll(folder + "/in.png", png))
        return std::nullopt;
    QStringList all{folder + "/in.png"};
    all << arguments << "PNG32:" + folder + "/out.png";
    if (RunTool("convert", all) != 0)
        return std::nullopt;
    return TPngCodec::Decode(ReadAll(folder + "/out.png"));
}

} // namespace velto::test
