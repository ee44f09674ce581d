// PNG through libpng. libpng reports errors by longjmp, so everything between setjmp and the
// library calls is plain C data owned by the caller's frame: no destructor is ever skipped.
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "imaging/detail.h"

namespace imaging::detail {

namespace {

constexpr char kTruncated[] = "truncated PNG data";
// The most libpng may allocate for one ancillary chunk, and how many it may keep.
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;
constexpr png_uint_32 kMaxCachedChunks = 64;
// All that libpng may hold at once; rows of the widest picture take about 1 MB of it.
constexpr std::size_t kMaxWorkingBytes = std::size_t{32} << 20;

// Input and error state for one pass over the stream; trivially destructible.
struct PngRun {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    bool truncated;
    char message[256];
    // What libpng holds now and the most it may hold: its own state, zlib's and a few rows.
    std::size_t held;
    // Filled in by the header pass.
    png_uint_32 width, height;
    int colorType, bitDepth;
    bool hasTrns;
};

void ReadBytes(png_structp png, png_bytep out, size_t n) {
    auto* run = static_cast<PngRun*>(png_get_io_ptr(png));
    if (n > run->size - run->pos) {
        run->truncated = true;
        png_error(png, kTruncated);
    }
    std::memcpy(out, run->data + run->pos, n);
    run->pos += n;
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
bool RunPng(PngRun* run, RowSink* rows) {
    png_structp png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, run, OnError, OnWarning, run, Allocate, Release);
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
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < run->height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(rows->Row(static_cast<std::int32_t>(y))), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::string Failure(const PngRun& run) {
    if (run.truncated) return kTruncated;
    return std::string("corrupt PNG data: ") + run.message;
}

class PngDecoder final : public Decoder {
public:
    PngDecoder(const Info& info, Bytes bytes) : Decoder(info), bytes_(bytes) {}

    bool DecodeInto(RowSink& rows, std::string& error) override {
        PngRun run{};
        run.data = bytes_.data();
        run.size = bytes_.size();
        if (!RunPng(&run, &rows)) {
            error = Failure(run);
            return false;
        }
        return true;
    }

private:
    Bytes bytes_;
};

}  // namespace

std::unique_ptr<Decoder> OpenPng(Bytes bytes, std::string& error) {
    PngRun run{};
    run.data = bytes.data();
    run.size = bytes.size();
    if (!RunPng(&run, nullptr)) {
        error = Failure(run);
        return nullptr;
    }
    if (!CheckSize(run.width, run.height, error)) return nullptr;
    Info info;
    info.width = static_cast<std::int32_t>(run.width);
    info.height = static_cast<std::int32_t>(run.height);
    info.format = Format::Png;
    info.hasAlpha = (run.colorType & PNG_COLOR_MASK_ALPHA) != 0 || run.hasTrns;
    return std::make_unique<PngDecoder>(info, bytes);
}

}  // namespace imaging::detail
