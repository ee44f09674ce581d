#pragma once
// The debugger's output channel, as the platform's OutputDebugString: text written here goes
// to whoever listens (a debugger, the script container) and nowhere otherwise.
#include <functional>
#include <string_view>

#include "hosting/export.h"

namespace hosting {

ORVO_HOSTING_API void OutputDebugText(std::string_view text);
// The listener; nullptr for none.
ORVO_HOSTING_API void SetDebugOutputObserver(std::function<void(std::string_view)> observer);

}  // namespace hosting
