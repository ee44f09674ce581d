#pragma once
// Lighting stage. The device has no lights, so every vertex of a draw gets the same colour:
// with lighting on, the material's emissive colour plus its ambient colour times the
// ambient light level, clamped to 0..1, with the material's diffuse alpha; with lighting
// off, opaque white (D3DVERTEX carries no colour of its own).
#include <cstdint>

#include "dx7/types.h"

namespace dx7::d3d {

// 0xAARRGGBB; ambientLight is the packed ARGB of D3DRENDERSTATE_AMBIENT.
std::uint32_t VertexColour(bool lighting, const D3DMATERIAL7& material, std::uint32_t ambientLight);

}  // namespace dx7::d3d
