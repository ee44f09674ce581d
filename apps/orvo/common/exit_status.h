#pragma once
// The exit statuses every orvo command returns.

namespace orvo {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFatal = 1;        // the host could not go on (registration, ...)
inline constexpr int kExitScriptError = 2;  // a bad line or bad arguments

}  // namespace orvo
