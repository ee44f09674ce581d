/*
 * Encodes pictures as WebP and checks what the decoder gives back, for lossless and lossy files,
 * an animation and damaged data. The still and animated pictures are decoded twice, once by Decode
 * into a whole buffer and once into a RowSink that hands out one row at a time, and both results
 * must agree. Picture supplies the source pixels for all the tests.
 */
#include <gtest/gtest.h>

#include "expect_failures.h"
#include "format_writers.h"

namespace imaging::test {
namespace {

// Both sides are odd, so in a lossy file the last chroma samples cover only part of a pixel block.
constexpr int kW = 37;
constexpr int kH = 23;

// Smooth ramps that never wrap: red ends at 36 * 6 = 216 and green at 22 * 11 = 242. With alpha
// on, it runs from 3 to 36 * 7 + 3 = 255.
std::vector<std::uint32_t> Picture(bool alpha) {
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // (Lossless encoders drop the colour of pixels of alpha 0: there are none.)
            const std::uint32_t a = alpha ? static_cast<std::uint32_t>(x * 7 + 3) : 0xFF;
            argb.push_back(a << 24 | std::uint32_t(x * 6) << 16 | std::uint32_t(y * 11) << 8 |
                           0x40u);
        }
    return argb;
}

// Rows handed out one at a time, as a sink that has no whole picture to offer.
struct RowsOneByOne final : RowSink {
    // This fill differs from the one Decode uses, so a pixel that neither decode writes still
    // makes the two results unequal.
    std::vector<std::uint32_t> store = std::vector<std::uint32_t>(std::size_t{kW} * kH, 0xDEADBEEF);
    std::uint32_t* Row(std::int32_t y) override { return store.data() + std::size_t(y) * kW; }
};

TEST(Webp, LosslessAndLossyPicturesDecodeWithAndWithoutAlpha) {
    for (const bool lossless : {true, false}) {
        for (const bool alpha : {false, true}) {
            SCOPED_TRACE(std::string(lossless ? "lossless" : "lossy") +
                         (alpha ? " with alpha" : ""));
            const std::vector<std::uint32_t> picture = Picture(alpha);
            const Bytes file = MakeWebp(kW, kH, picture, lossless, 95);
            const Decoded d = Decode(file);
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.info.format, Format::Webp);
            ASSERT_EQ(d.info.width, kW);
            ASSERT_EQ(d.info.height, kH);
            EXPECT_EQ(d.info.hasAlpha, alpha);
            EXPECT_TRUE(d.paddingIntact);
            for (std::size_t i = 0; i < picture.size(); ++i) {
                if (lossless) {
                    // Lossless pixels must match to the bit, so the tolerant checks below are
                    // skipped.
                    ASSERT_EQ(d.argb[i], picture[i]) << i;
                    continue;
                }
                // Lossy colour, lossless alpha (libwebp's default for the alpha plane).
                EXPECT_EQ(d.argb[i] >> 24, picture[i] >> 24) << i;
                for (int shift : {0, 8, 16})
                    ASSERT_NEAR(int(d.argb[i] >> shift & 0xFF), int(picture[i] >> shift & 0xFF), 12)
                        << i;
            }
            // A sink without a whole picture gets the same rows.
            std::string error;
            auto decoder = Decoder::Open(file, error);
            ASSERT_TRUE(decoder) << error;
            RowsOneByOne rows;
            ASSERT_TRUE(decoder->DecodeInto(rows, error)) << error;
            EXPECT_EQ(rows.store, d.argb);
        }
    }
}

TEST(Webp, AnAnimationGivesItsFirstFrameOnItsCanvas) {
    const std::vector<std::uint32_t> first = Picture(true);
    // Opaque green at the canvas origin: if the second frame were shown or blended in, it would
    // also colour the border that must stay empty.
    const std::vector<std::uint32_t> second(std::size_t{kW} * kH, 0xFF00FF00u);
    // The canvas is 47 by 29, leaving a border on all four sides of the frame. WebP stores frame
    // offsets halved, so kX and kY must be even.
    constexpr int kCanvasW = kW + 10, kCanvasH = kH + 6, kX = 4, kY = 2;
    const Bytes file = MakeAnimatedWebp(
        kCanvasW, kCanvasH,
        {{MakeWebp(kW, kH, first, true), kX, kY}, {MakeWebp(kW, kH, second, true), 0, 0}});
    const Decoded d = Decode(file);
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.info.width, kCanvasW);
    ASSERT_EQ(d.info.height, kCanvasH);
    EXPECT_TRUE(d.info.hasAlpha);
    // The same through a sink that takes rows one by one.
    std::string error;
    auto decoder = Decoder::Open(file, error);
    ASSERT_TRUE(decoder) << error;
    std::vector<std::uint32_t> oneByOne(std::size_t{kCanvasW} * kCanvasH, 0xDEADBEEF);
    // RowsOneByOne steps by kW, while these rows are as wide as the canvas.
    struct Rows final : RowSink {
        std::uint32_t* base = nullptr;
        std::uint32_t* Row(std::int32_t y) override { return base + std::size_t(y) * kCanvasW; }
    } rows;
    rows.base = oneByOne.data();
    ASSERT_TRUE(decoder->DecodeInto(rows, error)) << error;
    EXPECT_EQ(oneByOne, d.argb);
    for (int y = 0; y < kCanvasH; ++y)
        for (int x = 0; x < kCanvasW; ++x) {
            // Outside the first frame the canvas must be fully transparent zero; inside, the
            // lossless frame must match exactly after its offset is taken off.
            const bool inside = x >= kX && x < kX + kW && y >= kY && y < kY + kH;
            const std::uint32_t want =
                inside ? first[std::size_t(y - kY) * kW + std::size_t(x - kX)] : 0u;
            ASSERT_EQ(d.at(x, y), want) << x << ", " << y;
        }
}

TEST(Webp, DamagedFilesFailBeforeOrWhileDecoding) {
    // Lossy and without alpha, so the VP8 chunk directly follows the RIFF header; the byte
    // positions used below depend on that.
    const Bytes good = MakeWebp(kW, kH, Picture(false), false);
    Bytes garbled = good;
    // Leaves the first 40 bytes alone, so the container and frame headers still parse and only the
    // coded data is damaged.
    for (std::size_t i = 40; i < garbled.size(); ++i)
        garbled[i] = static_cast<std::uint8_t>(i * 37);
    Bytes badStartCode = good;
    // 12 bytes of RIFF header, 8 of chunk header and 3 of frame tag come before it.
    badStartCode[23] = 0;  // the VP8 frame's start code
    ExpectEachFails({
        {"cut short", Bytes(good.begin(), good.end() - 20), "truncated WebP data"},
        {"only the RIFF header", Bytes(good.begin(), good.begin() + 12), "WebP data"},
        {"garbled data", garbled, "WebP data"},
        {"a bad start code", badStartCode, "corrupt WebP data"},
    });
}

}  // namespace
}  // namespace imaging::test
