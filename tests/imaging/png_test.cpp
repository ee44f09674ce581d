/*
 * Checks PNG reading against pictures computed from a formula, and PNG writing by a round trip
 * through a file. Build packs the values of Sample into raw rows, and Expected works out from the
 * same values which ARGB pixel the decoder should return, so the two must change together. The
 * writing tests save an image, load it again and also look at the stored colour type; the last
 * test cuts a file at many lengths.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>

#include "test_pictures.h"

namespace imaging::test {
namespace {

struct Layout {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced = false;
    // Needs a type without an alpha channel. With a palette it adds a short alpha table, otherwise
    // it makes one exact colour transparent.
    bool trns = false;
};

int Channels(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
        case PNG_COLOR_TYPE_PALETTE: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        default: return 4;
    }
}

// Sample c of pixel (x, y), spread over the whole range of the depth.
std::uint32_t Sample(const Layout& l, int x, int y, int c) {
    const std::uint32_t max = (1u << l.bitDepth) - 1;
    if (l.colorType == PNG_COLOR_TYPE_PALETTE) return static_cast<std::uint32_t>(x + y * 3) % (max + 1);
    // The multipliers are odd, so depth 1 gives a checkerboard over x, y and c. The sums stay far
    // below the int limit at the 11 x 9 used here.
    return static_cast<std::uint32_t>(x * 7919 + y * 104729 + c * 15485863) % (max + 1);
}

std::uint32_t To8(const Layout& l, std::uint32_t v) {
    // 16-bit samples are rounded: 128 gives 0, 129 gives 1 and 65535 gives 255. The smaller depths
    // scale exactly, because 255 is a multiple of 1, 3 and 15; a 2-bit 2 becomes 170.
    if (l.bitDepth == 16) return static_cast<std::uint32_t>(std::lround(v / 257.0));
    return v * 255 / ((1u << l.bitDepth) - 1);
}

std::uint32_t PaletteColour(std::uint32_t i) { return (i * 0x2F1D0B + 0x0A0B0C) & 0xFFFFFF; }
// Fits a byte up to i = 6; the callers use 0 to 4, which gives 255, 215, 175, 135 and 95.
std::uint8_t PaletteAlpha(std::uint32_t i) { return static_cast<std::uint8_t>(255 - i * 40); }

PngSpec Build(const Layout& l, int w, int h) {
    PngSpec s{.width = w, .height = h, .colorType = l.colorType, .bitDepth = l.bitDepth, .interlaced = l.interlaced};
    if (l.colorType == PNG_COLOR_TYPE_PALETTE) {
        // A full palette, so that no sample can index past it.
        for (std::uint32_t i = 0; i < (1u << l.bitDepth); ++i) s.palette.push_back(PaletteColour(i));
        // Entries after the fifth have no alpha and count as opaque. Expected repeats the limit of
        // 5, so change both together; the palette needs at least 5 colours, hence depth 4 or 8.
        if (l.trns)
            for (std::uint32_t i = 0; i < 5; ++i) s.paletteAlpha.push_back(PaletteAlpha(i));  // a short table
    } else if (l.trns) {
        // Pixel (1, 0) is the transparent colour.
        if (l.colorType == PNG_COLOR_TYPE_GRAY) {
            s.trnsGray = static_cast<int>(Sample(l, 1, 0, 0));
        } else {
            s.trnsRgb = true;
            s.trnsRed = static_cast<int>(Sample(l, 1, 0, 0));
            s.trnsGreen = static_cast<int>(Sample(l, 1, 0, 1));
            s.trnsBlue = static_cast<int>(Sample(l, 1, 0, 2));
        }
    }
    const int channels = Channels(l.colorType);
    for (int y = 0; y < h; ++y) {
        // Rounded up to whole bytes: 11 one-bit pixels take 2. The row starts zeroed because
        // packed samples are OR-ed in.
        Bytes row((static_cast<std::size_t>(w * channels * l.bitDepth) + 7) / 8, 0);
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                const std::uint32_t v = Sample(l, x, y, c);
                const int bit = (x * channels + c) * l.bitDepth;
                if (l.bitDepth == 16) {
                    // PNG stores 16-bit samples high byte first.
                    row[static_cast<std::size_t>(bit / 8)] = static_cast<std::uint8_t>(v >> 8);
                    row[static_cast<std::size_t>(bit / 8 + 1)] = static_cast<std::uint8_t>(v);
                } else {
                    auto& b = row[static_cast<std::size_t>(bit / 8)];
                    // The leftmost sample takes the high bits: at depth 2, pixel 1 starts at bit 2
                    // and is shifted by 8 - 2 - 2 = 4. At depth 8 the shift is 0.
                    b = static_cast<std::uint8_t>(b | v << (8 - l.bitDepth - bit % 8));
                }
            }
        }
        s.rows.push_back(row);
    }
    return s;
}

std::uint32_t Expected(const Layout& l, int x, int y) {
    const auto s = [&](int c) { return To8(l, Sample(l, x, y, c)); };
    std::uint32_t r, g, b, a = 255;
    switch (l.colorType) {
        case PNG_COLOR_TYPE_PALETTE: {
            const std::uint32_t i = Sample(l, x, y, 0);
            if (l.trns && i < 5) a = PaletteAlpha(i);
            return a << 24 | PaletteColour(i);
        }
        case PNG_COLOR_TYPE_GRAY: r = g = b = s(0); break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: r = g = b = s(0), a = s(1); break;
        case PNG_COLOR_TYPE_RGB: r = s(0), g = s(1), b = s(2); break;
        default: r = s(0), g = s(1), b = s(2), a = s(3); break;
    }
    if (l.trns) {
        // Compares the raw samples, not the 8-bit ones: different 16-bit values can round to the
        // same byte, and only the exact colour is transparent.
        const bool same = l.colorType == PNG_COLOR_TYPE_GRAY
                              ? Sample(l, x, y, 0) == Sample(l, 1, 0, 0)
                              : Sample(l, x, y, 0) == Sample(l, 1, 0, 0) && Sample(l, x, y, 1) == Sample(l, 1, 0, 1) &&
                                    Sample(l, x, y, 2) == Sample(l, 1, 0, 2);
        // The colour channels keep their values.
        if (same) a = 0;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

TEST(Png, DecodesEveryColourTypeAndDepth) {
    const Layout layouts[] = {
        {"gray 1", PNG_COLOR_TYPE_GRAY, 1},
        {"gray 2", PNG_COLOR_TYPE_GRAY, 2},
        {"gray 4", PNG_COLOR_TYPE_GRAY, 4},
        {"gray 8", PNG_COLOR_TYPE_GRAY, 8},
        {"gray 16", PNG_COLOR_TYPE_GRAY, 16},
        {"gray 8 tRNS", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"gray 16 tRNS", PNG_COLOR_TYPE_GRAY, 16, false, true},
        {"gray alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"gray alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16},
        {"rgb 8 tRNS", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"rgba 8", PNG_COLOR_TYPE_RGBA, 8},
        {"rgba 16", PNG_COLOR_TYPE_RGBA, 16},
        {"palette 1", PNG_COLOR_TYPE_PALETTE, 1},
        {"palette 2", PNG_COLOR_TYPE_PALETTE, 2},
        {"palette 4", PNG_COLOR_TYPE_PALETTE, 4},
        {"palette 8", PNG_COLOR_TYPE_PALETTE, 8},
        {"palette 4 tRNS", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"interlaced rgba 8", PNG_COLOR_TYPE_RGBA, 8, true},
        {"interlaced palette 2", PNG_COLOR_TYPE_PALETTE, 2, true},
        {"interlaced gray 16 tRNS", PNG_COLOR_TYPE_GRAY, 16, true, true},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        // 11 x 9 reaches every Adam7 pass, and leaves partial bytes in the packed depths.
        const int w = 11, h = 9;
        const Decoded d = Decode(MakePng(Build(l, w, h)));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.info.format, Format::Png);
        // A tRNS chunk counts as alpha even in a type without an alpha channel.
        EXPECT_EQ(d.info.hasAlpha, l.trns || (l.colorType & PNG_COLOR_MASK_ALPHA) != 0);
        EXPECT_TRUE(d.paddingIntact);
        // Counts the wrong pixels of a layout but prints just the first three.
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (d.at(x, y) != Expected(l, x, y) && ++wrong <= 3)
                    ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << d.at(x, y) << " != " << Expected(l, x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Png, WritePngRoundTripsExactly) {
    TempDir dir;
    const struct {
        const char* name;
        std::uint32_t alphaMask;  // OR-ed into every pixel
        int colorType;            // what the file should hold
    } cases[] = {{"opaque as RGB", 0xFF000000, PNG_COLOR_TYPE_RGB}, {"translucent as RGBA", 0, PNG_COLOR_TYPE_RGBA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image{.width = 7, .height = 5};
        // With mask 0, pixel 1 is 0x01F3A5C7: nearly transparent, yet its colour must survive the
        // round trip unchanged.
        for (int i = 0; i < 35; ++i) image.argb.push_back(static_cast<std::uint32_t>(i * 0x01F3A5C7) | c.alphaMask);
        const std::string path = dir.File("out.png");
        std::string error;
        ASSERT_TRUE(WritePng(path, image, error)) << error;
        Bytes bytes;
        ASSERT_TRUE(ReadFile(path, bytes, error)) << error;
        // Before it come 8 signature bytes, 8 of chunk length and type, 8 of width and height, and
        // 1 of bit depth.
        EXPECT_EQ(bytes[25], c.colorType);  // IHDR colour type
        Image back;
        ASSERT_TRUE(LoadImage(path, back, error)) << error;
        EXPECT_EQ(back.width, 7);
        EXPECT_EQ(back.height, 5);
        EXPECT_EQ(back.argb, image.argb);
    }
}

TEST(Png, WritePngRejectsInconsistentImagesAndKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("keep.png");
    std::string error;
    const Image good{.width = 1, .height = 1, .argb = {0xFF102030}};
    ASSERT_TRUE(WritePng(path, good, error)) << error;
    // Three pixels for a 2 x 2 picture, and a width of zero.
    const Image bad[] = {
        {.width = 2, .height = 2, .argb = {1, 2, 3}},
        {.width = 0, .height = 1, .argb = {}},
    };
    for (const Image& image : bad) {
        EXPECT_FALSE(WritePng(path, image, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    EXPECT_FALSE(WritePng(dir.File("no/such/folder.png"), good, error));
    // After three failed writes, two of them to this very path, the first picture must still be
    // there.
    Image back;
    ASSERT_TRUE(LoadImage(path, back, error)) << error;
    EXPECT_EQ(back.argb, good.argb);
}

TEST(Png, TruncationAnywhereFailsCleanly) {
    const Bytes png = MakePng(Build({"rgb 8", PNG_COLOR_TYPE_RGB, 8}, 11, 9));
    // IEND takes 12 bytes: length, type and checksum. Starting at 1 also cuts inside the
    // signature.
    for (std::size_t n = 1; n < png.size() - 12; n += 7) {  // everything short of IEND
        const Decoded d = Decode(Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(n)));
        EXPECT_FALSE(d.ok) << n;
        EXPECT_FALSE(d.error.empty());
    }
}

}  // namespace
}  // namespace imaging::test
