// The 16 colours of a VGA text display, the one table that the terminal's screen writer, the
// compiler's contrast check and the web site's style sheet all draw on.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// 0xRRGGBB of each PC colour number 0..15.
inline constexpr std::array<uint32_t, 16> vgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
static_assert(vgaPalette.size() == 16);

}  // namespace platform
