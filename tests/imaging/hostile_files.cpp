/*
 * Builds picture files that claim more than they hold, and measures how much memory reading them
 * takes. Most builders have a valid file made from a small layout and then patch its header, cut
 * its data or wrap it, so that the lie is the one thing a decoder can trip over. The patches rely
 * on fixed byte offsets in PNG, JPEG and icon headers. The memory measure reads the process's own
 * status in /proc, so it covers whatever else the process does meanwhile.
 */
#include "hostile_files.h"

#include <malloc.h>
#include <sys/stat.h>
#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace imaging::test {

namespace {

// Matches the name with its colon at the start of a line, so a longer field name cannot pass for
// it. stoll skips the padding and stops before the unit; a field that is not there gives nullopt.
std::optional<std::int64_t> StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size()));
    return std::nullopt;
}

// Overwrites four bytes that must already exist, while AppendBe32 grows the buffer.
void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

void AppendBe32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * i)));
}

// Writes the low `bytes` bytes, lowest first: 256 in two bytes becomes 0, 1. At most four make
// sense for a 32-bit value.
void AppendLe(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The IHDR chunk starts right after the 8-byte signature: length, type, 13 bytes, CRC.
void SetPngHeight(Bytes& png, int height) {
    // Height sits after the signature (8), length (4), type (4) and width (4), hence 20. The CRC
    // covers type and data, 4 + 13 = 17 bytes from 12, and is stored at 29; left stale, it would
    // make the file fail on its checksum instead of on the missing rows.
    PutBe32(png, 20, static_cast<std::uint32_t>(height));
    const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17));
    PutBe32(png, 29, crc);
}

Bytes GreyRows(int width, int rows) {
    Bytes samples(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    // Values climb by 1 or 2 (0, 1, 2, 4, 5, 7) and wrap past 255.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(i * 7 / 5);
    return samples;
}

}  // namespace

std::optional<std::int64_t> PeakResidentGrowth(const std::function<void()>& work) {
    ::malloc_trim(0);  // free heap memory goes back first, so that what the work takes shows
    // Read after the trim and before the work, as the base that the peak is compared with.
    const std::optional<std::int64_t> before = StatusKb("VmRSS");
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";  // the peak starts again from what is resident now
        reset.flush();
        // The flush above forces the write out, so this test catches a failed write as well as a
        // failed open.
        if (!reset || !before) return std::nullopt;
    }
    work();
    // VmHWM is the highest resident size since the reset, so memory that the work has already
    // freed still counts. Both figures are in kB, hence the 1024.
    const std::optional<std::int64_t> peak = StatusKb("VmHWM");
    if (!peak) return std::nullopt;
    return (*peak - *before) * 1024;
}

Bytes LyingPng(int width, int realRows, int height, bool interlaced) {
    PngSpec layout{.width = width,
                   .height = realRows,
                   .colorType = 0,
                   .bitDepth = 8,
                   .interlaced = interlaced};
    const Bytes samples = GreyRows(width, realRows);
    for (int y = 0; y < realRows; ++y)
        layout.rows.emplace_back(samples.begin() + static_cast<std::ptrdiff_t>(y) * width,
                                 samples.begin() + static_cast<std::ptrdiff_t>(y + 1) * width);
    Bytes png = MakePng(layout);
    SetPngHeight(png, height);
    return png;
}

Bytes LyingJpeg(int width, int realRows, int height, bool progressive) {
    JpegSpec layout{.width = width,
                    .height = realRows,
                    .components = 1,
                    .quality = 80,
                    .progressive = progressive};
    layout.samples = GreyRows(width, realRows);
    Bytes jpeg = MakeJpeg(layout);
    // Looks for the baseline (C0) or progressive (C2) frame header, starting after the two-byte
    // start marker. Past the marker come length (2) and precision (1), so the height is at i + 5,
    // high byte first: 16384 is stored as 0x40, 0x00. It must fit 16 bits.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            return jpeg;
        }
    }
    throw std::runtime_error("no frame header in the JPEG");
}

