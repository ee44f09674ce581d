#pragma once
// A tour: panoramas linked by hotspots, read from a JSON file.
//
//   {
//     "panoramas": [
//       { "name": "Courtyard", "picture": "courtyard.png", "cylinderHeight": 200,
//         "heading": 90,
//         "hotspots": [
//           { "index": 1, "rect": [1000, 300, 200, 400], "pointer": 99, "icon": "door.png",
//             "title": "Door to the hall", "leadsTo": "Hall", "arriveHeading": 270 } ] } ] }
//
// The first panorama is where the tour starts. Pictures and icons are named relative to the
// tour file. A hotspot's rectangle is [left, top, width, height] in pixels of its panorama's
// picture. Optional members: cylinderHeight (the geometry's when absent), heading (the
// picture's XMP, else 0), the geometry (projection, hfov, vfov, horizon or vOffset, padColour:
// see panorama/geometry.h), hotspots, and of a hotspot pointer (99 with an icon, else 1), icon,
// title (""), leadsTo (none: a sign that only shows its title) and arriveHeading (the target's
// heading). Any other member is an error, so that a misspelt name is not silently ignored.
//
// A scene config (panorama/scene_config.h) is read into the same form.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "panorama/tour_geometry.h"

namespace orvo {

struct TourHotspot {
    std::int16_t index = 1;
    double left = 0, top = 0, width = 0, height = 0;  // picture pixels
    std::int16_t pointer = 1;
    std::string icon;  // a path, resolved against the tour's folder; "" for none
    std::string title;
    std::optional<std::size_t> leadsTo;  // panorama number in the tour
    std::optional<std::int32_t> arriveHeading;
    std::optional<TourPoint> point;  // a point hotspot, whose rectangle the plan works out
    std::string place;  // where it stands in the file, for messages
};

struct TourPanorama {
    std::string name;
    std::string picture;  // a path, resolved against the tour's folder
    std::string pictureMember = "picture";  // the member that names it, for messages
    std::string title;    // shown in the window title in place of the name, when not ""
    std::optional<std::int32_t> cylinderHeight;
    std::optional<std::int32_t> heading;
    TourGeometry geometry;
    std::optional<double> northOffset;  // a scene config's compass heading of the centre
    std::vector<TourHotspot> hotspots;
    std::string place;
};

struct Tour {
    std::string file;  // where it was read from ("" when made in memory)
    std::vector<TourPanorama> panoramas;
    std::vector<std::string> ignored;  // places of members a scene config gives to no purpose
};

// What is wrong with a tour: `file`, then the place in it (a line and column for bad JSON,
// a path such as panoramas[1].hotspots[0].leadsTo for bad content), then what.
class TourError : public std::runtime_error {
public:
    TourError(const std::string& file, const std::string& place, const std::string& what);
};

// A path named in the tour, relative to the tour file's folder.
std::string ResolveTourPath(const std::string& tourFile, const std::string& path);

// Reads a tour, of either kind, from JSON text; `file` names it in messages and anchors
// relative paths.
Tour ParseTour(std::string_view text, const std::string& file);
// Reads the tour file.
Tour LoadTour(const std::string& file);
// The note on the members a scene config gives that mean nothing here, each named once (with
// how often it appears), as one line: t.json: ignored here: "autoLoad", "cssClass" (3 times).
// "" when there are none.
std::string IgnoredMembersNote(const Tour& tour);

// A tour of one picture without hotspots, named after the file.
Tour SinglePictureTour(const std::string& picture);

// Whether a file is to be read as a tour (its name ends in .json) rather than a picture.
bool IsTourFile(const std::string& path);

}  // namespace orvo
