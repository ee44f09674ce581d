#pragma once
// modMath: small record builders.
#include "dx7/dx7.h"

namespace orvo {

D3DVECTOR MakeVector(float& x, float& y, float& z);
// Arguments in the order alpha, red, green, blue; the record keeps red, green, blue, alpha.
D3DCOLORVALUE MakeColorValue(float& a, float& r, float& g, float& b);

}  // namespace orvo
