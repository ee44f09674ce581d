#pragma once
// The table behind GDI handles: bitmaps, icons and device contexts, and what a DC draws on.
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "gdi/gdi.h"

namespace gdi::detail {

// Rows of 32-bit pixels, `pitch` pixels apart.
struct PixelRows {
    std::uint32_t* data = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t pitch = 0;
    std::uint32_t* Row(std::int64_t y) const { return data + y * pitch; }
};
PixelRows RowsOf(backend::Pixels& pixels);
struct Bitmap;
// Gives a shared bitmap its own copy of the pixels; false when there is no memory for it.
bool Unshare(Bitmap& bitmap);

struct Bitmap {
    // Stable address for BitmapPixels; shared with its owner's store for a bitmap made by
    // CreateBitmapSharing, and copied before anything draws on it through a DC.
    std::shared_ptr<backend::Pixels> pixels;
    HDC selectedInto = 0;
    bool stock = false;  // may be selected into any number of DCs, never deleted
};

struct Icon {
    backend::CursorImage image;
};

struct Dc {
    enum class Kind { Memory, Window, External } kind = Kind::Memory;
    HBITMAP selected = 0;                  // Memory
    HWND hwnd = 0;                         // Window (0: the screen)
    backend::Pixels* external = nullptr;   // External over a pixel store
    PixelRows rows{};                      // External over caller rows (when external is null)
    std::function<void(const RECT&)> changed;
    std::function<void()> willChange;  // External: runs before anything is drawn
};

using Entry = std::variant<Bitmap, Icon, Dc>;

HGDIOBJ Add(Entry entry);
Entry* Find(HGDIOBJ handle);
void Remove(HGDIOBJ handle);
template <class T>
T* FindAs(HGDIOBJ handle) {
    Entry* e = Find(handle);
    return e ? std::get_if<T>(e) : nullptr;
}
// The 1 x 1 black bitmap that a new memory DC holds.
HBITMAP StockBitmap();

// What a DC draws on: its pixels, the rectangle of them that may change, and where a change
// is reported. Coordinates of the DC map to pixels by adding `origin`.
struct Surface {
    PixelRows pixels;
    POINT origin{};
    RECT clip{};  // in pixel coordinates, inside the store
    std::function<void(const RECT&)> notify;  // receives changed rectangles in pixel coordinates
};
// With `forWriting`, the store is made ready to be drawn on first: a shared bitmap gets its
// own pixels, an external store's owner hears that it is about to change.
std::optional<Surface> Resolve(HDC hdc, bool forWriting = false);

// At most this many pixels in one bitmap (1 GiB of 32-bit pixels).
inline constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 28;

}  // namespace gdi::detail
