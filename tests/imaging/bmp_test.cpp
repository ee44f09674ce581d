/*
 * Builds BMP files in memory and checks what the decoder makes of them, by pixel value or by error
 * message. Most layouts come from a table that pairs a file description with two functions of (x,
 * y): the raw bits to store, and the 0xAARRGGBB value expected back. The first test completes each
 * description with size and packed rows, then builds, decodes and compares. The others feed in
 * hand-written run-length streams and damaged variants of a small valid picture. The tests share
 * no mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "test_pictures.h"

namespace imaging::test {
namespace {

constexpr int kW = 5;  // odd, so that rows need padding and bits do not fill whole bytes
constexpr int kH = 3;

// Widens a channel of the given bits to 8 by proportion, rounding to nearest: for 5 bits, 31 gives
// 255 and 16 gives 16 * 255 / 31 = 131.6, so 132.
std::uint32_t Scale(std::uint32_t v, int bits) {
    return static_cast<std::uint32_t>(std::lround(v * 255.0 / ((1 << bits) - 1)));
}
// Each component must already fit in 8 bits, or it would spill into its neighbour.
std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}
// Entry 0 is 0x102030 and entry 1 is 0x1F2733. An entry depends only on its index, so a short
// palette equals the start of a longer one. The top byte stays 0; the tests add the opaque alpha
// themselves.
std::vector<std::uint32_t> Palette(int n) {
    std::vector<std::uint32_t> p;
    for (int i = 0; i < n; ++i) p.push_back(static_cast<std::uint32_t>(i * 0x0F0703 + 0x102030) & 0xFFFFFF);
    return p;
}

// Both functions take picture coordinates with y = 0 at the top, whatever order the file keeps its
// rows in.
struct BmpCase {
    const char* name;
    DibSpec layout;  // pixels filled from `stored`
    std::function<std::uint32_t(int x, int y)> stored;
    std::function<std::uint32_t(int x, int y)> expected;
    // What the decoder should report about the file, which is not the same as having transparent
    // pixels: the V5 case is true here and still comes out opaque.
    bool hasAlpha = false;
};

std::vector<BmpCase> Cases() {
    // The stored index and the expected colour use the same formula, so the two lambdas must
    // change together.
    const auto index = [](int mod) { return [mod](int x, int y) { return static_cast<std::uint32_t>((x * 3 + y * 7) % mod); }; };
    const auto fromPalette = [](int mod) {
        // The palette is captured by value because the returned function outlives this call.
        const auto pal = Palette(mod);
        return [pal, mod](int x, int y) { return 0xFF000000u | pal[static_cast<std::size_t>((x * 3 + y * 7) % mod)]; };
    };
    // Components that differ per pixel and channel, within 5 or 6 bits.
    const auto r5 = [](int x, int y) { return static_cast<std::uint32_t>((x * 7 + y) % 32); };
    const auto g5 = [](int x, int y) { return static_cast<std::uint32_t>((x + y * 11) % 32); };
    const auto b5 = [](int x, int y) { return static_cast<std::uint32_t>((x * 5 + y * 3 + 31) % 32); };
    const auto g6 = [](int x, int y) { return static_cast<std::uint32_t>((x * 13 + y * 17) % 64); };
    // At the far corner (4, 2) the channels are 160, 160 and 120, so none overflows its byte.
    const auto rgb = [](int x, int y) { return static_cast<std::uint32_t>(x * 40 << 16 | y * 80 << 8 | (x + y) * 20); };

    std::vector<BmpCase> c;
    c.push_back({"1-bit", {.bitCount = 1, .palette = Palette(2)}, index(2), fromPalette(2)});
    c.push_back({"2-bit", {.bitCount = 2, .palette = Palette(4)}, index(4), fromPalette(4)});
    c.push_back({"4-bit", {.bitCount = 4, .palette = Palette(16)}, index(16), fromPalette(16)});
    c.push_back({"8-bit", {.bitCount = 8, .palette = Palette(256)}, index(256), fromPalette(256)});
    c.push_back({"8-bit short palette",
                 {.bitCount = 8, .palette = Palette(4), .colorsUsed = 4},
                 index(6),
                 [](int x, int y) {  // indices past the stored colours are black
                     // At (3, 1) the index is 16 % 6 = 4, one past the four stored colours, so
                     // black is expected there.
                     const auto i = static_cast<std::size_t>((x * 3 + y * 7) % 6);
                     return i < 4 ? 0xFF000000u | Palette(4)[i] : 0xFF000000u;
                 }});
    // The 12-byte header has no compression or colour count field, and its format keeps palette
    // entries in three bytes instead of four.
    c.push_back({"8-bit core header",
                 {.headerSize = 12, .bitCount = 8, .palette = Palette(256)}, index(256), fromPalette(256)});
    // Without masks, 16-bit pixels are 5-5-5. Bit 15 is set in every pixel to show that it is not
    // taken for alpha.
    c.push_back({"16-bit 555",
                 {.bitCount = 16},
                 [=](int x, int y) { return r5(x, y) << 10 | g5(x, y) << 5 | b5(x, y) | 0x8000; },  // top bit unused
                 [=](int x, int y) { return Argb(255, Scale(r5(x, y), 5), Scale(g5(x, y), 5), Scale(b5(x, y), 5)); }});
    // Compression 3 means that channel masks are given, here right after the 40-byte header. Green
    // has six bits and is therefore scaled by 63, not 31.
    c.push_back({"16-bit 565 bitfields",
                 {.bitCount = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F, 0}, .masksAfterHeader = true},
                 [=](int x, int y) { return r5(x, y) << 11 | g6(x, y) << 5 | b5(x, y); },
                 [=](int x, int y) { return Argb(255, Scale(r5(x, y), 5), Scale(g6(x, y), 6), Scale(b5(x, y), 5)); }});
    // Compression 6 adds a fourth mask for alpha. Pixel (1, 0) is stored as 0x1101 and expected as
    // 0x11110011, since each 4-bit value v becomes v * 17.
    c.push_back({"16-bit 4444 alpha bitfields",
                 {.bitCount = 16, .compression = 6, .masks = {0x0F00, 0x00F0, 0x000F, 0xF000}, .masksAfterHeader = true},
                 [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 16 << 12 | x << 8 | y << 4 | (x ^ y)); },
                 [](int x, int y) {
                     return Argb(Scale(static_cast<std::uint32_t>((x + y) % 16), 4), Scale(static_cast<std::uint32_t>(x), 4),
                                 Scale(static_cast<std::uint32_t>(y), 4), Scale(static_cast<std::uint32_t>(x ^ y), 4));
                 },
                 true});
    c.push_back({"24-bit", {.bitCount = 24}, rgb, [=](int x, int y) { return 0xFF000000u | rgb(x, y); }});
    // Only the sign of this height matters: the test replaces it with -kH and packs the rows from
    // the top down.
    c.push_back({"24-bit top-down", {.height = -1, .bitCount = 24}, rgb, [=](int x, int y) { return 0xFF000000u | rgb(x, y); }});
    c.push_back({"24-bit core header", {.headerSize = 12, .bitCount = 24}, rgb,
                 [=](int x, int y) { return 0xFF000000u | rgb(x, y); }});
    // The fourth byte varies with x, but there is no alpha mask, so it must have no effect.
    c.push_back({"32-bit ignores the unused byte",
                 {.bitCount = 32},
                 [=](int x, int y) { return rgb(x, y) | static_cast<std::uint32_t>(x * 50) << 24; },
                 [=](int x, int y) { return 0xFF000000u | rgb(x, y); }});
    // The 108-byte header contains the masks itself, so none follow it. Alpha runs from 0 to 202,
    // and the pixel with alpha 0 keeps it because others are nonzero.
    c.push_back({"32-bit V4 with alpha",
                 {.headerSize = 108, .bitCount = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
                 [=](int x, int y) { return rgb(x, y) | static_cast<std::uint32_t>(x * 50 + y) << 24; },
                 [=](int x, int y) { return rgb(x, y) | static_cast<std::uint32_t>(x * 50 + y) << 24; },
                 true});
    // The alpha byte is 0 in every pixel, which taken literally would make the whole picture
    // invisible; the decoder is expected to return it opaque.
    c.push_back({"32-bit V5 with alpha all zero is opaque",
                 {.headerSize = 124, .bitCount = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
                 rgb, [=](int x, int y) { return 0xFF000000u | rgb(x, y); }, true});
    // Red sits in the low byte and blue in the third, yet the expected colours equal those of the
    // plain 24-bit case, so the masks must be obeyed.
    c.push_back({"32-bit bitfields in another order",
                 {.bitCount = 32, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000, 0}, .masksAfterHeader = true},
                 [](int x, int y) { return static_cast<std::uint32_t>(x * 40 | y * 80 << 8 | (x + y) * 20 << 16); },
                 [=](int x, int y) { return 0xFF000000u | rgb(x, y); }});
    // The largest values, 800 and 600, fit in 10 bits. For x = 2, red is 400 * 255 / 1023 = 99.7,
    // so 100; the constant blue of 1023 gives 255.
    c.push_back({"32-bit 10-bit channels",
                 {.headerSize = 56, .bitCount = 32, .compression = 3, .masks = {0x3FF00000, 0xFFC00, 0x3FF, 0}},
                 [](int x, int y) { return static_cast<std::uint32_t>(x * 200 << 20 | y * 300 << 10 | 1023); },
                 [](int x, int y) {
                     return Argb(255, Scale(static_cast<std::uint32_t>(x * 200), 10), Scale(static_cast<std::uint32_t>(y * 300), 10), 255);
                 }});
    return c;
}

TEST(Bmp, DecodesEveryDepthAndLayout) {
    for (BmpCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Read before the height is overwritten, as the sign in the table is the only mark of a
        // top-down layout.
        const bool topDown = c.layout.height < 0;
        c.layout.width = kW;
        c.layout.height = topDown ? -kH : kH;
        // The rows are packed with the same depth and direction that the header states; otherwise
        // the file would contradict itself.
        c.layout.pixels = PackRows(kW, kH, c.layout.bitCount, topDown, c.stored);
        const Decoded d = Decode(MakeBmp(c.layout));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.info.width, kW);
        EXPECT_EQ(d.info.height, kH);
        EXPECT_EQ(d.info.format, Format::Bmp);
        EXPECT_EQ(d.info.hasAlpha, c.hasAlpha);
        EXPECT_TRUE(d.paddingIntact);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) EXPECT_EQ(d.at(x, y), c.expected(x, y)) << "at " << x << "," << y;
    }
}

// 4 x 3 pictures; pixels that the runs skip keep palette entry 0.
TEST(Bmp, DecodesRunLengthData) {
    const auto pal = Palette(16);
    const auto colour = [&](int i) { return 0xFF000000u | pal[static_cast<std::size_t>(i)]; };
    // Bottom row: a run of three 5s, a run of one 7, end of line; a delta of (1, 1) to the
    // top row; a literal 9, 10, 11 (padded to even bytes); end of bitmap.
    const Bytes rle8{3, 5, 1, 7, 0, 0, 0, 2, 1, 1, 0, 3, 9, 10, 11, 0, 0, 1};
    // The same with 4-bit indices: runs repeat their high nibble; literals pack two a byte.
    const Bytes rle4{3, 0x55, 1, 0x70, 0, 0, 0, 2, 1, 1, 0, 3, 0x9A, 0xB0, 0, 1};
    // After the end of line the position is column 0 of the middle row, so the delta (1, 1) leads
    // to column 1 of the top row. That is why the first top pixel stays at entry 0. The 4-bit
    // literal fills two bytes and needs no padding byte.
    for (const auto& [bits, data] : {std::pair{8, rle8}, std::pair{4, rle4}}) {
        SCOPED_TRACE(bits);
        DibSpec layout{.width = 4, .height = 3, .bitCount = static_cast<std::uint16_t>(bits),
                     .compression = bits == 8 ? 1u : 2u, .palette = Palette(bits == 8 ? 256 : 16), .pixels = data};
        const Decoded d = Decode(MakeBmp(layout));
        ASSERT_TRUE(d.ok) << d.error;
        // Listed from the top row down, the reverse of the order in which the streams supply the
        // rows.
        const std::vector<std::uint32_t> expected{
            colour(0), colour(9), colour(10), colour(11),  // top
            colour(0), colour(0), colour(0), colour(0),    // skipped by the delta
            colour(5), colour(5), colour(5), colour(7),    // bottom
        };
        EXPECT_EQ(d.argb, expected);
    }
}

TEST(Bmp, RejectsBadFiles) {
    // Two rows of 2 * 3 = 6 bytes, each padded to 8, make the 16 pixel bytes.
    const DibSpec good{.width = 2, .height = 2, .bitCount = 24, .pixels = Bytes(16, 0x80)};
    // Each change works on a fresh copy, so the cases cannot affect each other. The pixel bytes
    // stay as they are unless the change replaces them too.
    const auto with = [&](auto change) {
        DibSpec s = good;
        change(s);
        return MakeBmp(s);
    };
    // Overwrites four bytes, low byte first, in its own copy of the file. Offset 10 is where the
    // file header keeps the position of the pixels.
    const auto patched = [](Bytes b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    const Bytes bmp = MakeBmp(good);
    // The first two cuts leave 2 and 26 bytes of the 40-byte info header. The height INT32_MIN has
    // no positive counterpart in 32 bits, so its message shows that the size is worked out in a
    // wider type. The last case holds a run and an end of line, but no end of bitmap.
    const struct {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"file header only", Bytes(bmp.begin(), bmp.begin() + 16), "truncated BMP header"},
        {"info header cut", Bytes(bmp.begin(), bmp.begin() + 40), "truncated BMP header"},
        {"pixels cut", Bytes(bmp.begin(), bmp.end() - 1), "truncated BMP data"},
        {"pixel offset past the end", patched(bmp, 10, 5000), "past the end of the file"},
        {"zero width", with([](DibSpec& s) { s.width = 0; }), "bad picture size: 0 x 2"},
        {"zero height", with([](DibSpec& s) { s.height = 0; }), "bad picture size: 2 x 0"},
        {"huge", with([](DibSpec& s) { s.width = 70000; s.height = 70000; }), "picture too large: 70000 x 70000"},
        {"most negative height", with([](DibSpec& s) { s.height = INT32_MIN; }), "picture too large: 2 x 2147483648"},
        {"bit depth 7", with([](DibSpec& s) { s.bitCount = 7; }), "unsupported BMP bit depth 7"},
        {"embedded JPEG", with([](DibSpec& s) { s.compression = 4; }), "unsupported BMP compression: embedded JPEG"},
        {"unknown compression", with([](DibSpec& s) { s.compression = 9; }), "unsupported BMP compression 9"},
        {"RLE8 on 24 bits", with([](DibSpec& s) { s.compression = 1; }), "corrupt BMP header"},
        {"header size 20", with([](DibSpec& s) { s.headerSize = 20; }), "unsupported BMP header size 20"},
        {"palette cut",
         with([](DibSpec& s) { s.bitCount = 8; s.colorsUsed = 256; s.palette.clear(); s.pixels.clear(); }),
         "truncated BMP colour table"},
        {"top-down RLE",
         with([](DibSpec& s) { s.bitCount = 8; s.compression = 1; s.height = -2; s.palette = Palette(256); }),
         "run-length data cannot be top-down"},
        {"RLE without its end",
         with([](DibSpec& s) { s.bitCount = 8; s.compression = 1; s.palette = Palette(256); s.pixels = {2, 1, 0, 0}; }),
         "truncated BMP data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(c.bytes);
        EXPECT_FALSE(d.ok);
        // Each message is only a part to look for, so the decoder's full text may say more around
        // it.
        EXPECT_NE(d.error.find(c.message), std::string::npos) << d.error;
    }
}

}  // namespace
}  // namespace imaging::test
