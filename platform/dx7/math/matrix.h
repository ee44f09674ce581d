#pragma once
// 4 x 4 matrices in double precision for the root helpers and the device's transforms.
#include <array>

#include "dx7/types.h"

namespace dx7 {

using Matrix4 = std::array<std::array<double, 4>, 4>;  // [row][column], rc11 = [0][0]

Matrix4 ToMatrix4(const D3DMATRIX& m);
D3DMATRIX ToD3DMatrix(const Matrix4& m);  // rounded to single precision
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);  // a·b: a applies first (row vectors)
Matrix4 IdentityMatrix4();

}  // namespace dx7
