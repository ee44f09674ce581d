#include "common/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {
// The control refuses sites of more pixels than the largest screen holds (8K: 2^25).
constexpr std::int64_t kLargestSitePixels = std::int64_t{1} << 25;
}  // namespace

RECT FourThreeArea(std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1) return RECT{};
    std::int64_t w = width, h = height;
    if (w * 3 > h * 4)
        w = h * 4 / 3;  // bars beside
    else
        h = w * 3 / 4;  // bars above and below
    w = std::max<std::int64_t>(w, 1);
    h = std::max<std::int64_t>(h, 1);
    const auto left = static_cast<std::int32_t>((width - w) / 2);
    const auto top = static_cast<std::int32_t>((height - h) / 2);
    return RECT{left, top, left + static_cast<std::int32_t>(w), top + static_cast<std::int32_t>(h)};
}

SIZE FitArea(std::int32_t width, std::int32_t height, std::int32_t chrome, const RECT& work) {
    const std::int64_t roomW = std::int64_t{work.Right} - work.Left;
    const std::int64_t roomH = std::int64_t{work.Bottom} - work.Top - chrome;
    if (width <= roomW && height <= roomH) return SIZE{width, height};
    const auto w =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(roomW, 1, std::max(1, width)));
    const auto h =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(roomH, 1, std::max(1, height)));
    // A width of whole fours makes the area exactly 4:3, so that the view fills it.
    const RECT area = FourThreeArea(w, h);
    const std::int32_t quarter = (area.Right - area.Left) / 4;
    if (quarter < 1) return SIZE{area.Right - area.Left, area.Bottom - area.Top};
    return SIZE{quarter * 4, quarter * 3};
}

std::optional<RECT> ZoomedSite(const RECT& view, double zoom) {
    if (!(zoom >= 1.0)) return std::nullopt;
    const std::int64_t w = view.Right - view.Left, h = view.Bottom - view.Top;
    // Whole pixels on either side: the site's centre is the view's, to the pixel.
    const auto growX = static_cast<std::int64_t>(std::lround((zoom - 1) * double(w) / 2));
    const auto growY = static_cast<std::int64_t>(std::lround((zoom - 1) * double(h) / 2));
    if ((w + 2 * growX) * (h + 2 * growY) > kLargestSitePixels) return std::nullopt;
    return RECT{static_cast<std::int32_t>(view.Left - growX),
                static_cast<std::int32_t>(view.Top - growY),
                static_cast<std::int32_t>(view.Right + growX),
                static_cast<std::int32_t>(view.Bottom + growY)};
}

double NextZoom(const RECT& view, double zoom, bool up) {
    const std::span<const double> steps(kZoomSteps);
    if (up) {
        for (double step : steps)
            if (step > zoom) return ZoomedSite(view, step) ? step : zoom;
        return zoom;
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < zoom) return *it;
    return zoom;
}

}  // namespace orvo
