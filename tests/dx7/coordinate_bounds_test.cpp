// CoordinatesStayInside, which lets the fast row loop skip its texture-bounds test: it may say
// "inside" only where every pixel's coordinates, computed the loops' way, lie inside the
// texture, and it should say so for polygons well inside.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "dx7/d3d/coordinate_bounds.h"

namespace {

using dx7::d3d::CoordinatesStayInside;
using dx7::d3d::Gradient;
using dx7::d3d::WordRows;
using dx7::d3d::WordTexture;

constexpr std::int32_t kRows = 24, kCols = 40;

struct Planes {
    Gradient q, u, v;  // 1/w, u/w and v/w
};

// The plane through three corners of the box: (0, 0), (kCols − 1, 0) and (0, kRows − 1).
Gradient Through(double atOrigin, double atRight, double atBottom) {
    return Gradient{atOrigin, (atRight - atOrigin) / (kCols - 1),
                    (atBottom - atOrigin) / (kRows - 1), 0, 0};
}

// 1/w and texture coordinates at three corners; u/w and v/w follow, as a set-up makes them.
Planes Perspective(const double (&q)[3], const double (&u)[3], const double (&v)[3]) {
    return Planes{Through(q[0], q[1], q[2]), Through(u[0] * q[0], u[1] * q[1], u[2] * q[2]),
                  Through(v[0] * q[0], v[1] * q[1], v[2] * q[2])};
}

WordRows Box(const Planes& p) {
    WordRows r;
    r.invW = &p.q;
    r.uOverW = &p.u;
    r.vOverW = &p.v;
    r.rowBegin = 0;
    r.rowEnd = kRows;
    r.x0 = r.colMin = r.colBegin = 0;
    r.x1 = r.colMax = r.colEnd = kCols;
    return r;
}

WordTexture Texture(std::int32_t width, std::int32_t height) {
    WordTexture t;
    t.width = width;
    t.height = height;
    t.pitchWords = width;
    return t;
}

// Every pixel of the box inside the texture, its coordinates computed as the row loops do, and
// at least margin·size from its edges.
bool EveryPixelInside(const Planes& p, const WordTexture& t, double margin = 0) {
    for (std::int32_t row = 0; row < kRows; ++row)
        for (std::int32_t col = 0; col < kCols; ++col) {
            const double w = 1.0 / (p.q.RowBase(row) + p.q.dx * col);
            const double x = (p.u.RowBase(row) + p.u.dx * col) * w * t.width;
            const double y = (p.v.RowBase(row) + p.v.dx * col) * w * t.height;
            if (!(x >= margin * t.width && x < t.width * (1 - margin) && y >= margin * t.height &&
                  y < t.height * (1 - margin)))
                return false;
        }
    return true;
}

TEST(CoordinatesStayInside, SaysInsideOnlyWhereEveryPixelIsInside) {
    // Corners' coordinates on the texture's edges, a hair of 1e-17 to 1e-9 either side of
    // them (where the roundings decide), or well inside.
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> unit(0, 1), scale(-17, -9), depth(0.3, 3);
    const auto hair = [&](std::mt19937_64& g) {
        return (g() % 2 ? 1 : -1) * std::pow(10.0, scale(g));
    };
    const auto coordinate = [&] {
        switch (random() % 5) {
            case 0:
                return hair(random);
            case 1:
                return 1 + hair(random);
            default:
                return unit(random);
        }
    };
    const WordTexture t = Texture(8192, 2048);
    int shownInside = 0, clear = 0, clearShown = 0;
    for (int k = 0; k < 20000; ++k) {
        const double q[3] = {depth(random), depth(random), depth(random)};
        const double u[3] = {coordinate(), coordinate(), coordinate()};
        const double v[3] = {coordinate(), coordinate(), coordinate()};
        const Planes p = Perspective(q, u, v);
        const bool shown = CoordinatesStayInside(Box(p), t);
        if (shown) {
            ++shownInside;
            ASSERT_TRUE(EveryPixelInside(p, t)) << "case " << k;
        }
        // A millionth of the size from the edges is far beyond any rounding: shown, always.
        if (EveryPixelInside(p, t, 1e-6)) {
            ++clear;
            clearShown += shown;
        }
    }
    EXPECT_GT(clear, 100);
    EXPECT_EQ(clearShown, clear);
    EXPECT_LT(shownInside, 20000);
}

TEST(CoordinatesStayInside, RefusesWhatItCannotShow) {
    const WordTexture t = Texture(1000, 500);
    const double well[3] = {0.2, 0.5, 0.7}, depths[3] = {1, 1.5, 0.8};
    struct Case {
        const char* what;
        double q[3], u[3];
        bool inside;
    } cases[] = {
        {"well inside", {1, 1.5, 0.8}, {0.2, 0.5, 0.7}, true},
        {"u reaching 1 at a corner", {1, 1.5, 0.8}, {0.2, 1.0, 0.7}, false},
        {"u starting at 0", {1, 1.5, 0.8}, {0.0, 0.5, 0.7}, false},
        {"u past 1", {1, 1.5, 0.8}, {0.2, 1.2, 0.7}, false},
        {"1/w through zero", {1, -0.5, 0.8}, {0.2, 0.5, 0.7}, false},
        {"1/w negative", {-1, -1.5, -0.8}, {0.2, 0.5, 0.7}, false},
    };
    for (const Case& c : cases) {
        const Planes p = Perspective(c.q, c.u, well);
        EXPECT_EQ(CoordinatesStayInside(Box(p), t), c.inside) << c.what;
    }
    Planes nan = Perspective(depths, well, well);
    nan.u.dx = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(CoordinatesStayInside(Box(nan), t));
    // No pixel: nothing can fall outside.
    Planes any = Perspective(depths, well, well);
    WordRows none = Box(any);
    none.colMax = none.colMin;
    EXPECT_TRUE(CoordinatesStayInside(none, t));
}

}  // namespace
