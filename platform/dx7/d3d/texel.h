#pragma once
// Texel stage: point sampling with wrap addressing, and modulation by the vertex colour
// (the default stage-0 operation: texture × diffuse, per channel, alpha included).
#include <cmath>
#include <cstdint>

#include "dx7/ddraw/pixel_format.h"

namespace dx7::d3d {

struct TextureView {
    const std::uint8_t* bits = nullptr;
    std::int64_t pitch = 0;
    std::int32_t width = 0, height = 0;
    PixelFormat format = PixelFormat::X8R8G8B8;
    // The same rows of the same size and format.
    bool operator==(const TextureView&) const = default;
};

// floor(scaled) wrapped into 0..size−1, where scaled is a texture coordinate times the size.
inline std::int32_t WrapTexel(double scaled, std::int32_t size) {
    if (scaled >= 0 && scaled < size) return static_cast<std::int32_t>(scaled);
    if (!std::isfinite(scaled)) return 0;
    const double f = std::floor(scaled);
    const double m = f - std::floor(f / size) * size;
    return m >= 0 && m < size ? static_cast<std::int32_t>(m) : 0;
}

template <PixelFormat F>
inline std::uint32_t FetchTexel(const TextureView& t, std::int32_t x, std::int32_t y) {
    return LoadArgb<F>(t.bits + t.pitch * y + std::int64_t{x} * BytesPerPixel(F));
}

// Per channel (t·c + 255) >> 8: exact for c = 255 (and c = 0), so white shows the texture unchanged.
inline std::uint32_t Modulate(std::uint32_t texel, std::uint32_t colour) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t t = (texel >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
        out |= ((t * c + 255) >> 8) << shift;
    }
    return out;
}

}  // namespace dx7::d3d
