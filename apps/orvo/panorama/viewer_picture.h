#pragma once
// The picture the viewer gets: a panorama picture padded to a full turn with its horizon on
// the middle row, an equirectangular one reprojected to cylindrical rows on the way.
#include <string>

#include "imaging/picture_file.h"
#include "panorama/geometry.h"

namespace orvo {

// Decodes the picture file into `out` (layout.width x layout.height, opaque pixels). A
// cylindrical picture is decoded straight into the padded rows; for an equirectangular one
// each row of the result blends the two source rows about its elevation, written as the
// decoded rows stream past (three at a time), or from the whole source where the decoder
// gives its rows out of order. Returns false with a message naming the file.
bool MakeViewerPicture(const std::string& path, const PanoramaLayout& layout, imaging::Image& out,
                       std::string& error);

// The same from decoded source pixels (layout.sourceWidth x layout.sourceHeight).
void Reproject(const imaging::Image& source, const PanoramaLayout& layout, imaging::Image& out);

}  // namespace orvo
