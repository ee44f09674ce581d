#pragma once
// orvo snapshot: one headless view of a panorama picture, written as a PNG file.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "com/core/dispatch.h"

namespace CLI {
class App;
}

namespace orvo {

struct SnapshotOptions {
    std::string picture;
    std::string output;
    std::int32_t width = 640;
    std::int32_t height = 480;
    std::int32_t angle = 0;
    std::optional<std::int32_t> cylinderHeight;
};

// The command's arguments: `PICTURE -o OUT.png [--size WxH] [--angle DEGREES] [--height H]`.
void AddSnapshotOptions(CLI::App& app, SnapshotOptions& options);

// Reads those arguments; nullopt with a message in `error` for anything else.
std::optional<SnapshotOptions> ParseSnapshotArguments(const std::vector<std::string>& args,
                                                      std::string& error);

// Creates the viewer on a form of the requested size, hands it the picture through a picture
// box, asks for a copy of one frame and writes it. Returns the exit status.
int RunSnapshot(const SnapshotOptions& options, std::ostream& err);

// A headless host's start: keeps the control library registered, installs a headless screen
// that holds a form of width x height, and creates the viewer by ProgID. Throws com::Error.
com::ComPtr<com::IDispatch> CreateHeadlessViewer(std::int32_t width, std::int32_t height);

}  // namespace orvo
