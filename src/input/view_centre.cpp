#include "input/view_centre.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "com/core/error.h"
#include "render/full_turn.h"

namespace orvo {

namespace {
// To the nearest 32-bit integer, halves to the even neighbour. A point beyond 32 bits (the
// view after a heading of millions of degrees, which nothing wraps back) lies past every
// hotspot: it is held at the limit, so that it does not fail every mouse-look frame from
// then on. Not a number is an error.
std::int32_t RoundToLong(double v) {
    const double r = std::nearbyint(v);
    if (std::isnan(r)) com::Raise(com::CTL_E_OVERFLOW);
    return static_cast<std::int32_t>(std::clamp<double>(r, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

PanoramaPoint ViewCentrePoint(const D3DVECTOR& viewAngles, std::int32_t lPanoramaWidth,
                              std::int32_t lPanoramaHeight) {
    const double pitch = viewAngles.x;
    const double yaw = viewAngles.y;
    const double turn = kFullTurn;
    const double px = double(lPanoramaWidth) * yaw / turn;
    const double py = (1.0 - std::tan(turn - pitch)) * double(lPanoramaHeight) / 2.0;
    return PanoramaPoint{RoundToLong(px), RoundToLong(py)};
}

}  // namespace orvo
