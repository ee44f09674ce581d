#pragma once
// Transform stage: model-space vertices to homogeneous clip space.
#include <cstdint>

#include "dx7/math/matrix.h"
#include "dx7/types.h"

namespace dx7::d3d {

// A vertex in clip space (visible where 0 <= z <= w and -w <= x, y <= w) with its texture
// coordinates.
struct ClipVertex {
    double x = 0, y = 0, z = 0, w = 0;
    double u = 0, v = 0;
};

// world·view·projection, in that order (row vectors).
Matrix4 CombineTransforms(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection);

// out[i] = (in[i].x, in[i].y, in[i].z, 1)·m, carrying tu and tv along.
void TransformVertices(const Matrix4& m, const D3DVERTEX* in, std::int32_t count, ClipVertex* out);

}  // namespace dx7::d3d
