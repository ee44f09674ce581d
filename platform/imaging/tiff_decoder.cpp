// TIFF through libtiff, the first picture of the file. The common layouts (grey, palette, RGB
// with or without alpha, 1 to 16 bits per sample, strips or tiles, either planar
// configuration, any of libtiff's compressions) are read as samples and converted here, so
// that alpha stays straight; the rest (CMYK, YCbCr without JPEG, CIE L*a*b*, ...) go through
// libtiff's RGBA reader. libtiff's errors and warnings go to this decode's message, never to
// stderr.
#include "imaging/tiff.h"

namespace imaging::detail {

namespace {

using tiff::Failure;
using tiff::Layout;
using tiff::TiffFile;
using tiff::TiffMessages;

class TiffDecoder final : public Decoder {
public:
    TiffDecoder(const Info& info, Bytes bytes) : Decoder(info), bytes_(bytes) {}

    bool DecodeInto(RowSink& rows, std::string& error) override {
        TiffMessages messages;
        TiffFile file(bytes_, messages);
        Layout layout;
        if (file.get() == nullptr) {
            error = Failure(messages, "corrupt TIFF data");
            return false;
        }
        if (!tiff::ReadLayout(file.get(), layout, error)) return false;
        messages.decoding = true;
        RowReport report(info_.height);
        const bool ok = layout.direct
                            ? tiff::ReadSamples(file.get(), layout, messages, rows, report, error)
                            : tiff::ReadRgba(file.get(), layout, messages, rows, report, error);
        if (!ok) return false;
        report.Finish();
        return true;
    }

private:
    Bytes bytes_;
};

}  // namespace

std::unique_ptr<Decoder> OpenTiff(Bytes bytes, std::string& error) {
    TiffMessages messages;
    TiffFile file(bytes, messages);
    if (file.get() == nullptr) {
        error = Failure(messages, "corrupt TIFF data");
        return nullptr;
    }
    Layout layout;
    if (!tiff::ReadLayout(file.get(), layout, error)) return nullptr;
    if (!CheckSize(layout.width, layout.height, error)) return nullptr;
    Info info;
    info.width = static_cast<std::int32_t>(layout.width);
    info.height = static_cast<std::int32_t>(layout.height);
    info.format = Format::Tiff;
    std::uint16_t extraCount = 0;
    const std::uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(file.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    info.hasAlpha = layout.alpha >= 0 || (!layout.direct && extraCount > 0);
    return std::make_unique<TiffDecoder>(info, bytes);
}

}  // namespace imaging::detail
