#include <gtest/gtest.h>

#include <cstdlib>

#include "test_pictures.h"

namespace imaging::test {
namespace {

// The panoramas the viewer is made for: a 16384 x 2048 JPEG and an 8192 x 4096 PNG.
TEST(LargePictures, WidePanoramaJpeg) {
    const int w = 16384, h = 2048;
    JpegSpec layout{.width = w, .height = h, .quality = 90};
    layout.samples.resize(static_cast<std::size_t>(w) * h * 3);
    std::uint8_t* p = layout.samples.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            *p++ = static_cast<std::uint8_t>(x >> 6);
            *p++ = static_cast<std::uint8_t>(y >> 3);
            *p++ = 128;
        }
    TempDir dir;
    const std::string path = dir.File("wide.jpg");
    WriteBytes(path, MakeJpeg(layout));
    layout.samples = {};

    Image image;
    std::string error;
    ASSERT_TRUE(LoadImage(path, image, error)) << error;
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    for (int y = 0; y < h; y += 97)
        for (int x = 0; x < w; x += 331) {
            const std::uint32_t px = image.argb[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)];
            EXPECT_EQ(px >> 24, 0xFFu);
            EXPECT_NEAR(static_cast<int>(px >> 16 & 0xFF), x >> 6, 3) << x << "," << y;
            EXPECT_NEAR(static_cast<int>(px >> 8 & 0xFF), y >> 3, 3) << x << "," << y;
        }
}

TEST(LargePictures, TallPanoramaPng) {
    const int w = 8192, h = 4096;
    // Row y is a template row moved y pixels left, so that every row differs; rows are copied
    // whole, which keeps making 32 million pixels quick in a sanitizer build.
    std::vector<std::uint32_t> pattern(2 * w);
    for (int i = 0; i < 2 * w; ++i)
        pattern[static_cast<std::size_t>(i)] =
            0xFF000000u | static_cast<std::uint32_t>(i * 7 & 0xFF) << 16 | static_cast<std::uint32_t>(i >> 6) << 8 |
            static_cast<std::uint32_t>(i * 13 >> 4 & 0xFF);
    PngSpec layout{.width = w, .height = h, .colorType = 2, .bitDepth = 8};
    layout.compressionLevel = 0;  // stored blocks: deflating 100 MB would dominate the test
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(w) * h);
    Bytes rgb(pattern.size() * 3);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        rgb[3 * i] = static_cast<std::uint8_t>(pattern[i] >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(pattern[i] >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(pattern[i]);
    }
    for (int y = 0; y < h; ++y) {
        const std::size_t from = static_cast<std::size_t>(y % w);
        std::copy_n(pattern.begin() + static_cast<std::ptrdiff_t>(from), w,
                    expected.begin() + static_cast<std::ptrdiff_t>(y) * w);
        layout.rows.emplace_back(rgb.begin() + static_cast<std::ptrdiff_t>(3 * from),
                               rgb.begin() + static_cast<std::ptrdiff_t>(3 * (from + w)));
    }
    TempDir dir;
    const std::string path = dir.File("tall.png");
    WriteBytes(path, MakePng(layout));
    layout.rows = {};

    Image image;
    std::string error;
    ASSERT_TRUE(LoadImage(path, image, error)) << error;
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
    EXPECT_TRUE(image.argb == expected);  // exact; a plain EQ would print 32 million pixels
}

}  // namespace
}  // namespace imaging::test