Bytes IconAround(const Bytes& png, bool cursor) {
    Bytes ico;
    AppendLe(ico, 0, 2);
    AppendLe(ico, cursor ? 2 : 1, 2);
    AppendLe(ico, 1, 2);                // one picture
    AppendLe(ico, 0, 4);                // 256 x 256 in the directory, no colour count
    AppendLe(ico, cursor ? 3 : 1, 2);   // planes or hot spot x
    AppendLe(ico, cursor ? 4 : 32, 2);  // bits per pixel or hot spot y
    AppendLe(ico, static_cast<std::uint32_t>(png.size()), 4);
    // The picture's offset: 6 bytes of directory header and one 16-byte entry come before it.
    AppendLe(ico, 22, 4);
    ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

namespace {
// Compression 1 is 8-bit run-length coding, so `data` is taken as ready-made codes and goes in
// unchecked; index 0 is black and index 1 blue.
Bytes RleBmp(int width, int height, const Bytes& data) {
    DibSpec layout{.width = width, .height = height, .bitCount = 8, .compression = 1};
    layout.palette = {0x000000, 0x0000FF};
    layout.colorsUsed = 2;
    layout.pixels = data;
    return MakeBmp(layout);
}
}  // namespace

Bytes CutRleBmp(int width, int height) {
    Bytes runs;
    // A run is a count and an index, and a count holds at most 255. A width of 16384 takes 64 runs
    // of 255 and one of 64.
    for (int x = 0; x < width; x += 255)
        runs.insert(runs.end(), {static_cast<std::uint8_t>(std::min(255, width - x)), 1});
    runs.insert(runs.end(), {0, 0});  // the end of the first line, and then nothing
    return RleBmp(width, height, runs);
}

Bytes TinyRleBmp(int width, int height) {
    // A delta moves up as far as it may; the rows it passes keep palette entry 0 (black).
    Bytes runs{255, 1};
    // Each delta is 0, 2, then the steps right and up. For a height of 16384 the 16383 rows left
    // take 64 deltas of 255 and one of 63, 260 bytes in all. The closing 0, 1 marks the end of the
    // bitmap, which makes the file complete.
    for (int left = height - 1; left > 0; left -= 255)
        runs.insert(runs.end(), {0, 2, 0, static_cast<std::uint8_t>(std::min(255, left))});
    runs.insert(runs.end(), {0, 1});
    return RleBmp(width, height, runs);
}

Bytes PngWithLyingChunk(const char* type, std::uint32_t length) {
    PngSpec layout{.width = 2, .height = 2, .colorType = 0, .bitDepth = 8};
    layout.rows = {Bytes{1, 2}, Bytes{3, 4}};
    const Bytes png = MakePng(layout);
    // 33 is the signature (8) plus the whole IHDR chunk (25). The real image data is left out, so
    // the file ends inside the lying chunk.
    Bytes out(png.begin(), png.begin() + 33);  // signature and IHDR
    AppendBe32(out, length);
    // Copies exactly four characters, so `type` must have at least that many.
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), {'k', 'e', 'y', 0, 'v', 'a', 'l', 'u', 'e'});
    return out;
}

Bytes OneBitPng(int width, int height) {
    PngSpec layout{.width = width, .height = height, .colorType = 0, .bitDepth = 1};
    // Rounds up to whole bytes: a width of 9 takes 2. Since all rows are the same, they compress
    // very well.
    const Bytes row(static_cast<std::size_t>((width + 7) / 8), 0x0F);
    layout.rows.assign(static_cast<std::size_t>(height), row);
    layout.compressionLevel = 9;
    return MakePng(layout);
}

std::vector<std::string> SpecialFiles(const TempDir& dir) {
    const std::string pipe = dir.File("pipe.png");
    // mkfifo fails if the name already exists, so the directory must not hold a pipe.png yet.
    if (::mkfifo(pipe.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return {"/dev/zero", "/dev/urandom", pipe};
}

}  // namespace imaging::test
