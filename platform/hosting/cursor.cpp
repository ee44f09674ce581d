/*
 * Validates mouse pointer codes and picks the cursor shape, with the screen-wide setting taking
 * precedence over the picture box under the cursor.
 */
#include "hosting/cursor.h"

#include "backend/backend.h"
#include "hosting/errors.h"
#include "hosting/object_registry.h"
#include "hosting/picture_box.h"
#include "hosting/screen.h"
#include "user32/user32.h"

namespace hosting {

bool IsMousePointerCode(std::int32_t pointer) {
    return (pointer >= 0 && pointer <= 15) || pointer == 99;
}

std::int16_t CheckedMousePointer(std::int32_t pointer) {
    if (!IsMousePointerCode(pointer)) RaiseInvalidPropertyValue();
    // Accepted codes are at most 99, so the narrowing loses nothing.
    return static_cast<std::int16_t>(pointer);
}

void UpdateCursor() {
    backend::Backend& b = backend::Current();
    std::int32_t pointer = Screen::MousePointer();
    // Filled only from a box's MouseIcon, so a screen-wide 99 stays without a picture and ends as
    // 0.
    const backend::CursorImage* custom = nullptr;
    if (pointer == 0) {
        if (PictureBox* box = registry::BoxOf(user32::WindowFromPoint(b.CursorPos()))) {
            pointer = box->MousePointer();
            if (pointer == 99 && box->MouseIcon()) custom = box->MouseIcon()->AsCursor();
        }
    }
    // A custom pointer without a picture to show is the default one.
    if (pointer == 99 && !custom) pointer = 0;
    b.SetCursorShape(pointer, custom);
}

}  // namespace hosting
