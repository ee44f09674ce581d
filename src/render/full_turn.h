#pragma once
// The single-precision full turn used by the mesh, the view and the hotspot mapping
// (slightly less than two pi), and the single-precision pi of the degree conversion.
namespace orvo {
inline constexpr float kFullTurn = 6.283184f;
inline constexpr float kPi = 3.141592f;
}  // namespace orvo
