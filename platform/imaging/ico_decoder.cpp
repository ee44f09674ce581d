// Icon and cursor files: a directory of pictures, each a PNG stream or a DIB whose stored
// height covers the colour image and the 1-bit AND mask below it.
#include <algorithm>
#include <cstring>

#include "imaging/dib.h"

namespace imaging::detail {

namespace {

// Opening an icon or cursor chooses one directory entry, checks that its data is there and builds
// one of two decoders; pixels are written only later, in DecodeInto. Data that sniffs as PNG goes
// to the PNG decoder, while a DIB is split into colour rows and mask rows. Both are views into the
// caller's bytes, so those must outlive the decoder. The DIB path decodes colour first and applies
// the mask afterwards, relying on the lengths checked at opening.
constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;

// An embedded PNG, decoded by the PNG path, reported as an icon or cursor.
class IconPngDecoder final : public Decoder {
public:
    // The base gets the icon's own info, because the inner decoder's info says PNG and has no hot
    // spot.
    IconPngDecoder(const Info& info, std::unique_ptr<Decoder> png) : Decoder(info), png_(std::move(png)) {}
    bool DecodeInto(RowSink& rows, std::string& error) override {
        return png_->DecodeInto(rows, error);
    }

private:
    std::unique_ptr<Decoder> png_;
};

class IconDibDecoder final : public Decoder {
public:
    IconDibDecoder(const Info& info, const DibHeader& header, Bytes colour, Bytes mask)
        : Decoder(info), header_(header), colour_(colour), mask_(mask) {}

    bool DecodeInto(RowSink& rows, std::string& error) override {
        bool anyAlpha = false;
        RowReport report(info_.height);
        // The height passed is the halved one; header_.height still counts the mask rows. The mask
        // step must follow, as it depends on whether any colour pixel had alpha.
        if (!DecodeDibPixels(header_, info_.height, colour_, "icon", rows, report, anyAlpha, error))
            return false;
        ApplyMask(rows, anyAlpha);
        report.Finish();
        return true;
    }

private:
    void ApplyMask(RowSink& rows, bool anyAlpha) const {
        const std::int32_t w = info_.width, h = info_.height;
        // A 32-bit image with real alpha needs no mask; older ones leave alpha 0 and rely on it.
        if (header_.masks[3] != 0 && anyAlpha) return;
        if (mask_.empty()) {  // only 32-bit images may lack the mask
            // With neither alpha nor mask nothing marks a pixel as transparent, so the whole
            // picture becomes opaque.
            for (std::int32_t y = 0; y < h; ++y) {
                std::uint32_t* row = rows.Row(y);
                for (std::int32_t x = 0; x < w; ++x) row[x] |= 0xFF000000u;
            }
            return;
        }
        const std::uint64_t stride = DibStride(w, 1);
        for (std::int32_t y = 0; y < h; ++y) {
            // Mask rows are stored bottom-up: with h = 32, output row 0 reads stored row 31.
            const std::uint8_t* bits = mask_.data() + static_cast<std::uint64_t>(h - 1 - y) * stride;
            std::uint32_t* row = rows.Row(y);
            for (std::int32_t x = 0; x < w; ++x) {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
                const bool transparent = (bits[x >> 3] >> (7 - (x & 7))) & 1;
                row[x] = transparent ? 0u : (row[x] | 0xFF000000u);
            }
        }
    }

