#pragma once
// Picture files: BMP, PNG, JPEG, GIF, TIFF, WebP, ICO and CUR in, PNG out.
//
// Decoding is two-phase so that callers can put the pixels wherever they like (a surface's
// rows, a picture object's buffer):
//   1. Decoder::Open(bytes) checks the header and reports the size, format and hot spot.
//      Nothing is allocated for the pixels; a size that is too large or nonsensical fails here.
//   2. DecodeInto(rows, pitch) writes the pixels into memory the caller owns.
//
// Pixels are 32-bit words 0xAARRGGBB (on this little-endian platform: bytes B, G, R, A).
// Formats without alpha give alpha 0xFF. Colours are straight, not premultiplied; no gamma or
// colour-profile correction is applied.
//
// Damage fails rather than giving a partly grey or garbled picture: a JPEG whose compressed
// data ends early or holds bad codes or stray markers, a PNG with a bad checksum in a critical
// chunk or bad compressed data, a BMP or icon whose pixels reach past the end. Run-length BMPs
// may skip pixels on purpose; those get the colour of palette entry 0. A BMP whose alpha mask
// leaves every pixel at alpha 0 is taken as opaque.
//
// ICO and CUR files hold several pictures; the decoder picks the entry with the most pixels
// by the directory's sizes, then the most bits per pixel, then the first listed. Entries are
// PNG streams or DIBs whose AND mask marks transparent pixels (0x00000000); a 32-bit DIB with
// real alpha ignores its mask. CUR files carry a hot spot (clamped into the picture); ICO
// files have none, so theirs is 0, 0. Callers that want an icon's centre as a cursor hot spot
// can tell the format from Info::format.
//
// GIF, TIFF and WebP files may hold several pictures; the first is read (the first frame of
// an animation, the first page of a TIFF). A GIF or animated WebP picture is its logical
// screen, or canvas: what the first frame leaves uncovered is transparent (0x00000000), and so
// are a GIF's pixels of its transparent colour, which keep that colour's RGB as PNG's do.
// TIFFs of 16 bits per sample are scaled to 8 as PNGs are; premultiplied TIFF alpha is
// undone. Orientation tags (TIFF, JPEG's Exif) are not applied.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/export.h"

namespace imaging {

enum class Format { Bmp, Png, Jpeg, Gif, Tiff, Webp, Ico, Cur, Unknown };

// "BMP", "PNG", ... for messages.
ORVO_IMAGING_API const char* FormatName(Format format);

// The format by the file's first bytes, never by its name.
ORVO_IMAGING_API Format Sniff(std::span<const std::uint8_t> bytes);

// The name of a picture format that is not read ("TGA", "PSD", "HEIC", ...) told by the file's
// signature, or for TGA, which has none that is reliable, by the name's extension when no
// signature matched; nullptr when neither says.
ORVO_IMAGING_API const char* UnreadFormatName(std::span<const std::uint8_t> bytes,
                                              std::string_view fileName);

// The largest picture accepted: 2^30 pixels (4 GiB of 32-bit pixels). Width and height must
// each be at least 1, width * height * 4 must also fit in size_t and in the memory available
// when the file is opened.
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 30;

struct Info {
    std::int32_t width = 0;
    std::int32_t height = 0;
    Format format = Format::Unknown;
    bool hasAlpha = false;  // whether any pixel may have alpha other than 0xFF
    std::int32_t hotX = 0;  // cursor hot spot (CUR only), inside the picture
    std::int32_t hotY = 0;
};

// Where a decoder puts its rows. Row(y) is asked for just before row y is written and gives
// memory for info().width pixels; it may be asked again for the same row (interlaced PNGs
// write each row in several passes, BMPs fix alpha afterwards). Rows are asked top to bottom
// within a pass, except that run-length BMPs, which are checked whole first, go bottom-up.
// So a store can grow as the data arrives: a file that lies about its size fails at its
// first missing row, having cost only the rows it really held.
class RowSink {
public:
    virtual std::uint32_t* Row(std::int32_t y) = 0;
    // All of the picture's rows at once, row y at the result + y * pitch (pitch in pixels),
    // for decoders that can only write a whole picture (WebP); nullptr if the sink cannot.
    // The decoder writes every pixel, or fails.
    virtual std::uint32_t* AllRows(std::ptrdiff_t& pitch) {
        pitch = 0;
        return nullptr;
    }

protected:
    ~RowSink() = default;
};

// Rows of a vector that grows as they are asked for: capacity for the whole picture is
// reserved (address space only, nothing is written ahead of the data) and each new row is
// added just before it is decoded. Throws std::bad_alloc when the reservation fails.
class ORVO_IMAGING_API GrowingRows final : public RowSink {
public:
    GrowingRows(std::vector<std::uint32_t>& store, std::int32_t width, std::int32_t height);
    std::uint32_t* Row(std::int32_t y) override;
    // (No AllRows: the store would have to grow to the whole picture before the data showed
    // that it holds it. A WebP is then decoded through libwebp's rows and copied row by row.)

private:
    std::vector<std::uint32_t>& store_;
    std::size_t width_;
};

// Decoders are independent of each other; one decoder is for one thread at a time.
class ORVO_IMAGING_API Decoder {
public:
    // Opens a decoder on `bytes`, which the caller keeps alive and unchanged for the
    // decoder's lifetime. Returns nullptr and a message on failure; bytes of a picture format
    // that is not read get a message naming it, for which the file's name may help (TGA).
    static std::unique_ptr<Decoder> Open(std::span<const std::uint8_t> bytes, std::string& error,
                                         std::string_view fileName = {});

