// The cylinder mesh: n four-vertex strips around the y axis, the texture wrapped once.
#include <cmath>

#include "com/core/error.h"
#include "control/viewer/main_control.h"
#include "render/full_turn.h"

namespace orvo {

namespace {

// Writes position and texture coordinates; the normal keeps what it held.
void MakeVertex(D3DVERTEX& v, float x, float y, float z, float tu, float tv) {
    v.x = x;
    v.y = y;
    v.z = z;
    v.tu = tu;
    v.tv = tv;
}

}  // namespace

void MainControl_ID6::BuildCylinderRing(std::vector<D3DVERTEX>& ring, D3DVECTOR& size,
                                        std::int32_t& n) {
    // The points are counted with an 8-bit counter: 255 or more overflows it, as does a
    // negative count; no segments at all divides by zero.
    if (n < 0 || n > 254) com::Raise(com::CTL_E_OVERFLOW);
    if (n == 0) com::Raise(com::CTL_E_DIVISIONBYZERO);

    const double r = size.x;
    ring.assign(static_cast<std::size_t>(n) + 1, D3DVERTEX{});
    const double step = double(kFullTurn) / n;
    const double du = 1.0 / n;
    double angle = 0;
    float u = 0;
    for (std::int32_t k = 0; k < n; ++k) {
        const double s = std::sin(angle);
        const double c = std::cos(angle);
        MakeVertex(ring[std::size_t(k)], static_cast<float>(r * s), 0.0f,
                   static_cast<float>(r * c), u, 1.0f);
        angle += step;
        u = static_cast<float>(double(u) + du);
    }
    // The closing point sits at the full-turn constant itself, not the accumulated angle,
    // and carries tu exactly 1.
    const double a = kFullTurn;
    MakeVertex(ring[std::size_t(n)], static_cast<float>(r * std::sin(a)), 0.0f,
               static_cast<float>(r * std::cos(a)), 1.0f, 1.0f);
}

void MainControl_ID6::BuildCylinder(D3DVECTOR& size, std::int32_t& n) {
    std::vector<D3DVERTEX> ring;
    BuildCylinderRing(ring, size, n);

    const float h = size.y;
    const float top = h / 2.0f;
    const float bottom = (-h) / 2.0f;
    std::vector<CylinderStrip> strips(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < strips.size(); ++i) {
        auto& v = strips[i].aVertices;
        v.assign(4, D3DVERTEX{});
        v[0] = ring[i];
        v[0].y = top;
        v[0].tv = 0.0f;
        v[1] = ring[i + 1];
        v[1].y = top;
        v[1].tv = 0.0f;
        v[2] = ring[i];
        v[2].y = bottom;
        v[2].tv = 1.0f;
        v[3] = ring[i + 1];
        v[3].y = bottom;
        v[3].tv = 1.0f;
    }
    aCylinderStrips = std::move(strips);
}

}  // namespace orvo
