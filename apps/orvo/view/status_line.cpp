/*
 * Holds what the line under the view has to say and paints it into a picture. Setters only store
 * values and report whether to redraw; the caller then calls Draw, which changes no state. On the
 * left a load comes before a message, and a message before the hotspot's title. The clock is the
 * caller's, so a message that is not replaced stays until Tick runs at or after its deadline.
 */
#include "view/status_line.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "view/tiny_font.h"

namespace orvo {

namespace {
constexpr int kScale = 2;
constexpr std::uint32_t kBack = 0x1E1E1E, kText = 0xE0E0E0, kDim = 0x9A9A9A;
constexpr std::uint32_t kBarBack = 0x3A3A3A, kBar = 0x3D8FE0;

// The text cut to `room` pixels, its end marked: the font wraps what passes the edge.
std::string Fit(std::string text, int room) {
    if (TextWidth(text, kScale) <= room) return text;
    const int each = (kGlyphWidth + 1) * kScale;
    // Two cells go to the dots: at 12 pixels a cell, a room of 100 holds 8, so 6 letters stay. A
    // negative room keeps none.
    const int keep = std::max(0, room / each - 2);
    text.resize(std::size_t(keep));
    return text + "..";
}
}  // namespace

std::string ZoomText(double zoom) {
    char text[16];
    std::snprintf(text, sizeof text, "%gx", zoom);
    return text;
}

bool StatusLine::Say(std::string message, double now) {
    // The deadline moves even when the text is the same: said at 10 and again at 12, it lasts
    // until 16 without a redraw.
    messageUntil_ = now + kStatusMessageSeconds;
    if (message == message_) return false;
    message_ = std::move(message);
    return true;
}

bool StatusLine::SetHotspot(std::string title) {
    if (title == hotspot_) return false;
    hotspot_ = std::move(title);
    // A message hides the title; the redraw after Tick clears the message brings it up.
    return message_.empty();
}

bool StatusLine::SetZoom(double zoom) {
    if (zoom == zoom_) return false;
    zoom_ = zoom;
    return true;
}

bool StatusLine::SetProgress(std::optional<std::int64_t> done, std::int64_t total,
                             std::string what) {
    const bool changed = done != done_ || total != total_ || what != loading_;
    done_ = done;
    total_ = total;
    loading_ = std::move(what);
    return changed;
}

bool StatusLine::Tick(double now) {
    if (message_.empty() || now < messageUntil_) return false;
    message_.clear();
    return true;
}

std::string StatusLine::Text() const {
    if (done_) return "loading " + loading_;
    return message_.empty() ? hotspot_ : message_;
}

std::string StatusLine::RightText() const { return zoom_ > 1 ? "zoom " + ZoomText(zoom_) : ""; }

backend::Pixels StatusLine::Draw(std::int32_t width) const {
    backend::Pixels p(std::max(width, 1), kStatusLineHeight, kBack);
    const int textTop = (kStatusLineHeight - kGlyphHeight * kScale) / 2;
    const std::string right = RightText();
    const int rightX = p.width - 8 - TextWidth(right, kScale);
    const std::string left = Fit(Text(), (right.empty() ? p.width : rightX) - 24);
    int leftEnd = 8 + TextWidth(left, kScale);
    DrawText(p, 8, textTop, left, kScale, kText);
    if (done_ && total_ > 0) {
        // The bar takes the room between the text and the zoom.
        const int x0 = leftEnd + 12, x1 = (right.empty() ? p.width : rightX) - 12;
        if (x1 - x0 > 20) {
            const int y0 = 5, y1 = kStatusLineHeight - 5;
            // With 250 of 1000 rows done, a 100 pixel bar fills 25; the clamp keeps a count past
            // the total inside the bar.
            const int filled =
                x0 + int((x1 - x0) * std::clamp<double>(double(*done_) / double(total_), 0, 1));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) p.at(x, y) = x < filled ? kBar : kBarBack;
            leftEnd = x1;
        }
    }
    if (!right.empty() && rightX > leftEnd + 8) DrawText(p, rightX, textTop, right, kScale, kDim);
    return p;
}

}  // namespace orvo
