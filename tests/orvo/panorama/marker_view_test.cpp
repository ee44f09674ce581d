// Panoramas of every kind in orvo snapshot: markers drawn at known directions on the sphere
// must land where a perspective view of the sphere puts them (vertical field 60 degrees,
// horizontal scale 0.75, pixel c's centre at 2c/W - 1), within a pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <sstream>

#include "imaging/picture_file.h"
#include "imaging/test_pictures.h"
#include "orvo/panorama/xmp_jpeg.h"
#include "snapshot.h"

namespace orvo {
namespace {

using imaging::test::TempDir;
constexpr double kPi = std::numbers::pi, kDegree = kPi / 180;
constexpr int kViewWidth = 640, kViewHeight = 480;
constexpr double kMarkerRadius = 0.7 * kDegree;

// A direction: the viewer's heading (degrees from the picture's left edge) and elevation.
struct Marker {
    double heading, pitch;
};

struct Pixel {
    double x, y;
};

// Where a view facing `heading`, level, shows the direction.
Pixel Predicted(const Marker& m, double heading) {
    const double d = std::remainder(m.heading - heading, 360) * kDegree, phi = m.pitch * kDegree;
    const double x = std::cos(phi) * std::sin(d), y = std::sin(phi),
                 z = std::cos(phi) * std::cos(d);
    const double cot = 1 / std::tan(30 * kDegree);
    return {(0.75 * cot * x / z + 1) * kViewWidth / 2, (1 - cot * y / z) * kViewHeight / 2};
}

// The bright spot's centre near `around`, weighted by brightness above the dark ground.
std::optional<Pixel> Centre(const imaging::Image& view, Pixel around) {
    double sum = 0, sx = 0, sy = 0;
    for (int y = int(around.y) - 14; y <= int(around.y) + 14; ++y)
        for (int x = int(around.x) - 14; x <= int(around.x) + 14; ++x) {
            if (x < 0 || y < 0 || x >= view.width || y >= view.height) continue;
            const std::uint32_t p =
                view.argb[std::size_t(y) * std::size_t(view.width) + std::size_t(x)];
            const double w = std::max(0.0, double((p >> 8) & 0xFF) - 60);
            sum += w;
            sx += w * x;
            sy += w * y;
        }
    if (sum == 0) return std::nullopt;
    return Pixel{sx / sum, sy / sum};
}

// A picture of dark grey with white discs; a pixel centre's longitude (radians, as the
// viewer's heading) comes from its column and its elevation from its row.
imaging::Image Draw(int width, int height, const std::vector<Marker>& markers,
                    const std::function<double(double)>& longitude,
                    const std::function<double(double)>& elevation) {
    imaging::Image image;
    image.width = width;
    image.height = height;
    image.argb.assign(std::size_t(width) * std::size_t(height), 0xFF202020);
    for (int y = 0; y < height; ++y) {
        const double lat = elevation(y + 0.5);
        for (const Marker& m : markers) {
            const double mlon = m.heading * kDegree, mlat = m.pitch * kDegree;
            if (std::abs(lat - mlat) > kMarkerRadius) continue;
            for (int x = 0; x < width; ++x) {
                const double lon = longitude(x + 0.5);
                const double c = std::sin(lat) * std::sin(mlat) +
                                 std::cos(lat) * std::cos(mlat) * std::cos(lon - mlon);
                if (c > std::cos(kMarkerRadius))
                    image.argb[std::size_t(y) * std::size_t(width) + std::size_t(x)] = 0xFFFFFFFF;
            }
        }
    }
    return image;
}

class MarkerViewTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("ORVO_REGISTRY", dir.File("registry").c_str(), 1); }

    imaging::Image Snapshot(const std::string& file, std::optional<std::int32_t> angle) {
        SnapshotOptions o;
        o.picture = file;
        o.output = dir.File("view.png");
        o.angle = angle;
        std::ostringstream err;
        EXPECT_EQ(RunSnapshot(o, err), 0) << err.str();
        imaging::Image view;
        std::string error;
        EXPECT_TRUE(imaging::LoadImage(o.output, view, error)) << error;
        return view;
    }

    // Every marker within the view facing `heading` lands within a pixel of its place.
    void ExpectMarkers(const imaging::Image& view, double heading,
                       const std::vector<Marker>& markers, int atLeast) {
        ASSERT_EQ(view.width, kViewWidth);
        int seen = 0;
        for (const Marker& m : markers) {
            if (std::abs(std::remainder(m.heading - heading, 360)) > 33) continue;
            const Pixel want = Predicted(m, heading);
            if (want.x < 8 || want.y < 8 || want.x > kViewWidth - 8 || want.y > kViewHeight - 8)
                continue;
            const std::optional<Pixel> got = Centre(view, want);
            ASSERT_TRUE(got) << "no marker near " << want.x << ", " << want.y;
            EXPECT_NEAR(got->x, want.x, 1.0) << "marker at " << m.heading << ", " << m.pitch;
            EXPECT_NEAR(got->y, want.y, 1.0) << "marker at " << m.heading << ", " << m.pitch;
            ++seen;
        }
        EXPECT_GE(seen, atLeast) << "heading " << heading;
    }

