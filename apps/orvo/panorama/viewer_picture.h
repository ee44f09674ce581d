#pragma once
// The picture the viewer gets: a panorama picture padded to a full turn with its horizon on
// the middle row, an equirectangular one reprojected to cylindrical rows on the way.
#include <string>

#include "imaging/picture_file.h"
#include "panorama/geometry.h"

namespace orvo {

// Decodes the picture file into `out` (layout.width x layout.height, opaque pixels). A
// cylindrical picture is decoded straight into the padded rows; an equirectangular one is
// decoded whole and each row of the result blends the two source rows about its elevation,
// so that the two pictures are all that is held. Returns false with a message naming the file.
bool MakeViewerPicture(const std::string& path, const PanoramaLayout& layout, imaging::Image& out,
                       std::string& error);

// The same from decoded source pixels (layout.sourceWidth x layout.sourceHeight).
void Reproject(const imaging::Image& source, const PanoramaLayout& layout, imaging::Image& out);

}  // namespace orvo
