// The matrix and colour helpers of the root object.
#include <algorithm>
#include <cmath>
#include <string>

#include "dx7/directx7.h"
#include "dx7/fault.h"
#include "dx7/math/matrix.h"

void DirectX7::IdentityMatrix(D3DMATRIX& m) { m = dx7::ToD3DMatrix(dx7::IdentityMatrix4()); }

// At a quarter turn rc23 is -1 and rc32 is 1, so straight down, (0, -1, 0), lands on (0, 0, 1).
void DirectX7::RotateXMatrix(D3DMATRIX& m, float radians) {
    const auto c = static_cast<float>(std::cos(double{radians}));
    const auto s = static_cast<float>(std::sin(double{radians}));
    // Overwrites all sixteen entries, so nothing m held before survives; the four assignments
    // below must come after it.
    IdentityMatrix(m);
    m.rc22 = c;
    m.rc23 = -s;
    m.rc32 = s;
    m.rc33 = c;
}

void DirectX7::RotateYMatrix(D3DMATRIX& m, float radians) {
    const auto c = static_cast<float>(std::cos(double{radians}));
    const auto s = static_cast<float>(std::sin(double{radians}));
    IdentityMatrix(m);
    m.rc11 = c;
    // At a quarter turn +x, (1, 0, 0), picks out the first row and becomes (0, 0, 1).
    m.rc13 = s;
    m.rc31 = -s;
    m.rc33 = c;
}

void DirectX7::RotateZMatrix(D3DMATRIX& m, float radians) {
    const auto c = static_cast<float>(std::cos(double{radians}));
    const auto s = static_cast<float>(std::sin(double{radians}));
    IdentityMatrix(m);
    m.rc11 = c;
    // At a quarter turn +x becomes (0, -1, 0).
    m.rc12 = -s;
    m.rc21 = s;
    m.rc22 = c;
}

void DirectX7::MatrixMultiply(D3DMATRIX& result, const D3DMATRIX& a, const D3DMATRIX& b) {
    // Both factors are read before result is written, so result may alias either.
    result = dx7::ToD3DMatrix(dx7::Multiply(dx7::ToMatrix4(a), dx7::ToMatrix4(b)));
}

void DirectX7::ProjectionMatrix(D3DMATRIX& m, float nearPlane, float farPlane, float fov) {
    const double n = nearPlane, f = farPlane, v = fov;
    // The comparisons are negated so that NaN, which fails every comparison, is refused too. An
    // infinite far plane would make q infinity over infinity, hence the separate test.
    if (!(n > 0) || !(f > n) || !std::isfinite(f) || !(v > 0) || !(v < 3.14159265358979323846))
        dx7::Fail("DirectX7.ProjectionMatrix", DDERR_INVALIDPARAMS,
                  "needs 0 < near < far and 0 < fov < pi (got near " + std::to_string(n) + ", far " +
                      std::to_string(f) + ", fov " + std::to_string(v) + ")");
    // The cotangent of half the field: a field of π/2 gives 1, a narrower one gives more and so
    // magnifies.
    const double scale = std::cos(v / 2) / std::sin(v / 2);
    // With near 1 and far 101, q is 1.01 and rc43 is -1.01. Then z = 1 gives depth 0, and z = 101
    // gives 101, which divided by w = 101 is 1.
    const double q = f / (f - n);
    m = D3DMATRIX{};
    m.rc11 = static_cast<float>(scale);
    m.rc22 = static_cast<float>(scale);
    m.rc33 = static_cast<float>(q);
    m.rc34 = 1;
    m.rc43 = static_cast<float>(-q * n);
}

std::int32_t DirectX7::CreateColorRGBA(float r, float g, float b, float a) {
    const auto byte = [](float v) -> std::uint32_t {
        // NaN is caught first because clamp would pass it through and lround has no defined result
        // for it. Halves round up: 0.5 gives 127.5, hence 128.
        const double c = std::isnan(v) ? 0.0 : std::clamp(double{v}, 0.0, 1.0);
        return static_cast<std::uint32_t>(std::lround(c * 255));
    };
    // The bytes are joined unsigned, then reinterpreted: an alpha byte of 128 or more sets the
    // sign bit, so opaque white is -1.
    return static_cast<std::int32_t>(byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b));
}
