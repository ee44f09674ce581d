#pragma once
// The file that the `images` command reads: one image control a line,
//   INDEX LEFT TOP WIDTH HEIGHT [VISIBLE] [POINTER] [ICONFILE]
// positions and sizes in twips, VISIBLE True or False (True when left out), POINTER a mouse
// pointer code (0 when left out), ICONFILE the picture of a custom pointer. Blank lines and
// `#` comments as in scripts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

struct ImageEntry {
    int line = 0;  // in the list file, for messages
    std::int16_t index = 0;
    float left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    std::int16_t pointer = 0;
    std::string iconFile;  // as written; empty when none
};

// Throws ScriptError carrying the list file's line number; indexes must be unique.
std::vector<ImageEntry> ParseImageList(std::string_view text);

}  // namespace orvo
