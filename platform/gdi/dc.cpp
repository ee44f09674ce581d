// Creating, selecting into and deleting device contexts.
#include "gdi/objects.h"

using gdi::detail::Bitmap;
using gdi::detail::Dc;
using gdi::detail::FindAs;

HDC CreateCompatibleDC(HDC hdc) {
    // A given DC is only checked for being one; the new DC takes nothing from it.
    if (hdc != 0 && !FindAs<Dc>(hdc)) return 0;
    return gdi::detail::Add(
        Dc{Dc::Kind::Memory, gdi::detail::StockBitmap(), 0, nullptr, {}, {}, {}});
}

BOOL DeleteDC(HDC hdc) {
    Dc* dc = FindAs<Dc>(hdc);
    if (!dc || dc->kind != Dc::Kind::Memory) return 0;
    // Frees the bitmap before its DC goes. Left marked with a dead handle, it would be refused by
    // DeleteObject and by SelectObject for other DCs.
    if (Bitmap* b = FindAs<Bitmap>(dc->selected); b && b->selectedInto == hdc) b->selectedInto = 0;
    gdi::detail::Remove(hdc);
    return 1;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    Dc* dc = FindAs<Dc>(hdc);
    Bitmap* next = FindAs<Bitmap>(object);
    if (!dc || dc->kind != Dc::Kind::Memory || !next) return 0;
    // A bitmap lives in one DC at a time; only the stock bitmap is shared.
    if (!next->stock && next->selectedInto != 0 && next->selectedInto != hdc) return 0;
    const HBITMAP previous = dc->selected;
    // The old bitmap is released before the new one is claimed. When both are the same, its mark
    // goes to 0 and back to hdc; the other order would leave a selected bitmap marked as free.
    if (Bitmap* prev = FindAs<Bitmap>(previous); prev && !prev->stock) prev->selectedInto = 0;
    // The stock bitmap records no DC because many can hold it at once.
    if (!next->stock) next->selectedInto = hdc;
    dc->selected = object;
    return previous;
}

HDC GetDC(HWND hwnd) {
    // 0 skips the window check, as it means the whole screen.
    if (hwnd != 0 && !user32::IsWindow(hwnd)) return 0;
    return gdi::detail::Add(Dc{Dc::Kind::Window, 0, hwnd, nullptr, {}, {}, {}});
}

std::int32_t ReleaseDC(HWND hwnd, HDC hdc) {
    const Dc* dc = FindAs<Dc>(hdc);
    // The window must be the one given to GetDC, so a DC from GetDC(0) is released with hwnd 0.
    // Memory and external DCs are refused.
    if (!dc || dc->kind != Dc::Kind::Window || dc->hwnd != hwnd) return 0;
    gdi::detail::Remove(hdc);
    return 1;
}

namespace gdi {

HDC CreateDCForPixels(backend::Pixels* pixels, std::function<void(const RECT&)> changed,
                      std::function<void()> willChange) {
    if (!pixels) return 0;
    // Stores the bare pointer without taking ownership. The bitmap and window handles stay 0,
    // since drawing goes to the caller's store.
    return detail::Add(
        Dc{Dc::Kind::External, 0, 0, pixels, {}, std::move(changed), std::move(willChange)});
}

HDC CreateDCForRows(std::uint32_t* rows, std::int32_t width, std::int32_t height,
                    std::int64_t pitch, std::function<void(const RECT&)> changed) {
    // A width or height of 0 is accepted and gives a DC without pixels. A pitch below the width
    // would make rows overlap; it counts pixels, so rows of 2560 bytes have a pitch of 640.
    if (!rows || width < 0 || height < 0 || pitch < width) return 0;
    detail::Dc dc{detail::Dc::Kind::External, 0, 0, nullptr, {}, std::move(changed), {}};
    // The store pointer above stays null, and the rows describe the target instead.
    dc.rows = detail::PixelRows{rows, width, height, pitch};
    return detail::Add(std::move(dc));
}

bool ReleaseExternalDC(HDC hdc) {
    const Dc* dc = FindAs<Dc>(hdc);
    if (!dc || dc->kind != Dc::Kind::External) return false;
    detail::Remove(hdc);
    return true;
}

bool IsDC(HDC hdc) { return FindAs<Dc>(hdc) != nullptr; }

HBITMAP SelectedBitmap(HDC hdc) {
    const Dc* dc = FindAs<Dc>(hdc);
    // The kind is tested because window and external DCs have no bitmap selected.
    return dc && dc->kind == Dc::Kind::Memory ? dc->selected : 0;
}

}  // namespace gdi
