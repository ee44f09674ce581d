#pragma once
// The panorama cylinder as the viewer control builds it: n four-vertex strips around the y
// axis, azimuth from +z towards +x, tu accumulated in single precision, tv 0 at the top.
#include <array>
#include <cmath>
#include <vector>

#include "dx7/types.h"

namespace dx7test {

using CylinderStrip = std::array<D3DVERTEX, 4>;

inline std::vector<CylinderStrip> BuildCylinder(float radius, float height, int n) {
    constexpr float kTurn = 6.283184f;
    std::vector<D3DVERTEX> ring(std::size_t(n) + 1);
    const double step = double{kTurn} / n, du = 1.0 / n;
    double angle = 0;
    float u = 0;
    for (int k = 0; k < n; ++k) {
        ring[std::size_t(k)] = D3DVERTEX{static_cast<float>(radius * std::sin(angle)), 0,
                                         static_cast<float>(radius * std::cos(angle)), 0, 0, 0, u, 1};
        angle += step;
        u = static_cast<float>(u + du);
    }
    ring[std::size_t(n)] = D3DVERTEX{static_cast<float>(radius * std::sin(double{kTurn})), 0,
                                     static_cast<float>(radius * std::cos(double{kTurn})), 0, 0, 0, 1, 1};
    const float top = height / 2, bottom = (-height) / 2;
    std::vector<CylinderStrip> strips(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        CylinderStrip& s = strips[std::size_t(i)];
        s = {ring[std::size_t(i)], ring[std::size_t(i) + 1], ring[std::size_t(i)], ring[std::size_t(i) + 1]};
        s[0].y = s[1].y = top;
        s[0].tv = s[1].tv = 0;
        s[2].y = s[3].y = bottom;
        s[2].tv = s[3].tv = 1;
    }
    return strips;
}

}  // namespace dx7test
