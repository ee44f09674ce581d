#pragma once
// RECT, POINT, SIZE and their helpers belong to the back-end contract, the lowest layer; user32
// offers the helpers under its own name as well.
#include "backend/geometry.h"

namespace user32 {
using backend::Height;
using backend::Intersect;
using backend::IsEmpty;
using backend::Width;
}  // namespace user32
