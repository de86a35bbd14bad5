#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velto {

// The RGB value (0xRRGGBB) of an X11 colour name; case and spaces do not matter
// ("Light Goldenrod Yellow", "gray50").
std::optional<uint32_t> LookupX11Color(std::string_view name);

} // namespace velto
