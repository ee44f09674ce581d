/*
 * Adds the size, angle and height options to a CLI11 app and checks their text. The two
 * whole-number options share a helper that parses the text and hands the value to a `store`
 * function; AddViewOptions supplies stores that write to its caller's variables. Values are stored
 * during the parse, so whatever the callbacks refer to must still be alive then. A bad value
 * raises a ValidationError, which ParseWords returns as text.
 */
#include "common/cli_options.h"

#include <algorithm>
#include <charconv>

namespace orvo {

namespace {

bool ParseInt(const std::string& text, std::int32_t& out) {
    const char* end = text.data() + text.size();
    // For "12x", from_chars sets `out` to 12 before the end check refuses the text, so use the
    // value only when the result is true.
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

bool ParseSize(const std::string& text, std::int32_t& w, std::int32_t& h) {
    const auto x = text.find_first_of("xX");
    // The limits are tested last, on the parsed numbers: "0x600" and "16385x600" fail, "16384x1"
    // passes.
    return x != std::string::npos && ParseInt(text.substr(0, x), w) &&
           ParseInt(text.substr(x + 1), h) && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

CLI::Option* AddSizeOption(CLI::App& app, std::int32_t& width, std::int32_t& height,
                           const std::string& what) {
    // The help text takes its default from the values held at this moment, so they must be set
    // before the option is added.
    return app
        .add_option_function<std::string>(
            "--size",
            [&width, &height](const std::string& text) {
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

namespace {

// An option whose value must be a whole number.
void AddWholeNumberOption(CLI::App& app, const std::string& name, const std::string& unit,
                          const std::string& typeName, std::function<void(std::int32_t)> store,
                          const std::string& what) {
    // The callback keeps its own name, unit and store, since it runs after this function has
    // returned.
    app.add_option_function<std::string>(
           name,
           [name, unit, store = std::move(store)](const std::string& text) {
               std::int32_t v = 0;
               if (!ParseInt(text, v))
                   throw CLI::ValidationError(name, "wants " + unit + ", not '" + text + "'");
               store(v);
           },
           what)
        ->type_name(typeName);
}

}  // namespace

void AddAngleOption(CLI::App& app, std::function<void(std::int32_t)> store,
                    const std::string& what) {
    AddWholeNumberOption(app, "--angle", "whole degrees", "DEGREES", std::move(store), what);
}

void AddHeightOption(CLI::App& app, std::function<void(std::int32_t)> store,
                     const std::string& what) {
    AddWholeNumberOption(app, "--height", "a whole number", "H", std::move(store), what);
}

void AddViewOptions(CLI::App& app, std::int32_t& angle, std::optional<std::int32_t>& height) {
    AddAngleOption(
        app, [&angle](std::int32_t v) { angle = v; }, "the heading to look at, whole degrees");
    // The store runs only when --height is given, so an empty optional stays empty otherwise.
    AddHeightOption(
        app, [&height](std::int32_t v) { height = v; },
        "the cylinder height (10 to 12000; the control's default is 700)");
}

std::string ParseWords(CLI::App& app, const std::vector<std::string>& words) {
    // The parse takes words from the back: "--angle", "90" must go in as "90", "--angle".
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        return e.what();
    }
    return {};
}

}  // namespace orvo
