#pragma once
// Where a host puts the viewer control: the control draws undistorted only on a 4:3 site, so
// a host shows it on the largest 4:3 area of its window, and zooms by giving it a site larger
// than that area, centred on it, so that the area shows an exact magnification of the middle
// of the view (the platform clips the rest).
#include <cstdint>
#include <optional>
#include <span>

#include "backend/geometry.h"

namespace orvo {

// The zoom steps, from 1x to 4x.
inline constexpr double kZoomSteps[] = {1.0, 1.5, 2.0, 3.0, 4.0};

// The largest 4:3 rectangle inside `width` x `height`, centred in it (0-based; the rest are
// bars beside or above it). Empty when either is below 1.
RECT FourThreeArea(std::int32_t width, std::int32_t height);

// The area between a window's strip and status line (`chrome` pixels together) when the
// window must fit `work` wholly: `width` x `height` when it does, else the largest area of
// exactly 4:3 (its width whole fours) no larger than that whose window fits. At least 1 x 1.
SIZE FitArea(std::int32_t width, std::int32_t height, std::int32_t chrome, const RECT& work);

// The control's site for a visible area of `view` at `zoom`, in the same coordinates: `view`
// grown by (zoom - 1) times its size, the same amount on either side (so that its centre
// pixel stays the area's), or nullopt when that site would pass the control's limit (no site
// is larger than the largest screen) or the zoom is below 1.
std::optional<RECT> ZoomedSite(const RECT& view, double zoom);

// The zoom step after (up) or before `zoom` whose site for `view` fits; `zoom` itself when
// there is none.
double NextZoom(const RECT& view, double zoom, bool up);

}  // namespace orvo
