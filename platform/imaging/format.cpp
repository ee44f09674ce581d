// Telling formats apart by content, the size limits, and the dispatch to the decoders.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "imaging/detail.h"

namespace imaging {

// Decides what a byte buffer holds, hands it to the matching decoder and supplies the rows that
// decoders write to. Decoder::Open goes by content through Sniff, and turns to the file name when
// the content is not recognised, to word the error. Rows land either in the caller's own memory,
// after CheckTarget, or in a vector that grows as rows are asked for. CheckSize has to pass before
// a picture size is narrowed to 32 bits or memory is taken for it, as OpenGif does.
const char* FormatName(Format format) {
    switch (format) {
        case Format::Bmp: return "BMP";
        case Format::Png: return "PNG";
        case Format::Jpeg: return "JPEG";
        case Format::Gif:
            return "GIF";
        case Format::Tiff:
            return "TIFF";
        case Format::Webp:
            return "WebP";
        case Format::Ico: return "ICO";
        case Format::Cur: return "CUR";
        case Format::Unknown: break;
    }
    return "unknown";
}

Format Sniff(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is compared first, so a buffer shorter than the magic just fails to match and is
    // not read past its end.
    const auto starts = [&](std::initializer_list<std::uint8_t> magic) {
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0) return Format::Png;
    if (starts({0xFF, 0xD8, 0xFF})) return Format::Jpeg;
    if (starts({'B', 'M'})) return Format::Bmp;
    if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'}))
        return Format::Gif;
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}) || starts({'I', 'I', 43, 0}) ||
        starts({'M', 'M', 0, 43}))
        return Format::Tiff;
    // RIFF also wraps other content, such as WAV sound, so the tag at offset 8, after the 4-byte
    // length, decides.
    if (bytes.size() >= 12 && starts({'R', 'I', 'F', 'F'}) &&
        std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
        return Format::Webp;
    // An icon directory: reserved 0, type 1 (icon) or 2 (cursor), and at least one entry.
    if (bytes.size() >= 6 && bytes[0] == 0 && bytes[1] == 0 && bytes[3] == 0 && (bytes[4] | bytes[5]) != 0) {
        // The type is little-endian and its high byte was tested above: 00 00 01 00 01 00 is an
        // icon with one entry. A count of 0 falls through to Unknown.
        if (bytes[2] == 1) return Format::Ico;
        if (bytes[2] == 2) return Format::Cur;
    }
    return Format::Unknown;
}

std::unique_ptr<Decoder> Decoder::Open(std::span<const std::uint8_t> bytes, std::string& error,
                                       std::string_view fileName) {
    if (bytes.empty()) {
        error = "empty picture file";
        return nullptr;
    }
    // The bytes are passed on as a view. GifDecoder, for one, reads them again in DecodeInto, so
    // they must outlive the decoder.
    switch (Sniff(bytes)) {
        case Format::Png: return detail::OpenPng(bytes, error);
        case Format::Jpeg: return detail::OpenJpeg(bytes, error);
        case Format::Bmp: return detail::OpenBmp(bytes, error);
        case Format::Gif:
            return detail::OpenGif(bytes, error);
        case Format::Tiff:
            return detail::OpenTiff(bytes, error);
        case Format::Webp:
            return detail::OpenWebp(bytes, error);
        case Format::Ico:
        case Format::Cur: return detail::OpenIco(bytes, error);
        case Format::Unknown: break;
    }
    if (const char* unread = UnreadFormatName(bytes, fileName)) {
        error = std::string(unread) +
                " pictures are not read (BMP, PNG, JPEG, GIF, TIFF, WebP, ICO and CUR are)";
        return nullptr;
    }
    error = "not a picture file";
    return nullptr;
}

namespace {

// Rows at a fixed place and pitch in the caller's memory.
class FixedRows final : public RowSink {
public:
    FixedRows(std::uint32_t* first, std::ptrdiff_t pitch) : first_(first), pitch_(pitch) {}
    std::uint32_t* Row(std::int32_t y) override {
        // The pitch counts pixels, not bytes. y is widened before the multiplication, so a large
        // picture does not overflow 32 bits.
        return first_ + static_cast<std::ptrdiff_t>(y) * pitch_;
    }
    std::uint32_t* AllRows(std::ptrdiff_t& pitch) override {
        pitch = pitch_;
        return first_;
    }

private:
    std::uint32_t* first_;
    std::ptrdiff_t pitch_;
};

}  // namespace

