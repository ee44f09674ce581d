#pragma once
// TIFF pictures through libtiff, shared by the files that open them, read their layout and
// decode their rows; not part of the library's interface.
#include <tiffio.h>

#include <cstdint>
#include <string>

#include "imaging/detail.h"
#include "imaging/row_report.h"

namespace imaging::detail::tiff {

// The most held here for a row or a band of rows decoded from strips or tiles that hold
// several rows.
#ifdef ORVO_IMAGING_FUZZING
inline constexpr std::uint64_t kMaxBandBytes = std::uint64_t{128} << 20;
#else
inline constexpr std::uint64_t kMaxBandBytes = std::uint64_t{512} << 20;
#endif

// What libtiff said while a file was open.
struct TiffMessages {
    std::string error;   // libtiff's first error
    std::string damage;  // a JPEG codec's warning while pixels are decoded
    bool decoding = false;
};

struct TiffSource {
    Bytes bytes;
    toff_t pos = 0;
};

// An open TIFF over the bytes, its messages going to `messages`; closed with the object.
class TiffFile {
public:
    TiffFile(Bytes bytes, TiffMessages& messages);
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;
    TIFF* get() const { return tif_; }

private:
    TiffSource source_;
    TIFF* tif_ = nullptr;
};

// The failure's message: what libtiff said, else `otherwise`.
std::string Failure(const TiffMessages& m, const char* otherwise);

// How the samples of the first picture are laid out.
enum class Colour { Grey, InvertedGrey, Palette, Rgb };

struct Layout {
    std::uint32_t width = 0, height = 0;
    bool direct = false;  // read here; otherwise through libtiff's RGBA reader
    Colour colour = Colour::Grey;
    unsigned bits = 8;     // per sample
    unsigned samples = 1;  // per pixel, alpha and extra samples included
    int alpha = -1;        // the alpha sample, or -1
    bool premultiplied = false;
    bool planar = false;  // one plane per sample
    bool tiled = false;
    std::uint32_t tileWidth = 0, tileLength = 0;
    std::uint32_t rowsPerStrip = 0;
    std::uint32_t palette[256] = {};
};

// Reads the first picture's layout; fails with a message for what cannot be read at all.
bool ReadLayout(TIFF* tif, Layout& l, std::string& error);

// The pixels of a layout read here (direct), or of any other through libtiff's RGBA reader.
bool ReadSamples(TIFF* tif, const Layout& l, TiffMessages& m, RowSink& rows, RowReport& report,
                 std::string& error);
bool ReadRgba(TIFF* tif, const Layout& l, TiffMessages& m, RowSink& rows, RowReport& report,
              std::string& error);

}  // namespace imaging::detail::tiff
