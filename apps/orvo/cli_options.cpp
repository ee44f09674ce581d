/*
 * Turns the words of a command line into checked numbers for CLI11: a callback on each option
 * parses its text, and a bad value becomes a ValidationError that quotes it. The callbacks write
 * into variables that the caller lends by reference, so these must outlive the parse. ParseWords
 * runs a whole parse and gives back its error as text.
 */
#include "cli_options.h"

#include <algorithm>
#include <charconv>

namespace orvo {

namespace {

bool ParseInt(const std::string& text, std::int32_t& out) {
    const char* end = text.data() + text.size();
    // The number must fill the whole text: "12x" stops short of the end, an empty text fails in
    // `ec`, and a leading space or plus sign is refused too.
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

bool ParseSize(const std::string& text, std::int32_t& w, std::int32_t& h) {
    // The first x splits the text, so "800x600x2" leaves "600x2" for the height, which ParseInt
    // refuses.
    const auto x = text.find_first_of("xX");
    return x != std::string::npos && ParseInt(text.substr(0, x), w) &&
           ParseInt(text.substr(x + 1), h) && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

void AddSizeOption(CLI::App& app, std::int32_t& width, std::int32_t& height,
                   const std::string& what) {
    app.add_option_function<std::string>(
           "--size",
           [&width, &height](const std::string& text) {
               // Parsed into locals so that a refused text leaves the caller's size as it was.
               std::int32_t w = 0, h = 0;
               if (!ParseSize(text, w, h))
                   throw CLI::ValidationError(
                       "--size", "wants WxH with both from 1 to 16384, not '" + text + "'");
               width = w;
               height = h;
           },
           what + " in pixels, WxH (default " + std::to_string(width) + "x" +
               std::to_string(height) + ")")
        ->type_name("WxH");
}

void AddViewOptions(CLI::App& app, std::int32_t& angle, std::optional<std::int32_t>& height) {
    app.add_option_function<std::string>(
           "--angle",
           [&angle](const std::string& text) {
               if (!ParseInt(text, angle))
                   throw CLI::ValidationError("--angle",
                                              "wants whole degrees, not '" + text + "'");
           },
           "the heading to look at, whole degrees")
        ->type_name("DEGREES");
    app.add_option_function<std::string>(
           "--height",
           [&height](const std::string& text) {
               std::int32_t h = 0;
               if (!ParseInt(text, h))
                   throw CLI::ValidationError("--height",
                                              "wants a whole number, not '" + text + "'");
               height = h;
           },
           "the cylinder height (10 to 12000; the control's default is 700)")
        ->type_name("H");
}

std::string ParseWords(CLI::App& app, const std::vector<std::string>& words) {
    // CLI11 takes the words of a vector from the back, so they go in last first.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        return e.what();
    }
    return {};
}

}  // namespace orvo
