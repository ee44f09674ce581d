/*
 * Builds icon and cursor files in memory and checks what Decode makes of them: which entry is
 * chosen, where transparency and the hot spot come from, and which error a damaged file gives.
 * IconDib makes the bytes of one picture, MakeIcon puts such payloads behind a directory, and the
 * tests compare decoded ARGB pixels or search the error text. A payload need not be a DIB: other
 * cases embed a PNG or plain garbage.
 */
#include <gtest/gtest.h>

#include "test_pictures.h"

namespace imaging::test {
namespace {

struct IconEntry {
    int width, height;
    // In an icon (type 1) this pair holds the colour planes and the bit depth; in a cursor (type
    // 2) the same four bytes hold the hot spot.
    std::uint16_t planesOrHotX = 1;
    std::uint16_t depthOrHotY = 32;
    Bytes data;
};

Bytes MakeIcon(int type, const std::vector<IconEntry>& entries) {
    Bytes b{0, 0, static_cast<std::uint8_t>(type), 0, static_cast<std::uint8_t>(entries.size()), 0};
    // Payloads follow the 6-byte header and the 16-byte entries, so with two entries the first
    // starts at 6 + 32 = 38. The running offset is right only while the last loop appends the
    // payloads in entry order.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    const auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (const IconEntry& e : entries) {
        // The field is one byte wide: 256 is stored as 0, which the format reads as 256.
        put(static_cast<std::uint32_t>(e.width & 0xFF), 1);
        put(static_cast<std::uint32_t>(e.height & 0xFF), 1);
        put(0, 2);
        put(e.planesOrHotX, 2);
        put(e.depthOrHotY, 2);
        put(static_cast<std::uint32_t>(e.data.size()), 4);
        put(offset, 4);
        offset += static_cast<std::uint32_t>(e.data.size());
    }
    for (const IconEntry& e : entries) b.insert(b.end(), e.data.begin(), e.data.end());
    return b;
}

// A DIB colour image of `bits` per pixel with `colour` values, followed by an AND mask that is
// set where `masked` says (or no mask at all).
Bytes IconDib(int w, int h, int bits, const std::function<std::uint32_t(int, int)>& colour,
              const std::function<bool(int, int)>& masked, bool withMask = true) {
    // The header height counts colour rows and mask rows together, even when the mask is left out.
    DibSpec s{.width = w, .height = 2 * h, .bitCount = static_cast<std::uint16_t>(bits)};
    // Four colours, so at 8 bits or fewer the colour function must return indexes 0 to 3.
    if (bits <= 8) s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    s.colorsUsed = static_cast<std::uint32_t>(s.palette.size());
    s.pixels = PackRows(w, h, bits, false, colour);
    if (withMask) {
        const Bytes mask = PackRows(w, h, 1, false, [&](int x, int y) { return masked(x, y) ? 1u : 0u; });
        s.pixels.insert(s.pixels.end(), mask.begin(), mask.end());
    }
    return MakeDib(s);
}

const auto kDiagonal = [](int x, int y) { return x == y; };
const auto kNothing = [](int, int) { return false; };

TEST(Icon, PicksTheLargestEntryAndAppliesItsMask) {
    const auto small = IconDib(4, 4, 8, [](int, int) { return 1u; }, kNothing);
    const auto large = IconDib(6, 5, 8, [](int x, int) { return static_cast<std::uint32_t>(x % 4); }, kDiagonal);
    const Decoded d = Decode(MakeIcon(1, {{4, 4, 1, 8, small}, {6, 5, 1, 8, large}}));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.info.format, Format::Ico);
    EXPECT_EQ(d.info.width, 6);
    EXPECT_EQ(d.info.height, 5);
    EXPECT_TRUE(d.info.hasAlpha);
    EXPECT_EQ(d.info.hotX, 0);
    EXPECT_EQ(d.info.hotY, 0);
    EXPECT_TRUE(d.paddingIntact);
    // Masked pixels must come out as 0, colour included: (2, 2) is 0, while (5, 1) has index 5 % 4
    // = 1 and is opaque red.
    const std::uint32_t palette[] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(d.at(x, y), x == y ? 0u : palette[x % 4]) << x << "," << y;
}

TEST(Icon, PrefersTheDeeperOfEquallyLargeEntries) {
    const auto shallow = IconDib(2, 2, 4, [](int, int) { return 1u; }, kNothing);
    const auto deep = IconDib(2, 2, 24, [](int, int) { return 0x123456u; }, kNothing);
    // The deep entry sits in the middle, so taking simply the first or the last of equal size
    // would fail.
    const Decoded d = Decode(MakeIcon(1, {{2, 2, 1, 4, shallow}, {2, 2, 1, 24, deep}, {2, 2, 1, 4, shallow}}));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.argb, std::vector<std::uint32_t>(4, 0xFF123456));
}

