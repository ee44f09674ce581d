#include "input/view_centre.h"

#include <cmath>
#include <limits>

#include "com/core/error.h"
#include "render/full_turn.h"

namespace orvo {

namespace {
// To the nearest 32-bit integer, halves to the even neighbour; overflow is an error.
std::int32_t RoundToLong(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<std::int32_t>::min() &&
          r <= std::numeric_limits<std::int32_t>::max()))
        com::Raise(com::CTL_E_OVERFLOW);
    return static_cast<std::int32_t>(r);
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
