#pragma once
// Device contexts and bitmaps behind 32-bit handles, with the old platform's names.
//
// A bitmap is a store of 32-bit pixels 0x00RRGGBB. A device context (DC) is one of:
//   - a memory DC (CreateCompatibleDC): draws into the bitmap selected into it, a 1 x 1
//     black stock bitmap until another is selected;
//   - a window DC (GetDC): draws onto the screen of the back end inside the window's visible
//     rectangle and reports each change as presented; GetDC(0) covers the whole screen;
//   - an external DC (gdi::CreateDCForPixels): draws into a pixel store another library owns
//     and tells it which rectangle changed.
// Handles are never 0 for a live object and are not handed out again for a long time.
// Everything here runs on the user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>

#include "backend/backend.h"
#include "gdi/export.h"
#include "user32/rect.h"
#include "user32/user32.h"

using HDC = std::int32_t;
using HGDIOBJ = std::int32_t;
using HBITMAP = std::int32_t;
using HICON = std::int32_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR
using DWORD = std::uint32_t;

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return COLORREF{r} | (COLORREF{g} << 8) | (COLORREF{b} << 16);
}

// What GetObject reports for a bitmap.
struct BITMAP {
    std::int32_t bmType = 0;
    std::int32_t bmWidth = 0;
    std::int32_t bmHeight = 0;
    std::int32_t bmWidthBytes = 0;
    std::uint16_t bmPlanes = 0;
    std::uint16_t bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// A memory DC compatible with `hdc` (0: with the screen), its stock bitmap selected; 0 when
// `hdc` is not a DC.
ORVO_GDI_API HDC CreateCompatibleDC(HDC hdc);
// Deletes a memory DC; the bitmap selected into it stays alive and becomes selectable again.
// Fails for window DCs (use ReleaseDC) and external DCs (their owner releases them).
ORVO_GDI_API BOOL DeleteDC(HDC hdc);
// Selects a bitmap into a memory DC and returns the one selected before; 0 when the DC is not
// a memory DC, the object is not a bitmap, or the bitmap is selected into another DC.
ORVO_GDI_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);

// A DC drawing onto the screen inside the window (0: the whole screen); 0 for no window.
ORVO_GDI_API HDC GetDC(HWND hwnd);
ORVO_GDI_API std::int32_t ReleaseDC(HWND hwnd, HDC hdc);

// A bitmap of w x h pixels, black. Only one plane of 32 bits a pixel is supported; `bits`,
// when given, holds w * h pixels 0x00RRGGBB, rows top to bottom. 0 for other formats, sizes
// below 1, or more than 2^28 pixels.
ORVO_GDI_API HBITMAP CreateBitmap(std::int32_t w, std::int32_t h, std::uint32_t planes,
                                  std::uint32_t bitCount, const void* bits);
ORVO_GDI_API HBITMAP CreateCompatibleBitmap(HDC hdc, std::int32_t w, std::int32_t h);
// Deletes a bitmap or an icon. Fails for a bitmap that is selected into a DC; the stock bitmap
// is left alone.
ORVO_GDI_API BOOL DeleteObject(HGDIOBJ object);
// Copies the BITMAP of a bitmap into `out` (at most `size` bytes) and returns the bytes
// copied; with `out` nullptr returns the size needed. 0 for anything else.
ORVO_GDI_API std::int32_t GetObject(HGDIOBJ object, std::int32_t size, void* out);
ORVO_GDI_API BOOL DestroyIcon(HICON icon);

// Copies the source rectangle to the destination rectangle, stretched to it by taking the
// nearest source pixel (no blending). A width or height of a different sign in source and
// destination mirrors the picture: with a negative width the destination covers x, x-1, ...,
// x+w+1. Destination pixels outside the destination's surface (or a window DC's visible
// part) are left alone, and so are those whose source pixel lies outside the source surface.
// Only SRCCOPY is supported. FALSE for invalid DCs, other raster operations, or an empty
// source with a non-empty destination.
ORVO_GDI_API BOOL StretchBlt(HDC dst, std::int32_t x, std::int32_t y, std::int32_t w,
                             std::int32_t h, HDC src, std::int32_t sx, std::int32_t sy,
                             std::int32_t sw, std::int32_t sh, DWORD rop);
