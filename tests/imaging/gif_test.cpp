/*
 * Checks the GIF decoder against pictures whose pixels can be computed again from their
 * specification. Picture lays out a known index pattern, MakeGif turns it into file bytes, Decode
 * reads them back, and Colour gives the value each pixel should have. The later tests change the
 * screen, move the frame, or cut and patch the encoded bytes, so they also depend on the layout
 * MakeGif writes.
 */
#include <gtest/gtest.h>

#include "expect_failures.h"
#include "format_writers.h"
#include "hostile_files.h"

namespace imaging::test {
namespace {

// Five colours are padded to eight in the file, so the colour table takes 3 * 8 bytes; the offsets
// in DamagedFilesFailWithAMessage count on that.
const std::vector<std::uint32_t> kPalette = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

GifSpec Picture(int width, int height) {
    GifSpec s{.screenWidth = width,
              .screenHeight = height,
              .width = width,
              .height = height,
              .palette = kPalette};
    // Neighbours differ in both directions: row 0 runs 0, 3, 1, 4, 2 and row 1 starts 1, 4, 2, so
    // a pixel or row that lands one place off shows up as a wrong colour.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.indices.push_back(static_cast<std::uint8_t>((x * 3 + y) % 5));
    return s;
}

// Takes frame coordinates, not screen ones, and gives opaque ARGB; callers subtract the frame's
// offset and clear the alpha of the transparent index themselves.
std::uint32_t Colour(const GifSpec& s, int x, int y) {
    return 0xFF000000u |
           kPalette[s.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) +
                              static_cast<std::size_t>(x)]];
}

TEST(Gif, FirstFrameDecodesWithItsTransparentColourAndInterlacedRows) {
    const struct {
        const char* name;
        GifSpec picture;
    } cases[] = {
        {"plain", Picture(13, 11)},
        {"interlaced",
         [] {
             // With 19 rows each of the four interlace passes has rows to place; the first carries
             // rows 0, 8 and 16.
             GifSpec s = Picture(13, 19);
             s.interlaced = true;
             return s;
         }()},
        {"transparent colour",
         [] {
             GifSpec s = Picture(13, 11);
             s.transparent = 2;
             return s;
         }()},
        {"two frames",
         [] {
             GifSpec s = Picture(13, 11);
             s.secondFrame = true;
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(MakeGif(c.picture));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.info.format, Format::Gif);
        ASSERT_EQ(d.info.width, c.picture.width);
        ASSERT_EQ(d.info.height, c.picture.height);
        // Holds because these frames fill the screen; an uncovered area would also bring alpha in,
        // as the next test shows.
        EXPECT_EQ(d.info.hasAlpha, c.picture.transparent >= 0);
        EXPECT_TRUE(d.paddingIntact);
        for (int y = 0; y < c.picture.height; ++y)
            for (int x = 0; x < c.picture.width; ++x) {
                std::uint32_t want = Colour(c.picture, x, y);
                // The transparent colour keeps its RGB, as PNG's tRNS does.
                if (c.picture.indices[static_cast<std::size_t>(y) *
                                          static_cast<std::size_t>(c.picture.width) +
                                      static_cast<std::size_t>(x)] == c.picture.transparent)
                    want &= 0x00FFFFFFu;
                ASSERT_EQ(d.at(x, y), want) << x << ", " << y;
            }
    }
}

TEST(Gif, AFrameSmallerThanTheScreenLeavesTheRestTransparent) {
    GifSpec s = Picture(4, 3);
    s.screenWidth = 10;
    s.screenHeight = 8;
    s.left = 5;
    s.top = 2;
    const Decoded d = Decode(MakeGif(s));
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.info.width, 10);
    ASSERT_EQ(d.info.height, 8);
    EXPECT_TRUE(d.info.hasAlpha);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            // The 4 x 3 frame at (5, 2) covers x 5 to 8 and y 2 to 4, so screen pixel (5, 2) is
            // frame pixel (0, 0).
            const bool inside = x >= 5 && x < 9 && y >= 2 && y < 5;
            ASSERT_EQ(d.at(x, y), inside ? Colour(s, x - 5, y - 2) : 0u) << x << ", " << y;
        }
    // A frame reaching past the screen grows the picture.
    s.screenWidth = 6;
    s.screenHeight = 1;
    const Decoded grown = Decode(MakeGif(s));
    ASSERT_TRUE(grown.ok) << grown.error;
    // The far edges decide: 5 + 4 = 9 across and 2 + 3 = 5 down, both past the 6 x 1 screen.
    EXPECT_EQ(grown.info.width, 9);
    EXPECT_EQ(grown.info.height, 5);
}

TEST(Gif, DamagedFilesFailWithAMessage) {
    const Bytes good = MakeGif(Picture(40, 30));
    Bytes noPicture(good.begin(), good.begin() + 13 + 3 * 8);  // header, screen, colour table
    noPicture.push_back(0x3B);                                 // the trailer
    Bytes badCodeSize = good;
    // The image descriptor directly follows the colour table here and is 10 bytes long, so the
    // code size is at 13 + 24 + 10 = 47.
    badCodeSize[13 + 3 * 8 + 10] = 12;  // the LZW code size after the image descriptor
    ExpectEachFails({
        {"cut in the pixels", Bytes(good.begin(), good.end() - 40), "truncated GIF data"},
        {"cut in the header", Bytes(good.begin(), good.begin() + 10), "GIF data"},
        {"no picture", noPicture, "holds no picture"},
        {"a code size past 8 bits", badCodeSize, "corrupt GIF data"},
    });
}

}  // namespace
}  // namespace imaging::test
