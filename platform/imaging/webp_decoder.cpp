// WebP through libwebp: lossy and lossless pictures, with or without alpha, and the first frame
// of an animation on its canvas. The demuxer finds the first frame in the container; the
// incremental decoder then decodes it as its data is handed over piece by piece, which gives
// the rows decoded so far for the progress report.
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>

#include "imaging/detail.h"
#include "imaging/row_report.h"

namespace imaging::detail {

namespace {

// The bytes handed to the decoder at a time: at least this many, or a hundredth of the frame.
constexpr std::size_t kMinPieceBytes = std::size_t{4} << 10;

std::string Message(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OK:
            return {};
        case VP8_STATUS_OUT_OF_MEMORY:
            return "out of memory";
        case VP8_STATUS_INVALID_PARAM:
            return "WebP decoder refused its output rows";
        case VP8_STATUS_BITSTREAM_ERROR:
            return "corrupt WebP data";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "unsupported WebP feature";
        case VP8_STATUS_SUSPENDED:
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "truncated WebP data";
        case VP8_STATUS_USER_ABORT:
            break;
    }
    return "corrupt WebP data";
}

// The container parsed and its first frame found; the demuxer points into the bytes.
struct FirstFrame {
    WebPDemuxer* demux = nullptr;
    WebPIterator frame{};
    std::int64_t canvasWidth = 0, canvasHeight = 0;

    FirstFrame() = default;
    FirstFrame(const FirstFrame&) = delete;
    FirstFrame& operator=(const FirstFrame&) = delete;
    ~FirstFrame() {
        if (demux == nullptr) return;
        WebPDemuxReleaseIterator(&frame);
        WebPDemuxDelete(demux);
    }
};

bool FindFirstFrame(Bytes bytes, FirstFrame& first, std::string& error) {
    // The RIFF header's size says where the file should end; a file cut short fails here,
    // before any row is made.
    const std::uint64_t riffEnd = std::uint64_t{U32(bytes, 4)} + 8;
    if (riffEnd > bytes.size()) {
        error = "truncated WebP data: the file holds " + std::to_string(bytes.size()) + " of its " +
                std::to_string(riffEnd) + " bytes";
        return false;
    }
    const WebPData data{bytes.data(), static_cast<std::size_t>(riffEnd)};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    first.demux = WebPDemuxPartial(&data, &state);
    if (first.demux == nullptr || state != WEBP_DEMUX_DONE) {
        error = state == WEBP_DEMUX_PARSE_ERROR || first.demux == nullptr
                    ? "corrupt WebP data: bad container"
                    : "truncated WebP data";
        return false;
    }
    if (!WebPDemuxGetFrame(first.demux, 1, &first.frame) || !first.frame.complete) {
        error = "corrupt WebP data: the file holds no picture";
        return false;
    }
    first.canvasWidth = WebPDemuxGetI(first.demux, WEBP_FF_CANVAS_WIDTH);
    first.canvasHeight = WebPDemuxGetI(first.demux, WEBP_FF_CANVAS_HEIGHT);
    const WebPIterator& f = first.frame;
    if (f.x_offset < 0 || f.y_offset < 0 || f.width < 1 || f.height < 1 ||
        f.x_offset + std::int64_t{f.width} > first.canvasWidth ||
        f.y_offset + std::int64_t{f.height} > first.canvasHeight) {
        error = "corrupt WebP data: the first frame lies outside the canvas";
        return false;
    }
    // The frame's own bitstream must say the size its container says.
    WebPBitstreamFeatures features{};
    const VP8StatusCode status = WebPGetFeatures(f.fragment.bytes, f.fragment.size, &features);
    if (status != VP8_STATUS_OK) {
        error = Message(status);
        return false;
    }
    if (features.width != f.width || features.height != f.height) {
        error = "corrupt WebP data: the frame's size differs from its container's";
        return false;
    }
    return true;
}

// Feeds the frame to the decoder piece by piece, reporting the rows it has so far (counted
// on the canvas) after each piece, and after each calling `rowsDone` with them.
template <typename OnRows>
bool DecodeFrame(WebPIDecoder* decoder, const WebPIterator& frame, RowReport& report,
                 OnRows rowsDone, std::string& error) {
    const std::size_t size = frame.fragment.size;
    const std::size_t piece = std::max(kMinPieceBytes, size / 100);
    for (std::size_t end = std::min(piece, size);; end = std::min(end + piece, size)) {
        const VP8StatusCode status = WebPIUpdate(decoder, frame.fragment.bytes, end);
        int lastY = 0;
        if (WebPIDecGetRGB(decoder, &lastY, nullptr, nullptr, nullptr) != nullptr) {
            rowsDone(lastY);
            report.Rows(frame.y_offset + lastY);
        }
        if (status == VP8_STATUS_OK) return true;
        if (status != VP8_STATUS_SUSPENDED || end == size) {
            error = Message(status);
            return false;
        }
    }
}

class WebpDecoder final : public Decoder {
public:
    WebpDecoder(const Info& info, Bytes bytes) : Decoder(info), bytes_(bytes) {}

