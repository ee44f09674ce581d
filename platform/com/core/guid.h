#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "com/export.h"

namespace com {

// A 128-bit identifier, written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
struct ORVO_COM_API GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    auto operator<=>(const GUID&) const = default;

    std::string ToString() const;  // upper case, with braces
    static std::optional<GUID> Parse(std::string_view text);  // with or without braces
};

using IID = GUID;
using CLSID = GUID;

constexpr GUID GUID_NULL{};

}  // namespace com
