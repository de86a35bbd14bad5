#pragma once

#include "Model/FileTypes.h"

#include <QString>

namespace velto {

// The pixel size of a BMP or PNG file read from its header, without decoding it.
class TImageSize {
public:
    TImageSize() = delete;

    // Width and Height become 0 first; they stay 0 for other types, for files that
    // cannot be read and for headers that do not hold a plausible size.
    static void Get(TFileTypes Type, const QString& FileName, int& Width, int& Height);
};

} // namespace velto
