// Device contexts: selection rules, window DCs on the screen, DCs over external pixels.
#include <gtest/gtest.h>

#include <vector>

#include "backend/headless/headless.h"
#include "gdi/gdi.h"

namespace {

TEST(MemoryDC, SelectionHandsBackThePreviousBitmapAndKeepsEachBitmapInOneDC) {
    HDC a = CreateCompatibleDC(0);
    HDC b = CreateCompatibleDC(a);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    const HBITMAP stock = gdi::SelectedBitmap(a);
    EXPECT_EQ(stock, gdi::SelectedBitmap(b));  // the 1 x 1 stock bitmap, shared
    BITMAP info;
    ASSERT_EQ(GetObject(stock, sizeof info, &info), std::int32_t(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);

    HBITMAP bmp = CreateCompatibleBitmap(a, 5, 3);
    ASSERT_NE(bmp, 0);
    EXPECT_EQ(SelectObject(a, bmp), stock);
    EXPECT_EQ(SelectObject(b, bmp), 0);   // already in a
    EXPECT_FALSE(DeleteObject(bmp));      // still selected
    EXPECT_TRUE(DeleteDC(a));             // gives the bitmap up
    EXPECT_EQ(SelectObject(b, bmp), stock);
    ASSERT_EQ(GetObject(bmp, sizeof info, &info), std::int32_t(sizeof info));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 32);

    // A picture's owner can drop its bitmap even while a careless caller still holds it.
    EXPECT_TRUE(gdi::ForceDeleteBitmap(bmp));
    EXPECT_EQ(gdi::SelectedBitmap(b), stock);
    EXPECT_TRUE(DeleteDC(b));

    // Stale and wrong-kind handles are refused.
    EXPECT_FALSE(DeleteDC(a));
    EXPECT_EQ(SelectObject(a, stock), 0);
    EXPECT_EQ(GetObject(bmp, sizeof info, &info), 0);
    EXPECT_EQ(CreateCompatibleDC(bmp), 0);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 16, nullptr), 0);
    EXPECT_EQ(CreateBitmap(0, 4, 1, 32, nullptr), 0);
    EXPECT_EQ(CreateBitmap(1 << 15, 1 << 14, 1, 32, nullptr), 0);  // over 2^28 pixels
}

TEST(MemoryDC, IconsAreNotSelectable) {
    backend::CursorImage image{backend::Pixels(2, 2, 0xFF000000), 1, 1};
    HICON icon = gdi::CreateIconFromPixels(image);
    ASSERT_NE(icon, 0);
    HDC dc = CreateCompatibleDC(0);
    EXPECT_EQ(SelectObject(dc, icon), 0);
    EXPECT_EQ(gdi::IconImage(icon)->hotX, 1);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(gdi::IconImage(icon), nullptr);
    DeleteDC(dc);
}

class WindowDC : public ::testing::Test {
protected:
    void SetUp() override {
        backend::Install(std::make_unique<backend::Headless>(backend::HeadlessOptions{64, 48, 96}));
        headless = backend::CurrentHeadless();
        headless->onPresent = [this](const RECT& r) { presented.push_back(r); };
    }
    backend::Headless* headless = nullptr;
    std::vector<RECT> presented;
};

TEST_F(WindowDC, DrawsInsideTheVisiblePartOfTheWindowAndPresentsIt) {
    HWND parent = user32::CreateWindow(0, 10, 10, 20, 20);
    HWND child = user32::CreateWindow(parent, 15, 5, 10, 4);  // sticks out of its parent by 5
    HDC src = CreateCompatibleDC(0);
    HBITMAP bmp = gdi::CreateBitmapFromPixels(backend::Pixels(10, 4, 0x00ABCDEF));
    SelectObject(src, bmp);

    HDC dc = GetDC(child);
    ASSERT_NE(dc, 0);
    ASSERT_TRUE(BitBlt(dc, 0, 0, 10, 4, src, 0, 0, SRCCOPY));
    const auto& screen = headless->Screen();
    EXPECT_EQ(screen.at(25, 15), 0x00ABCDEFu);
    EXPECT_EQ(screen.at(29, 18), 0x00ABCDEFu);
    EXPECT_EQ(screen.at(30, 15), 0u);  // outside the parent
    EXPECT_EQ(screen.at(24, 15), 0u);  // left of the child
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0], (RECT{25, 15, 30, 19}));

    // The window's place is taken at each use; a hidden window shows nothing.
    user32::MoveWindow(child, 0, 0, 10, 4);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0u);
    user32::ShowWindow(child, false);
    presented.clear();
    EXPECT_TRUE(BitBlt(dc, 0, 0, 10, 4, src, 0, 0, SRCCOPY));
    EXPECT_TRUE(presented.empty());
    EXPECT_EQ(screen.at(10, 10), 0u);

    EXPECT_FALSE(DeleteDC(dc));  // window DCs are released, not deleted
    EXPECT_EQ(ReleaseDC(child, dc), 1);
    user32::DestroyWindow(parent);
    EXPECT_EQ(GetDC(child), 0);
    DeleteDC(src);
    DeleteObject(bmp);
}

TEST_F(WindowDC, DCForAClosedWindowFails) {
    HWND w = user32::CreateWindow(0, 0, 0, 4, 4);
    HDC dc = GetDC(w);
    user32::DestroyWindow(w);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(1, 2, 3)), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(w, dc), 1);
}

TEST(ExternalDC, DrawsIntoTheOwnersPixelsAndReportsTheChange) {
    backend::Pixels store(4, 4, 0);
    std::vector<RECT> changed;
    HDC dc = gdi::CreateDCForPixels(&store, [&](const RECT& r) { changed.push_back(r); });
    ASSERT_NE(dc, 0);

    EXPECT_EQ(SetPixel(dc, 1, 2, RGB(0x11, 0x22, 0x33)), RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(store.at(1, 2), 0x00112233u);  // COLORREF is BGR, pixels are RGB
    EXPECT_EQ(GetPixel(dc, 1, 2), RGB(0x11, 0x22, 0x33));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], (RECT{1, 2, 2, 3}));

    // The store may grow under the DC.
    store = backend::Pixels(8, 2, 0x00FFFFFF);
    HDC mem = CreateCompatibleDC(0);
    HBITMAP bmp = gdi::CreateBitmapFromPixels(backend::Pixels(1, 1, 5));
    SelectObject(mem, bmp);
    changed.clear();
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 8, 4, mem, 0, 0, 1, 1, SRCCOPY));
    EXPECT_EQ(store.at(7, 1), 5u);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], (RECT{0, 0, 8, 2}));

    // Only its owner releases it.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(SelectObject(dc, bmp), 0);
    EXPECT_TRUE(gdi::ReleaseExternalDC(dc));
    EXPECT_FALSE(gdi::IsDC(dc));
    EXPECT_EQ(gdi::CreateDCForPixels(nullptr, {}), 0);
    DeleteDC(mem);
    DeleteObject(bmp);
}

}  // namespace
