/*
 * Keeps one listener in a function-local static, built on first use, and passes it the text
 * written; setting another replaces it.
 */
#include "hosting/debug_output.h"

namespace hosting {

namespace {
std::function<void(std::string_view)>& Observer() {
    static std::function<void(std::string_view)> observer;
    return observer;
}
}  // namespace

void OutputDebugText(std::string_view text) {
    if (auto observer = Observer()) observer(text);  // the listener may replace itself
}

void SetDebugOutputObserver(std::function<void(std::string_view)> observer) {
    Observer() = std::move(observer);
}

}  // namespace hosting