    DibHeader header_;
    Bytes colour_;
    Bytes mask_;
};

struct Entry {
    // Serves only to rank the entries; the reported size comes from the picture's own header.
    std::uint64_t pixels;
    std::uint16_t depth;  // 0 for cursors, whose depth field holds the hot spot
    std::uint16_t hotX, hotY;
    std::uint32_t size, offset;
};

Entry ReadEntry(Bytes bytes, std::size_t index, bool cursor) {
    // The caller must have checked that the directory holds this entry. Index 2 starts at 6 + 2 *
    // 16 = 38.
    const std::size_t at = kDirectorySize + index * kEntrySize;
    // A byte cannot hold 256, so 0 stands for it.
    const std::uint32_t w = bytes[at] ? bytes[at] : 256u;
    const std::uint32_t h = bytes[at + 1] ? bytes[at + 1] : 256u;
    Entry e{};
    e.pixels = std::uint64_t{w} * h;
    e.depth = cursor ? 0 : U16(bytes, at + 6);
    e.hotX = cursor ? U16(bytes, at + 4) : 0;
    e.hotY = cursor ? U16(bytes, at + 6) : 0;
    e.size = U32(bytes, at + 8);
    e.offset = U32(bytes, at + 12);
    return e;
}

}  // namespace

std::unique_ptr<Decoder> OpenIco(Bytes bytes, std::string& error) {
    const bool cursor = Sniff(bytes) == Format::Cur;
    const char* what = cursor ? "cursor" : "icon";
    const std::size_t count = bytes.size() >= kDirectorySize ? U16(bytes, 4) : 0;
    if (count == 0) {
        error = std::string("corrupt ") + what + ": no pictures in the directory";
        return nullptr;
    }
    // The count is 16 bits wide, so this sum stays below 1 MiB and cannot overflow.
    if (bytes.size() < kDirectorySize + count * kEntrySize) {
        error = std::string("truncated ") + what + " directory";
        return nullptr;
    }
    // The largest picture, then the deepest, then the first.
    Entry best = ReadEntry(bytes, 0, cursor);
    // Strict comparisons keep the earlier entry on a tie. Cursors all have depth 0, so for them
    // only the area counts.
    for (std::size_t i = 1; i < count; ++i) {
        const Entry e = ReadEntry(bytes, i, cursor);
        if (e.pixels > best.pixels || (e.pixels == best.pixels && e.depth > best.depth)) best = e;
    }
    // Only the chosen entry is checked, with no fallback to another. The offset test also keeps
    // the subtraction below from wrapping.
    if (best.offset >= bytes.size() || best.size == 0) {
        error = std::string("corrupt ") + what + ": picture data lies outside the file";
        return nullptr;
    }
    // Some writers overstate the last entry's size; what the file holds is what is decoded.
    const Bytes data = bytes.subspan(best.offset, std::min<std::uint64_t>(best.size, bytes.size() - best.offset));

    Info info;
    info.format = cursor ? Format::Cur : Format::Ico;
    // Call this only once info.width and info.height are set. A hot spot of 40 in a picture 32
    // wide becomes 31.
    const auto placeHotSpot = [&] {
        info.hotX = std::min<std::int32_t>(best.hotX, info.width - 1);
        info.hotY = std::min<std::int32_t>(best.hotY, info.height - 1);
    };

    if (Sniff(data) == Format::Png) {
        auto png = OpenPng(data, error);
        if (!png) return nullptr;
        info.width = png->info().width;
        info.height = png->info().height;
        info.hasAlpha = png->info().hasAlpha;
        placeHotSpot();
        return std::make_unique<IconPngDecoder>(info, std::move(png));
    }

    DibHeader header;
    if (!ParseDibHeader(data, what, true, header, error)) return nullptr;
    if (header.compression != kRgb && header.compression != kBitfields && header.compression != kAlphaBitfields) {
        error = std::string("unsupported ") + what + " compression " + std::to_string(header.compression);
        return nullptr;
    }
    if (header.topDown) {
        error = std::string("corrupt ") + what + ": top-down image";
        return nullptr;
    }
    // A 32x32 icon stores 64 here.
    const std::int64_t height = header.height / 2;  // the stored height includes the mask
    if (!CheckSize(header.width, height, error)) return nullptr;
    info.width = static_cast<std::int32_t>(header.width);
    info.height = static_cast<std::int32_t>(height);
    // Even a picture without an alpha channel can get transparent pixels from its mask.
    info.hasAlpha = true;
    placeHotSpot();

    const std::uint64_t colourSize = DibStride(header.width, header.bitCount) * static_cast<std::uint64_t>(height);
    const std::uint64_t maskSize = DibStride(header.width, 1) * static_cast<std::uint64_t>(height);
    // Testing tableEnd first keeps the subtraction from wrapping.
    if (header.tableEnd > data.size() || colourSize > data.size() - header.tableEnd) {
        error = std::string("truncated ") + what + " data";
        return nullptr;
    }
    const Bytes colour = data.subspan(header.tableEnd, colourSize);
    Bytes mask;
    const std::uint64_t maskAt = header.tableEnd + colourSize;
    // A mask that is only partly there counts as missing; a 32-bit picture then goes on with an
    // empty one, which ApplyMask handles.
    if (maskSize <= data.size() - maskAt) {
        mask = data.subspan(maskAt, maskSize);
    } else if (header.bitCount != 32) {
        error = std::string("truncated ") + what + " data: the transparency mask is missing";
        return nullptr;
    }
    return std::make_unique<IconDibDecoder>(info, header, colour, mask);
}

}  // namespace imaging::detail
