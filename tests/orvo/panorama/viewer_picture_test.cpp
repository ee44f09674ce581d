// The viewer's picture made from a panorama picture file: padded, or reprojected row by row.
#include "panorama/viewer_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "imaging/hostile_files.h"
#include "imaging/test_pictures.h"

namespace orvo {
namespace {

using imaging::test::TempDir;

// A picture whose green channel says its row: row y is green y, in a picture of 8 columns.
imaging::Image Rows(std::int32_t width, std::int32_t height) {
    imaging::Image image;
    image.width = width;
    image.height = height;
    image.argb.resize(std::size_t(width) * std::size_t(height));
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            image.argb[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                0xFF000000u | static_cast<std::uint32_t>(y) << 8 | 0x40;
    return image;
}

std::uint32_t Green(std::uint32_t p) { return (p >> 8) & 0xFF; }

TEST(ViewerPictureTest, EquirectangularRowsComeFromTheSourceRowsAtTheirElevation) {
    // 200 rows over 180 degrees: row y (centre y + 0.5) looks at (100 - y - 0.5) * 0.9 degrees.
    const imaging::Image source = Rows(400, 200);
    const PanoramaLayout layout = LayOut(
        {.projection = Projection::Equirectangular, .vfov = 180, .padColour = 0x0000FF}, 400, 200);
    imaging::Image out;
    Reproject(source, layout, out);
    ASSERT_EQ(out.width, 400);
    ASSERT_EQ(out.height, layout.height);
    const double rowsPerTangent = 100.0 * layout.height / layout.cylinderHeight;
    for (std::int32_t row = 0; row < out.height; row += 7) {
        const double phi = std::atan((out.height / 2.0 - row - 0.5) / rowsPerTangent);
        // The source row that elevation falls on, by the projection's definition.
        const double y = std::clamp(100 - phi / (std::numbers::pi / 200) - 0.5, 0.0, 199.0);
        const std::uint32_t p = out.argb[std::size_t(row) * std::size_t(out.width) + 123];
        EXPECT_NEAR(Green(p), y, 0.51) << "row " << row;
        EXPECT_EQ(p >> 24, 0xFFu);
    }
}

TEST(ViewerPictureTest, PartialPicturesArePaddedWithTheirColourAroundTheirOwnPixels) {
    TempDir dir;
    const std::string file = dir.File("strip.png");
    imaging::Image strip = Rows(90, 30);
    std::string error;
    ASSERT_TRUE(imaging::WritePng(file, strip, error)) << error;

    const PanoramaLayout layout =
        LayOut({.hfov = 90, .horizon = 10, .padColour = 0xFF8000}, 90, 30);
    imaging::Image out;
    ASSERT_TRUE(MakeViewerPicture(file, layout, out, error)) << error;
    ASSERT_EQ(out.width, 360);
    ASSERT_GE(layout.padTop, 10);
    const auto at = [&](int x, int y) {
        return out.argb[std::size_t(y) * std::size_t(out.width) + std::size_t(x)];
    };
    EXPECT_EQ(at(10, layout.padTop), strip.argb[10]);
    EXPECT_EQ(at(89, layout.padTop + 29), strip.argb[29 * 90 + 89]);
    EXPECT_EQ(at(10, layout.padTop - 1), 0xFFFF8000u);
    EXPECT_EQ(at(90, layout.padTop + 5), 0xFFFF8000u);
    EXPECT_EQ(layout.MapRow(10) * 2, out.height);  // the horizon in the middle

    // A file that is not the picture laid out, or is damaged, fails with its name.
    const PanoramaLayout other = LayOut({}, 91, 30);
    EXPECT_FALSE(MakeViewerPicture(file, other, out, error));
    EXPECT_NE(error.find(file), std::string::npos);
    EXPECT_FALSE(MakeViewerPicture(dir.File("absent.png"), layout, out, error));
    EXPECT_NE(error.find("absent.png"), std::string::npos);
}

// Rows streamed from the decoder, or (interlaced) taken from the whole source, give the same
// picture as the reprojection of the decoded source.
TEST(ViewerPictureTest, StreamedAndWholeSourcesGiveTheSamePicture) {
    TempDir dir;
    const imaging::Image source = Rows(64, 180);
    const PanoramaLayout layout =
        LayOut({.projection = Projection::Equirectangular, .hfov = 128, .vfov = 180}, 64, 180);
    imaging::Image want;
    Reproject(source, layout, want);
    for (const bool interlaced : {false, true}) {
        imaging::test::PngSpec encoding;
        encoding.width = 64;
        encoding.height = 180;
        encoding.interlaced = interlaced;
        for (int y = 0; y < 180; ++y) {
            imaging::test::Bytes row;
            for (int x = 0; x < 64; ++x) {
                const std::uint32_t p = source.argb[std::size_t(y) * 64 + std::size_t(x)];
                row.insert(row.end(),
                           {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
            }
            encoding.rows.push_back(row);
        }
        const std::string file = dir.File(interlaced ? "interlaced.png" : "plain.png");
        imaging::test::WriteBytes(file, imaging::test::MakePng(encoding));
        imaging::Image got;
        std::string error;
        ASSERT_TRUE(MakeViewerPicture(file, layout, got, error)) << error;
        EXPECT_EQ(got.argb, want.argb) << (interlaced ? "interlaced" : "plain");
    }
}

// An equirectangular picture costs the result and a few rows, and nothing beside.
TEST(ViewerPictureTest, ReprojectionHoldsTheResultOnly) {
    TempDir dir;
    const std::string file = dir.File("sphere.png");
    imaging::Image sphere{4096, 2048, std::vector<std::uint32_t>(4096 * 2048, 0xFF336699)};
    std::string error;
    ASSERT_TRUE(imaging::WritePng(file, sphere, error)) << error;
    sphere = imaging::Image{};
    const PanoramaLayout layout =
        LayOut({.projection = Projection::Equirectangular, .vfov = 180}, 4096, 2048);
    const std::int64_t source = std::int64_t{4096} * 2048 * 4;
    const std::int64_t result = std::int64_t{layout.width} * layout.height * 4;
    imaging::Image out;
    const auto cost = imaging::test::PeakResidentGrowth(
        [&] { ASSERT_TRUE(MakeViewerPicture(file, layout, out, error)) << error; });
    EXPECT_EQ(out.argb[std::size_t(out.width) * std::size_t(out.height / 2)], 0xFF336699u);
    if (cost) {
        EXPECT_LT(*cost, result + source / 4 + imaging::test::Shadow(result));
    }
}

}  // namespace
}  // namespace orvo
