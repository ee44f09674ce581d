#pragma once
// A surface's pixels as rows of bytes: what blits, the 3D device and GDI work on.
#include <cstdint>

#include "dx7/ddraw/pixel_format.h"

namespace dx7 {

struct PixelView {
    std::uint8_t* bits = nullptr;
    std::int64_t pitch = 0;  // bytes from one row to the next
    std::int32_t width = 0;
    std::int32_t height = 0;
    PixelFormat format = PixelFormat::X8R8G8B8;

    std::uint8_t* Row(std::int32_t y) const { return bits + pitch * y; }
    std::uint8_t* At(std::int32_t x, std::int32_t y) const {
        return Row(y) + std::int64_t{x} * BytesPerPixel(format);
    }
    RECT Bounds() const { return RECT{0, 0, width, height}; }
};

}  // namespace dx7
