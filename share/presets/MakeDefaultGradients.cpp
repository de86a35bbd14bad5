// Writes the default gradient library that the program ships, with the program's own
// gradient writer: make-default-gradients <file>.

#include "Processing/Gradient.h"

#include <cstdio>

// The exit status is 2 for a wrong argument count, 1 when the file cannot be written and 0 on
// success.
int main(int argc, char** argv)
{
    using namespace velto;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-default-gradients <file>\n");
        return 2;
    }
    TGradient foregroundToBackground;
    foregroundToBackground.FName = "Foreground to Background";
    // The last argument is the stop's position, from 0 at the start to 1 at the end.
    foregroundToBackground.Add(ctForeground, 0xFF000000u, 0);
    foregroundToBackground.Add(ctBackground, 0xFFFFFFFFu, 1);

    TGradient foregroundToTransparent;
    foregroundToTransparent.FName = "Foreground to Transparent";
    foregroundToTransparent.Add(ctForeground, 0xFF000000u, 0);
    foregroundToTransparent.Add(ctCustom, 0x00000000u, 1);

    TGradient blackWhite;
    blackWhite.FName = "Black, White";
    blackWhite.Add(ctCustom, 0xFF000000u, 0);
    blackWhite.Add(ctCustom, 0xFFFFFFFFu, 1);

    TGradient spectrum;
    spectrum.FName = "Spectrum";
    const uint32_t hues[] = {0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u, 0xFF00FFFFu, 0xFF0000FFu, 0xFFFF00FFu, 0xFFFF0000u};
    // Seven stops span six equal steps: red at 0, green at 2 / 6 = 0.333, red again at 1. Dividing
    // by 6.0 matters, as integer division would put the first six stops at 0.
    for (int i = 0; i < 7; ++i)
        spectrum.Add(ctCustom, hues[i], i / 6.0);

    // The list holds the addresses of locals, which live until the save has returned.
    if (!TGradientFile::Save(QString::fromLocal8Bit(argv[1]),
                             {&foregroundToBackground, &foregroundToTransparent, &blackWhite, &spectrum})) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
