// DIB headers and pixel rows. Every offset is checked in 64-bit arithmetic against the bytes.
#include "imaging/dib.h"

#include <algorithm>

namespace imaging::detail {

namespace {

// Turns a bitmap header into one uniform description, and the stored pixels into 32-bit rows with
// alpha in the top byte. ParseDibHeader has to run first: it fills the DibHeader whose masks,
// palette and direction the later steps rely on without testing them again. Uncompressed pixels
// are then decoded row by row from the top of the picture. Run-length data goes through WalkRle
// instead, which serves CheckRle as a dry run and DecodeDibPixels as the real decoder. Failures
// return false with a message in `error`, and some rows may have been written by then.
std::string Num(std::uint64_t v) { return std::to_string(v); }

bool IsKnownHeaderSize(std::uint32_t size) {
    // Core (OS/2 1.x), info, info with RGB masks, with RGBA masks, OS/2 2.x, V4, V5.
    return size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// Null for any other code, upon which ParseDibHeader words its message with the number instead.
const char* CompressionName(std::uint32_t c) {
    switch (c) {
        case kJpeg: return "JPEG";
        case kPng: return "PNG";
        default: return nullptr;
    }
}

// One colour channel of a bitfield pixel, scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;  // the channel's largest value, mask >> shift

    explicit Channel(std::uint32_t m) : mask(m) {
        // A zero mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined, so an
        // absent channel keeps shift and max at 0. The mask 0x03E0 gives shift 5 and max 31.
        if (m != 0) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    std::uint32_t Raw(std::uint32_t px) const { return (px & mask) >> shift; }
    std::uint32_t Scaled(std::uint32_t px, std::uint32_t absent) const {
        // Without a mask there is nothing to divide by. The caller passes 0xFF for alpha, which
        // makes the pixel opaque, and 0 for a colour.
        if (max == 0) return absent;
        // Adding max / 2 rounds to the nearest value: in a 5-bit channel 16 gives (4080 + 15) / 31
        // = 132, and 31 gives 255. A mask may be up to 32 bits wide, so the product needs 64 bits.
        return static_cast<std::uint32_t>((std::uint64_t{Raw(px)} * 255 + max / 2) / max);
    }
};

// Run-length encoded 8- and 4-bit data, always stored bottom-up. Without rows the walk only
// checks that the data is whole (runs are stepped over, not expanded), so a file that lies
// about its size fails before any pixel memory is touched. With rows it writes the pixels;
// pixels that the runs skip (by a delta or an early end of line) keep the colour of palette
// entry 0, filled in row by row as the walk reaches them.
bool WalkRle(const DibHeader& h, std::int64_t height, Bytes data, const char* what, RowSink* rows,
             RowReport* report, std::string& error) {
    const std::int64_t width = h.width;
    const bool four = h.compression == kRle4;
    std::int64_t x = 0;
    std::int64_t y = 0;  // counted from the bottom row
    std::size_t p = 0;
    std::int64_t filled = 0;  // rows from the bottom that have their background
    std::int64_t rowY = -1;
    std::uint32_t* row = nullptr;
    // Gives each row below `upTo` its background once. It has to run before the pixels of a row
    // are written, or it would wipe them out. `upTo` is at most height, which keeps the flipped
    // row number from going below 0.
    const auto fillTo = [&](std::int64_t upTo) {
        while (filled < upTo) {
            std::fill_n(rows->Row(static_cast<std::int32_t>(height - 1 - filled)), width,
                        h.palette[0]);
            report->Rows(++filled);
        }
    };
    const auto put = [&](std::uint32_t index) {
        // Literals may run past the right edge; those pixels are dropped, but x still advances.
        if (x < width && y < height) {
            // y never decreases, so a row once left is not visited again and one cached pointer is
            // enough.
            if (y != rowY) {
                fillTo(y + 1);
                row = rows->Row(static_cast<std::int32_t>(height - 1 - y));
                rowY = y;
            }
            row[x] = h.palette[index];
        }
        ++x;
    };
    const auto truncated = [&] {
        error = "truncated " + std::string(what) + " data";
        return false;
    };
    while (y < height) {
        // p only moves past bytes already checked, so the subtraction cannot wrap. Data must close
        // its last row with an end of line or end of bitmap: without one it counts as truncated
        // even if it gave every pixel.
        if (data.size() - p < 2) return truncated();
        const std::uint8_t count = data[p];
        const std::uint8_t code = data[p + 1];
        p += 2;
        if (count > 0) {
            // A run: `count` pixels of one index, or of two alternating 4-bit indices.
            if (!rows) {
                if (x < width) x = std::min<std::int64_t>(x + count, width);
                continue;
            }
            // A run is cut at the right edge and does not wrap into the next row. In 4-bit data
            // the high half comes first: count 5 with code 0x12 gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count && x < width; ++i)
                put(four ? ((i & 1) ? code & 0x0F : code >> 4) : code);
            continue;
        }
        if (code == 0) {  // end of line
            x = 0;
            ++y;
        } else if (code == 1) {  // end of bitmap
            // Stopping early is no error; the rows not reached get their background after the
            // loop.
            break;
        } else if (code == 2) {  // move right and up
            if (data.size() - p < 2) return truncated();
            x += data[p];
            // Both steps are unsigned, so the walk can go right and up but not back. A step past
            // the top row ends the loop.
            y += data[p + 1];
            p += 2;
        } else {  // `code` literal indices, padded to an even number of bytes
            // Codes 0 to 2 are the escapes above, so literal groups start at 3. Five 4-bit indices
            // take 3 bytes and are padded to 4; six 8-bit ones take 6 and need no padding.
            const std::size_t bytes = four ? (code + 1u) / 2u : code;
            const std::size_t padded = (bytes + 1u) & ~std::size_t{1};
            if (data.size() - p < padded) return truncated();
            if (!rows) {
                x += code;
            } else {
                for (int i = 0; i < code; ++i) {
                    const std::uint8_t b = data[p + (four ? static_cast<std::size_t>(i / 2)
                                                          : static_cast<std::size_t>(i))];
                    put(four ? ((i & 1) ? b & 0x0F : b >> 4) : b);
                }
            }
            p += padded;
        }
    }
    if (rows) fillTo(height);
    return true;
}

}  // namespace

// Stops at the first thing that does not fit, so `h` may be half filled on failure. Width and
// height are taken as stored, without a range check.
bool ParseDibHeader(Bytes dib, const char* what, bool alpha32, DibHeader& h, std::string& error) {
    const std::string name(what);
    const auto truncated = [&] {
        error = "truncated " + name + " header";
        return false;
    };
    if (dib.size() < 4) return truncated();
    h = DibHeader{};
    h.headerSize = U32(dib, 0);
    std::uint32_t colorsUsed = 0;
    std::uint64_t entrySize = 4;
    // This header has unsigned 16-bit sizes, 3-byte palette entries and no compression field, so
    // the defaults (uncompressed, bottom-up) stand.
    if (h.headerSize == 12) {
        if (dib.size() < 12) return truncated();
        h.width = U16(dib, 4);
        h.height = U16(dib, 6);
        h.bitCount = U16(dib, 10);
        entrySize = 3;
    } else if (IsKnownHeaderSize(h.headerSize)) {
        if (dib.size() < h.headerSize) return truncated();
        h.width = I32(dib, 4);
        const std::int64_t height = I32(dib, 8);
        h.topDown = height < 0;
        // Negated in 64 bits, because -2147483648 has no positive 32-bit counterpart.
        h.height = height < 0 ? -height : height;
        h.bitCount = U16(dib, 14);
        h.compression = U32(dib, 16);
        colorsUsed = U32(dib, 32);
        // Under a 64-byte header codes 3 and 4 mean other methods than bitfields and JPEG, so they
        // must be caught before the common switch sees them.
        if (h.headerSize == 64 && (h.compression == 3 || h.compression == 4)) {
            error = "unsupported " + name + " compression: OS/2 " + (h.compression == 3 ? "Huffman" : "RLE24");
            return false;
        }
    } else {
        error = "unsupported " + name + " header size " + Num(h.headerSize);
        return false;
    }

    const std::uint16_t bits = h.bitCount;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        // Embedded JPEG and PNG pictures may give a depth of 0; naming the compression tells more
        // than complaining of the depth.
        if (const char* c = CompressionName(h.compression)) {
            error = "unsupported " + name + " compression: embedded " + c;
        } else {
            error = "unsupported " + name + " bit depth " + Num(bits);
        }
        return false;
    }
    bool fits = false;
    switch (h.compression) {
        case kRgb: fits = true; break;
        case kRle8: fits = bits == 8; break;
        case kRle4: fits = bits == 4; break;
        case kBitfields:
        case kAlphaBitfields: fits = bits == 16 || bits == 32; break;
        default:
            if (const char* c = CompressionName(h.compression)) {
                error = "unsupported " + name + " compression: embedded " + c;
            } else {
                error = "unsupported " + name + " compression " + Num(h.compression);
            }
            return false;
    }
    if (!fits) {
        error = "corrupt " + name + " header: compression " + Num(h.compression) + " with " + Num(bits) +
                " bits per pixel";
        return false;
    }
    // WalkRle counts rows from the bottom and does not look at topDown.
    if ((h.compression == kRle8 || h.compression == kRle4) && h.topDown) {
        error = "corrupt " + name + " header: run-length data cannot be top-down";
        return false;
    }

