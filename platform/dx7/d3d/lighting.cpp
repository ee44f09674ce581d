/*
 * Works out a draw's colour channel by channel in doubles and packs it as ARGB. Only the finished
 * sum is clamped, so emissive and ambient parts may together exceed 1.
 */
#include "dx7/d3d/lighting.h"

#include <algorithm>
#include <cmath>

namespace dx7::d3d {

namespace {
std::uint32_t ToByte(double v) {
    if (!(v > 0)) return 0;  // also NaN
    // Rounds to the nearest byte: 0.5 gives 127.5 and so 128.
    return static_cast<std::uint32_t>(std::lround(std::min(v, 1.0) * 255));
}
}  // namespace

std::uint32_t VertexColour(bool lighting, const D3DMATERIAL7& material, std::uint32_t ambientLight) {
    if (!lighting) return 0xFFFFFFFFu;
    const double ar = ((ambientLight >> 16) & 0xFF) / 255.0;
    const double ag = ((ambientLight >> 8) & 0xFF) / 255.0;
    const double ab = (ambientLight & 0xFF) / 255.0;
    const std::uint32_t r = ToByte(material.emissive.r + material.ambient.r * ar);
    const std::uint32_t g = ToByte(material.emissive.g + material.ambient.g * ag);
    const std::uint32_t b = ToByte(material.emissive.b + material.ambient.b * ab);
    const std::uint32_t a = ToByte(material.diffuse.a);
    return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace dx7::d3d
