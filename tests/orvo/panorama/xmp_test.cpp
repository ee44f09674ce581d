// Panorama geometry from the GPano properties of a picture's XMP.
#include "panorama/xmp.h"

#include <gtest/gtest.h>

#include "imaging/test_pictures.h"

namespace orvo {
namespace {

std::string Packet(const std::string& properties) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "rdf:about=\"\" xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\" " +
           properties + "/></rdf:RDF></x:xmpmeta>";
}

// A JPEG with the packet in an APP1 segment after its start.
imaging::test::Bytes JpegWithXmp(const std::string& packet) {
    imaging::test::JpegSpec spec;
    spec.width = 8;
    spec.height = 4;
    spec.samples.assign(8 * 4 * 3, 0x80);
    imaging::test::Bytes jpeg = imaging::test::MakeJpeg(spec);
    const std::string body = std::string("http://ns.adobe.com/xap/1.0/") + '\0' + packet;
    const std::size_t length = body.size() + 2;
    imaging::test::Bytes segment = {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(length & 0xFF)};
    segment.insert(segment.end(), body.begin(), body.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

TEST(PanoramaXmpTest, CroppedEquirectangularPictureGivesItsFieldsHorizonAndHeading) {
    const std::string packet = Packet(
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
        Packet("GPano:ProjectionType=\"fisheye\""),
        Packet("GPano:ProjectionType=\"equirectangular\" GPano:FullPanoWidthPixels=\"100\" "
               "GPano:CroppedAreaImageWidthPixels=\"200\""),
        Packet("GPano:ProjectionType=\"equirectangular\" GPano:FullPanoHeightPixels=\"100\" "
               "GPano:CroppedAreaImageHeightPixels=\"50\" GPano:CroppedAreaTopPixels=\"60\""),
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>",
    };
    for (const std::string& packet : cases) {
        const auto xmp = ParsePanoramaXmp(packet);
        EXPECT_FALSE(xmp && GeometryFromXmp(*xmp, 200, 50)) << packet;
    }
    // A cylindrical picture: its width's field, its true shape, its horizon.
    const auto xmp = ParsePanoramaXmp(
        Packet("GPano:ProjectionType=\"cylindrical\" GPano:FullPanoWidthPixels=\"3600\" "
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
