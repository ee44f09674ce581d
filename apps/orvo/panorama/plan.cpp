/*
 * Decides how one panorama is shown. InspectPicture gathers the picture's size and XMP;
 * PlanPanorama picks one source of geometry, has LayOut turn it into a layout, then settles the
 * cylinder height, the heading and the hotspots. The hotspots come last because their rows are
 * mapped through the final layout. InspectAndPlan runs both steps and turns a picture's failure
 * into a TourError.
 */
#include "panorama/plan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "imaging/picture_file.h"

namespace orvo {

namespace {

constexpr double kDegree = std::numbers::pi / 180;

// A sink that keeps no rows: each is decoded over the last.
class DiscardedRows final : public imaging::RowSink {
public:
    explicit DiscardedRows(std::int32_t width) : row_(static_cast<std::size_t>(width)) {}
    std::uint32_t* Row(std::int32_t) override { return row_.data(); }

private:
    std::vector<std::uint32_t> row_;
};

// The sources are not blended: once the tour counts as giving geometry, XMP fills none of its
// gaps, and an absent hfov is 360. XMP that yields no geometry falls through to the shape. The pad
// colour comes from the tour in all three cases.
PanoramaGeometry ChooseGeometry(const TourPanorama& p, const PictureFacts& facts,
                                GeometrySource& source) {
    PanoramaGeometry g;
    std::optional<PanoramaGeometry> fromXmp;
    if (facts.xmp) fromXmp = GeometryFromXmp(*facts.xmp, facts.width, facts.height);
    if (p.geometry.Given()) {
        source = GeometrySource::Tour;
        const TourGeometry& t = p.geometry;
        g.projection = t.projection.value_or(Projection::Cylindrical);
        g.hfov = t.hfov.value_or(360);
        g.vfov = t.vfov;
        g.horizon = t.horizon;
        g.vOffset = t.vOffset;
    } else if (fromXmp) {
        source = GeometrySource::Xmp;
        g = *fromXmp;
    } else {
        source = GeometrySource::Shape;
        g = GeometryFromShape(facts.width, facts.height);
    }
    g.padColour = p.geometry.padColour.value_or(0x000000);
    return g;
}

// A point hotspot's rectangle in the source picture: kPointHotspotDegrees across both ways,
// kept inside the picture.
HotspotRect AroundPoint(const TourPoint& point, const PanoramaLayout& l) {
    const double w = l.sourceWidth, half = kPointHotspotDegrees / 2;
    // Yaw 0 is the middle column. In a full turn 4000 wide, yaw 90 gives 2000 + 90 / 360 * 4000 =
    // 3000.
    double column = w / 2 + point.yaw / l.hfov * w;
    // fmod keeps the sign of its argument, hence the second round: column -1000 of 4000 becomes
    // 3000, and 5000 becomes 1000.
    if (l.hfov >= 360) column = std::fmod(std::fmod(column, w) + w, w);
    // At most half the picture, so that the upper limit of the clamp on `left` cannot fall below
    // 0.
    const double halfWidth = std::min(half / l.hfov * w, w / 2);
    // Rows count downwards and elevation upwards, hence the minus. Pitch plus the half size can
    // pass 90 degrees, where the tangent changes sign and would throw the row to the other end, so
    // the angle stops at 1.5 rad, about 86 degrees.
    const auto row = [&](double degrees) {
        const double phi = degrees * kDegree;
        return l.projection == Projection::Equirectangular
                   ? l.sourceHorizon - phi * l.rowsPerRadian
                   : l.sourceHorizon - l.rowsPerTangent * std::tan(std::clamp(phi, -1.5, 1.5));
    };
    HotspotRect r;
    r.width = 2 * halfWidth;
    // A rectangle that would cross the picture's side edge is slid inwards whole, not split:
    // column 10 with a half width of 40 gives left 0.
    r.left = std::clamp(column - halfWidth, 0.0, w - r.width);
    // Leaves at least one row for the height, even for a point outside the picture: with 1000
    // rows, top is at most 999 and bottom is then 1000.
    const double top = std::clamp(row(point.pitch + half), 0.0, l.sourceHeight - 1.0);
    const double bottom = std::clamp(row(point.pitch - half), top + 1, double(l.sourceHeight));
    r.top = top;
    r.height = bottom - top;
    return r;
}

// A layout that hands the picture over as it is, for a full-turn cylinder at a given height.
PanoramaLayout AsItIs(PanoramaLayout l) {
    l.height = l.sourceHeight;
    l.padTop = 0;
    return l;
}

}  // namespace

const char* GeometrySourceName(GeometrySource source) {
    switch (source) {
        case GeometrySource::Tour:
            return "tour";
        case GeometrySource::Xmp:
            return "XMP";
        case GeometrySource::Shape:
            return "shape";
    }
    return "";
}

bool InspectPicture(const std::string& path, PictureFacts& facts, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!imaging::ReadFile(path, bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    const std::unique_ptr<imaging::Decoder> decoder = imaging::Decoder::Open(bytes, error);
    if (!decoder) {
        error = path + ": " + error;
        return false;
    }
    DiscardedRows rows(decoder->info().width);
    if (!decoder->DecodeInto(rows, error)) {
        error = path + ": " + error;
        return false;
    }
    // Written only after the whole decode succeeded, so a failure leaves `facts` as the caller had
    // it.
    facts.width = decoder->info().width;
    facts.height = decoder->info().height;
    facts.xmp = ParsePanoramaXmp(FindXmpPacket(bytes));
    return true;
}

PanoramaPlan PlanPanorama(const Tour& tour, std::size_t index, const PictureFacts& facts,
                          std::optional<std::int32_t> height) {
    const TourPanorama& p = tour.panoramas.at(index);
    // An empty tour.file means a single picture without a tour document: errors then name the
    // picture itself and carry no place.
    const std::string& file = tour.file.empty() ? p.picture : tour.file;
    const auto place = [&](const std::string& member) {
        return tour.file.empty() ? std::string() : p.place + member;
    };
    PanoramaPlan plan;
    plan.geometry = ChooseGeometry(p, facts, plan.source);
    try {
        plan.layout = LayOut(plan.geometry, facts.width, facts.height);
    } catch (const GeometryError& e) {
        throw TourError(file, place(""), e.what());
    }
    const std::optional<std::int32_t> given = height ? height : p.cylinderHeight;
    // Must come before the hotspots are mapped, since it changes the layout they go through. Other
    // geometries keep their laid-out rows and take only the given height.
    if (given && IsPlainCylinder(plan.geometry)) plan.layout = AsItIs(plan.layout);
    plan.cylinderHeight = given.value_or(plan.layout.cylinderHeight);

    std::optional<double> heading;
    if (p.heading)
        heading = *p.heading;
    else if (facts.xmp)
        heading = InitialHeadingFromXmp(*facts.xmp, facts.width);
    // Rounded first, then wrapped, so 359.6 becomes 360 and then 0; -30 becomes 330.
    const auto whole = static_cast<std::int32_t>(std::lround(heading.value_or(0)));
    plan.heading = ((whole % 360) + 360) % 360;

    for (const TourHotspot& h : p.hotspots) {
        HotspotRect source{h.left, h.top, h.width, h.height};
        // Points are clamped into the picture, while a rectangle reaching outside is refused. One
        // that ends exactly on the edge passes.
        if (h.point) {
            source = AroundPoint(*h.point, plan.layout);
        } else if (h.left + h.width > facts.width || h.top + h.height > facts.height) {
            throw TourError(file, h.place + ".rect",
                            "reaches past the picture's " + std::to_string(facts.width) + " x " +
                                std::to_string(facts.height) + " pixels");
        }
        HotspotRect shown = source;
        // Both edges are mapped, and the height is their difference, because reprojection does not
        // stretch all rows alike. Left and width stay, as columns are only added on the right.
        shown.top = plan.layout.MapRow(source.top);
        shown.height = plan.layout.MapRow(source.top + source.height) - shown.top;
        plan.hotspots.push_back(shown);
    }
    return plan;
}

PanoramaPlan InspectAndPlan(const Tour& tour, std::size_t index,
                            std::optional<std::int32_t> height) {
    const TourPanorama& p = tour.panoramas.at(index);
    PictureFacts facts;
    std::string error;
    if (!InspectPicture(p.picture, facts, error)) {
        // Cuts the leading path and ": " that InspectPicture puts before every message, since the
        // TourError is given the path separately. The two must change together.
        if (tour.file.empty()) throw TourError(p.picture, "", error.substr(p.picture.size() + 2));
        throw TourError(tour.file, p.place + "." + p.pictureMember, error);
    }
    return PlanPanorama(tour, index, facts, height);
}

}  // namespace orvo