bool Decoder::DecodeInto(std::uint32_t* firstRow, std::ptrdiff_t pitch, std::string& error) {
    // The checks come first because FixedRows does none of its own: a null start or a short pitch
    // would reach the decoder as bad row pointers.
    if (!detail::CheckTarget(info_, firstRow, pitch, error)) return false;
    FixedRows rows(firstRow, pitch);
    return DecodeInto(rows, error);
}

GrowingRows::GrowingRows(std::vector<std::uint32_t>& store, std::int32_t width, std::int32_t height)
    : store_(store), width_(static_cast<std::size_t>(width)) {
    store_.clear();
    // Reserves the whole picture up front and may throw std::bad_alloc, which LoadImage catches.
    // The vector belongs to the caller and must outlive this object.
    store_.reserve(width_ * static_cast<std::size_t>(height));
}

std::uint32_t* GrowingRows::Row(std::int32_t y) {
    // With a width of 10, row 2 needs 30 pixels, so asking for it also creates rows 0 and 1,
    // zeroed. y must stay below the height given to the constructor, or the vector may move. A
    // caller that starts at the bottom row gets the full size at once.
    const std::size_t end = (static_cast<std::size_t>(y) + 1) * width_;
    // Within the reserved capacity: no reallocation, so rows handed out earlier stay put.
    if (store_.size() < end) store_.resize(end);
    return store_.data() + static_cast<std::size_t>(y) * width_;
}

namespace detail {

std::optional<std::uint64_t> AvailableMemory() {
    // What the kernel says it could hand out now without swapping, plus free swap.
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    // No answer is not a refusal: CheckSize lets the picture through when the amount is unknown.
    if (!f) return std::nullopt;
    std::uint64_t available = 0, swap = 0;
    bool found = false;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            available = kb * 1024;
            found = true;
        } else if (std::sscanf(line, "SwapFree: %llu kB", &kb) == 1) {
            // A missing swap line counts as no swap, while a missing MemAvailable line makes the
            // whole answer unknown.
            swap = kb * 1024;
        }
    }
    std::fclose(f);
    if (!found) return std::nullopt;
    return available + swap;
}

bool CheckSize(std::int64_t width, std::int64_t height, std::string& error) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width < 1 || height < 1) {
        error = "bad picture size: " + size;
        return false;
    }
    // Both are below 2^32 wherever they come from, so the product fits in 64 bits.
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // Each side is held to INT32_MAX too, since Info stores 32-bit sizes and a long thin picture
    // could pass the pixel limit alone.
    if (width > INT32_MAX || height > INT32_MAX || pixels > kMaxPixels ||
        pixels > SIZE_MAX / sizeof(std::uint32_t)) {
        error = "picture too large: " + size;
        return false;
    }
    // Refused before anything is allocated, rather than failing (or being killed) half-way.
    // (Pictures of up to 64 MB are taken to fit without asking.)
    const std::uint64_t bytes = pixels * sizeof(std::uint32_t);
    // A 4096 x 4096 picture takes exactly 67108864 bytes and is not looked up; 5000 x 4000 takes
    // 80000000 and is.
    const auto memory = bytes > (std::uint64_t{64} << 20) ? AvailableMemory() : std::nullopt;
    if (memory && bytes > *memory) {
        error = "not enough memory for a " + size + " picture";
        return false;
    }
    return true;
}

bool CheckTarget(const Info& info, const std::uint32_t* firstRow, std::ptrdiff_t pitch, std::string& error) {
    if (firstRow == nullptr) {
        error = "no rows to decode into";
        return false;
    }
    // A wider pitch is fine and leaves a gap after each row; a negative one, for rows running
    // upwards, is refused here.
    if (pitch < info.width) {
        error = "row pitch " + std::to_string(pitch) + " is smaller than the width " + std::to_string(info.width);
        return false;
    }
    return true;
}

}  // namespace detail
}  // namespace imaging
