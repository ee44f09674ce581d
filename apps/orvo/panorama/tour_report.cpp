/*
 * Prints what a tour comes to once its pictures have been inspected. RunTourReport loads the tour
 * or wraps a lone picture, puts the note on ignored members on `err`, and has ReportTour combine
 * each panorama's own text with the numbers InspectAndPlan works out for it. Members are added in
 * the order they are to be printed, which ordered_json keeps.
 */
#include "panorama/tour_report.h"

#include <cmath>
#include <ostream>

#include "common/exit_status.h"
#include "panorama/plan.h"

namespace orvo {

using nlohmann::ordered_json;

namespace {

// Six decimals: enough for a row or a degree, without the noise of the last bits.
double Shown(double v) { return std::round(v * 1e6) / 1e6; }

ordered_json Hotspot(const Tour& tour, const TourHotspot& h, const HotspotRect& r) {
    ordered_json j;
    j["index"] = h.index;
    if (!h.title.empty()) j["title"] = h.title;
    // leadsTo is a position in tour.panoramas; the report gives the name instead.
    if (h.leadsTo) j["leadsTo"] = tour.panoramas[*h.leadsTo].name;
    if (h.arriveHeading) j["arriveHeading"] = *h.arriveHeading;
    // Pairs that start with a string make nlohmann build an object here, while the plain numbers
    // of "rect" make an array.
    if (h.point) j["point"] = {{"yaw", h.point->yaw}, {"pitch", h.point->pitch}};
    j["rect"] = {Shown(r.left), Shown(r.top), Shown(r.width), Shown(r.height)};
    return j;
}

}  // namespace

ordered_json ReportTour(const Tour& tour) {
    ordered_json report;
    report["file"] = tour.file;
    // The reference stays good only while `report` gains no further member, since ordered_json
    // keeps its members in a vector; "file" is therefore set first. The same goes for `spots` and
    // `j` below.
    ordered_json& panoramas = report["panoramas"] = ordered_json::array();
    for (std::size_t i = 0; i < tour.panoramas.size(); ++i) {
        const TourPanorama& p = tour.panoramas[i];
        const PanoramaPlan plan = InspectAndPlan(tour, i);
        const PanoramaLayout& l = plan.layout;
        ordered_json j;
        j["name"] = p.name;
        if (!p.title.empty()) j["title"] = p.title;
        j["picture"] = p.picture;
        j["pictureSize"] = {l.sourceWidth, l.sourceHeight};
        j["geometryFrom"] = GeometrySourceName(plan.source);
        j["projection"] = ProjectionName(l.projection);
        j["hfov"] = Shown(l.hfov);
        j["vfov"] = Shown(l.vfov);
        j["sourceHorizonRow"] = Shown(l.sourceHorizon);
        j["viewerPictureSize"] = {l.width, l.height};
        j["horizonRow"] = l.height / 2.0;
        j["cylinderHeight"] = plan.cylinderHeight;
        j["heading"] = plan.heading;
        if (p.northOffset) j["northOffset"] = *p.northOffset;
        ordered_json& spots = j["hotspots"] = ordered_json::array();
        // plan.hotspots runs parallel to p.hotspots, so k picks the rectangle of the same hotspot.
        for (std::size_t k = 0; k < p.hotspots.size(); ++k)
            spots.push_back(Hotspot(tour, p.hotspots[k], plan.hotspots[k]));
        panoramas.push_back(std::move(j));
    }
    return report;
}

// The whole report is built before `out` gets its first character, so a TourError from a later
// panorama leaves `out` untouched, though the note may already be on `err`.
int RunTourReport(const std::string& file, std::ostream& out, std::ostream& err) {
    try {
        const Tour tour = IsTourFile(file) ? LoadTour(file) : SinglePictureTour(file);
        if (const std::string note = IgnoredMembersNote(tour); !note.empty())
            err << "orvo: " << note << "\n";
        // Text from the tour is printed as it is, and bytes that are not UTF-8 as U+FFFD.
        out << ReportTour(tour).dump(2, ' ', false, ordered_json::error_handler_t::replace) << "\n";
        return kExitOk;
    } catch (const TourError& e) {
        err << "orvo: " << e.what() << "\n";
        return kExitScriptError;
    }
}

}  // namespace orvo
