// Bitmaps and icons.
#include <cstring>
#include <new>

#include "gdi/objects.h"

using gdi::detail::Bitmap;
using gdi::detail::Dc;
using gdi::detail::FindAs;
using gdi::detail::Icon;

namespace {

// The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass. Both sides
// must be positive, so callers can convert them to unsigned sizes.
bool SizeAllowed(std::int32_t w, std::int32_t h) {
    return w > 0 && h > 0 && std::int64_t{w} * h <= gdi::detail::kMaxBitmapPixels;
}

// Makes a bitmap that is the sole owner of its pixels, selected nowhere and not stock. Lack of
// memory becomes handle 0, as other failures do.
HBITMAP AddBitmap(backend::Pixels pixels) {
    try {
        return gdi::detail::Add(
            Bitmap{std::make_unique<backend::Pixels>(std::move(pixels)), 0, false});
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace

HBITMAP CreateBitmap(std::int32_t w, std::int32_t h, std::uint32_t planes, std::uint32_t bitCount,
                     const void* bits) {
    if (planes != 1 || bitCount != 32 || !SizeAllowed(w, h)) return 0;
    try {
        backend::Pixels p(w, h, 0);
        if (bits) {
            // Reads w · h · 4 bytes, so the caller's buffer must hold that many; 10 x 10 pixels
            // need 400.
            std::memcpy(p.data.data(), bits, p.data.size() * sizeof(std::uint32_t));
            // Clears the top byte, since bitmap pixels are kept as 0x00RRGGBB and a caller may
            // pass alpha there.
            for (std::uint32_t& px : p.data) px &= 0x00FFFFFF;
        }
        return AddBitmap(std::move(p));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

HBITMAP CreateCompatibleBitmap(HDC hdc, std::int32_t w, std::int32_t h) {
    // The DC is checked but does not affect the format, which is 32 bits in each case; 0 stands
    // for the screen.
    if (hdc != 0 && !FindAs<Dc>(hdc)) return 0;
    return CreateBitmap(w, h, 1, 32, nullptr);
}

BOOL DeleteObject(HGDIOBJ object) {
    if (Bitmap* b = FindAs<Bitmap>(object)) {
        // Reports success without removing anything, because memory DCs fall back on the stock
        // bitmap.
        if (b->stock) return 1;
        // A DC still holds this handle and would be left with a dead one; select another bitmap
        // into it first.
        if (b->selectedInto != 0) return 0;
        gdi::detail::Remove(object);
        return 1;
    }
    if (FindAs<Icon>(object)) {
        gdi::detail::Remove(object);
        return 1;
    }
    return 0;
}

std::int32_t GetObject(HGDIOBJ object, std::int32_t size, void* out) {
    const Bitmap* b = FindAs<Bitmap>(object);
    if (!b) return 0;
    constexpr auto kSize = static_cast<std::int32_t>(sizeof(BITMAP));
    // Tested before size, so a caller can ask for the size needed while passing 0.
    if (!out) return kSize;
    if (size <= 0) return 0;
    BITMAP bm;
    bm.bmWidth = b->pixels->width;
    bm.bmHeight = b->pixels->height;
    // Rows have no padding: a width of 10 gives 40 bytes.
    bm.bmWidthBytes = b->pixels->width * 4;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = 32;
    // A short buffer gets the leading fields only: a size of 8 copies bmType and bmWidth and
    // returns 8.
    const std::int32_t n = size < kSize ? size : kSize;
    std::memcpy(out, &bm, static_cast<std::size_t>(n));
    return n;
}

BOOL DestroyIcon(HICON icon) {
    if (!FindAs<Icon>(icon)) return 0;
    gdi::detail::Remove(icon);
    return 1;
}

namespace gdi {

HBITMAP CreateBitmapFromPixels(const backend::Pixels& pixels) {
    // The pixel count must match the dimensions exactly, or access by row and column could run
    // past the data.
    if (!SizeAllowed(pixels.width, pixels.height) ||
        pixels.data.size() != std::size_t(pixels.width) * std::size_t(pixels.height))
        return 0;
    try {
        // The top bytes are cleared in the copy, so the caller's store stays as it was.
        backend::Pixels copy = pixels;
        for (std::uint32_t& px : copy.data) px &= 0x00FFFFFF;
        return AddBitmap(std::move(copy));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

HBITMAP CreateBitmapFromPixels(backend::Pixels&& pixels) {
    if (!SizeAllowed(pixels.width, pixels.height) ||
        pixels.data.size() != std::size_t(pixels.width) * std::size_t(pixels.height))
        return 0;
    // Changes the caller's store in place, but only after the checks, so a refused store is left
    // untouched.
    for (std::uint32_t& px : pixels.data) px &= 0x00FFFFFF;
    return AddBitmap(std::move(pixels));
}

// Takes a share in the store instead of copying it. The top bytes are not cleared here, as that
// would write to pixels the owner also uses.
HBITMAP CreateBitmapSharing(std::shared_ptr<backend::Pixels> pixels) {
    if (!pixels || !SizeAllowed(pixels->width, pixels->height) ||
        pixels->data.size() != std::size_t(pixels->width) * std::size_t(pixels->height))
        return 0;
    try {
        return gdi::detail::Add(Bitmap{std::move(pixels), 0, false});
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

bool UnshareBitmap(HBITMAP bitmap) {
    Bitmap* b = FindAs<Bitmap>(bitmap);
    if (!b || b->stock) return false;
    // A count of 1 means the bitmap already has the pixels to itself, so nothing is copied;
    // otherwise the result is whether Unshare managed the copy.
    return b->pixels.use_count() <= 1 || gdi::detail::Unshare(*b);
}

backend::Pixels* BitmapPixels(HBITMAP bitmap) {
    Bitmap* b = FindAs<Bitmap>(bitmap);
    return b ? b->pixels.get() : nullptr;
}

bool ForceDeleteBitmap(HBITMAP bitmap) {
    Bitmap* b = FindAs<Bitmap>(bitmap);
    if (!b || b->stock) return false;
    // The DC gets the stock bitmap back before the handle is removed, so it never holds a dead
    // one. The second test leaves a DC alone if it now holds another bitmap.
    if (Dc* dc = FindAs<Dc>(b->selectedInto); dc && dc->selected == bitmap)
        dc->selected = detail::StockBitmap();
    detail::Remove(bitmap);
    return true;
}

HICON CreateIconFromPixels(backend::CursorImage image) {
    const backend::Pixels& p = image.argb;
    // p refers into image, so these checks must come before the move below. Alpha is kept, unlike
    // in the copying bitmap functions, because an icon's transparency depends on it.
    if (!SizeAllowed(p.width, p.height) ||
        p.data.size() != std::size_t(p.width) * std::size_t(p.height))
        return 0;
    return detail::Add(Icon{std::move(image)});
}

const backend::CursorImage* IconImage(HICON icon) {
    const Icon* i = FindAs<Icon>(icon);
    return i ? &i->image : nullptr;
}

bool IsBitmap(HGDIOBJ object) { return FindAs<Bitmap>(object) != nullptr; }

}  // namespace gdi