TEST(Icon, ThirtyTwoBitAlphaWinsOverTheMask) {
    // Alpha runs from 0 at (0, 0) to 2 * 60 + 10 = 130 at (2, 1). Pixel (1, 1) has alpha 70 but is
    // masked, so applying the mask would show there.
    const auto colour = [](int x, int y) { return static_cast<std::uint32_t>((x * 60 + y * 10) << 24 | 0x00ABCDEF); };
    // With alpha, the mask is ignored, and may even be missing.
    for (bool withMask : {true, false}) {
        const Decoded d = Decode(MakeIcon(1, {{3, 2, 1, 32, IconDib(3, 2, 32, colour, kDiagonal, withMask)}}));
        ASSERT_TRUE(d.ok) << d.error;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(d.at(x, y), colour(x, y));
    }
    // Alpha all zero: an old-style icon whose transparency is in the mask.
    const Decoded d = Decode(MakeIcon(1, {{3, 2, 1, 32, IconDib(3, 2, 32, [](int, int) { return 0x00ABCDEFu; }, kDiagonal)}}));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.argb, (std::vector<std::uint32_t>{0, 0xFFABCDEF, 0xFFABCDEF, 0xFFABCDEF, 0, 0xFFABCDEF}));
}

TEST(Icon, CursorHotSpotComesFromTheDirectoryClampedIntoThePicture) {
    const auto dib = IconDib(4, 3, 24, [](int, int) { return 0u; }, kNothing);
    const struct {
        std::uint16_t x, y;
        int wantX, wantY;
    } cases[] = {{2, 1, 2, 1}, {0, 0, 0, 0}, {9, 70, 3, 2}};
    // The last case puts (9, 70) into a 4 x 3 picture, which clamps to its last column and row,
    // (3, 2).
    for (const auto& c : cases) {
        const Decoded d = Decode(MakeIcon(2, {{4, 3, c.x, c.y, dib}}));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.info.format, Format::Cur);
        EXPECT_EQ(d.info.hotX, c.wantX);
        EXPECT_EQ(d.info.hotY, c.wantY);
    }
}

TEST(Icon, DecodesEmbeddedPng) {
    PngSpec png{.width = 2, .height = 1, .colorType = 6};
    png.rows = {{0x10, 0x20, 0x30, 0x40, 0xFF, 0xEE, 0xDD, 0xCC}};
    const Decoded d = Decode(MakeIcon(2, {{2, 1, 1, 0, MakePng(png)}}));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.info.format, Format::Cur);
    EXPECT_TRUE(d.info.hasAlpha);
    EXPECT_EQ(d.info.hotX, 1);
    EXPECT_EQ(d.argb, (std::vector<std::uint32_t>{0x40102030, 0xCCFFEEDD}));
}

TEST(Icon, RejectsBadFiles) {
    const auto dib8 = IconDib(4, 4, 8, [](int, int) { return 1u; }, kNothing);
    const Bytes good = MakeIcon(1, {{4, 4, 1, 8, dib8}});
    Bytes pastEnd = good;
    // Moves the payload from 22 to 240, beyond the end of this small file.
    pastEnd[6 + 12] = 0xF0;  // the entry's offset
    Bytes noMask = MakeIcon(1, {{4, 4, 1, 8, IconDib(4, 4, 8, [](int, int) { return 1u; }, kNothing, false)}});
    // A negative height means rows stored from the top. Its size still fits two picture rows and
    // two mask rows, so the direction is what gets refused.
    DibSpec topDown{.width = 2, .height = -4, .bitCount = 24, .pixels = Bytes(32, 0)};
    // Half of height 1 rounds down to 0 picture rows, hence the 2 x 0 in the message.
    DibSpec oneRow{.width = 2, .height = 1, .bitCount = 24, .pixels = Bytes(8, 0)};
    DibSpec rle{.width = 2, .height = 4, .bitCount = 8, .compression = 1, .palette = {0, 0}, .colorsUsed = 2,
                .pixels = Bytes(8, 0)};
    // The cuts follow the layout: 12 bytes end inside the 16-byte entry, and 22 + 40 + 16 + 8
    // covers the directory, DIB header, palette and half of the 16 colour bytes.
    const struct {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"directory cut", Bytes(good.begin(), good.begin() + 12), "truncated icon directory"},
        {"entry past the end", pastEnd, "outside the file"},
        {"colour image cut", Bytes(good.begin(), good.begin() + 22 + 40 + 4 * 4 + 8), "truncated icon data"},
        {"mask missing", noMask, "transparency mask is missing"},
        {"top-down image", MakeIcon(1, {{2, 2, 1, 24, MakeDib(topDown)}}), "top-down"},
        {"no rows for the picture", MakeIcon(1, {{2, 1, 1, 24, MakeDib(oneRow)}}), "bad picture size: 2 x 0"},
        {"run-length image", MakeIcon(1, {{2, 2, 1, 8, MakeDib(rle)}}), "unsupported icon compression 1"},
        {"garbage entry", MakeIcon(1, {{2, 2, 1, 8, Bytes(30, 0xEE)}}), "unsupported icon header size"},
        {"broken PNG entry", MakeIcon(1, {{2, 2, 1, 8, Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0}}}),
         "PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(c.bytes);
        EXPECT_FALSE(d.ok);
        EXPECT_NE(d.error.find(c.message), std::string::npos) << d.error;
    }
}

}  // namespace
}  // namespace imaging::test
