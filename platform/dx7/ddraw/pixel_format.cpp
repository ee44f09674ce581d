/*
 * Translates between the PixelFormat enum and DDPIXELFORMAT descriptions, names and single pixel
 * values. Describe is the one table of masks, and FormatFromDescription searches it backwards, so
 * the two directions agree.
 */
#include "dx7/ddraw/pixel_format.h"

namespace dx7 {

namespace {
DDPIXELFORMAT Rgb(std::int32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                  std::uint32_t a) {
    DDPIXELFORMAT pf;
    pf.lFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    pf.lRGBBitCount = bits;
    // Masks arrive unsigned because 0xFF000000 does not fit a signed 32-bit literal; the cast
    // keeps the bits.
    pf.lRBitMask = static_cast<std::int32_t>(r);
    pf.lGBitMask = static_cast<std::int32_t>(g);
    pf.lBBitMask = static_cast<std::int32_t>(b);
    pf.lRGBAlphaBitMask = static_cast<std::int32_t>(a);
    return pf;
}
// The formats FormatFromDescription tries; one left out here would never be recognised.
constexpr PixelFormat kAll[] = {PixelFormat::X8R8G8B8, PixelFormat::A8R8G8B8,
                                PixelFormat::R5G6B5,   PixelFormat::X1R5G5B5,
                                PixelFormat::A1R5G5B5, PixelFormat::A4R4G4B4};
}  // namespace

DDPIXELFORMAT Describe(PixelFormat f) {
    switch (f) {
        case PixelFormat::X8R8G8B8: return Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0);
        case PixelFormat::A8R8G8B8: return Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
        case PixelFormat::R5G6B5: return Rgb(16, 0xF800, 0x07E0, 0x001F, 0);
        case PixelFormat::X1R5G5B5: return Rgb(16, 0x7C00, 0x03E0, 0x001F, 0);
        case PixelFormat::A1R5G5B5: return Rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000);
        case PixelFormat::A4R4G4B4: break;
    }
    return Rgb(16, 0x0F00, 0x00F0, 0x000F, 0xF000);
}

std::optional<PixelFormat> FormatFromDescription(const DDPIXELFORMAT& pf) {
    // DDPF_RGB alone is not enough: a description that also claims one of these other kinds is
    // refused.
    if (!(pf.lFlags & DDPF_RGB) || (pf.lFlags & DDPF_FOURCC) ||
        (pf.lFlags & (DDPF_LUMINANCE | DDPF_BUMPLUMINANCE | DDPF_BUMPDUDV)))
        return std::nullopt;
    const bool alpha = (pf.lFlags & DDPF_ALPHAPIXELS) != 0;
    for (PixelFormat f : kAll) {
        // The alpha mask counts only when DDPF_ALPHAPIXELS is set. 16 bits with masks 0x7C00,
        // 0x03E0, 0x001F is X1R5G5B5 without the flag, and A1R5G5B5 with it and alpha mask 0x8000.
        const DDPIXELFORMAT d = Describe(f);
        if (d.lRGBBitCount == pf.lRGBBitCount && d.lRBitMask == pf.lRBitMask &&
            d.lGBitMask == pf.lGBitMask && d.lBBitMask == pf.lBBitMask &&
            HasAlpha(f) == alpha && (!alpha || d.lRGBAlphaBitMask == pf.lRGBAlphaBitMask))
            return f;
    }
    return std::nullopt;
}

std::string FormatName(PixelFormat f) {
    switch (f) {
        case PixelFormat::X8R8G8B8: return "X8R8G8B8";
        case PixelFormat::A8R8G8B8: return "A8R8G8B8";
        case PixelFormat::R5G6B5: return "R5G6B5";
        case PixelFormat::X1R5G5B5: return "X1R5G5B5";
        case PixelFormat::A1R5G5B5: return "A1R5G5B5";
        case PixelFormat::A4R4G4B4: break;
    }
    return "A4R4G4B4";
}

// For R5G6B5, 0xFF8040C0 encodes to 0x8218, which DecodePixel widens to 0xFF8441C6.
std::uint32_t EncodePixel(PixelFormat f, std::uint32_t argb) {
    return VisitFormat(f, [&](auto F) { return Codec<decltype(F)::value>::Encode(argb); });
}
std::uint32_t DecodePixel(PixelFormat f, std::uint32_t raw) {
    return VisitFormat(f, [&](auto F) { return Codec<decltype(F)::value>::Decode(raw); });
}

}  // namespace dx7
