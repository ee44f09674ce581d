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

void Reproject(const imaging::Image& source, const PanoramaLayout& layout, imaging::Image& out) {
    out = imaging::Image{};
    out.width = layout.width;
    out.height = layout.height;
    out.argb = Filled(layout);
    const std::size_t w = static_cast<std::size_t>(layout.sourceWidth);
    const std::size_t outWidth = static_cast<std::size_t>(layout.width);
    for (std::int32_t row = 0; row < layout.height; ++row) {
        const std::optional<double> y = layout.SourceRow(row + 0.5);
        if (!y) continue;
        // Rows are sampled at their centres, half a row below their top edges.
        const double t = std::clamp(*y - 0.5, 0.0, layout.sourceHeight - 1.0);
        const std::size_t above = static_cast<std::size_t>(t);
        const std::size_t below =
            std::min(above + 1, static_cast<std::size_t>(layout.sourceHeight - 1));
        const auto weight = static_cast<std::uint32_t>(std::lround((t - std::floor(t)) * 256));
        const std::uint32_t* a = source.argb.data() + above * w;
        const std::uint32_t* b = source.argb.data() + below * w;
        std::uint32_t* o = out.argb.data() + static_cast<std::size_t>(row) * outWidth;
        for (std::size_t x = 0; x < w; ++x) o[x] = Blend(a[x], b[x], weight);
    }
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
