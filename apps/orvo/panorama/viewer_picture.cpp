#include "panorama/viewer_picture.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Blends two pixels channel by channel, `weight` (0 to 256) of the second.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t rb = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight + 0x800080) >> 8;
    const std::uint32_t g = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight + 0x008000) >> 8;
    return 0xFF000000u | (rb & 0xFF00FF) | (g & 0x00FF00);
}

std::vector<std::uint32_t> Filled(const PanoramaLayout& layout) {
    return std::vector<std::uint32_t>(
        static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height),
        0xFF000000u | layout.padColour);
}

}  // namespace

namespace {

// Writes the viewer's rows top to bottom, each as soon as the two source rows it blends are
// there: the rows of an equirectangular picture come from source rows in the same order.
class RowWriter {
public:
    RowWriter(const PanoramaLayout& layout, imaging::Image& out) : layout_(layout), out_(out) {
        out = imaging::Image{};
        out.width = layout.width;
        out.height = layout.height;
        out.argb = Filled(layout);
    }

    // Writes every row still to write whose source rows are all at or above `complete`;
    // rowAt(k) gives source row k's pixels.
    template <class RowAt>
    void WriteUpTo(std::int32_t complete, RowAt rowAt) {
        const auto last = static_cast<std::size_t>(layout_.sourceHeight - 1);
        const std::size_t w = static_cast<std::size_t>(layout_.sourceWidth);
        for (; next_ < layout_.height; ++next_) {
            const std::optional<double> y = layout_.SourceRow(next_ + 0.5);
            if (!y) continue;  // padding
            // Rows are sampled at their centres, half a row below their top edges.
            const double t = std::clamp(*y - 0.5, 0.0, double(last));
            const auto above = static_cast<std::size_t>(t);
            const std::size_t below = std::min(above + 1, last);
            if (static_cast<std::int64_t>(below) > complete) return;
            const auto weight = static_cast<std::uint32_t>(std::lround((t - std::floor(t)) * 256));
            const std::uint32_t* a = rowAt(above);
            const std::uint32_t* b = rowAt(below);
            std::uint32_t* o = out_.argb.data() + static_cast<std::size_t>(next_) * out_.width;
            for (std::size_t x = 0; x < w; ++x) o[x] = Blend(a[x], b[x], weight);
        }
    }

private:
    const PanoramaLayout& layout_;
    imaging::Image& out_;
    std::int32_t next_ = 0;
};

// Source rows kept three at a time while the viewer's rows are written from them. A decoder
// that asks for rows out of order (interlaced, bottom-up or fixed up afterwards) breaks the
// stream, and the picture is then decoded whole.
class StreamedRows final : public imaging::RowSink {
public:
    StreamedRows(const PanoramaLayout& layout, imaging::Image& out)
        : writer_(layout, out),
          width_(static_cast<std::size_t>(layout.sourceWidth)),
          height_(layout.sourceHeight),
          ring_(3 * width_) {}

    std::uint32_t* Row(std::int32_t y) override {
        if (broken_ || y != last_ + 1) {
            broken_ = true;
            if (scratch_.empty()) scratch_.resize(width_);
            return scratch_.data();
        }
        if (y > 0) writer_.WriteUpTo(y - 1, [this](std::size_t k) { return Slot(k); });
        last_ = y;
        return Slot(static_cast<std::size_t>(y));
    }

    // After the decode: false when the rows came out of order.
    bool Finish() {
        if (broken_ || last_ != height_ - 1) return false;
        writer_.WriteUpTo(last_, [this](std::size_t k) { return Slot(k); });
        return true;
    }

private:
    std::uint32_t* Slot(std::size_t k) { return ring_.data() + (k % 3) * width_; }

    RowWriter writer_;
    std::size_t width_;
    std::int32_t height_;
    std::vector<std::uint32_t> ring_, scratch_;
    std::int32_t last_ = -1;
    bool broken_ = false;
};

}  // namespace

void Reproject(const imaging::Image& source, const PanoramaLayout& layout, imaging::Image& out) {
    RowWriter writer(layout, out);
    const std::size_t w = static_cast<std::size_t>(layout.sourceWidth);
    writer.WriteUpTo(layout.sourceHeight - 1,
                     [&](std::size_t k) { return source.argb.data() + k * w; });
}

bool MakeViewerPicture(const std::string& path, const PanoramaLayout& layout, imaging::Image& out,
                       std::string& error) {
    bool unreadable = false;
    std::unique_ptr<imaging::Decoder> decoder = imaging::OpenFile(path, error, unreadable);
    if (!decoder) {
        error = path + ": " + error;
        return false;
    }
    const imaging::Info& info = decoder->info();
    if (info.width != layout.sourceWidth || info.height != layout.sourceHeight) {
        error = path + ": the picture changed while it was read";
        return false;
    }
    try {
        if (layout.projection == Projection::Cylindrical) {
            imaging::Image padded;
            padded.width = layout.width;
            padded.height = layout.height;
            padded.argb = Filled(layout);
            std::uint32_t* first = padded.argb.data() + static_cast<std::size_t>(layout.padTop) *
                                                            static_cast<std::size_t>(layout.width);
            if (!decoder->DecodeInto(first, layout.width, error)) {
                error = path + ": " + error;
                return false;
            }
            // The viewer takes no alpha: a transparent source pixel shows its colour.
            for (std::uint32_t& p : padded.argb) p |= 0xFF000000u;
            out = std::move(padded);
            return true;
        }
        {
            StreamedRows streamed(layout, out);
            if (!decoder->DecodeInto(streamed, error)) {
                error = path + ": " + error;
                return false;
            }
            if (streamed.Finish()) return true;
        }
        imaging::Image source;
        source.width = info.width;
        source.height = info.height;
        imaging::GrowingRows rows(source.argb, info.width, info.height);
        if (!decoder->DecodeInto(rows, error)) {
            error = path + ": " + error;
            return false;
        }
        decoder.reset();
        Reproject(source, layout, out);
        return true;
    } catch (const std::bad_alloc&) {
        error = path + ": not enough memory for a " + std::to_string(layout.width) + " x " +
                std::to_string(layout.height) + " picture";
        return false;
    }
}

}  // namespace orvo
