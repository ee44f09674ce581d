/*
 * Converts between single-precision D3DMATRIX records and double-precision arrays, so products are
 * computed in double and rounded once on the way back.
 */
#include "dx7/math/matrix.h"

namespace dx7 {

namespace {
// The sixteen fields in row order, so the conversions need no pointer tricks.
template <class M, class Fn>
void ForEachField(M& m, Fn fn) {
    // M is deduced as const for a const matrix, so the same walk hands fn a const float& for
    // reading and a float& for writing.
    auto* f = &m;
    fn(0, 0, f->rc11); fn(0, 1, f->rc12); fn(0, 2, f->rc13); fn(0, 3, f->rc14);
    fn(1, 0, f->rc21); fn(1, 1, f->rc22); fn(1, 2, f->rc23); fn(1, 3, f->rc24);
    fn(2, 0, f->rc31); fn(2, 1, f->rc32); fn(2, 2, f->rc33); fn(2, 3, f->rc34);
    fn(3, 0, f->rc41); fn(3, 1, f->rc42); fn(3, 2, f->rc43); fn(3, 3, f->rc44);
}
}  // namespace

Matrix4 ToMatrix4(const D3DMATRIX& m) {
    Matrix4 r{};
    ForEachField(m, [&](int i, int j, const float& v) { r[i][j] = v; });
    return r;
}

D3DMATRIX ToD3DMatrix(const Matrix4& m) {
    D3DMATRIX r;
    ForEachField(r, [&](int i, int j, float& v) { v = static_cast<float>(m[i][j]); });
    return r;
}

// Row i of a meets column j of b. If a moves x by 2 and b scales by 3, r[3][0] = 2·3 + 1·0 = 6:
// moved first, then scaled.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    return r;
}

Matrix4 IdentityMatrix4() {
    Matrix4 r{};
    for (int i = 0; i < 4; ++i) r[i][i] = 1;
    return r;
}

}  // namespace dx7
