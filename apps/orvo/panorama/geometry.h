#pragma once
// Panorama geometry: how a picture covers the sphere, and the full-turn cylindrical picture
// and cylinder height that make the viewer show it with true proportions.
//
// The viewer wraps its picture once around a cylinder of radius 100 and height h; a row of a
// picture H' rows high lands at elevation atan(h (1/2 - (row + 1/2) / H') / 100). A
// cylindrical picture puts elevation phi at g tan(phi) rows from its horizon, g being its rows
// per unit of tangent, so the two agree when the horizon is the middle row and h = 100 H' / g
// (for a centred picture of vertical field v, h = 200 tan(v / 2)). So the host:
//   - pads a partial picture to a full turn (columns added on the right: heading 0 stays the
//     picture's left edge) and above or below, until the horizon is the middle row;
//   - reprojects an equirectangular picture to cylindrical rows, cut at kMaxElevation;
//   - computes h from the padded rows, adding a few rows of padding where that makes h, which
//     the viewer takes as a whole number, agree with the rows to a small fraction of a row.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace orvo {

enum class Projection { Cylindrical, Equirectangular };

// "cylindrical", "equirectangular".
const char* ProjectionName(Projection projection);

// What is known of a picture's geometry. Absent values are derived from the rest: the
// vertical field from the horizontal one and the rows (true shape), the horizon from vOffset or
// else the middle row.
struct PanoramaGeometry {
    Projection projection = Projection::Cylindrical;
    double hfov = 360;                   // degrees the picture's width spans, above 0 and up to 360
    std::optional<double> vfov{};        // degrees its height spans, above 0 and below 180 (180 for
                                         // an equirectangular picture)
    std::optional<double> horizon{};     // rows from the picture's top edge to the horizon
    std::optional<double> vOffset{};     // or: the elevation of the picture's middle, degrees up
    std::uint32_t padColour = 0x000000;  // 0xRRGGBB of the rows and columns added
};

// The highest elevation an equirectangular picture keeps: atan(3.5), 74.05 degrees, the top
// edge of the viewer's default cylinder (height 700). Its view pitches up to 43.1 degrees and
// sees up to 73.1 degrees, as the pitch limit stops 0.54 rad short of the edge against a
// half field of 0.5236 rad; the caps beyond are cut off.
inline constexpr double kMaxElevation = 1.2924966677897853;  // atan(3.5)

// The viewer's cylinder heights.
inline constexpr std::int32_t kLeastCylinderHeight = 10;
inline constexpr std::int32_t kGreatestCylinderHeight = 12000;

class GeometryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture of sourceWidth x sourceHeight made into the viewer's picture of width x height.
// Source rows and columns are measured from the top left corner, a pixel's centre at +0.5.
struct PanoramaLayout {
    Projection projection = Projection::Cylindrical;
    std::int32_t sourceWidth = 0, sourceHeight = 0;
    std::int32_t width = 0, height = 0;  // the viewer's picture
    std::int32_t padTop = 0;             // rows added above a cylindrical source
    std::int32_t cylinderHeight = 0;
    double hfov = 360, vfov = 0;                   // degrees of the source picture
    double sourceHorizon = 0;                      // the horizon's row in the source
    double rowsPerRadian = 0;                      // equirectangular source: its rows per radian
    double rowsPerTangent = 0;                     // the viewer's picture: rows per unit of tangent
    double topElevation = 0, bottomElevation = 0;  // radians the output keeps of the source
    std::uint32_t padColour = 0;

    // Where source row y (continuous) lands in the viewer's picture.
    double MapRow(double y) const;
    // Where a row of the viewer's picture comes from in the source; nullopt for padding.
    std::optional<double> SourceRow(double row) const;
};

// The layout of a picture with this geometry; throws GeometryError for fields out of range or
// a layout the viewer cannot hold.
PanoramaLayout LayOut(const PanoramaGeometry& geometry, std::int32_t width, std::int32_t height);

// The geometry of a picture that says nothing of its own: a 2:1 picture is a full
// equirectangular sphere, anything else a full-turn cylinder of true shape.
PanoramaGeometry GeometryFromShape(std::int32_t width, std::int32_t height);

// A full-turn cylindrical picture shown at the height that keeps its shapes true.
bool IsPlainCylinder(const PanoramaGeometry& geometry);

}  // namespace orvo