    TempDir dir;
};

// Around each heading: the centre, the horizon's row and the top and bottom of the view.
std::vector<Marker> MarkersAround(std::initializer_list<double> headings) {
    std::vector<Marker> markers;
    for (double h : headings)
        for (const Marker offset : {Marker{0, 0}, Marker{20, 15}, Marker{-25, -20}, Marker{0, 27},
                                    Marker{0, -27}, Marker{-28, 21}, Marker{14, 0}})
            markers.push_back({std::fmod(h + offset.heading + 360, 360), offset.pitch});
    return markers;
}

TEST_F(MarkerViewTest, EquirectangularSphereLandsWhereThePerspectiveViewPutsIt) {
    const std::vector<Marker> markers = MarkersAround({0, 90, 200});
    constexpr int w = 4096, h = 2048;
    const imaging::Image picture = Draw(
        w, h, markers, [](double x) { return x / w * 2 * kPi; },
        [](double y) { return (0.5 - y / h) * kPi; });
    std::string error;
    ASSERT_TRUE(imaging::WritePng(dir.File("sphere.png"), picture, error)) << error;
    for (double heading : {0, 90, 200}) {
        SCOPED_TRACE(heading);
        ExpectMarkers(Snapshot(dir.File("sphere.png"), std::int32_t(heading)), heading, markers, 7);
    }
}

TEST_F(MarkerViewTest, CroppedEquirectangularJpegTakesItsGeometryAndHeadingFromItsXmp) {
    // A 4096 x 2048 sphere of which the picture holds columns 1024 to 3071 and rows 512 to
    // 1311: 180 degrees across, 45 degrees up to 25.3 down. Its heading 0 is the crop's left
    // edge; the initial view faces the full panorama's centre, 90 degrees in.
    constexpr int fullWidth = 4096, fullHeight = 2048, left = 1024, top = 512, w = 2048, h = 800;
    std::vector<Marker> markers = MarkersAround({90});
    markers.erase(std::remove_if(markers.begin(), markers.end(),
                                 [](const Marker& m) { return m.pitch < -24; }),
                  markers.end());
    const imaging::Image picture = Draw(
        w, h, markers, [&](double x) { return x / fullWidth * 2 * kPi; },
        [&](double y) { return (0.5 - (top + y) / fullHeight) * kPi; });
    imaging::test::JpegSpec encoding;
    encoding.width = w;
    encoding.height = h;
    encoding.quality = 95;
    for (std::uint32_t p : picture.argb)
        for (int shift : {16, 8, 0}) encoding.samples.push_back(std::uint8_t(p >> shift));
    char attributes[512];
    std::snprintf(attributes, sizeof attributes,
                  "GPano:ProjectionType=\"equirectangular\" GPano:FullPanoWidthPixels=\"%d\" "
                  "GPano:FullPanoHeightPixels=\"%d\" GPano:CroppedAreaImageWidthPixels=\"%d\" "
                  "GPano:CroppedAreaImageHeightPixels=\"%d\" GPano:CroppedAreaLeftPixels=\"%d\" "
                  "GPano:CroppedAreaTopPixels=\"%d\" GPano:InitialViewHeadingDegrees=\"0\"",
                  fullWidth, fullHeight, w, h, left, top);
    imaging::test::WriteBytes(dir.File("crop.jpg"), test::WithXmp(imaging::test::MakeJpeg(encoding),
                                                                  test::GPanoPacket(attributes)));
    ExpectMarkers(Snapshot(dir.File("crop.jpg"), std::nullopt), 90, markers, 6);
}

TEST_F(MarkerViewTest, CroppedCylinderOfATourIsPaddedToItsHorizon) {
    // Half a turn, 35 degrees up and 20 down: 1800 columns, g = 1800 / pi rows per tangent.
    constexpr int w = 1800;
    const double g = w / kPi, r = std::round(g * std::tan(35 * kDegree));
    const int h = int(r + std::round(g * std::tan(20 * kDegree)));
    std::vector<Marker> markers = MarkersAround({90});
    markers.erase(std::remove_if(markers.begin(), markers.end(),
                                 [](const Marker& m) { return m.pitch < -19; }),
                  markers.end());
    markers.push_back({80, -16});
    const imaging::Image picture = Draw(
        w, h, markers, [&](double x) { return x / g; },
        [&](double y) { return std::atan((r - y) / g); });
    std::string error;
    ASSERT_TRUE(imaging::WritePng(dir.File("strip.png"), picture, error)) << error;
    const double vfov = (std::atan(r / g) + std::atan((h - r) / g)) / kDegree;
    char tour[512];
    std::snprintf(tour, sizeof tour,
                  R"({"panoramas": [{"name": "Strip", "picture": "strip.png", "hfov": 180,
                      "vfov": %.9f, "horizon": %.1f, "heading": 90}]})",
                  vfov, r);
    const std::string file = dir.File("strip.json");
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs(tour, f);
    std::fclose(f);
    ExpectMarkers(Snapshot(file, std::nullopt), 90, markers, 6);
}

}  // namespace
}  // namespace orvo
