#pragma once
// orvo bench: the real viewer, headless, turning through a panorama frame after frame, and
// the figures of its frames as `name value` lines.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace orvo {

struct BenchOptions {
    std::string texture;  // empty: a built-in 8192 x 2048 test panorama
    std::int32_t width = 1280;
    std::int32_t height = 720;
    std::int32_t frames = 300;
    std::int32_t angle = 57;  // about 1 radian
    std::optional<std::int32_t> cylinderHeight;
    std::int32_t pace = 0;  // frames a second, a window's pause after each frame; 0: none
};

// The command's arguments: `[--size WxH] [--texture FILE] [--frames N] [--angle DEGREES] [--height
// H] [--pace HZ]`.
void AddBenchOptions(CLI::App& app, BenchOptions& options);

// Creates the viewer by its ProgID on a form of the requested size, starts its engine, loads
// the texture with LoadTextureFromFile from inside the frame loop, then measures `frames`
// frames while the relative mouse input turns the view a little each frame, paused after each
// frame until the next is due when paced. Prints the figures to `out` and nothing else;
// returns the exit status.
int RunBench(const BenchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace orvo