    virtual ~Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    const Info& info() const { return info_; }

    // Writes info().height rows of info().width pixels, the first at firstRow and each next
    // one `pitch` pixels further on (pitch >= width; the words between rows are left alone).
    // Returns false with a message on corrupt or truncated data. The rows may then be partly
    // written: decode into memory that is thrown away on failure. May be called again; each
    // call decodes afresh from the bytes.
    bool DecodeInto(std::uint32_t* firstRow, std::ptrdiff_t pitch, std::string& error);
    // The same into rows the sink hands out.
    virtual bool DecodeInto(RowSink& rows, std::string& error) = 0;

protected:
    explicit Decoder(const Info& info) : info_(info) {}
    Info info_;
};

// A decoded picture: width * height pixels, rows top to bottom, no padding.
struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> argb{};
    std::int32_t hotX = 0;
    std::int32_t hotY = 0;
};

// The largest file ReadFile takes: an uncompressed BMP of kMaxPixels 32-bit pixels and more.
inline constexpr std::uint64_t kMaxFileBytes = kMaxPixels * 4 + (std::uint64_t{1} << 20);

// Reads a whole regular file. Missing and unreadable files, directories, devices, pipes and
// sockets fail at once (a pipe is never waited on) with a message that, like the decoders'
// messages, leaves naming the file to the caller.
ORVO_IMAGING_API bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                               std::string& error);

// Opens a picture file for decoding, with the checks of ReadFile. A PNG is read as it decodes,
// through a small window (each DecodeInto reads it again from the start), so that its bytes
// are never all held; other formats are read whole first. On failure returns nullptr with a
// message and says whether the file could not be read, rather than not being a picture.
ORVO_IMAGING_API std::unique_ptr<Decoder> OpenFile(const std::string& path, std::string& error,
                                                   bool& unreadable);

// Reads, opens and decodes a picture file. `out` is left untouched on failure; the message
// starts with the path.
ORVO_IMAGING_API bool LoadImage(const std::string& path, Image& out, std::string& error);

// Writes 8-bit RGBA PNG, or RGB when every pixel is opaque. The file is written under a
// temporary name and renamed into place, so a failure leaves any earlier file as it was.
ORVO_IMAGING_API bool WritePng(const std::string& path, const Image& image, std::string& error);

}  // namespace imaging
