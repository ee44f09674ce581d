#pragma once
// Records the engine keeps besides the DirectX objects.
#include <vector>

#include "dx7/dx7.h"

namespace orvo {

// One segment of the cylinder: a four-vertex triangle strip. An empty vertex array is one
// that was never allocated.
struct CylinderStrip {
    std::vector<D3DVERTEX> aVertices;
};

}  // namespace orvo
