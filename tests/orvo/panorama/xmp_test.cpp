// Panorama geometry from the GPano properties of a picture's XMP.
#include "panorama/xmp.h"

#include <gtest/gtest.h>

#include "imaging/test_pictures.h"
#include "orvo/panorama/xmp_jpeg.h"

namespace orvo {
namespace {

using test::GPanoPacket;

imaging::test::Bytes JpegWithXmp(const std::string& packet) {
    imaging::test::JpegSpec encoding;
    encoding.width = 8;
    encoding.height = 4;
    encoding.samples.assign(8 * 4 * 3, 0x80);
    return test::WithXmp(imaging::test::MakeJpeg(encoding), packet);
}

TEST(PanoramaXmpTest, CroppedEquirectangularPictureGivesItsFieldsHorizonAndHeading) {
    const std::string packet = GPanoPacket(
        "GPano:ProjectionType=\"equirectangular\" GPano:FullPanoWidthPixels=\"4000\" "
        "GPano:FullPanoHeightPixels=\"2000\" GPano:CroppedAreaImageWidthPixels=\"2000\" "
        "GPano:CroppedAreaImageHeightPixels=\"600\" GPano:CroppedAreaLeftPixels=\"500\" "
        "GPano:CroppedAreaTopPixels=\"400\" GPano:PoseHeadingDegrees=\"30\" "
        "GPano:InitialViewHeadingDegrees=\"120\"");
    const imaging::test::Bytes jpeg = JpegWithXmp(packet);
    EXPECT_EQ(FindXmpPacket(jpeg), packet);
    const auto xmp = ParsePanoramaXmp(FindXmpPacket(jpeg));
    ASSERT_TRUE(xmp);
    // The picture is stored at half the size the cropped area has.
    const auto g = GeometryFromXmp(*xmp, 1000, 300);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->projection, Projection::Equirectangular);
    EXPECT_DOUBLE_EQ(g->hfov, 180);
    EXPECT_DOUBLE_EQ(*g->vfov, 54);
    EXPECT_DOUBLE_EQ(*g->horizon, 300);  // 600 rows of the full height in, at half size
    // The full panorama's centre (column 2000, 1500 into the picture, 135 degrees) faces 30;
    // 120 is 90 degrees to its right.
    EXPECT_DOUBLE_EQ(*InitialHeadingFromXmp(*xmp, 1000), 225);
}

TEST(PanoramaXmpTest, PacketsWithoutAUsableProjectionGiveNothing) {
    const std::string cases[] = {
        "",
        "<x:xmpmeta>not xml at all",
        GPanoPacket("GPano:ProjectionType=\"fisheye\""),
        GPanoPacket("GPano:ProjectionType=\"equirectangular\" GPano:FullPanoWidthPixels=\"100\" "
                    "GPano:CroppedAreaImageWidthPixels=\"200\""),
        GPanoPacket("GPano:ProjectionType=\"equirectangular\" GPano:FullPanoHeightPixels=\"100\" "
                    "GPano:CroppedAreaImageHeightPixels=\"50\" GPano:CroppedAreaTopPixels=\"60\""),
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>",
    };
    for (const std::string& packet : cases) {
        const auto xmp = ParsePanoramaXmp(packet);
        EXPECT_FALSE(xmp && GeometryFromXmp(*xmp, 200, 50)) << packet;
    }
    // A cylindrical picture: its width's field, its true shape, its horizon.
    const auto xmp = ParsePanoramaXmp(
        GPanoPacket("GPano:ProjectionType=\"cylindrical\" GPano:FullPanoWidthPixels=\"3600\" "
                    "GPano:FullPanoHeightPixels=\"1000\" GPano:CroppedAreaTopPixels=\"100\""));
    ASSERT_TRUE(xmp);
    const auto g = GeometryFromXmp(*xmp, 3600, 800);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->projection, Projection::Cylindrical);
    EXPECT_DOUBLE_EQ(g->hfov, 360);
    EXPECT_FALSE(g->vfov);
    EXPECT_DOUBLE_EQ(*g->horizon, 400);
}

}  // namespace
}  // namespace orvo
