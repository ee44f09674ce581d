// PNG through libpng. libpng reports errors by longjmp, so everything between setjmp and the
// library calls is plain C data owned by the caller's frame: no destructor is ever skipped.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imaging/detail.h"
#include "imaging/row_report.h"

namespace imaging::detail {

namespace {

constexpr char kTruncated[] = "truncated PNG data";
// The most libpng may allocate for one ancillary chunk, and how many it may keep.
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;
constexpr png_uint_32 kMaxCachedChunks = 64;
// All that libpng may hold at once; rows of the widest picture take about 1 MB of it.
constexpr std::size_t kMaxWorkingBytes = std::size_t{32} << 20;
// How much of a file is held at a time while it is read as it decodes.
constexpr std::size_t kFileWindowBytes = std::size_t{256} << 10;

// Input and error state for one pass over the stream; trivially destructible.
struct PngRun {
    const std::uint8_t* data;  // the whole stream in memory, or the window over a file
    std::size_t size;          // of the whole stream
    std::size_t pos;
    // A file read through a window as libpng asks (fd < 0: the stream is in memory).
    int fd;
    std::size_t windowCapacity, windowStart, windowEnd;
    bool truncated;
    char message[256];
    // What libpng holds now and the most it may hold: its own state, zlib's and a few rows.
    std::size_t held;
    // Filled in by the header pass.
    png_uint_32 width, height;
    int colorType, bitDepth;
    bool hasTrns;
};

[[noreturn]] void Truncated(png_structp png, PngRun* run) {
    run->truncated = true;
    png_error(png, kTruncated);
}

void ReadBytes(png_structp png, png_bytep out, size_t n) {
    auto* run = static_cast<PngRun*>(png_get_io_ptr(png));
    if (n > run->size - run->pos) Truncated(png, run);
    if (run->fd < 0) {
        std::memcpy(out, run->data + run->pos, n);
        run->pos += n;
        return;
    }
    while (n > 0) {
        if (run->pos < run->windowStart || run->pos >= run->windowEnd) {
            // The window moves on: only it is held, never the whole file.
            ssize_t got;
            do {
                got = ::pread(run->fd, const_cast<std::uint8_t*>(run->data), run->windowCapacity,
                              static_cast<off_t>(run->pos));
            } while (got < 0 && errno == EINTR);
            if (got <= 0) Truncated(png, run);  // the file shrank since it was opened
            run->windowStart = run->pos;
            run->windowEnd = run->pos + static_cast<std::size_t>(got);
        }
        const std::size_t take = std::min(n, run->windowEnd - run->pos);
        std::memcpy(out, run->data + (run->pos - run->windowStart), take);
        out += take;
        run->pos += take;
        n -= take;
    }
}

void OnError(png_structp png, png_const_charp message) {
    auto* run = static_cast<PngRun*>(png_get_error_ptr(png));
    std::snprintf(run->message, sizeof run->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // ancillary trouble does not stop a picture

// libpng's memory, counted against kMaxWorkingBytes: whatever a file says, the decoder's own
// working set stays small (a refused allocation is a clean "out of memory" error).
struct Block {
    std::size_t size;
    alignas(std::max_align_t) unsigned char data[1];
};

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
    auto* run = static_cast<PngRun*>(png_get_mem_ptr(png));
    if (size > kMaxWorkingBytes - run->held) return nullptr;
    void* raw = std::malloc(offsetof(Block, data) + size);
    if (raw == nullptr) return nullptr;
    auto* block = static_cast<Block*>(raw);
    block->size = size;
    run->held += size;
    return block->data;
}

void Release(png_structp png, png_voidp p) {
    if (p == nullptr) return;
    auto* run = static_cast<PngRun*>(png_get_mem_ptr(png));
    auto* block = reinterpret_cast<Block*>(static_cast<unsigned char*>(p) - offsetof(Block, data));
    run->held -= block->size;
    std::free(block);
}

// Reads the header, and with rows also the pixels. Returns false with run->message set.
bool RunPng(PngRun* run, RowSink* rows, RowReport* report) {
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, run, OnError, OnWarning, run,
                                               Allocate, Release);
    if (png == nullptr) {
        std::snprintf(run->message, sizeof run->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(run->message, sizeof run->message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, run, ReadBytes);
#ifdef ORVO_IMAGING_FUZZING
    // Mutated chunks would almost all stop at their checksums; let them through to the data.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    // The size is checked against this library's own limit once the header is in.
    png_set_user_limits(png, static_cast<png_uint_32>(kMaxPixels), static_cast<png_uint_32>(kMaxPixels));
    // Only IHDR, PLTE, tRNS, IDAT and IEND matter here. Every other chunk (text, sPLT, ICC
    // profiles, ...) is skipped through a small buffer, so a length field that lies costs
    // nothing beyond the bytes the file holds; the limits guard whatever libpng still keeps.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_read_info(png, info);
    run->width = png_get_image_width(png, info);
    run->height = png_get_image_height(png, info);
    run->colorType = png_get_color_type(png, info);
    run->bitDepth = png_get_bit_depth(png, info);
    run->hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (rows == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }

    // Every colour type and depth becomes 8-bit B, G, R, A bytes.
    if (run->colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (run->colorType == PNG_COLOR_TYPE_GRAY && run->bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (run->hasTrns) png_set_tRNS_to_alpha(png);
    if (run->bitDepth == 16) png_set_scale_16(png);
    if ((run->colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if ((run->colorType & PNG_COLOR_MASK_ALPHA) == 0 && !run->hasTrns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(run->width) * 4) png_error(png, "unexpected row layout");

    // Each interlace pass fills in its own pixels of the same rows.
    const double rowsInAll = static_cast<double>(passes) * run->height;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < run->height; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(rows->Row(static_cast<std::int32_t>(y))),
                         nullptr);
            report->Share((static_cast<double>(pass) * run->height + y + 1) / rowsInAll);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::string Failure(const PngRun& run) {
    if (run.truncated) return kTruncated;
    return std::string("corrupt PNG data: ") + run.message;
}

// Where a pass reads the stream from: bytes in memory, or a file through a window.
struct PngStream {
    Bytes bytes;
    std::shared_ptr<FileHandle> file;
    std::vector<std::uint8_t>* window = nullptr;

    PngRun Start() const {
        PngRun run{};
        run.fd = -1;
        if (file) {
            run.fd = file->fd;
            run.size = file->size;
            run.data = window->data();
            run.windowCapacity = window->size();
        } else {
            run.data = bytes.data();
            run.size = bytes.size();
        }
        return run;
    }
};

class PngDecoder final : public Decoder {
public:
    PngDecoder(const Info& info, PngStream stream, std::vector<std::uint8_t> window)
        : Decoder(info), stream_(std::move(stream)), window_(std::move(window)) {
        stream_.window = &window_;
    }

    bool DecodeInto(RowSink& rows, std::string& error) override {
        PngRun run = stream_.Start();
        RowReport report(info_.height);
        if (!RunPng(&run, &rows, &report)) {
            error = Failure(run);
            return false;
        }
        report.Finish();
        return true;
    }

private:
    PngStream stream_;
    std::vector<std::uint8_t> window_;
};

std::unique_ptr<Decoder> Open(PngStream stream, std::vector<std::uint8_t> window,
                              std::string& error) {
    stream.window = &window;
    PngRun run = stream.Start();
    if (!RunPng(&run, nullptr, nullptr)) {
        error = Failure(run);
        return nullptr;
    }
    if (!CheckSize(run.width, run.height, error)) return nullptr;
    Info info;
    info.width = static_cast<std::int32_t>(run.width);
    info.height = static_cast<std::int32_t>(run.height);
    info.format = Format::Png;
    info.hasAlpha = (run.colorType & PNG_COLOR_MASK_ALPHA) != 0 || run.hasTrns;
    return std::make_unique<PngDecoder>(info, std::move(stream), std::move(window));
}

}  // namespace

std::unique_ptr<Decoder> OpenPng(Bytes bytes, std::string& error) {
    return Open(PngStream{bytes, {}}, {}, error);
}

std::unique_ptr<Decoder> OpenPngFile(std::shared_ptr<FileHandle> file, std::string& error) {
    try {
        std::vector<std::uint8_t> window(kFileWindowBytes);
        return Open(PngStream{{}, std::move(file)}, std::move(window), error);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return nullptr;
    }
}

}  // namespace imaging::detail