ORVO_GDI_API BOOL BitBlt(HDC dst, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                         HDC src, std::int32_t sx, std::int32_t sy, DWORD rop);

// One pixel, as 0x00BBGGRR; CLR_INVALID outside the surface or for an invalid DC.
ORVO_GDI_API COLORREF GetPixel(HDC hdc, std::int32_t x, std::int32_t y);
// Sets one pixel and returns the colour set; CLR_INVALID when nothing was set.
ORVO_GDI_API COLORREF SetPixel(HDC hdc, std::int32_t x, std::int32_t y, COLORREF color);

namespace gdi {

// A DC over a pixel store owned by the caller, which keeps it alive until ReleaseExternalDC.
// The store's size is read at every use, so it may grow or shrink. `changed` (may be empty)
// receives each rectangle that drawing changed, in the store's coordinates; `willChange`
// (may be empty) runs before a drawing call writes anything.
ORVO_GDI_API HDC CreateDCForPixels(backend::Pixels* pixels,
                                   std::function<void(const RECT&)> changed,
                                   std::function<void()> willChange = {});
ORVO_GDI_API bool ReleaseExternalDC(HDC hdc);

// The same over rows the caller owns: width x height pixels 0x00RRGGBB (the top byte is
// written as 0), rows `pitch` pixels apart (pitch >= width). For stores that are not a
// backend::Pixels, such as a 32-bit surface's own rows. 0 for a bad size or pitch.
ORVO_GDI_API HDC CreateDCForRows(std::uint32_t* rows, std::int32_t width, std::int32_t height,
                                 std::int64_t pitch, std::function<void(const RECT&)> changed);

// A bitmap holding a copy of `pixels` (0x00RRGGBB; the top byte is cleared); 0 for an empty
// or oversized store.
ORVO_GDI_API HBITMAP CreateBitmapFromPixels(const backend::Pixels& pixels);
// The same taking the store itself, so that a large picture is never held twice.
ORVO_GDI_API HBITMAP CreateBitmapFromPixels(backend::Pixels&& pixels);
// The pixels of a bitmap, for its owner; nullptr when `bitmap` is not one. The pointer stays
// valid until the bitmap is deleted.
ORVO_GDI_API backend::Pixels* BitmapPixels(HBITMAP bitmap);
// A bitmap over a store it shares with its owner (a picture box's persistent image shown as a
// picture), so that showing it costs no copy. Drawing on the bitmap through a DC first gives
// it its own copy; the owner calls UnshareBitmap before it changes the store itself. 0 for an
// empty or oversized store.
ORVO_GDI_API HBITMAP CreateBitmapSharing(std::shared_ptr<backend::Pixels> pixels);
// Gives a bitmap its own copy of pixels it shares; false for other handles or without memory.
ORVO_GDI_API bool UnshareBitmap(HBITMAP bitmap);
// Deletes a bitmap even while it is selected: each DC holding it gets the stock bitmap back.
// For owners whose lifetime ends the bitmap's (a picture object).
ORVO_GDI_API bool ForceDeleteBitmap(HBITMAP bitmap);

// An icon or cursor picture (0xAARRGGBB, alpha 0 transparent) with its hot spot. Icons cannot
// be selected into DCs.
ORVO_GDI_API HICON CreateIconFromPixels(backend::CursorImage image);
ORVO_GDI_API const backend::CursorImage* IconImage(HICON icon);

ORVO_GDI_API bool IsDC(HDC hdc);
ORVO_GDI_API bool IsBitmap(HGDIOBJ object);
// The bitmap currently selected into a memory DC; 0 for other DCs.
ORVO_GDI_API HBITMAP SelectedBitmap(HDC hdc);

}  // namespace gdi
