// The layout of a panorama against the cylinder the viewer builds: every source row must land
// where the viewer's cylinder shows the elevation the picture's projection gives it.
#include "panorama/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace orvo {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

// The elevation at which the viewer shows row `row` of its picture: the cylinder of radius 100
// and height h spans the picture's rows top to bottom.
double ShownElevation(const PanoramaLayout& l, double row) {
    return std::atan(l.cylinderHeight * (0.5 - row / l.height) / 100);
}

struct Case {
    const char* what;
    PanoramaGeometry geometry;
    std::int32_t width, height;
    // The elevation the picture's own projection gives source row y, worked out by hand.
    double (*elevation)(double y);
};

const Case kCases[] = {
    {"full-turn cylinder",
     {},
     4096,
     1024,
     [](double y) { return std::atan((512 - y) / (4096 / (2 * std::numbers::pi))); }},
    {"cylinder cropped above the horizon",
     {.horizon = 550},
     6283,
     1250,
     [](double y) { return std::atan((550 - y) / (6283 / (2 * std::numbers::pi))); }},
    {"half-turn cylinder with its horizon low",
     {.hfov = 180, .horizon = 400},
     3000,
     500,
     [](double y) { return std::atan((400 - y) / (3000 / std::numbers::pi)); }},
    {"cylinder of a given vertical field",
     {.vfov = 90},
     3600,
     800,
     [](double y) { return std::atan((400 - y) / 400.0); }},
    {"full equirectangular sphere",
     {.projection = Projection::Equirectangular, .vfov = 180},
     2048,
     1024,
     [](double y) { return (512 - y) / 1024 * std::numbers::pi; }},
    {"equirectangular strip above the horizon",
     {.projection = Projection::Equirectangular, .hfov = 120, .vfov = 40, .vOffset = 10},
     1200,
     400,
     [](double y) { return (30 - y / 10) * kDegree; }},
};

TEST(PanoramaLayoutTest, EverySourceRowLandsAtItsElevationOnTheCylinder) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const PanoramaLayout l = LayOut(c.geometry, c.width, c.height);
        EXPECT_EQ(l.height % 2, 0);
        EXPECT_GE(l.width, c.width);
        double worst = 0;
        for (double y = 0; y <= c.height; y += c.height / 50.0) {
            const double phi = c.elevation(y);
            if (std::abs(phi) > kMaxElevation) continue;  // cut off
            const double row = l.MapRow(y);
            // The same error in rows of the viewer's picture, from the difference in tangents.
            const double rowsPerTangent = 100.0 * l.height / l.cylinderHeight;
            worst = std::max(
                worst, std::abs(std::tan(ShownElevation(l, row)) - std::tan(phi)) * rowsPerTangent);
            const auto back = l.SourceRow(row);
            ASSERT_TRUE(back.has_value()) << "row " << y;
            EXPECT_NEAR(*back, y, 1e-6);
        }
        EXPECT_LT(worst, 0.1) << "rows off at most";
    }
}

TEST(PanoramaLayoutTest, PadsPartialPicturesToAFullTurnWithTheHorizonInTheMiddle) {
    // The case measured against a stitcher: 150 rows above make the horizon the middle row.
    const PanoramaLayout cropped = LayOut({.horizon = 550}, 6283, 1250);
    EXPECT_EQ(cropped.width, 6283);
    EXPECT_EQ(cropped.padTop, 150);
    EXPECT_EQ(cropped.height, 1400);
    EXPECT_EQ(cropped.cylinderHeight, 140);

    const PanoramaLayout half = LayOut({.hfov = 180}, 1000, 300);
    EXPECT_EQ(half.width, 2000);
    EXPECT_DOUBLE_EQ(half.MapRow(150) * 2, half.height);

    // A full-turn cylinder whose true-shape height, 157.08, is far from a whole one gets three
    // rows on each side: 1030 rows make 158.02.
    const PanoramaLayout plain = LayOut({}, 4096, 1024);
    EXPECT_EQ(plain.width, 4096);
    EXPECT_EQ(plain.padTop, 3);
    EXPECT_EQ(plain.height, 1030);
    EXPECT_EQ(plain.cylinderHeight, 158);
    // One that is close enough is left as it is.
    const PanoramaLayout close = LayOut({}, 6283, 1000);
    EXPECT_EQ(close.height, 1000);
    EXPECT_EQ(close.cylinderHeight, 100);
}

TEST(PanoramaLayoutTest, EquirectangularRowsKeepTheirSpacingAtTheHorizonAndStopAtTheCut) {
    const PanoramaLayout l =
        LayOut({.projection = Projection::Equirectangular, .vfov = 180}, 2048, 1024);
    EXPECT_EQ(l.cylinderHeight, 700);  // 200 tan(74.05 degrees)
    const double middle = l.height / 2.0;
    EXPECT_NEAR(*l.SourceRow(middle + 0.5) - *l.SourceRow(middle - 0.5), 1.0, 2e-3);
    EXPECT_NEAR(*l.SourceRow(middle), 512.0, 1e-9);
    // The top row shows the cut elevation, beyond which nothing of the source is kept.
    const double top = (512 - *l.SourceRow(0.5)) / l.rowsPerRadian;
    EXPECT_NEAR(top, kMaxElevation, 2e-3);
    EXPECT_NEAR(l.MapRow(0), l.MapRow(50), 1e-9);  // both beyond the cut
}

TEST(PanoramaLayoutTest, RefusesFieldsOutOfRangeAndLayoutsTheViewerCannotHold) {
    struct Bad {
        PanoramaGeometry geometry;
        std::int32_t width, height;
        const char* message;
    };
    const Bad cases[] = {
        {{.hfov = 0}, 100, 50, "horizontal field"},
        {{.hfov = 361}, 100, 50, "horizontal field"},
        {{.hfov = NAN}, 100, 50, "horizontal field"},
        {{.vfov = 180}, 100, 50, "vertical field"},
        {{.projection = Projection::Equirectangular, .vfov = 181}, 100, 50, "vertical field"},
        {{.horizon = INFINITY}, 100, 50, "horizon"},
        {{.vOffset = 90}, 100, 50, "vertical offset"},
        {{.hfov = 1e-6}, 1000, 500, "more than"},
        {{.vfov = 179}, 100, 10000, "cylinder height"},
        {{.vfov = 100, .horizon = 0}, 100, 50, "cannot hold the horizon"},
        {{.vfov = 60, .horizon = 80}, 100, 50, "must lie in the picture"},
        {{.projection = Projection::Equirectangular, .vfov = 20, .vOffset = 85}, 100, 50, "zenith"},
        {{.projection = Projection::Equirectangular, .vfov = 10, .vOffset = 80},
         100,
         50,
         "wholly beyond"},
    };
    for (const Bad& b : cases) {
        try {
            LayOut(b.geometry, b.width, b.height);
            ADD_FAILURE() << "accepted a case that wants " << b.message;
        } catch (const GeometryError& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }
}

TEST(PanoramaLayoutTest, ShapeDecidesWhenNothingElseDoes) {
    EXPECT_EQ(GeometryFromShape(4000, 2000).projection, Projection::Equirectangular);
    EXPECT_TRUE(IsPlainCylinder(GeometryFromShape(4000, 1999)));
}

}  // namespace
}  // namespace orvo
