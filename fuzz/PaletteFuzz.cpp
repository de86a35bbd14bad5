/*
 * Reaches the readers through their common TPaletteIO base, so one loop serves all three; the load
 * results are ignored.
 */
#include "Formats/PaletteIO.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// The same bytes through each of the three palette readers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    velto::TPalIO pal(false);
    velto::TActIO act(false);
    velto::TAcoIO aco(false);
    for (velto::TPaletteIO* io : {static_cast<velto::TPaletteIO*>(&pal), static_cast<velto::TPaletteIO*>(&act),
                                  static_cast<velto::TPaletteIO*>(&aco)}) {
        // Each reader gets its own buffer and palette, so it starts at the first byte and sees
        // nothing the reader before it loaded.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        velto::TPalette palette;
        io->LoadFromStream(buffer, palette);
    }
    return 0;
}
