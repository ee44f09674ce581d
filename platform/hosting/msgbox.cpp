/*
 * Shows message boxes through the back end, filling in the stored application title when the
 * caller gives none. The call returns the back end's answer unchanged.
 */
#include "hosting/msgbox.h"

#include "backend/backend.h"

namespace hosting {

namespace {
std::string& Title() {
    static std::string title;
    return title;
}
}  // namespace

void SetApplicationTitle(std::string title) { Title() = std::move(title); }
// A reference to the stored title, so it shows later changes.
const std::string& ApplicationTitle() { return Title(); }

std::int32_t MsgBox(std::string_view prompt, std::int32_t buttons, std::string_view title) {
    backend::MessageBoxRecord box;
    box.caption = title.empty() ? Title() : std::string(title);
    box.text = std::string(prompt);
    box.style = buttons;
    return backend::Current().ShowMessageBox(box);
}

}  // namespace hosting
