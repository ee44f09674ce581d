#pragma once
// JSON for files people write by hand: as nlohmann reads it, but with the nesting bounded
// before it is parsed (so that nothing recurses deeper than kMaxJsonDepth on it later) and with
// a member given twice in one object refused rather than the last one kept.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvo {

inline constexpr std::size_t kMaxJsonDepth = 64;

// What is wrong and where: "line L, column C" for the text, a member path such as
// scenes.hall.hotSpots[2] for the content.
class JsonTextError : public std::runtime_error {
public:
    JsonTextError(std::string place, const std::string& what)
        : std::runtime_error(what), place_(std::move(place)) {}
    const std::string& place() const { return place_; }

private:
    std::string place_;
};

nlohmann::json ParseStrictJson(std::string_view text);

// Where byte `offset` of `text` stands, as "line L, column C" (both from 1).
std::string LineAndColumn(std::string_view text, std::size_t offset);

// A value for a message: a short scalar as JSON has it, else what kind of value it is; never the
// whole of a large or deep value.
std::string ShowJson(const nlohmann::json& value);

// Whether the text holds a control character (below U+0020, U+007F, or U+0080 to U+009F).
bool HasControlCharacter(std::string_view text);

}  // namespace orvo
