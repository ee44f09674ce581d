#include "backend/sdl/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

namespace backend::sdl {

namespace {

struct Button {
    std::int32_t code;
    const char* text;
};

std::vector<Button> ButtonsFor(std::int32_t style) {
    switch (style & 7) {
        case 1:
            return {{1, "OK"}, {2, "Cancel"}};
        case 2:
            return {{3, "Abort"}, {4, "Retry"}, {5, "Ignore"}};
        case 3:
            return {{6, "Yes"}, {7, "No"}, {2, "Cancel"}};
        case 4:
            return {{6, "Yes"}, {7, "No"}};
        case 5:
            return {{4, "Retry"}, {2, "Cancel"}};
        default:
            return {{1, "OK"}};
    }
}

// What Escape or closing the box answers: Cancel where there is one, else the last button
// (No, Ignore) and OK for a box with only OK.
std::int32_t CancelCode(const std::vector<Button>& buttons) {
    for (const Button& b : buttons)
        if (b.code == 2) return 2;
    return buttons.back().code;
}

}  // namespace

std::int32_t ShowBox(SDL_Window* parent, const MessageBoxRecord& box) {
    const std::vector<Button> buttons = ButtonsFor(box.style);
    const std::size_t chosen =
        std::min<std::size_t>(std::size_t((box.style >> 8) & 3), buttons.size() - 1);
    std::vector<SDL_MessageBoxButtonData> data;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == chosen) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].code == CancelCode(buttons))
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].code, buttons[i].text});
    }
    Uint32 icon = SDL_MESSAGEBOX_INFORMATION;
    switch (box.style & 0x70) {
        case 16:
            icon = SDL_MESSAGEBOX_ERROR;
            break;
        case 48:
            icon = SDL_MESSAGEBOX_WARNING;
            break;
        default:
            break;
    }
    const SDL_MessageBoxData message{
        icon,        parent, box.caption.c_str(), box.text.c_str(), static_cast<int>(data.size()),
        data.data(), nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&message, &pressed) != 0) {
        // No box could be shown: the text still reaches the user, and the answer is the one
        // a user who closed the box would give.
        std::fprintf(stderr, "%s: %s (no message box: %s)\n", box.caption.c_str(), box.text.c_str(),
                     SDL_GetError());
        return CancelCode(buttons);
    }
    // Closing the box by its frame answers -1 in SDL: the cancel button's code here.
    return pressed < 0 ? CancelCode(buttons) : pressed;
}

}  // namespace backend::sdl
