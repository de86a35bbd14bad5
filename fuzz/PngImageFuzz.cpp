#include "Model/GDIUtils.h"
#include "Platform/PngImage.h"

#include <cstddef>
#include <cstdint>

// The PNG object and the conversion of its rows, palette and transparency to pixels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velto::TPngImage png;
    if (!png.LoadFromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    velto::TGPBitmap bitmap(png.Width(), png.Height());
    velto::TGDIBitmap::ConvertFromPng(bitmap, png);
    QByteArray out;
    png.SaveToData(out);
    return 0;
}
