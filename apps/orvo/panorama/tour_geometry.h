#pragma once
// What a tour says of a panorama's geometry and of a point hotspot, before the picture is read.
#include <cstdint>
#include <optional>

#include "panorama/geometry.h"

namespace orvo {

struct TourGeometry {
    std::optional<Projection> projection{};
    std::optional<double> hfov{}, vfov{}, horizon{}, vOffset{};
    std::optional<std::uint32_t> padColour{};

    // Whether the tour describes the geometry itself (a pad colour alone does not).
    bool Given() const { return projection || hfov || vfov || horizon || vOffset; }
};

// A hotspot given as a point: degrees right of and above the picture's centre.
struct TourPoint {
    double yaw = 0, pitch = 0;
};

// Degrees across a point hotspot's rectangle, in both directions.
inline constexpr double kPointHotspotDegrees = 10;

}  // namespace orvo
