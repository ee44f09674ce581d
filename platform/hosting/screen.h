#pragma once
// The display as the hosting runtime sees it: twips per pixel and the application-wide
// mouse pointer.
#include <cstdint>
#include <functional>

#include "com/core/dispatch.h"
#include "hosting/export.h"

namespace hosting {

class ORVO_HOSTING_API Screen {
public:
    // 1440 / dots per inch of the back end's display, as an integer: 15 at 96 dpi, 12 at 120.
    static std::int32_t TwipsPerPixelX();
    static std::int32_t TwipsPerPixelY();
    // The application-wide pointer; 0 lets each window show its own. Codes as a picture
    // box's MousePointer; others throw com::Error "Invalid property value" (380).
    static std::int16_t MousePointer();
    static void SetMousePointer(std::int16_t pointer);
    // Told of every write of the application-wide pointer (nullptr for no one).
    static void SetMousePointerObserver(std::function<void(std::int16_t)> observer);
    // Width and height of the screen in twips.
    static double Width();
    static double Height();
};

// The Screen object for late-bound callers: TwipsPerPixelX, TwipsPerPixelY, Width, Height
// (read-only singles) and MousePointer (16-bit, read-write). One object for the program.
ORVO_HOSTING_API com::ComPtr<com::IDispatch> ScreenObject();

}  // namespace hosting
