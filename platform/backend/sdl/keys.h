#pragma once
// SDL's keys and modifiers as the old platform's virtual-key codes and shift bits.
#include <cstdint>

namespace backend::sdl {

// The virtual-key code of an SDL key code (SDL_Keycode), or 0 for a key it has none for.
std::int32_t VirtualKey(std::int32_t sdlKey);
// 1 shift, 2 control, 4 alt, from SDL's modifier state (SDL_Keymod).
std::int32_t ShiftBits(std::uint32_t sdlMod);

}  // namespace backend::sdl
