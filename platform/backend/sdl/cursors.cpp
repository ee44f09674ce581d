/*
 * Turns pointer codes and pictures into SDL cursors and keeps them for reuse. Show picks the
 * source by code: a custom picture, the drawn hourglass or a system cursor, with SDL's default
 * when none of them yields one. shown_ remembers what SDL was last given, which spares repeated
 * calls and keeps the cursor on the screen from being evicted. The cursors belong to this object
 * and must be freed while SDL's video still runs, so it has to be destroyed before SDL is shut
 * down.
 */
#include "backend/sdl/cursors.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>

namespace backend::sdl {

namespace {

// Custom pictures kept at once: a host that keeps making new ones cannot grow this.
constexpr std::size_t kKeptCustom = 64;
constexpr std::int32_t kLargestCursor = 256;

// Compares the content, so an equal picture in another object finds the cursor already made. The
// sizes and hot spot come first, as they are cheap to tell apart.
bool SameImage(const CursorImage& a, const CursorImage& b) {
    return a.hotX == b.hotX && a.hotY == b.hotY && a.argb.width == b.argb.width &&
           a.argb.height == b.argb.height && a.argb.data == b.argb.data;
}

// The old platform's pointer codes that X has a system cursor for.
int SystemCursorFor(std::int32_t pointer) {
    switch (pointer) {
        case 1:
            return SDL_SYSTEM_CURSOR_ARROW;
        case 2:
            return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case 3:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case 5:
        case 15:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case 6:
            return SDL_SYSTEM_CURSOR_SIZENESW;
        case 7:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case 8:
            return SDL_SYSTEM_CURSOR_SIZENWSE;
        case 9:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case 11:
            return SDL_SYSTEM_CURSOR_WAIT;
        case 12:
            return SDL_SYSTEM_CURSOR_NO;
        default:
            // Not 0, because that is the id of SDL's arrow.
            return -1;
    }
}

}  // namespace

SDL_Cursor* MakeColorCursor(const CursorImage& image) {
    const Pixels& p = image.argb;
    // SDL reads width times height pixels through a bare pointer, so the count must match exactly:
    // 32 x 32 needs 1024 entries.
    if (p.width <= 0 || p.height <= 0 || p.width > kLargestCursor || p.height > kLargestCursor ||
        p.data.size() != std::size_t(p.width) * std::size_t(p.height)) {
        SDL_SetError("a cursor picture of %d x %d pixels", int(p.width), int(p.height));
        return nullptr;
    }
    // SDL copies the pixels into the cursor, so the surface can wrap ours for the call.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(p.data.data()), p.width,
                                           p.height, 32, p.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    // SDL refuses a hot spot outside the picture; 40 in a picture 32 wide becomes 31.
    const int hotX = std::clamp(image.hotX, 0, p.width - 1);
    const int hotY = std::clamp(image.hotY, 0, p.height - 1);
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    return cursor;
}

Cursors::~Cursors() {
    // The default cursor is SDL's own; it is shown again before ours go.
    if (shown_) SDL_SetCursor(SDL_GetDefaultCursor());
    // Slots are null for ids that were not asked for or could not be made.
    for (SDL_Cursor* c : system_)
        if (c) SDL_FreeCursor(c);
    if (hourglass_) SDL_FreeCursor(hourglass_);
    for (Made& m : custom_) SDL_FreeCursor(m.cursor);
}

SDL_Cursor* Cursors::System(int id) {
    // Grows just far enough: id 7 in an empty list gives eight slots, the new ones null.
    if (system_.size() <= std::size_t(id)) system_.resize(std::size_t(id) + 1, nullptr);
    // A failed creation leaves the slot null, so the next request tries again.
    if (!system_[std::size_t(id)])
        system_[std::size_t(id)] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(id));
    return system_[std::size_t(id)];
}

SDL_Cursor* Cursors::Custom(const CursorImage& image) {
    for (const Made& m : custom_)
        if (SameImage(m.image, image)) return m.cursor;
    // Made before anything is evicted, so a picture that fails costs no kept cursor.
    SDL_Cursor* cursor = MakeColorCursor(image);
    if (!cursor) return nullptr;
    if (custom_.size() >= kKeptCustom) {
        // The oldest goes, unless it is the one on the screen.
        auto old = std::find_if(custom_.begin(), custom_.end(),
                                [&](const Made& m) { return m.cursor != shown_; });
        // There is always one to evict: the list holds 64 different cursors here and at most one
        // of them is shown.
        SDL_FreeCursor(old->cursor);
        custom_.erase(old);
    }
    custom_.push_back(Made{image, cursor});
    return cursor;
}

void Cursors::Show(std::int32_t pointer, const CursorImage* custom) {
    SDL_Cursor* cursor = nullptr;
    // Code 99 without a picture falls through to the system lookup, which has no entry for it, and
    // ends at the default.
    if (pointer == 99 && custom) {
        cursor = Custom(*custom);
    } else if (pointer == 13) {
        if (!hourglass_) hourglass_ = MakeColorCursor(ArrowWithHourglass());
        cursor = hourglass_;
    } else if (const int id = SystemCursorFor(pointer); id >= 0) {
        cursor = System(id);
    }
    if (!cursor) cursor = SDL_GetDefaultCursor();
    if (cursor == shown_) return;
    SDL_SetCursor(cursor);
    shown_ = cursor;
}

CursorImage Cursors::ArrowWithHourglass() {
    // X black, . white, o sand; the rest is transparent. The hot spot is the arrow's tip.
    static constexpr std::string_view kRows[] = {
        "X",
        "XX",
        "X.X",
        "X..X",
        "X...X",
        "X....X",
        "X.....X",
        "X......X",
        "X.......X",
        "X........X",
        "X.....XXXXX",
        "X..X..X",
        "X.X X..X",
        "XX  X..X     XXXXXXXXX",
        "X    X..X    X.......X",
        "     X..X     X.....X",
        "      XX      X.ooo.X",
        "               X.o.X",
        "                X.X",
        "                X.X",
        "               X...X",
        "              X..o..X",
        "              X.ooo.X",
        "             XoooooooX",
        "             XXXXXXXXX",
    };
    CursorImage image;
    image.argb = Pixels(32, 32, 0);
    // The 25 rows, at most 22 wide, fit the 32 x 32 picture; what they do not reach stays 0, which
    // is transparent.
    for (std::int32_t y = 0; y < std::int32_t(std::size(kRows)); ++y)
        for (std::int32_t x = 0; x < std::int32_t(kRows[y].size()); ++x) {
            switch (kRows[y][std::size_t(x)]) {
                case 'X':
                    // The top byte is alpha, so the drawn pixels are fully opaque.
                    image.argb.at(x, y) = 0xFF000000u;
                    break;
                case '.':
                    image.argb.at(x, y) = 0xFFFFFFFFu;
                    break;
                case 'o':
                    image.argb.at(x, y) = 0xFFE0B040u;
                    break;
                default:
                    break;
            }
        }
    return image;
}

}  // namespace backend::sdl
