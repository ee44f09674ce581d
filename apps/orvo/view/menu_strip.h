#pragma once
// The host's menu strip: a thin bar above the viewer. Active (the user left the panorama) it
// offers Resume, Save view as PNG, Quit and Full screen, one of them highlighted (under the
// pointer, or chosen with the arrow keys); inactive it reminds how to reach it.
#include <cstdint>
#include <optional>
#include <string>

#include "backend/backend.h"

namespace orvo {

enum class MenuItem { Resume, SaveView, Quit, FullScreen };

inline constexpr std::int32_t kMenuStripHeight = 24;

class MenuStrip {
public:
    // Draws the strip `width` pixels wide; `note` is shown at its right end.
    backend::Pixels Draw(std::int32_t width, bool active, const std::string& note,
                         std::optional<MenuItem> highlighted = std::nullopt) const;
    // The item at pixel column x of an active strip.
    std::optional<MenuItem> ItemAt(std::int32_t x) const;
    // The item `steps` places after `item` (before it when negative), round the strip.
    static MenuItem Step(MenuItem item, int steps);
};

const char* MenuItemName(MenuItem item);

}  // namespace orvo
