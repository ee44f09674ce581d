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

}  // namespace
}  // namespace dx7test