    std::uint64_t pos = h.headerSize;
    if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
        // The 12-byte header always stays uncompressed, so this is the 40-byte one. Three masks
        // move the colour table to offset 52, four to 56.
        if (h.headerSize < 52) {
            // The masks follow a plain info header.
            const std::uint64_t count = h.compression == kAlphaBitfields ? 4 : 3;
            if (dib.size() < pos + 4 * count) return truncated();
            for (std::uint64_t i = 0; i < count; ++i) h.masks[i] = U32(dib, pos + 4 * i);
            pos += 4 * count;
        } else {
            // Here the masks lie inside the header, so pos stays at its end. The alpha mask exists
            // from 56 bytes on; a 52-byte header leaves it 0.
            for (std::size_t i = 0; i < 3; ++i) h.masks[i] = U32(dib, 40 + 4 * i);
            if (h.headerSize >= 56) h.masks[3] = U32(dib, 52);
        }
    } else if (bits == 16) {
        h.masks = {0x7C00, 0x03E0, 0x001F, 0};
    } else if (bits >= 24) {
        h.masks = {0xFF0000, 0x00FF00, 0x0000FF, (bits == 32 && alpha32) ? 0xFF000000u : 0u};
    }

    // The colour table: palette entries for depths up to 8 bits, an optional list otherwise.
    std::uint64_t entries = colorsUsed;
    // Zero colours used means a full table, such as 16 entries for 4 bits.
    if (bits <= 8 && entries == 0) entries = std::uint64_t{1} << bits;
    h.palette.fill(0xFF000000);
    if (bits <= 8) {
        // Entries beyond what the depth can index are not loaded but still count in tableEnd: 300
        // entries at 4 bits load 16 and move tableEnd on by 1200 bytes.
        const std::uint64_t stored = std::min<std::uint64_t>({entries, std::uint64_t{1} << bits, 256});
        if (dib.size() < pos + stored * entrySize) {
            error = "truncated " + name + " colour table";
            return false;
        }
        for (std::uint64_t i = 0; i < stored; ++i) {
            const std::size_t at = pos + i * entrySize;
            h.palette[i] = 0xFF000000u | (std::uint32_t{dib[at + 2]} << 16) | (std::uint32_t{dib[at + 1]} << 8) |
                           dib[at];
        }
    }
    // For depths above 8 bits the list is skipped without checking that it is there, so tableEnd
    // may lie past the end of `dib`.
    h.tableEnd = pos + entries * entrySize;
    return true;
}

