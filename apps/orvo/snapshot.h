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
    std::string picture;  // a picture, or a tour (.json) of either kind
    std::string output;
    std::int32_t width = 640;
    std::int32_t height = 480;
    std::optional<std::int32_t> angle;           // instead of the panorama's first heading
    std::optional<std::int32_t> cylinderHeight;  // instead of the panorama's geometry's
    std::string panorama;                        // of a tour: its name; "" for the first
    double zoom = 1.0;  // the middle of a view this many times larger, as orvo view zooms
};

// The command's arguments: `FILE -o OUT.png [--size WxH] [--angle DEGREES] [--height H]
// [--panorama NAME]`.
void AddSnapshotOptions(CLI::App& app, SnapshotOptions& options);

// Reads those arguments; nullopt with a message in `error` for anything else.
std::optional<SnapshotOptions> ParseSnapshotArguments(const std::vector<std::string>& args,
                                                      std::string& error);

// Plans the panorama as orvo view does (its picture padded or reprojected, its height and first
// heading), creates the viewer on a form of the requested size, hands it the picture through a
// picture box, asks for a copy of one frame and writes it. Returns the exit status: 1 when a
// picture cannot be shown, 2 for a bad tour.
int RunSnapshot(const SnapshotOptions& options, std::ostream& err);

// A headless host's start: keeps the control library registered, installs a headless screen
// that holds a form of width x height, and creates the viewer by ProgID. Throws com::Error.
com::ComPtr<com::IDispatch> CreateHeadlessViewer(std::int32_t width, std::int32_t height);

}  // namespace orvo
