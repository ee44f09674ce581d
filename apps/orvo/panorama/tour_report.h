#pragma once
// orvo tour: a tour of either kind as the viewer understands it, printed as JSON.
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

#include "panorama/tour.h"

namespace orvo {

// For each panorama: its picture and geometry (where it came from, projection, fields), the
// horizon's row and size of the picture the viewer gets, the cylinder height, the first
// heading, and each hotspot's rectangle in that picture. Throws TourError.
nlohmann::ordered_json ReportTour(const Tour& tour);

// Reads FILE (a tour, or a single picture) and prints its report. Returns the exit status: 0,
// or 2 with one line on `err` for a bad tour.
int RunTourReport(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace orvo
