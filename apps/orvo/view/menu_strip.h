#pragma once
// The host's menu strip: a thin bar above the viewer. Active (the user left the panorama) it
// offers Resume, Save view as PNG and Quit; inactive it reminds how to reach it.
#include <cstdint>
#include <optional>
#include <string>

#include "backend/backend.h"

namespace orvo {

enum class MenuItem { Resume, SaveView, Quit };

inline constexpr std::int32_t kMenuStripHeight = 24;

class MenuStrip {
public:
    // Draws the strip `width` pixels wide; `note` is shown at its right end.
    backend::Pixels Draw(std::int32_t width, bool active, const std::string& note) const;
    // The item at pixel column x of an active strip.
    std::optional<MenuItem> ItemAt(std::int32_t x) const;
};

const char* MenuItemName(MenuItem item);

}  // namespace orvo
