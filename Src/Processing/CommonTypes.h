#pragma once

#include <cstdint>
#include <vector>

namespace velto {

// One exact colour replacement; the seven bytes in this order are what the
// replace-pixels list stores.
struct TReplaceData {
    uint8_t OldR = 0;
    uint8_t OldG = 0;
    uint8_t OldB = 0;
    uint8_t NewR = 0;
    uint8_t NewG = 0;
    uint8_t NewB = 0;
    uint8_t Tolerance = 0;
    friend bool operator==(const TReplaceData&, const TReplaceData&) = default;
};

using TArrayOfReplaceData = std::vector<TReplaceData>;

} // namespace velto
