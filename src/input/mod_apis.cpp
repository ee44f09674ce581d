/*
 * Confines the cursor to a screen rectangle or frees it, through user32; both calls return an
 * empty Variant.
 */
#include "input/mod_apis.h"

#include "user32/user32.h"

namespace orvo {

com::Variant ClipCursorToRect(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2,
                              std::int32_t& Y2) {
    RECT r{};
    SetRect(&r, X1, Y1, X2, Y2);
    ClipCursor(&r);
    return {};
}

com::Variant ReleaseCursorClip() {
    ClipCursor(nullptr);
    return {};
}

}  // namespace orvo
