#pragma once
// Device-independent bitmaps: the header, masks, palette and pixel rows shared by BMP files and
// the colour images inside icons and cursors.
#include <array>
#include <cstdint>
#include <string>

#include "imaging/detail.h"
#include "imaging/row_report.h"

namespace imaging::detail {

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitfields = 6,
};

struct DibHeader {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // as stored, without sign; icons store twice the picture height
    bool topDown = false;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = kRgb;
    // Red, green, blue and alpha masks; set for every depth above 8 bits (the fixed 555 and
    // 888 layouts included), so that pixel decoding needs one path.
    std::array<std::uint32_t, 4> masks{};
    // Palette entries as opaque 0xFFRRGGBB; indices past the stored ones read as opaque black.
    std::array<std::uint32_t, 256> palette{};
    std::uint64_t tableEnd = 0;  // offset just past the header, masks and colour table
};

// Parses the DIB header at the start of `dib`. `what` names the container in messages ("BMP",
// "icon"). With `alpha32`, a 32-bit BI_RGB image keeps its top byte as alpha (icons do that).
bool ParseDibHeader(Bytes dib, const char* what, bool alpha32, DibHeader& header, std::string& error);

// Bytes in one stored row of `width` pixels of `bitCount` bits, padded to 4 bytes.
inline std::uint64_t DibStride(std::int64_t width, std::uint32_t bitCount) {
    return (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
}

// Checks that run-length data holds the whole picture, without decoding it (cheap: the cost
// is the data's length, not the picture's size).
bool CheckRle(const DibHeader& header, std::int64_t height, Bytes pixels, const char* what,
              std::string& error);

// Decodes `height` rows of uncompressed or RLE pixel data into the sink's rows, telling the
// report of them. Returns in `anyAlpha` whether some pixel had an alpha other than 0
// (meaningful when there is an alpha mask).
bool DecodeDibPixels(const DibHeader& header, std::int64_t height, Bytes pixels, const char* what,
                     RowSink& rows, RowReport& report, bool& anyAlpha, std::string& error);

}  // namespace imaging::detail
