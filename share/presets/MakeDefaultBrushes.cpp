// Writes the default brush library that the program ships, with the program's own
// brush writer: make-default-brushes <file>.

#include "Processing/Brush.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A transparent 100 x 100 mask whose alpha falls smoothly from opaque at the centre to
// nothing at the disc's rim, 48 pixels out.
velto::TGPBitmap SoftMask()
{
    velto::TGPBitmap mask(velto::TBrush::MaskSide, velto::TBrush::MaskSide);
    for (int y = 0; y < mask.GetHeight(); ++y)
        for (int x = 0; x < mask.GetWidth(); ++x) {
            const double d = std::hypot(x + 0.5 - 50, y + 0.5 - 50) / 48;
            const double t = std::clamp(1 - d, 0.0, 1.0);
            const auto alpha = uint32_t(std::lrint(255 * t * t * (3 - 2 * t)));
            mask.SetPixel(x, y, alpha << 24);
        }
    return mask;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace velto;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-default-brushes <file>\n");
        return 2;
    }
    const int sizes[] = {1, 3, 5, 9, 13, 19, 25, 35, 50, 65, 100};
    const TGPBitmap soft = SoftMask();
    std::vector<std::unique_ptr<TBrush>> brushes;
    for (const bool hard : {true, false})
        for (const int size : sizes) {
            auto brush = std::make_unique<TBrush>();
            if (!hard)
                brush->LoadMask(soft);
            brush->SetName(QStringLiteral("%1 Round %2").arg(hard ? "Hard" : "Soft").arg(size));
            brush->SetSize(size);
            brush->SetSpacing(25);
            brush->SetColor(0xFF000000u);
            brushes.push_back(std::move(brush));
        }
    std::vector<const TBrush*> list;
    for (const auto& brush : brushes)
        list.push_back(brush.get());
    if (!TBrushFile::Save(QString::fromLocal8Bit(argv[1]), list)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
