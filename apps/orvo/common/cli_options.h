#pragma once
// Options that several orvo commands share, for their CLI11 set-up.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvo {

// --size WxH: both from 1 to 16384 pixels. Returns the option, for more callbacks.
CLI::Option* AddSizeOption(CLI::App& app, std::int32_t& width, std::int32_t& height,
                           const std::string& what);
// --angle DEGREES (whole degrees) and --height H (a whole number): each hands its value to
// `store` when given.
void AddAngleOption(CLI::App& app, std::function<void(std::int32_t)> store,
                    const std::string& what);
void AddHeightOption(CLI::App& app, std::function<void(std::int32_t)> store,
                     const std::string& what);
// Both, for a view: the heading and the cylinder height (left as it is when not given).
void AddViewOptions(CLI::App& app, std::int32_t& angle, std::optional<std::int32_t>& height);

// Parses the words after a command's name with a stand-alone app; "" when they are good,
// else CLI11's message.
std::string ParseWords(CLI::App& app, const std::vector<std::string>& words);

}  // namespace orvo
