#pragma once
// The old platform's modal message box through SDL's.
#include <cstdint>

#include "backend/backend.h"

struct SDL_Window;

namespace backend::sdl {

// Shows the box over `parent` (may be null) and returns the old platform's code of the
// button pressed: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No. The style's low
// bits choose the buttons (0 OK .. 5 Retry/Cancel), 16/32/48/64 the icon, 256/512 the
// default button. When SDL cannot show a box the answer is the box's cancel button.
std::int32_t ShowBox(SDL_Window* parent, const MessageBoxRecord& box);

}  // namespace backend::sdl
