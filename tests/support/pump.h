#pragma once
// Pumps the host's message loop until a condition holds, with a time limit.
#include <chrono>
#include <functional>

#include "hosting/message_loop.h"

namespace orvo::testing {

inline bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        hosting::DoEvents();
    }
    return true;
}

}  // namespace orvo::testing
