#pragma once
// Files that lie or never end, for the tests of every entry point that reads a picture file,
// and a measure of what reading them cost.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "test_pictures.h"

namespace imaging::test {

// The growth of the process's peak resident memory while `work` runs, in bytes; nullopt where
// the system cannot reset the peak (/proc/self/clear_refs).
std::optional<std::int64_t> PeakResidentGrowth(const std::function<void()>& work);

// The address sanitizer keeps one shadow byte for every 8 bytes of memory that is reserved,
// even where nothing is written; that is its cost, not the code's.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
inline constexpr std::int64_t Shadow(std::int64_t reservedBytes) {
    return kAddressSanitizer ? reservedBytes / 8 : 0;
}

// What a damaged or lying file under 1 MB may cost before it fails, when it claims a picture
// of `claimedPixels`.
inline constexpr std::int64_t MaxCostOfBadFile(std::int64_t claimedPixels) {
    return (std::int64_t{64} << 20) + Shadow(claimedPixels * 4);
}

// A real 8-bit grey PNG (or JPEG) of `width` x `realRows`, whose header then claims `height`
// rows: the data ends at the first missing row.
Bytes LyingPng(int width, int realRows, int height, bool interlaced);
Bytes LyingJpeg(int width, int realRows, int height, bool progressive);
// The PNG above inside an icon or cursor directory.
Bytes IconAround(const Bytes& png, bool cursor);
// A run-length BMP of width x height whose runs stop after one row without an end code.
Bytes CutRleBmp(int width, int height);
// A whole run-length BMP of width x height in a few bytes: every row one run of index 1
// (blue), then the end code.
Bytes TinyRleBmp(int width, int height);
// A small valid PNG with an ancillary chunk of `type` after its header whose length field
// says `length`, followed by only a few bytes.
Bytes PngWithLyingChunk(const char* type, std::uint32_t length);
// A PNG (width x height, 1 bit per pixel, rows of alternating bytes) that compresses to a
// few bytes per row.
Bytes OneBitPng(int width, int height);

// Paths that are not regular files: /dev/zero, /dev/urandom and a named pipe in `dir` (that no
// one writes to, so that an open without O_NONBLOCK would wait forever).
std::vector<std::string> SpecialFiles(const TempDir& dir);

}  // namespace imaging::test
