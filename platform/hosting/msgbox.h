#pragma once
// The modal message box.
#include <cstdint>
#include <string>
#include <string_view>

#include "hosting/export.h"

namespace hosting {

constexpr std::int32_t vbOKOnly = 0;
constexpr std::int32_t vbOKCancel = 1;
constexpr std::int32_t vbCritical = 16;
constexpr std::int32_t vbQuestion = 32;
constexpr std::int32_t vbExclamation = 48;
constexpr std::int32_t vbInformation = 64;
constexpr std::int32_t vbOK = 1;
constexpr std::int32_t vbCancel = 2;

// Shows a modal box through the back end and returns the button pressed (vbOK for an OK
// box). An empty title shows the application title. The cursor clip is left as it is: a
// desktop back end frees the cursor while its box is open.
ORVO_HOSTING_API std::int32_t MsgBox(std::string_view prompt, std::int32_t buttons = vbOKOnly,
                                     std::string_view title = "");

// The title of boxes shown without one ("" until the host sets it).
ORVO_HOSTING_API void SetApplicationTitle(std::string title);
ORVO_HOSTING_API const std::string& ApplicationTitle();

}  // namespace hosting
