#pragma once
// GIF, TIFF and WebP files made in code with the formats' own libraries, for the tests of their
// decoders and of the entry points that read them.
#include <cstdint>
#include <functional>
#include <vector>

#include "test_pictures.h"

namespace imaging::test {

// --- TIFF, through libtiff ---------------------------------------------------------------------
struct TiffSpec {
    int width = 1, height = 1;
    int photometric =
        2;  // PHOTOMETRIC_*: 0 min-is-white, 1 min-is-black, 2 RGB, 3 palette, 6 YCbCr (JPEG)
    int samples = 3;       // per pixel, extra samples included
    int bits = 8;          // per sample
    int extra = -1;        // EXTRASAMPLE_* of the sample after the colour ones, or none
    int compression = 1;   // COMPRESSION_*
    int jpegQuality = 90;  // for COMPRESSION_JPEG
    bool tiled = false;    // 16 x 16 tiles, else strips of `rowsPerStrip`
    int rowsPerStrip = 3;
    bool planar = false;                     // one plane per sample
    std::vector<std::uint16_t> colourMap{};  // red, green then blue entries
    // The sample value (0 .. 2^bits - 1) of sample s of pixel (x, y).
    std::function<std::uint32_t(int x, int y, int s)> sample{};
};
Bytes MakeTiff(const TiffSpec& picture);

// --- WebP, through libwebp's simple encoders: alpha is kept where some pixel is not opaque ---
Bytes MakeWebp(int width, int height, const std::vector<std::uint32_t>& argb, bool lossless,
               int quality = 90);
// An animation on a canvas of canvasWidth x canvasHeight: the given still WebP files as frames,
// each at its (even) offset.
struct WebpFrame {
    Bytes still;
    int x = 0, y = 0;
};
Bytes MakeAnimatedWebp(int canvasWidth, int canvasHeight, const std::vector<WebpFrame>& frames);

// --- GIF, through giflib -----------------------------------------------------------------------
struct GifSpec {
    int screenWidth = 1, screenHeight = 1;
    int left = 0, top = 0, width = 1, height = 1;  // the first frame
    std::vector<std::uint32_t> palette{};          // 0xRRGGBB, padded to a power of two
    int transparent = -1;
    bool interlaced = false;
    std::vector<std::uint8_t> indices{};  // width * height, rows top to bottom
    bool secondFrame = false;             // a second frame after the first, of other indices
};
Bytes MakeGif(const GifSpec& picture);

// Files whose headers claim width x height while their data holds `realRows` rows: an
// uncompressed grey TIFF with one strip, a GIF, and a lossy WebP (which cannot say fewer rows
// than its frame, so the claim is in its frame header).
Bytes LyingTiff(int width, int realRows, int height);
Bytes LyingGif(int width, int realRows, int height);
Bytes LyingWebp(int width, int realRows, int height);

// A 24-bit BMP of the picture's colours (alpha dropped), rows top to bottom in `argb`.
Bytes Bmp24Of(int width, int height, const std::vector<std::uint32_t>& argb);

}  // namespace imaging::test
