// BMP files: a 14-byte file header, then a DIB. The file header's total size is often wrong
// in the wild and is not trusted; the pixel offset is.
#include "imaging/dib.h"

namespace imaging::detail {

namespace {

constexpr std::size_t kFileHeaderSize = 14;

class BmpDecoder final : public Decoder {
public:
    BmpDecoder(const Info& info, Bytes bytes, const DibHeader& header, std::uint64_t pixelOffset)
        : Decoder(info), bytes_(bytes), header_(header), pixelOffset_(pixelOffset) {}

    bool DecodeInto(RowSink& rows, std::string& error) override {
        bool anyAlpha = false;
        RowReport report(info_.height);
        if (!DecodeDibPixels(header_, info_.height, bytes_.subspan(pixelOffset_), "BMP", rows,
                             report, anyAlpha, error))
            return false;
        // Many writers declare an alpha mask and leave every alpha at 0; such a file is
        // meant opaque, not invisible.
        if (header_.masks[3] != 0 && !anyAlpha) {
            for (std::int32_t y = 0; y < info_.height; ++y) {
                std::uint32_t* row = rows.Row(y);
                for (std::int32_t x = 0; x < info_.width; ++x) row[x] |= 0xFF000000u;
            }
        }
        report.Finish();
        return true;
    }

private:
    Bytes bytes_;
    DibHeader header_;
    std::uint64_t pixelOffset_;
};

}  // namespace

std::unique_ptr<Decoder> OpenBmp(Bytes bytes, std::string& error) {
    if (bytes.size() < kFileHeaderSize + 4) {
        error = "truncated BMP header";
        return nullptr;
    }
    DibHeader header;
    if (!ParseDibHeader(bytes.subspan(kFileHeaderSize), "BMP", false, header, error)) return nullptr;
    if (!CheckSize(header.width, header.height, error)) return nullptr;

    const std::uint64_t offset = U32(bytes, 10);
    if (offset >= bytes.size()) {
        error = "corrupt BMP: pixel data offset " + std::to_string(offset) + " is past the end of the file (" +
                std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }
    const bool rle = header.compression == kRle8 || header.compression == kRle4;
    if (rle) {
        // A few bytes of runs can make a huge picture: the data is checked whole before any
        // row is made, so that a file cut short costs nothing.
        if (!CheckRle(header, header.height, bytes.subspan(offset), "BMP", error)) return nullptr;
    } else {
        const std::uint64_t need = DibStride(header.width, header.bitCount) * static_cast<std::uint64_t>(header.height);
        if (need > bytes.size() - offset) {
            error = "truncated BMP data: " + std::to_string(need) + " bytes of pixels needed, " +
                    std::to_string(bytes.size() - offset) + " present";
            return nullptr;
        }
    }
    Info info;
    info.width = static_cast<std::int32_t>(header.width);
    info.height = static_cast<std::int32_t>(header.height);
    info.format = Format::Bmp;
    info.hasAlpha = header.masks[3] != 0;
    return std::make_unique<BmpDecoder>(info, bytes, header, offset);
}

}  // namespace imaging::detail
