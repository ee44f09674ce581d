#pragma once
// Pictures made in code for the imaging tests: encoders for every format, a scratch folder,
// and a one-call decode through the two-phase interface.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/picture_file.h"

namespace imaging::test {

using Bytes = std::vector<std::uint8_t>;

// A folder under /tmp, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadFixture(const std::string& name);

// Open + DecodeInto with `pad` spare words after each row; the padding must stay untouched.
struct Decoded {
    bool ok = false;
    std::string error;
    Info info;
    std::vector<std::uint32_t> argb{};  // width * height, padding removed
    bool paddingIntact = true;
    std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y * info.width + x)]; }
};
Decoded Decode(const Bytes& bytes, int pad = 3);

// --- BMP / DIB -----------------------------------------------------------------------------
struct DibSpec {
    std::uint32_t headerSize = 40;  // 12, 40, 56, 108, 124
    std::int32_t width = 1;
    std::int32_t height = 1;  // negative: top-down
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // in the header (>= 56) or after it (40)
    bool masksAfterHeader = false;
    std::vector<std::uint32_t> palette{};  // 0x00RRGGBB
    std::uint32_t colorsUsed = 0;
    Bytes pixels{};  // stored rows, already padded, in file order
};
Bytes MakeDib(const DibSpec& layout);  // header, masks, palette, pixels
Bytes MakeBmp(const DibSpec& layout);  // file header in front, pixel offset filled in

// Stored rows of `bitCount` bits per pixel, bottom-up (or top-down), each padded to 4 bytes;
// value(x, y) is the palette index or the packed pixel of picture row y.
Bytes PackRows(int width, int height, int bitCount, bool topDown,
               const std::function<std::uint32_t(int x, int y)>& value);

// --- PNG, through libpng directly, so that every colour type and depth can be made ------------
struct PngSpec {
    int width = 1, height = 1;
    int colorType = 2;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint32_t> palette{};  // 0x00RRGGBB
    std::vector<std::uint8_t> paletteAlpha{};  // tRNS for palettes
    int trnsGray = -1;  // tRNS for gray / RGB
    int trnsRed = 0, trnsGreen = 0, trnsBlue = 0;
    bool trnsRgb = false;
    std::vector<Bytes> rows{};  // raw rows in the file's own packing
    int compressionLevel = 1;
};
Bytes MakePng(const PngSpec& layout);

// --- JPEG, through libjpeg's compressor ----------------------------------------------------
struct JpegSpec {
    int width = 1, height = 1;
    int components = 3;  // 1 gray, 3 RGB, 4 CMYK
    int quality = 95;
    bool progressive = false;
    bool arithmetic = false;    // arithmetic coding in place of Huffman tables
    bool adobeInverted = true;  // CMYK stored as 255 - ink, as Adobe writers do
    bool ycck = false;          // CMYK input stored as YCCK
    Bytes samples{};  // width * height * components, rows top to bottom
};
Bytes MakeJpeg(const JpegSpec& layout);

// A smooth colour picture, for lossy round trips.
Bytes Gradient(int width, int height, int components);

}  // namespace imaging::test
