#pragma once
// The status line under the view: what the user should know now. A message (a saved view, a
// failure, a zoom change) shows for a few seconds; otherwise the title of the hotspot under
// the view centre. The zoom stays at the right end while it is above 1x, and a load in
// progress shows as a bar.
#include <cstdint>
#include <optional>
#include <string>

#include "backend/backend.h"

namespace orvo {

inline constexpr std::int32_t kStatusLineHeight = 20;
inline constexpr double kStatusMessageSeconds = 4;

class StatusLine {
public:
    // Each setter says whether what the line shows changed (and so wants drawing again).
    bool Say(std::string message, double now);
    bool SetHotspot(std::string title);
    bool SetZoom(double zoom);
    // Rows decoded of rows in all, with what is loading; nullopt ends the bar.
    bool SetProgress(std::optional<std::int64_t> done, std::int64_t total, std::string what);
    // Drops a message whose time is up.
    bool Tick(double now);

    // The text on the left (message, or the hotspot's title) and on the right.
    std::string Text() const;
    std::string RightText() const;
    backend::Pixels Draw(std::int32_t width) const;

private:
    std::string message_;
    double messageUntil_ = 0;
    std::string hotspot_;
    double zoom_ = 1;
    std::optional<std::int64_t> done_;
    std::int64_t total_ = 0;
    std::string loading_;
};

// "1.5x", "2x".
std::string ZoomText(double zoom);

}  // namespace orvo
