#pragma once
// The cursor shape the back end shows: Screen.MousePointer when it is not 0, otherwise the
// pointer of the picture box under the cursor (99: its MouseIcon), otherwise the default.
#include <cstdint>

namespace hosting {

// Mouse pointer codes the runtime knows: 0 default, 1 arrow, 2 cross, 3 I-beam, 4 icon,
// 5 size, 6 to 9 size directions, 10 up arrow, 11 hourglass, 12 no drop, 13 arrow and
// hourglass, 14 arrow and question mark, 15 size all, 99 custom (MouseIcon).
bool IsMousePointerCode(std::int32_t pointer);
// Throws com::Error "Invalid property value" (380) for other codes.
std::int16_t CheckedMousePointer(std::int32_t pointer);

// Works out the shape for the current cursor position and gives it to the back end when it
// differs from the last one given. Called whenever a pointer property changes and at each
// pass of the message loop.
void UpdateCursor();

}  // namespace hosting
