/*
 * Builds Direct3D records from floats passed by reference, which are read and left unchanged.
 */
#include "render/mod_math.h"

namespace orvo {

D3DVECTOR MakeVector(float& x, float& y, float& z) { return D3DVECTOR{x, y, z}; }

D3DCOLORVALUE MakeColorValue(float& a, float& r, float& g, float& b) {
    D3DCOLORVALUE c{};
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    return c;
}

}  // namespace orvo
