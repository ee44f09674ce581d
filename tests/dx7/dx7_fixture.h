/*
 * Every test starts from a newly installed headless backend and its own root and DirectDraw
 * objects, so surfaces and screen pixels do not carry over. The backend, the armed faults and the
 * texture format override live outside the fixture; the last two are therefore reset both before
 * and after each test. Derived fixtures that override SetUp or TearDown have to call these
 * versions as well.
 */
#pragma once
// Shared set-up for the DirectX 7 tests: a fresh headless screen, no injected faults, the
// default texture formats, and helpers to make surfaces and read statuses.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "backend/backend.h"
#include "backend/headless/headless.h"
#include "com/core/error.h"
#include "dx7/dx7.h"
#include "testing/faults/injection.h"
#include "user32/user32.h"

namespace dx7test {

// The status an operation failed with, or S_OK when it did not raise.
template <class Fn>
com::HRESULT StatusOf(Fn&& fn) {
    // Only com::Error is turned into a status; any other exception passes through and fails the
    // test.
    try {
        fn();
    } catch (const com::Error& e) {
        return e.hr();
    }
    return com::S_OK;
}

class Dx7Test : public ::testing::Test {
protected:
    static constexpr std::int32_t kScreenW = 320, kScreenH = 240;

    void SetUp() override {
        backend::HeadlessOptions options;
        options.screenWidth = kScreenW;
        options.screenHeight = kScreenH;
        backend::Install(std::make_unique<backend::Headless>(options));
        // Comes before the two creation calls below, because both can be made to fail by a fault
        // that is still armed.
        faults::ClearAll();
        dx7::SetTextureFormatsOverride(std::nullopt);
        dx = CreateDirectX7();
        dd = dx->DirectDrawCreate("");
    }
    void TearDown() override {
        // Runs in creation order, so a parent goes before its children.
        for (HWND w : windows_) user32::DestroyWindow(w);
        faults::ClearAll();
        dx7::SetTextureFormatsOverride(std::nullopt);
    }

    backend::Headless& Screen() { return *backend::CurrentHeadless(); }

    HWND Window(HWND parent, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        const HWND hwnd = user32::CreateWindow(parent, x, y, w, h);
        windows_.push_back(hwnd);
        return hwnd;
    }

    com::ComPtr<DirectDrawSurface7> Surface(std::int32_t w, std::int32_t h,
                                            std::optional<dx7::PixelFormat> format = std::nullopt,
                                            std::int32_t caps = DDSCAPS_OFFSCREENPLAIN) {
        DDSURFACEDESC2 d;
        d.lFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.lWidth = w;
        d.lHeight = h;
        d.ddsCaps.lCaps = caps;
        if (format) {
            d.lFlags |= DDSD_PIXELFORMAT;
            d.ddpfPixelFormat = dx7::Describe(*format);
        }
        return dd->CreateSurface(d);
    }

    com::ComPtr<DirectDrawSurface7> Primary() {
        // CreateSurface refuses a primary surface until a cooperative level is set.
        dd->SetCooperativeLevel(0, DDSCL_NORMAL);
        DDSURFACEDESC2 d;
        d.lFlags = DDSD_CAPS;
        d.ddsCaps.lCaps = DDSCAPS_PRIMARYSURFACE;
        return dd->CreateSurface(d);
    }

    static std::vector<std::uint32_t> ReadAll(DirectDrawSurface7& s) {
        // Rows are packed without padding, so pixel (x, y) is at index y * Width() + x.
        std::vector<std::uint32_t> px(std::size_t(s.Width()) * s.Height());
        s.ReadPixels(RECT{0, 0, s.Width(), s.Height()}, px.data(), s.Width());
        return px;
    }

    com::ComPtr<DirectX7> dx;
    // Declared after dx so that it is released first.
    com::ComPtr<DirectDraw7> dd;

private:
    std::vector<HWND> windows_;
};

}  // namespace dx7test