    bool DecodeInto(RowSink& rows, std::string& error) override {
        FirstFrame first;
        if (!FindFirstFrame(bytes_, first, error)) return false;
        RowReport report(info_.height);
        std::ptrdiff_t pitch = 0;
        std::uint32_t* all = rows.AllRows(pitch);
        const bool ok = all != nullptr ? IntoAllRows(first.frame, all, pitch, report, error)
                                       : RowByRow(first.frame, rows, report, error);
        if (!ok) return false;
        report.Finish();
        return true;
    }

private:
    // Straight into the sink's rows: the frame where it lies, the canvas around it cleared.
    bool IntoAllRows(const WebPIterator& frame, std::uint32_t* all, std::ptrdiff_t pitch,
                     RowReport& report, std::string& error) const {
        const std::int32_t width = info_.width, height = info_.height;
        const auto row = [&](std::int64_t y) { return all + y * pitch; };
        for (std::int32_t y = 0; y < height; ++y) {
            if (y < frame.y_offset || y >= frame.y_offset + frame.height) {
                std::fill_n(row(y), width, 0u);
            } else {
                std::fill_n(row(y), frame.x_offset, 0u);
                std::fill(row(y) + frame.x_offset + frame.width, row(y) + width, 0u);
            }
        }
        auto* first = reinterpret_cast<std::uint8_t*>(row(frame.y_offset) + frame.x_offset);
        const std::size_t stride = static_cast<std::size_t>(pitch) * 4;
        const std::size_t size = stride * static_cast<std::size_t>(frame.height - 1) +
                                 static_cast<std::size_t>(frame.width) * 4;
        WebPIDecoder* decoder = WebPINewRGB(MODE_BGRA, first, size, static_cast<int>(stride));
        if (decoder == nullptr) {
            error = "out of memory";
            return false;
        }
        const bool ok = DecodeFrame(
            decoder, frame, report, [](int) {}, error);
        WebPIDelete(decoder);
        return ok;
    }

    // Through libwebp's own rows, copied into the sink's as they are decoded.
    bool RowByRow(const WebPIterator& frame, RowSink& rows, RowReport& report,
                  std::string& error) const {
        const std::int32_t width = info_.width;
        WebPIDecoder* decoder = WebPINewRGB(MODE_BGRA, nullptr, 0, 0);
        if (decoder == nullptr) {
            error = "out of memory";
            return false;
        }
        std::int32_t copied = 0;  // rows of the canvas
        const auto clearTo = [&](std::int32_t end) {
            for (; copied < end; ++copied) std::fill_n(rows.Row(copied), width, 0u);
        };
        clearTo(frame.y_offset);
        const auto copyTo = [&](std::int32_t end, const std::uint8_t* decoded, int stride) {
            for (; copied < end; ++copied) {
                std::uint32_t* out = rows.Row(copied);
                const std::int32_t fy = copied - frame.y_offset;
                std::fill_n(out, frame.x_offset, 0u);
                std::memcpy(out + frame.x_offset,
                            decoded + static_cast<std::ptrdiff_t>(fy) * stride,
                            static_cast<std::size_t>(frame.width) * 4);
                std::fill(out + frame.x_offset + frame.width, out + width, 0u);
            }
        };
        const bool ok = DecodeFrame(
            decoder, frame, report,
            [&](int lastY) {
                int stride = 0;
                const std::uint8_t* decoded =
                    WebPIDecGetRGB(decoder, nullptr, nullptr, nullptr, &stride);
                copyTo(frame.y_offset + lastY, decoded, stride);
            },
            error);
        if (ok) clearTo(info_.height);  // the canvas below the frame
        WebPIDelete(decoder);
        return ok;
    }

    Bytes bytes_;
};

}  // namespace

std::unique_ptr<Decoder> OpenWebp(Bytes bytes, std::string& error) {
    FirstFrame first;
    if (!FindFirstFrame(bytes, first, error)) return nullptr;
    if (!CheckSize(first.canvasWidth, first.canvasHeight, error)) return nullptr;
    Info info;
    info.width = static_cast<std::int32_t>(first.canvasWidth);
    info.height = static_cast<std::int32_t>(first.canvasHeight);
    info.format = Format::Webp;
    const WebPIterator& f = first.frame;
    info.hasAlpha = f.has_alpha != 0 || f.width != info.width || f.height != info.height;
    return std::make_unique<WebpDecoder>(info, bytes);
}

}  // namespace imaging::detail
