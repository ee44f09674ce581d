/*
 * Works out how a cylindrical or equirectangular source picture lies in the full-circle cylinder
 * picture the viewer takes, and maps rows between the two. LayOut checks the fields, sets the
 * width and hands the layout to one function per projection, which fills in height, horizon,
 * scales and elevations; MapRow and SourceRow rely on those. Both projections put the horizon in
 * the middle row and measure height as rows per unit of tangent, g, so that the cylinder height is
 * 100 x rows / g. Geometry that cannot be shown ends in a GeometryError.
 */
#include "panorama/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "imaging/picture_file.h"

namespace orvo {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// Also words rows, heights and pixel counts; %g keeps six significant digits and drops trailing
// zeros.
std::string Degrees(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::int32_t RoundToInt(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// A cylindrical picture's rows per unit of tangent when its rows span `vfov` radians with the
// horizon at rows(g) from the top: the sum of the angles above and below falls as g grows.
template <class HorizonOf>
double SolveRowsPerTangent(double rows, double vfov, HorizonOf horizonOf) {
    // Elevation falls by atan above and below the horizon: 1000 rows with the horizon at 500 and g
    // = 500 span 45 + 45 = 90 degrees.
    const auto span = [&](double g) {
        const double r = horizonOf(g);
        return std::atan(r / g) + std::atan((rows - r) / g);
    };
    // 0 tells the caller that no g in this wide bracket gives the field.
    double low = rows * 1e-9, high = rows * 1e9;
    if (span(low) < vfov || span(high) > vfov) return 0;
    // Bisection by geometric mean, since the bracket covers 18 powers of ten; too wide a span
    // means g is too small, so low rises.
    for (int i = 0; i < 200; ++i) {
        const double mid = std::sqrt(low * high);
        (span(mid) > vfov ? low : high) = mid;
    }
    return std::sqrt(low * high);
}

void CheckFields(const PanoramaGeometry& g, std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1) throw GeometryError("the picture has no pixels");
    // The isfinite tests are needed because NaN would pass both range comparisons.
    if (!std::isfinite(g.hfov) || g.hfov <= 0 || g.hfov > 360)
        throw GeometryError("the horizontal field must be above 0 and at most 360 degrees, not " +
                            Degrees(g.hfov));
    // A cylinder's rows follow the tangent, which has no bound towards 90 degrees, so its field
    // must stop short of 180.
    const double vfovLimit = g.projection == Projection::Equirectangular ? 180 : 179.9;
    if (g.vfov && (!std::isfinite(*g.vfov) || *g.vfov <= 0 || *g.vfov > vfovLimit))
        throw GeometryError(
            std::string("the vertical field of a ") + ProjectionName(g.projection) +
            " picture must be above 0 and " +
            (g.projection == Projection::Equirectangular ? "at most 180" : "below 180") +
            " degrees, not " + Degrees(*g.vfov));
    if (g.horizon && (!std::isfinite(*g.horizon) || std::abs(*g.horizon) > 4.0 * height))
        throw GeometryError("the horizon row " + Degrees(*g.horizon) +
                            " lies too far outside the picture's " + std::to_string(height) +
                            " rows");
    if (g.vOffset && (!std::isfinite(*g.vOffset) || std::abs(*g.vOffset) >= 90))
        throw GeometryError("the vertical offset must lie between -90 and 90 degrees, not " +
                            Degrees(*g.vOffset));
}

// The viewer's picture may hold as many pixels as a decoded picture may.
void CheckSize(double width, double height) {
    if (width * height > static_cast<double>(imaging::kMaxPixels))
        throw GeometryError("the padded picture would be " + Degrees(std::round(width)) + " x " +
                            Degrees(std::round(height)) + " pixels, more than the " +
                            std::to_string(imaging::kMaxPixels) + " the viewer can hold");
}

// Finds g and the horizon row r, pads the shorter side until r is the middle, then picks a whole
// cylinder height. Needs the source size and out.width set beforehand.
void LayOutCylinder(const PanoramaGeometry& geo, PanoramaLayout& out) {
    const double w = out.sourceWidth, rows = out.sourceHeight;
    // Equal scale across and down at the horizon: 4096 columns over 360 degrees give 4096 / 2 pi =
    // 651.9 rows per tangent.
    const double trueShape = w / (geo.hfov * kDegree);
    const double offset = std::tan(geo.vOffset.value_or(0) * kDegree);
    double g = trueShape;
    if (geo.vfov) {
        if (geo.horizon) {
            // With the horizon outside the picture the span no longer falls steadily as g grows,
            // and the bisection would not hold.
            if (*geo.horizon < 0 || *geo.horizon > rows)
                throw GeometryError("with a vertical field, the horizon must lie in the picture");
            g = SolveRowsPerTangent(rows, *geo.vfov * kDegree,
                                    [&](double) { return *geo.horizon; });
        } else {
            g = SolveRowsPerTangent(rows, *geo.vfov * kDegree,
                                    [&](double t) { return rows / 2 + t * offset; });
        }
        // For example, a horizon at row 0 leaves less than 90 degrees below it, so a field of 100
        // has no solution.
        if (g <= 0)
            throw GeometryError("a vertical field of " + Degrees(*geo.vfov) +
                                " degrees cannot hold the horizon where it is given");
    }
    // A positive offset moves the horizon down: 1000 rows, g = 500 and 45 degrees put it at 500 +
    // 500 = 1000, the bottom edge.
    const double r = geo.horizon ? *geo.horizon : rows / 2 + g * offset;
    // At most one side is padded: 1000 rows with r = 400 get 200 rows on top, and the horizon
    // lands at 600 of 1200.
    const std::int32_t padTop = std::max(0, RoundToInt(rows - 2 * r));
    const std::int32_t padBottom = std::max(0, RoundToInt(2 * r - rows));
    CheckSize(out.width, rows + padTop + padBottom);
    std::int32_t padded = out.sourceHeight + padTop + padBottom;
    std::int32_t extra = 0;
    // The viewer takes a whole height, so 100 rows / g is rounded: where that leaves the
    // picture's edges more than a twentieth of a row off, a few more rows on each side bring
    // the height closer, to a few hundredths of a row.
    const auto edgeError = [&](double rowsK) {
        // Relative rounding error times half the rows: 1000 rows at g = 651.9 give h = 153.4,
        // rounded to 153, which puts the edges about 1.3 rows off.
        const double h = 100 * rowsK / g;
        return std::abs(std::round(h) - h) / h * rowsK / 2;
    };
    if (edgeError(padded) > 0.05) {
        double best = 1e300;
        for (std::int32_t k = 0; k <= 16; ++k) {
            const double error = edgeError(padded + 2.0 * k);
            // A gain under a thousandth of a row does not justify more padding, so the smaller k
            // stays.
            if (error < best - 1e-3) {
                best = error;
                extra = k;
            }
        }
    }
    padded += 2 * extra;
    CheckSize(out.width, padded);
    double h = std::round(100.0 * padded / g);
    // A picture that says nothing of itself is shown as before, at the nearest height the
    // viewer has; one that describes its geometry must fit.
    if (IsPlainCylinder(geo))
        h = std::clamp<double>(h, kLeastCylinderHeight, kGreatestCylinderHeight);
    if (h < kLeastCylinderHeight || h > kGreatestCylinderHeight)
        throw GeometryError("the picture needs a cylinder height of " + Degrees(h) +
                            ", beyond the viewer's " + std::to_string(kLeastCylinderHeight) +
                            " to " + std::to_string(kGreatestCylinderHeight));
    out.height = padded;
    out.padTop = padTop + extra;
    out.cylinderHeight = static_cast<std::int32_t>(h);
    out.sourceHorizon = r;
    out.rowsPerTangent = g;
    // Elevations of the picture's own edges, without the padding.
    out.topElevation = std::atan(r / g);
    out.bottomElevation = -std::atan((rows - r) / g);
}

void LayOutEquirectangular(const PanoramaGeometry& geo, PanoramaLayout& out) {
    const double rows = out.sourceHeight;
    // A given vertical field sets the rows per radian; otherwise pixels are taken as square in
    // angle.
    const double p =
        geo.vfov ? rows / (*geo.vfov * kDegree) : out.sourceWidth / (geo.hfov * kDegree);
    // The offset is linear in the angle here, not in its tangent as for a cylinder.
    const double r = geo.horizon ? *geo.horizon : rows / 2 + p * geo.vOffset.value_or(0) * kDegree;
    const double top = r / p, bottom = -(rows - r) / p;
    // The slack lets a full sphere through when rounding puts its edge a hair past the pole.
    constexpr double kPole = std::numbers::pi / 2 + 1e-9;
    if (top > kPole || bottom < -kPole)
        throw GeometryError("the picture reaches past the " +
                            std::string(top > kPole ? "zenith" : "nadir") +
                            ": its rows span more than its vertical field allows");
    const double keepTop = std::min(top, kMaxElevation);
    const double keepBottom = std::max(bottom, -kMaxElevation);
    if (keepTop <= keepBottom)
        throw GeometryError("the picture lies wholly beyond the 74 degrees the viewer shows");
    // The farther edge decides, as the result is symmetric about the horizon: edges at 60 and -30
    // degrees give h = round(200 x tan 60) = 346.
    const double half = std::max(keepTop, -keepBottom);
    const double h = std::max<double>(kLeastCylinderHeight, std::round(200 * std::tan(half)));
    // Rows per unit of tangent equal to the source's rows per radian: rows at the horizon
    // keep their spacing, and 100 rows / g is the whole height exactly.
    const double halfRows = std::max(1.0, std::round(p * h / 200));
    CheckSize(out.width, 2 * halfRows);
    // An even height puts the horizon exactly between the two middle rows.
    out.height = 2 * static_cast<std::int32_t>(halfRows);
    out.cylinderHeight = static_cast<std::int32_t>(h);
    out.sourceHorizon = r;
    out.rowsPerRadian = p;
    // Taken from the rounded height and h, so it can differ slightly from p.
    out.rowsPerTangent = 100.0 * out.height / h;
    out.topElevation = keepTop;
    out.bottomElevation = keepBottom;
}

}  // namespace

const char* ProjectionName(Projection projection) {
    return projection == Projection::Equirectangular ? "equirectangular" : "cylindrical";
}

// Source row to layout row. In a 4096 x 2048 full sphere, row 512 lies at 45 degrees and maps to
// height / 2 - rowsPerTangent; rows past the kept elevations land on the edge of the kept band.
double PanoramaLayout::MapRow(double y) const {
    if (projection == Projection::Cylindrical) return y + padTop;
    const double phi =
        std::clamp((sourceHorizon - y) / rowsPerRadian, bottomElevation, topElevation);
    return height / 2.0 - rowsPerTangent * std::tan(phi);
}

// The inverse of MapRow, with nullopt where the layout row shows no source row. Rows are
// positions, not indexes, so the bottom edge itself, sourceHeight, is accepted.
std::optional<double> PanoramaLayout::SourceRow(double row) const {
    if (projection == Projection::Cylindrical) {
        const double y = row - padTop;
        if (y < 0 || y > sourceHeight) return std::nullopt;
        return y;
    }
    constexpr double kSlack = 1e-12;  // the edges themselves, through atan(tan(phi))
    const double phi = std::atan((height / 2.0 - row) / rowsPerTangent);
    if (phi > topElevation + kSlack || phi < bottomElevation - kSlack) return std::nullopt;
    return sourceHorizon - phi * rowsPerRadian;
}

PanoramaLayout LayOut(const PanoramaGeometry& geometry, std::int32_t width, std::int32_t height) {
    CheckFields(geometry, width, height);
    PanoramaLayout out;
    out.projection = geometry.projection;
    out.sourceWidth = width;
    out.sourceHeight = height;
    out.hfov = geometry.hfov;
    out.padColour = geometry.padColour & 0xFFFFFF;
    // The full circle at the source's scale: 1024 columns over 90 degrees make 4096.
    const double columns = std::round(width * 360.0 / geometry.hfov);
    // Checked as doubles ahead of the cast, since a tiny field asks for more columns than an int32
    // holds.
    CheckSize(columns, height);
    out.width = std::max(width, static_cast<std::int32_t>(columns));
    if (geometry.projection == Projection::Cylindrical)
        LayOutCylinder(geometry, out);
    else
        LayOutEquirectangular(geometry, out);
    out.vfov = (out.topElevation - out.bottomElevation) / kDegree;
    // The elevations may have been cut at the viewer's limit; this gives the field of the whole
    // source, 180 degrees for a full sphere.
    if (geometry.projection == Projection::Equirectangular)
        out.vfov = height / out.rowsPerRadian / kDegree;
    return out;
}

PanoramaGeometry GeometryFromShape(std::int32_t width, std::int32_t height) {
    PanoramaGeometry g;
    // A full sphere, 360 by 180 degrees, is exactly twice as wide as high; other shapes keep the
    // default geometry.
    if (width == 2 * height) {
        g.projection = Projection::Equirectangular;
        g.vfov = 180;
    }
    return g;
}

// Decides whether LayOutCylinder clamps the height or refuses it. An offset explicitly set to 0
// already counts as a description.
bool IsPlainCylinder(const PanoramaGeometry& g) {
    return g.projection == Projection::Cylindrical && g.hfov == 360 && !g.vfov && !g.horizon &&
           !g.vOffset;
}

}  // namespace orvo
