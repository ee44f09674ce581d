#pragma once
// The point of the panorama picture, in twips, that the hotspot tests take for the view centre.
#include <cstdint>

#include "dx7/dx7.h"

namespace orvo {

struct PanoramaPoint {
    std::int32_t px = 0;
    std::int32_t py = 0;
};

// The row formula holds the shown row only for a cylinder of height 200; hosts' hotspot
// layouts were made against it, so it stays as it is.
PanoramaPoint ViewCentrePoint(const D3DVECTOR& viewAngles, std::int32_t lPanoramaWidth,
                              std::int32_t lPanoramaHeight);

}  // namespace orvo
