/*
 * Writes TIFF files in many layouts and checks that the decoder returns the pixels they were made
 * from. Each entry of Cases joins a TiffSpec, whose sample function feeds the writer, with a
 * separate function giving the expected 0xAARRGGBB pixel; both draw on the same formulas, mainly
 * Value8 and Entry. One test runs that table through MakeTiff, Decode and Near. Two more cover
 * premultiplied alpha and files that must be refused with a message.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <utility>

#include "format_writers.h"

namespace imaging::test {
namespace {

// Odd sizes: the last strip and the last row and column of tiles are partial.
constexpr int kW = 21;
// With 16 rows to a strip the second strip has only 3 rows; with 8 to a strip the third does.
constexpr int kH = 19;

// The channels of a pixel differ by steps of 50, so swapped channels show up as wrong colours.
// Sums wrap at 256: x = 20, y = 18, s = 2 gives 260 + 126 + 100 = 486, stored as 230.
std::uint32_t Value8(int x, int y, int s) {
    return static_cast<std::uint32_t>(x * 13 + y * 7 + s * 50) & 0xFF;
}

// A colour map of 16-bit entries v * 257 (or plain v, as some writers store), whose entries
// are 0xRRGGBB = Entry(i).
std::uint32_t Entry(std::size_t i) {
    // Entry 15 is 0x58782D: red 600 % 256 = 88, green 255 - 135 = 120, blue 45. ColourMap and the
    // expected palette pixels both take their colours from here, so the two change together.
    return static_cast<std::uint32_t>((i * 40) % 256 << 16 | (255 - i * 9) << 8 | i * 3);
}
// TIFF keeps the map as all reds, then all greens, then all blues, so channel c of entry i is at c
// * n + i. With 4 bits, n is 16 and the green of entry 15 is at 31.
std::vector<std::uint16_t> ColourMap(int bits, bool eightBit) {
    const std::size_t n = std::size_t{1} << bits;
    std::vector<std::uint16_t> map(3 * n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < 3; ++c) {
            const std::uint32_t v = Entry(i) >> (16 - 8 * c) & 0xFF;
            // Multiplying by 257 repeats the byte, 0x58 becoming 0x5858, so the high byte of the
            // entry is the 8-bit colour.
            map[c * n + i] = static_cast<std::uint16_t>(eightBit ? v : v * 257);
        }
    return map;
}

// One layout to write and the pixels it must decode to. A tolerance left at 0 asks for an exact
// match.
struct Case {
    const char* name;
    TiffSpec picture;
    std::function<std::uint32_t(int x, int y)> expected;  // 0xAARRGGBB
    int tolerance = 0;                                    // per channel, for JPEG
};

// An RGB picture of Value8 samples. A fourth sample is declared as straight alpha, which a case
// can override through With.
TiffSpec Rgb(int bits, int samples, int compression) {
    TiffSpec s{.width = kW,
               .height = kH,
               .photometric = PHOTOMETRIC_RGB,
               .samples = samples,
               .bits = bits,
               .compression = compression};
    if (samples == 4) s.extra = EXTRASAMPLE_UNASSALPHA;
    // The lambda outlives this call and so keeps its own copy of bits. Changing s.bits later does
    // not reach it; such a case has to set a new sample function too.
    s.sample = [bits](int x, int y, int c) {
        // 200 becomes 51400, or 0xC8C8, whose high byte is 200 again. That lets the 16-bit cases
        // share RgbOf and RgbaOf with the 8-bit ones.
        return bits == 16 ? Value8(x, y, c) * 257 : Value8(x, y, c);
    };
    return s;
}

std::uint32_t RgbOf(int x, int y) {
    return 0xFF000000u | Value8(x, y, 0) << 16 | Value8(x, y, 1) << 8 | Value8(x, y, 2);
}
// Clears the opaque alpha that RgbOf sets before putting in sample 3, since an OR alone would
// leave it at 255.
std::uint32_t RgbaOf(int x, int y) { return (RgbOf(x, y) & 0xFFFFFFu) | Value8(x, y, 3) << 24; }
std::uint32_t GreyOf(int x, int y) { return 0xFF000000u | Value8(x, y, 0) * 0x010101u; }

TiffSpec Grey(int bits, int photometric = PHOTOMETRIC_MINISBLACK) {
    TiffSpec s{.width = kW, .height = kH, .photometric = photometric, .samples = 1, .bits = bits};
    s.sample = [bits](int x, int y, int) {
        // Low depths keep the top bits of the value: 200 is stored as 12 at 4 bits and as 1 at 1
        // bit. The photometric does not alter what is stored, so the white-is-zero case inverts
        // its expected pixels instead.
        return bits == 16 ? Value8(x, y, 0) * 257 : Value8(x, y, 0) >> (8 - std::min(bits, 8));
    };
    return s;
}

// Works on its own copy and returns it, so a variant can be written in place within the table and
// the helpers can be nested, as in planar(tiled(...)).
TiffSpec With(TiffSpec s, const std::function<void(TiffSpec&)>& change) {
    change(s);
    return s;
}

std::vector<Case> Cases() {
    const auto palette = [](int bits, bool eightBit) {
        TiffSpec s{.width = kW,
                   .height = kH,
                   .photometric = PHOTOMETRIC_PALETTE,
                   .samples = 1,
                   .bits = bits,
                   .compression = COMPRESSION_LZW};
        s.colourMap = ColourMap(bits, eightBit);
        s.sample = [bits](int x, int y, int) {
            // x + y runs up to 20 + 18 = 38, so the 8-bit cases use entries 0 to 38, while the
            // 4-bit case wraps round and uses all 16.
            return static_cast<std::uint32_t>(x + y) % (1u << bits);
        };
        return s;
    };
    const auto paletteOf = [](int bits) {
        return [bits](int x, int y) {
            return 0xFF000000u | Entry(static_cast<std::size_t>(x + y) % (1u << bits));
        };
    };
    const auto tiled = [](TiffSpec s) {
        return With(std::move(s), [](TiffSpec& t) { t.tiled = true; });
    };
    const auto planar = [](TiffSpec s) {
        return With(std::move(s), [](TiffSpec& t) { t.planar = true; });
    };
    // The order within an entry is name, layout, expected pixel and, for the lossy and CMYK cases,
    // a tolerance.
    return {
        {"RGB 8", Rgb(8, 3, COMPRESSION_NONE), RgbOf},
        {"RGB 8 LZW", Rgb(8, 3, COMPRESSION_LZW), RgbOf},
        {"RGB 8 Deflate", Rgb(8, 3, COMPRESSION_ADOBE_DEFLATE), RgbOf},
        {"RGB 8 PackBits", Rgb(8, 3, COMPRESSION_PACKBITS), RgbOf},
        {"RGB 8 one strip",
         With(Rgb(8, 3, COMPRESSION_LZW), [](TiffSpec& s) { s.rowsPerStrip = kH; }), RgbOf},
        {"RGB 16", Rgb(16, 3, COMPRESSION_LZW), RgbOf},
        {"RGBA 8", Rgb(8, 4, COMPRESSION_ADOBE_DEFLATE), RgbaOf},
        {"RGBA 16", Rgb(16, 4, COMPRESSION_NONE), RgbaOf},
        {"RGB 8 without alpha, one extra sample",
         With(Rgb(8, 4, COMPRESSION_NONE), [](TiffSpec& s) { s.extra = EXTRASAMPLE_UNSPECIFIED; }),
         RgbOf},
        {"grey 8", Grey(8), GreyOf},
        {"grey 16", Grey(16), GreyOf},
        {"grey 8, white is zero", Grey(8, PHOTOMETRIC_MINISWHITE),
         [](int x, int y) { return 0xFFFFFFFFu - (Value8(x, y, 0) * 0x010101u); }},
        {"grey 1 bit", Grey(1),
         [](int x, int y) { return Value8(x, y, 0) >= 128 ? 0xFFFFFFFFu : 0xFF000000u; }},
        {"grey 4 bits", Grey(4),
         [](int x, int y) { return 0xFF000000u | (Value8(x, y, 0) >> 4) * 17 * 0x010101u; }},
        {"grey and alpha 8",
         With(Grey(8),
              [](TiffSpec& s) {
                  s.samples = 2;
                  s.extra = EXTRASAMPLE_UNASSALPHA;
                  // Sample 1 is taken from channel 3 of Value8, so the alpha differs from the grey
                  // by 150 modulo 256 and the two cannot be mistaken for each other.
                  s.sample = [](int x, int y, int c) { return Value8(x, y, c * 3); };
              }),
         [](int x, int y) { return Value8(x, y, 3) << 24 | Value8(x, y, 0) * 0x010101u; }},
        {"palette 8", palette(8, false), paletteOf(8)},
        {"palette 4 bits", palette(4, false), paletteOf(4)},
        {"palette 8 with an 8-bit colour map", palette(8, true), paletteOf(8)},
        {"tiled RGB 8 LZW", tiled(Rgb(8, 3, COMPRESSION_LZW)), RgbOf},
        {"tiled RGBA 16 Deflate", tiled(Rgb(16, 4, COMPRESSION_ADOBE_DEFLATE)), RgbaOf},
        {"tiled grey 1 bit", tiled(Grey(1)),
         [](int x, int y) { return Value8(x, y, 0) >= 128 ? 0xFFFFFFFFu : 0xFF000000u; }},
        {"planar RGB 8 strips", planar(Rgb(8, 3, COMPRESSION_LZW)), RgbOf},
        {"planar RGBA 16 tiles", planar(tiled(Rgb(16, 4, COMPRESSION_NONE))), RgbaOf},
        // Lossy: the colours come back near what was written.
        {"JPEG in TIFF, YCbCr",
         With(Rgb(8, 3, COMPRESSION_JPEG),
              [](TiffSpec& s) {
                  s.photometric = PHOTOMETRIC_YCBCR;
                  // libtiff wants the rows per strip of a JPEG strip to be a multiple of the block
                  // height: 8 rows, or 16 where chroma is halved vertically. 16 suits both.
                  s.rowsPerStrip = 16;
                  // These ramps stay below 256, with 20 * 12 = 240 and 18 * 13 = 234 at most.
                  // Value8 wraps, and such sharp jumps would not survive lossy coding within the
                  // tolerance.
                  s.sample = [](int x, int y, int c) {
                      return static_cast<std::uint32_t>(c == 0 ? x * 12 : c == 1 ? y * 13 : 128);
                  };
              }),
         [](int x, int y) {
             return 0xFF000000u | std::uint32_t(x * 12) << 16 | std::uint32_t(y * 13) << 8 | 128u;
         },
         12},
        {"JPEG in TIFF, RGB",
         With(Rgb(8, 3, COMPRESSION_JPEG),
              [](TiffSpec& s) {
                  s.rowsPerStrip = 8;
                  s.sample = [](int x, int y, int c) {
                      return static_cast<std::uint32_t>(c == 0 ? x * 12 : c == 1 ? y * 13 : 128);
                  };
              }),
         [](int x, int y) {
             return 0xFF000000u | std::uint32_t(x * 12) << 16 | std::uint32_t(y * 13) << 8 | 128u;
         },
         12},
        {"JPEG in TIFF, grey",
         With(Grey(8),
              [](TiffSpec& s) {
                  s.compression = COMPRESSION_JPEG;
                  s.rowsPerStrip = 16;
                  s.sample = [](int x, int, int) { return static_cast<std::uint32_t>(x * 12); };
              }),
         [](int x, int) { return 0xFF000000u | std::uint32_t(x * 12) * 0x010101u; }, 6},
        // CMYK goes through libtiff's own RGBA reader.
        {"CMYK 8",
         With(Rgb(8, 4, COMPRESSION_LZW),
              [](TiffSpec& s) {
                  s.photometric = PHOTOMETRIC_SEPARATED;
                  // The fourth sample is black ink here and not an extra one, so the alpha that
                  // Rgb set for four samples is taken back.
                  s.extra = -1;
                  s.sample = [](int x, int y, int c) {
                      // Only cyan varies and the other inks are zero, so green and blue stay 255
                      // and red is 255 - cyan: at x = 1, y = 0 cyan is 13 and red 242.
                      return c == 3 ? 0u : c == 0 ? Value8(x, y, 0) : 0u;
                  };
              }),
         [](int x, int y) { return 0xFF00FFFFu | (255 - Value8(x, y, 0)) << 16; }, 1},
    };
}

// Compares byte by byte, alpha included, so a difference in one channel cannot carry into the
// next.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

TEST(Tiff, EveryLayoutDecodesToItsPixels) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(MakeTiff(c.picture));
        // A failed ASSERT leaves the whole test, so the remaining cases do not run. The size
        // checks below must also stop it, because at() computes its index from the decoded width.
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.info.format, Format::Tiff);
        ASSERT_EQ(d.info.width, kW);
        ASSERT_EQ(d.info.height, kH);
        EXPECT_TRUE(d.paddingIntact);
        // An unspecified extra sample, or the fourth ink of CMYK, must not be reported as alpha.
        EXPECT_EQ(d.info.hasAlpha,
                  c.picture.extra == EXTRASAMPLE_UNASSALPHA || c.picture.extra == EXTRASAMPLE_ASSOCALPHA);
        // Counts each mismatch but prints only the first three, so a wholly wrong picture does not
        // flood the log; the check after the loop reports the total.
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (!Near(d.at(x, y), c.expected(x, y), c.tolerance) && wrong++ < 3)
                    ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex << d.at(x, y)
                                  << " for " << c.expected(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Tiff, PremultipliedAlphaIsUndone) {
    TiffSpec s{.width = 3,
               .height = 1,
               .photometric = PHOTOMETRIC_RGB,
               .samples = 4,
               .extra = EXTRASAMPLE_ASSOCALPHA};
    // Stored colours are premultiplied by alpha: 17 at alpha 51 is 85 straight.
    const std::uint32_t stored[3][4] = {{17, 34, 51, 51}, {200, 100, 0, 255}, {0, 0, 0, 0}};
    s.sample = [&](int x, int, int c) { return stored[x][c]; };
    const Decoded d = Decode(MakeTiff(s));
    ASSERT_TRUE(d.ok) << d.error;
    // Alpha 51 is a fifth of 255, so each colour is multiplied by 5: 17, 34, 51 become 0x55, 0xAA,
    // 0xFF.
    EXPECT_EQ(d.at(0, 0), 0x3355AAFFu);
    EXPECT_EQ(d.at(1, 0), 0xFFC86400u);
    // At alpha 0 there is nothing to divide by, and the pixel must come out as plain zero.
    EXPECT_EQ(d.at(2, 0), 0x00000000u);
}

TEST(Tiff, DamagedAndUnsupportedFilesFailWithAMessageAndNothingOnStderr) {
    const Bytes good = MakeTiff(Rgb(8, 3, COMPRESSION_LZW));
    TiffSpec wide = Rgb(8, 3, COMPRESSION_NONE);
    wide.bits = 32;  // 32-bit integer samples
    // Replaces the 8-bit sample function, which would not follow the change of bits.
    wide.sample = [](int x, int, int) { return static_cast<std::uint32_t>(x); };
    Bytes lzwGarbage = good;
    // Starts past the 8-byte header, so the byte order, the magic number and the directory offset
    // stay readable and the damage is met further in.
    for (std::size_t i = 16; i < lzwGarbage.size() / 2; ++i)
        lzwGarbage[i] = static_cast<std::uint8_t>(i * 151);
    // Each message is a fragment searched for in the error, not its full text. The last file is a
    // bare header whose directory offset, 0xFFF0, points far beyond its 8 bytes.
    const struct {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"cut in half",
         Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)), "TIFF"},
        {"only the header", Bytes(good.begin(), good.begin() + 8), "corrupt TIFF data"},
        {"garbled strips", lzwGarbage, "TIFF data"},
        {"32-bit samples", MakeTiff(wide), "unsupported TIFF"},
        {"a directory that is not there", Bytes{'I', 'I', 42, 0, 0xF0, 0xFF, 0, 0},
         "corrupt TIFF data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // By default libtiff prints its errors and warnings to stderr, which a failing decode must
        // not do. The capture has to end within each round, as googletest allows only one at a
        // time.
        testing::internal::CaptureStderr();
        const Decoded d = Decode(c.file);
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(d.ok);
        EXPECT_NE(d.error.find(c.message), std::string::npos) << d.error;
        EXPECT_EQ(stderrText, "");
    }
}

}  // namespace
}  // namespace imaging::test
