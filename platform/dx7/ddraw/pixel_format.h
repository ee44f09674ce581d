#pragma once
// The pixel formats surfaces can hold, their DDPIXELFORMAT descriptions, and the codecs
// between each format and 32-bit 0xAARRGGBB.
//
// Widening replicates the top bits (5-bit 31 becomes 255, 4-bit 0xA becomes 0xAA), so a
// narrow value survives a round trip; narrowing truncates. Formats without alpha read as
// opaque (alpha 0xFF) and store their unused bits as zero.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "dx7/export.h"
#include "dx7/types.h"

namespace dx7 {

enum class PixelFormat : std::uint8_t { X8R8G8B8, A8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4 };

constexpr int BytesPerPixel(PixelFormat f) {
    return f == PixelFormat::X8R8G8B8 || f == PixelFormat::A8R8G8B8 ? 4 : 2;
}
constexpr bool HasAlpha(PixelFormat f) {
    return f == PixelFormat::A8R8G8B8 || f == PixelFormat::A1R5G5B5 || f == PixelFormat::A4R4G4B4;
}

ORVO_DX7_API DDPIXELFORMAT Describe(PixelFormat f);
// The format a DDPIXELFORMAT asks for; empty when surfaces cannot hold it (FourCC,
// luminance, palettes, unusual masks or bit counts).
ORVO_DX7_API std::optional<PixelFormat> FormatFromDescription(const DDPIXELFORMAT& pf);
ORVO_DX7_API std::string FormatName(PixelFormat f);

template <PixelFormat F>
struct Codec;

template <>
struct Codec<PixelFormat::X8R8G8B8> {
    static std::uint32_t Decode(std::uint32_t raw) { return raw | 0xFF000000u; }
    static std::uint32_t Encode(std::uint32_t argb) { return argb & 0x00FFFFFFu; }
};
template <>
struct Codec<PixelFormat::A8R8G8B8> {
    static std::uint32_t Decode(std::uint32_t raw) { return raw; }
    static std::uint32_t Encode(std::uint32_t argb) { return argb; }
};
template <>
struct Codec<PixelFormat::R5G6B5> {
    static std::uint32_t Decode(std::uint32_t raw) {
        const std::uint32_t r = (raw >> 11) & 31, g = (raw >> 5) & 63, b = raw & 31;
        return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    static std::uint32_t Encode(std::uint32_t argb) {
        return ((argb >> 8) & 0xF800u) | ((argb >> 5) & 0x07E0u) | ((argb >> 3) & 0x001Fu);
    }
};
namespace detail {
inline std::uint32_t Decode555(std::uint32_t raw) {
    const std::uint32_t r = (raw >> 10) & 31, g = (raw >> 5) & 31, b = raw & 31;
    return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
}
inline std::uint32_t Encode555(std::uint32_t argb) {
    return ((argb >> 9) & 0x7C00u) | ((argb >> 6) & 0x03E0u) | ((argb >> 3) & 0x001Fu);
}
}  // namespace detail
template <>
struct Codec<PixelFormat::X1R5G5B5> {
    static std::uint32_t Decode(std::uint32_t raw) { return 0xFF000000u | detail::Decode555(raw); }
    static std::uint32_t Encode(std::uint32_t argb) { return detail::Encode555(argb); }
};
template <>
struct Codec<PixelFormat::A1R5G5B5> {
    static std::uint32_t Decode(std::uint32_t raw) {
        return (raw & 0x8000u ? 0xFF000000u : 0u) | detail::Decode555(raw);
    }
    static std::uint32_t Encode(std::uint32_t argb) {
        return ((argb >> 16) & 0x8000u) | detail::Encode555(argb);
    }
};
template <>
struct Codec<PixelFormat::A4R4G4B4> {
    static std::uint32_t Decode(std::uint32_t raw) {
        const std::uint32_t a = (raw >> 12) & 15, r = (raw >> 8) & 15, g = (raw >> 4) & 15, b = raw & 15;
        return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | b * 17;
    }
    static std::uint32_t Encode(std::uint32_t argb) {
        return ((argb >> 16) & 0xF000u) | ((argb >> 12) & 0x0F00u) | ((argb >> 8) & 0x00F0u) |
               ((argb >> 4) & 0x000Fu);
    }
};

// Raw access to one pixel of format F at a byte address (unaligned-safe).
template <PixelFormat F>
inline std::uint32_t LoadRaw(const std::uint8_t* p) {
    if constexpr (BytesPerPixel(F) == 4) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
}
template <PixelFormat F>
inline void StoreRaw(std::uint8_t* p, std::uint32_t raw) {
    if constexpr (BytesPerPixel(F) == 4) {
        std::memcpy(p, &raw, 4);
    } else {
        const auto v = static_cast<std::uint16_t>(raw);
        std::memcpy(p, &v, 2);
    }
}
template <PixelFormat F>
inline std::uint32_t LoadArgb(const std::uint8_t* p) {
    return Codec<F>::Decode(LoadRaw<F>(p));
}
template <PixelFormat F>
inline void StoreArgb(std::uint8_t* p, std::uint32_t argb) {
    StoreRaw<F>(p, Codec<F>::Encode(argb));
}

// Calls fn(std::integral_constant<PixelFormat, F>{}) for the runtime format f, so that
// loops inside fn are compiled once per format and decide nothing per pixel.
template <class Fn>
decltype(auto) VisitFormat(PixelFormat f, Fn&& fn) {
    using enum PixelFormat;
    switch (f) {
        case X8R8G8B8: return fn(std::integral_constant<PixelFormat, X8R8G8B8>{});
        case A8R8G8B8: return fn(std::integral_constant<PixelFormat, A8R8G8B8>{});
        case R5G6B5: return fn(std::integral_constant<PixelFormat, R5G6B5>{});
        case X1R5G5B5: return fn(std::integral_constant<PixelFormat, X1R5G5B5>{});
        case A1R5G5B5: return fn(std::integral_constant<PixelFormat, A1R5G5B5>{});
        case A4R4G4B4: break;
    }
    return fn(std::integral_constant<PixelFormat, A4R4G4B4>{});
}

ORVO_DX7_API std::uint32_t EncodePixel(PixelFormat f, std::uint32_t argb);
ORVO_DX7_API std::uint32_t DecodePixel(PixelFormat f, std::uint32_t raw);

}  // namespace dx7
