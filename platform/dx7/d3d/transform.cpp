/*
 * Folds three matrices into one and carries vertices through it into clip space, leaving w
 * undivided in the result.
 */
#include "dx7/d3d/transform.h"

namespace dx7::d3d {

Matrix4 CombineTransforms(const D3DMATRIX& world, const D3DMATRIX& view, const D3DMATRIX& projection) {
    return Multiply(Multiply(ToMatrix4(world), ToMatrix4(view)), ToMatrix4(projection));
}

void TransformVertices(const Matrix4& m, const D3DVERTEX* in, std::int32_t count, ClipVertex* out) {
    for (std::int32_t i = 0; i < count; ++i) {
        const double x = in[i].x, y = in[i].y, z = in[i].z;
        ClipVertex& o = out[i];
        // Row vector times matrix: row 3 is the translation, added unscaled because the input's w
        // is 1.
        o.x = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
        o.y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
        o.z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
        o.w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
        o.u = in[i].tu;
        o.v = in[i].tv;
    }
}

}  // namespace dx7::d3d
