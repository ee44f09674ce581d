// Device contexts of surfaces: GDI drawing reaches the surface in its own format, one context
// at a time, and copies out of a surface stretch into any device context.
#include "dx7_fixture.h"
#include "gdi/gdi.h"

namespace dx7test {
namespace {

class SurfaceDcTest : public Dx7Test {};

TEST_F(SurfaceDcTest, DrawingThroughTheContextReachesTheSurfaceInEachFormat) {
    for (auto format : {dx7::PixelFormat::X8R8G8B8, dx7::PixelFormat::R5G6B5,
                        dx7::PixelFormat::A8R8G8B8}) {
        auto s = Surface(8, 4, format);
        s->Fill(0xFF000000);
        const HDC hdc = s->GetDC();
        ASSERT_NE(hdc, 0);
        EXPECT_EQ(StatusOf([&] { s->GetDC(); }), DDERR_DCALREADYCREATED);
        // A memory bitmap of white, stretched into the right half.
        const HDC mem = CreateCompatibleDC(0);
        const HBITMAP white = gdi::CreateBitmapFromPixels(backend::Pixels(1, 1, 0xFFFFFF));
        SelectObject(mem, white);
        ASSERT_TRUE(StretchBlt(hdc, 4, 0, 4, 4, mem, 0, 0, 1, 1, SRCCOPY));
        DeleteDC(mem);
        DeleteObject(white);
        s->ReleaseDC(hdc);
        EXPECT_EQ(s->GetPixel(5, 2) & 0xFFFFFF, 0xFFFFFFu) << int(format);
        EXPECT_EQ(s->GetPixel(3, 2) & 0xFFFFFF, 0u) << int(format);
        EXPECT_EQ(StatusOf([&] { s->ReleaseDC(hdc); }), DDERR_INVALIDPARAMS);
        EXPECT_NE(s->GetDC(), 0);  // free again
    }
}

TEST_F(SurfaceDcTest, BltToDcStretchesTheSourceRectangle) {
    auto s = Surface(2, 1, dx7::PixelFormat::X8R8G8B8);
    s->SetPixel(0, 0, 0xFF112233);
    s->SetPixel(1, 0, 0xFF445566);
    const HDC mem = CreateCompatibleDC(0);
    const HBITMAP target = CreateBitmap(6, 2, 1, 32, nullptr);
    SelectObject(mem, target);
    RECT source{0, 0, 2, 1}, dest{0, 0, 6, 2};
    s->BltToDC(mem, source, dest);
    EXPECT_EQ(GetPixel(mem, 2, 1), RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(GetPixel(mem, 3, 0), RGB(0x44, 0x55, 0x66));
    RECT outside{0, 0, 3, 1};
    EXPECT_EQ(StatusOf([&] { s->BltToDC(mem, outside, dest); }), DDERR_INVALIDRECT);
    EXPECT_EQ(StatusOf([&] { s->BltToDC(0x7777, source, dest); }), DDERR_INVALIDPARAMS);
    DeleteDC(mem);
    DeleteObject(target);
}

TEST_F(SurfaceDcTest, UnstretchedCopiesMoveTheRowsIntoTheClippedContext) {
    // A 32-bit surface is read in place, a 16-bit one through a copy; the destination reaches
    // past the bitmap's right edge and is cut there.
    for (auto format : {dx7::PixelFormat::X8R8G8B8, dx7::PixelFormat::R5G6B5}) {
        auto s = Surface(5, 4, format);
        for (std::int32_t y = 0; y < 4; ++y)
            for (std::int32_t x = 0; x < 5; ++x)
                s->SetPixel(x, y, 0xFF000000u | std::uint32_t(x * 0x300000 + y * 0x1800 + 0x88));
        const HDC mem = CreateCompatibleDC(0);
        const HBITMAP target = gdi::CreateBitmapFromPixels(backend::Pixels(4, 3, 0x0A0B0C));
        SelectObject(mem, target);
        RECT source{1, 1, 4, 4}, dest{2, 1, 5, 4};
        s->BltToDC(mem, source, dest);
        for (std::int32_t y = 0; y < 3; ++y)
            for (std::int32_t x = 0; x < 4; ++x) {
                std::uint32_t want = 0x0A0B0C;
                if (x >= 2 && y >= 1) want = s->GetPixel(x - 1, y) & 0xFFFFFF;
                EXPECT_EQ(GetPixel(mem, x, y), RGB(std::uint8_t(want >> 16),
                                                   std::uint8_t(want >> 8), std::uint8_t(want)))
                    << int(format) << " at " << x << ", " << y;
            }
        DeleteDC(mem);
        DeleteObject(target);
    }
}

}  // namespace
}  // namespace dx7test
