#pragma once
// A picture's panorama geometry as its XMP metadata records it (the GPano properties that
// cameras and stitchers write).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "panorama/geometry.h"

namespace orvo {

struct PanoramaXmp {
    std::string projectionType;  // as written: "equirectangular", "cylindrical", ...
    std::optional<double> fullWidth, fullHeight;        // FullPanoWidthPixels, ...HeightPixels
    std::optional<double> croppedWidth, croppedHeight;  // CroppedAreaImageWidthPixels, ...
    std::optional<double> croppedLeft, croppedTop;      // CroppedAreaLeftPixels, ...TopPixels
    std::optional<double> poseHeading;                  // PoseHeadingDegrees
    std::optional<double> initialViewHeading;           // InitialViewHeadingDegrees
};

// The XMP packet of a picture file's bytes: a JPEG's APP1 segment, else the packet wherever the
// format keeps it uncompressed (PNG iTXt, TIFF, WebP). "" when there is none.
std::string FindXmpPacket(std::span<const std::uint8_t> bytes);

// The GPano properties of an XMP packet; nullopt when it holds none or cannot be read.
std::optional<PanoramaXmp> ParsePanoramaXmp(const std::string& packet);

// The geometry those properties give a picture of width x height; nullopt when they describe
// no projection the viewer knows, or sizes that do not fit together.
std::optional<PanoramaGeometry> GeometryFromXmp(const PanoramaXmp& xmp, std::int32_t width,
                                                std::int32_t height);

// The heading to face first, in degrees from the picture's left edge: the initial view's compass
// heading against the compass heading of the full panorama's centre (0 when not given).
std::optional<double> InitialHeadingFromXmp(const PanoramaXmp& xmp, std::int32_t width);

}  // namespace orvo
