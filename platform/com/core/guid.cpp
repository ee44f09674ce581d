/*
 * Converts identifiers to and from their text form. Parse gathers sixteen bytes in text order and
 * then builds the integer fields by shifting, so the result doesn't depend on the machine's byte
 * order.
 */
#include "com/core/guid.h"

#include <cstdio>

namespace com {

std::string GUID::ToString() const {
    // The text takes 38 characters and the terminator one more.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1,
                  data2, data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5],
                  data4[6], data4[7]);
    return buf;
}

std::optional<GUID> GUID::Parse(std::string_view text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    // A single unmatched brace leaves 37 characters and is rejected here.
    if (text.size() != 36) return std::nullopt;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::uint8_t bytes[16];
    std::size_t b = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        // Each group between dashes has an even number of digits, so a pair starts at index 34 at
        // the latest and i + 1 stays within the 36 characters.
        int hi = hex(text[i]), lo = hex(text[i + 1]);
        if (hi < 0 || lo < 0 || b >= 16) return std::nullopt;
        bytes[b++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    if (b != 16) return std::nullopt;
    GUID g;
    // Widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit a signed
    // int. "01020304" becomes 0x01020304.
    g.data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
              (std::uint32_t(bytes[2]) << 8) | bytes[3];
    g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) g.data4[std::size_t(i)] = bytes[8 + i];
    return g;
}

}  // namespace com
