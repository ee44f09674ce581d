/*
 * Draws a horizontal menu strip into a pixel buffer and maps positions and key steps back to
 * items. Drawing and hit testing share SpanOf, so a click lands on the box that was painted.
 */
#include "view/menu_strip.h"

#include <algorithm>

#include "view/tiny_font.h"

namespace orvo {

namespace {

constexpr int kScale = 2;
constexpr int kPad = 12;
// This order is both the left-to-right layout and the cycle that Step follows.
constexpr MenuItem kItems[] = {MenuItem::Resume, MenuItem::SaveView, MenuItem::Quit,
                               MenuItem::FullScreen};

// Left edge and width of each item's box.
struct Span {
    int left, width;
};

// A label 100 pixels wide gets a box of 124, from 4 to 128, and the next box starts at 132. The
// loop ends only at i, so i must be a valid index of kItems.
Span SpanOf(std::size_t i) {
    int x = 4;
    for (std::size_t k = 0;; ++k) {
        const int w = TextWidth(MenuItemName(kItems[k]), kScale) + 2 * kPad;
        if (k == i) return Span{x, w};
        x += w + 4;
    }
}

// Clipped to the buffer, so boxes may run past a narrow strip.
void Fill(backend::Pixels& p, int x, int y, int w, int h, std::uint32_t c) {
    for (int yy = std::max(0, y); yy < std::min(p.height, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(p.width, x + w); ++xx) p.at(xx, yy) = c;
}

}  // namespace

const char* MenuItemName(MenuItem item) {
    switch (item) {
        case MenuItem::Resume:
            return "Resume";
        case MenuItem::SaveView:
            return "Save view as PNG";
        case MenuItem::Quit:
            return "Quit";
        case MenuItem::FullScreen:
            return "Full screen";
    }
    return "";
}

backend::Pixels MenuStrip::Draw(std::int32_t width, bool active, const std::string& note,
                                std::optional<MenuItem> highlighted) const {
    backend::Pixels p(std::max(width, 1), kMenuStripHeight, active ? 0x20324A : 0x2A2A2A);
    const int textTop = (kMenuStripHeight - 7 * kScale) / 2;
    for (std::size_t i = 0; i < std::size(kItems); ++i) {
        const Span s = SpanOf(i);
        if (active)
            Fill(p, s.left, 2, s.width, kMenuStripHeight - 4,
                 highlighted == kItems[i] ? 0x6FA8E8 : 0x3D6FB0);
        DrawText(p, s.left + kPad, textTop, MenuItemName(kItems[i]), kScale,
                 active ? 0xFFFFFF : 0x6A6A6A);
    }
    const int noteX = width - 8 - TextWidth(note, kScale);
    const Span last = SpanOf(std::size(kItems) - 1);
    // The note is right-aligned and left out when it would come within 8 pixels of the last item.
    if (noteX > last.left + last.width + 8)
        DrawText(p, noteX, textTop, note, kScale, active ? 0xD8E4F4 : 0xB0B0B0);
    return p;
}

MenuItem MenuStrip::Step(MenuItem item, int steps) {
    const int n = static_cast<int>(std::size(kItems));
    // The search has no end test: item must be in kItems.
    int at = 0;
    while (kItems[at] != item) ++at;
    // Adding n handles negative remainders: one step back from index 0 gives -1, then 3, the last
    // item.
    return kItems[((at + steps) % n + n) % n];
}

std::optional<MenuItem> MenuStrip::ItemAt(std::int32_t x) const {
    for (std::size_t i = 0; i < std::size(kItems); ++i) {
        const Span s = SpanOf(i);
        // The right edge is exclusive, and the gaps between boxes belong to no item.
        if (x >= s.left && x < s.left + s.width) return kItems[i];
    }
    return std::nullopt;
}

}  // namespace orvo
