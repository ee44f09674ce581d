#pragma once
// A tour's panorama made ready for the viewer: where its geometry comes from, the layout of its
// picture, the cylinder height, the first heading and its hotspots' rectangles in the picture
// the viewer gets. orvo view, orvo snapshot and orvo tour all decide by this one plan.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "panorama/geometry.h"
#include "panorama/tour.h"
#include "panorama/xmp.h"

namespace orvo {

// What the tour check learns of a picture file.
struct PictureFacts {
    std::int32_t width = 0, height = 0;
    std::optional<PanoramaXmp> xmp;
};

// Reads the file, decodes all of its pixels (into one reused row: a truncated or damaged
// picture of any format fails here, not when it is shown) and reads its XMP. Returns false
// with a message that starts with the path.
bool InspectPicture(const std::string& path, PictureFacts& facts, std::string& error);

enum class GeometrySource { Tour, Xmp, Shape };
const char* GeometrySourceName(GeometrySource source);  // "tour", "XMP", "shape"

struct HotspotRect {
    double left = 0, top = 0, width = 0, height = 0;
};

struct PanoramaPlan {
    PanoramaGeometry geometry;
    GeometrySource source = GeometrySource::Shape;
    PanoramaLayout layout;
    std::int32_t cylinderHeight = 0;    // the layout's, unless the tour or the command gives one
    std::int32_t heading = 0;           // degrees from the left edge, 0 to 359
    std::vector<HotspotRect> hotspots;  // one a tour hotspot, in the viewer's picture
};

// Plans panorama `index` of the tour. The geometry comes from the tour's members, else the
// picture's GPano XMP, else its shape; the heading from the tour, else the XMP's initial view.
// `height` (the command's --height) wins over every other height. Throws TourError naming
// the place in the tour.
PanoramaPlan PlanPanorama(const Tour& tour, std::size_t index, const PictureFacts& facts,
                          std::optional<std::int32_t> height = std::nullopt);

// The picture inspected and the panorama planned, in one: a picture that cannot be read or
// decoded is a TourError at the panorama's "picture" (for a single picture, at the picture).
PanoramaPlan InspectAndPlan(const Tour& tour, std::size_t index,
                            std::optional<std::int32_t> height = std::nullopt);

}  // namespace orvo
