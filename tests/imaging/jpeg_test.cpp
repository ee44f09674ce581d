#include <gtest/gtest.h>

#include <cstdlib>

#include "test_pictures.h"

namespace imaging::test {
namespace {

// The largest difference of any channel between the decoded picture and the samples.
int MaxError(const Decoded& d, const Bytes& samples, int components) {
    int worst = 0;
    for (std::size_t i = 0; i < d.argb.size(); ++i) {
        const std::uint32_t px = d.argb[i];
        if ((px >> 24) != 0xFF) return 999;
        const int r = static_cast<int>(px >> 16 & 0xFF), g = static_cast<int>(px >> 8 & 0xFF), b = static_cast<int>(px & 0xFF);
        const std::uint8_t* s = samples.data() + i * static_cast<std::size_t>(components);
        const int want[3] = {s[0], components == 3 ? s[1] : s[0], components == 3 ? s[2] : s[0]};
        worst = std::max({worst, std::abs(r - want[0]), std::abs(g - want[1]), std::abs(b - want[2])});
    }
    return worst;
}

TEST(Jpeg, DecodesColourAndGrayBaselineAndProgressive) {
    const struct {
        const char* name;
        int components;
        bool progressive;
    } cases[] = {{"colour", 3, false}, {"colour progressive", 3, true}, {"gray", 1, false}, {"gray progressive", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sizes that are not whole blocks, so that the edge blocks are cropped.
        JpegSpec layout{.width = 37, .height = 21, .components = c.components, .quality = 98, .progressive = c.progressive};
        layout.samples = Gradient(layout.width, layout.height, c.components);
        const Decoded d = Decode(MakeJpeg(layout));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.info.format, Format::Jpeg);
        EXPECT_EQ(d.info.width, 37);
        EXPECT_EQ(d.info.height, 21);
        EXPECT_FALSE(d.info.hasAlpha);
        EXPECT_TRUE(d.paddingIntact);
        EXPECT_LE(MaxError(d, layout.samples, c.components), 12);
    }
}

TEST(Jpeg, ConvertsCmykAndYcck) {
    // Four flat quarters: cyan, magenta, yellow, and half black, as ink amounts.
    const std::uint8_t inks[4][4] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 128}};
    const std::uint32_t rgb[4] = {0x00FFFF, 0xFF00FF, 0xFFFF00, 0x7F7F7F};
    const struct {
        const char* name;
        bool inverted, ycck;
    } cases[] = {{"Adobe CMYK", true, false}, {"plain CMYK", false, false}, {"Adobe YCCK", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JpegSpec layout{.width = 32, .height = 32, .components = 4, .quality = 100, .adobeInverted = c.inverted,
                      .ycck = c.ycck};
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                for (int k = 0; k < 4; ++k) {
                    const std::uint8_t ink = inks[(y / 16) * 2 + x / 16][k];
                    layout.samples.push_back(c.inverted ? static_cast<std::uint8_t>(255 - ink) : ink);
                }
        const Decoded d = Decode(MakeJpeg(layout));
        ASSERT_TRUE(d.ok) << d.error;
        for (int q = 0; q < 4; ++q) {
            const std::uint32_t px = d.at((q % 2) * 16 + 8, (q / 2) * 16 + 8);  // the middle of each quarter
            EXPECT_EQ(px >> 24, 0xFFu);
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(static_cast<int>(px >> shift & 0xFF), static_cast<int>(rgb[q] >> shift & 0xFF), 4)
                    << "quarter " << q << std::hex << " got " << px;
        }
    }
}

TEST(Jpeg, TruncatedOrDamagedDataFails) {
    JpegSpec layout{.width = 64, .height = 64, .progressive = false};
    layout.samples = Gradient(64, 64, 3);
    const Bytes jpeg = MakeJpeg(layout);
    layout.progressive = true;
    const Bytes progressive = MakeJpeg(layout);
    for (const Bytes* file : {&jpeg, &progressive}) {
        // Cuts inside the headers and inside the scans; the last two bytes are the end marker.
        for (std::size_t n = 3; n < file->size() - 2; n += file->size() / 23) {
            const Decoded d = Decode(Bytes(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(n)));
            EXPECT_FALSE(d.ok) << n;
            EXPECT_FALSE(d.error.empty());
        }
        // Half the file: the headers are whole, so the failure comes from decoding.
        const Decoded half = Decode(Bytes(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(file->size() / 2)));
        EXPECT_EQ(half.error, "truncated JPEG data");
    }
    // A marker in the middle of the entropy-coded data.
    Bytes damaged = jpeg;
    damaged[damaged.size() / 2] = 0xFF;
    damaged[damaged.size() / 2 + 1] = 0xD0 + 5;
    const Decoded d = Decode(damaged);
    EXPECT_FALSE(d.ok);
    EXPECT_NE(d.error.find("corrupt JPEG data"), std::string::npos) << d.error;
}

TEST(Jpeg, StrayBytesBetweenMarkersAreTolerated) {
    // Some writers pad before the end marker; the picture itself is whole.
    JpegSpec layout{.width = 16, .height = 16};
    layout.samples = Gradient(16, 16, 3);
    Bytes jpeg = MakeJpeg(layout);
    const Decoded clean = Decode(jpeg);
    jpeg.insert(jpeg.end() - 2, {0x12, 0x34, 0x56});
    const Decoded padded = Decode(jpeg);
    ASSERT_TRUE(padded.ok) << padded.error;
    EXPECT_EQ(padded.argb, clean.argb);
}

}  // namespace
}  // namespace imaging::test
