// Writes the default swatch library that the program ships, with the program's own
// palette writer: make-default-swatches <file>.

#include "Formats/PaletteIO.h"

#include <cstdio>
#include <iterator>

// The exit status is 2 for a wrong argument count, 1 when the file cannot be written and 0 on
// success.
int main(int argc, char** argv)
{
    using namespace velto;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-default-swatches <file>\n");
        return 2;
    }
    struct Swatch {
        const char* Name;
        // Alpha, red, green and blue from the high byte down, so 0xFFFF0000 is opaque red.
        uint32_t Color;
    };
    // The order here is the order in the palette, since a swatch's index becomes its colour index.
    static const Swatch swatches[] = {
        {"Black", 0xFF000000u},        {"Dark Gray", 0xFF404040u},    {"Gray", 0xFF808080u},
        {"Light Gray", 0xFFC0C0C0u},   {"White", 0xFFFFFFFFu},        {"Red", 0xFFFF0000u},
        {"Orange", 0xFFFF8000u},       {"Yellow", 0xFFFFFF00u},       {"Lime", 0xFF80FF00u},
        {"Green", 0xFF00FF00u},        {"Spring Green", 0xFF00FF80u}, {"Cyan", 0xFF00FFFFu},
        {"Azure", 0xFF0080FFu},        {"Blue", 0xFF0000FFu},         {"Violet", 0xFF8000FFu},
        {"Magenta", 0xFFFF00FFu},      {"Rose", 0xFFFF0080u},         {"Maroon", 0xFF800000u},
        {"Brown", 0xFF804000u},        {"Olive", 0xFF808000u},        {"Dark Green", 0xFF008000u},
        {"Teal", 0xFF008080u},         {"Navy", 0xFF000080u},         {"Purple", 0xFF800080u},
        {"Pale Red", 0xFFFF8080u},     {"Pale Orange", 0xFFFFC080u},  {"Pale Yellow", 0xFFFFFF80u},
        {"Pale Green", 0xFF80FF80u},   {"Pale Cyan", 0xFF80FFFFu},    {"Pale Blue", 0xFF8080FFu},
        {"Pale Magenta", 0xFFFF80FFu}, {"Skin", 0xFFFFDCB4u},         {"Sand", 0xFFE0C080u}};
    TPalette palette(false);
    // The size is set before the loop, which takes its bound from it. It comes from the table, 33
    // entries at present, so adding a swatch needs no other change.
    palette.SetColorNumber(uint32_t(std::size(swatches)));
    for (uint32_t i = 0; i < palette.ColorNumber(); ++i) {
        palette.SetColor(i, swatches[i].Color);
        palette.SetColorName(i, QString::fromLatin1(swatches[i].Name));
    }
    // The format is passed explicitly as ptAco rather than left to the name given on the command
    // line.
    if (!palette.SaveToFile(QString::fromLocal8Bit(argv[1]), ptAco)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