bool CheckRle(const DibHeader& header, std::int64_t height, Bytes pixels, const char* what,
              std::string& error) {
    // Null rows and report will do, because WalkRle uses neither when it only steps over the runs.
    return WalkRle(header, height, pixels, what, nullptr, nullptr, error);
}

bool DecodeDibPixels(const DibHeader& h, std::int64_t height, Bytes pixels, const char* what,
                     RowSink& rows, RowReport& report, bool& anyAlpha, std::string& error) {
    anyAlpha = false;
    if (h.compression == kRle8 || h.compression == kRle4)
        return WalkRle(h, height, pixels, what, &rows, &report, error);

    const std::int64_t width = h.width;
    // Width and height must be positive, as the sizes are worked out unsigned. Three pixels of 24
    // bits are 72 bits, rounded up to 12 bytes.
    const std::uint64_t stride = DibStride(width, h.bitCount);
    // Covers the whole picture at once, so the row loop needs no bounds checks. The widest header,
    // 2^31 - 1 pixels of 32 bits, has a stride of 8589934588, which times 2^31 rows still stays
    // below 2^64.
    if (stride * static_cast<std::uint64_t>(height) > pixels.size()) {
        error = "truncated " + std::string(what) + " data";
        return false;
    }
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    // These masks match the output layout, so 32-bit pixels can be taken over without scaling each
    // channel.
    const bool plain = h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF &&
                       (h.masks[3] == 0 || h.masks[3] == 0xFF000000u);
    std::uint32_t alphaBits = 0;
    for (std::int64_t r = 0; r < height; ++r) {
        // Rows are handed out from the top whichever way they are stored; in a bottom-up picture
        // the first one is read from the end of the data.
        const std::uint8_t* src = pixels.data() + (h.topDown ? r : height - 1 - r) * stride;
        std::uint32_t* dst = rows.Row(static_cast<std::int32_t>(r));
        switch (h.bitCount) {
            case 1:
            case 2:
            case 4:
            case 8: {
                const unsigned bits = h.bitCount;
                const unsigned perByte = 8 / bits;
                const unsigned valueMask = (1u << bits) - 1;
                for (std::int64_t x = 0; x < width; ++x) {
                    const unsigned slot = static_cast<unsigned>(x % perByte);
                    // The leftmost pixel sits in the highest bits. At 4 bits x = 3 is slot 1 of
                    // byte 1, shifted by 8 - 8 = 0, the low half.
                    const unsigned index = (src[x / perByte] >> (8 - bits * (slot + 1))) & valueMask;
                    dst[x] = h.palette[index];
                }
                break;
            }
            case 24:  // always B, G, R: there are no 24-bit bitfields
                for (std::int64_t x = 0; x < width; ++x, src += 3)
                    dst[x] = 0xFF000000u | (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[1]} << 8) | src[0];
                break;
            case 16:
            case 32: {
                const unsigned bytes = h.bitCount / 8u;
                if (plain && bytes == 4) {
                    for (std::int64_t x = 0; x < width; ++x, src += 4) {
                        const std::uint32_t px = U32(Bytes(src, 4), 0);
                        if (h.masks[3] != 0) {
                            alphaBits |= px >> 24;
                            dst[x] = px;
                        } else {
                            dst[x] = px | 0xFF000000u;
                        }
                    }
                    break;
                }
                for (std::int64_t x = 0; x < width; ++x, src += bytes) {
                    const std::uint32_t px = bytes == 2 ? std::uint32_t{U16(Bytes(src, 2), 0)} : U32(Bytes(src, 4), 0);
                    // Without an alpha mask Raw gives 0, so such pictures report no alpha although
                    // their pixels come out opaque.
                    alphaBits |= alpha.Raw(px);
                    dst[x] = (alpha.Scaled(px, 0xFF) << 24) | (red.Scaled(px, 0) << 16) | (green.Scaled(px, 0) << 8) |
                             blue.Scaled(px, 0);
                }
                break;
            }
            default: break;  // ParseDibHeader admits no other depth
        }
        report.Rows(r + 1);
    }
    anyAlpha = alphaBits != 0;
    return true;
}

}  // namespace imaging::detail
