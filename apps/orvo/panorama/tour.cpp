/*
 * Turns the text of a tour file into a Tour whose hotspots refer to panoramas by number, or stops
 * at the first mistake with a TourError. LoadTour reads the bytes and hands them to ParseTour,
 * which passes a scene config to ReadSceneConfig and reads the other form itself through JsonNode,
 * where a failed check calls back a function that throws. One pass reads the panoramas with their
 * hotspots, and a second turns the names of targets into numbers. The remaining functions wrap a
 * lone picture as a tour, tell the two inputs apart by extension and word the note on ignored
 * members.
 */
#include "panorama/tour.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "panorama/json_node.h"
#include "panorama/scene_config.h"
#include "panorama/strict_json.h"

namespace orvo {

namespace fs = std::filesystem;
using nlohmann::json;

// An empty place drops out together with its colon, giving "t.json: cannot open the tour file".
TourError::TourError(const std::string& file, const std::string& place, const std::string& what)
    : std::runtime_error(file + ": " + (place.empty() ? "" : place + ": ") + what) {}

// Works on the text of the paths alone, without touching the disk: "../pics/x.png" named in
// "tours/a.json" becomes "tours/../pics/x.png" and then "pics/x.png". An absolute path, or a tour
// made in memory, skips the joining but is still normalised.
std::string ResolveTourPath(const std::string& tourFile, const std::string& path) {
    const fs::path p(path);
    if (p.is_absolute() || tourFile.empty()) return p.lexically_normal().string();
    return (fs::path(tourFile).parent_path() / p).lexically_normal().string();
}

namespace {

using Node = JsonNode;

constexpr std::int32_t kHeadingLimit = 360;

// "#RRGGBB" as 0xRRGGBB.
std::uint32_t Colour(const Node& n) {
    const std::string text = n.Text(false);
    std::uint32_t v = 0;
    // The length is tested first, so text[0] to text[6] exist wherever they are read.
    bool ok = text.size() == 7 && text[0] == '#';
    for (std::size_t i = 1; ok && i < 7; ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        ok = std::isxdigit(static_cast<unsigned char>(c)) != 0;
        // Each digit moves the earlier ones up four bits: "1A" gives 1, then 1 << 4 | 10 = 26.
        // After a bad digit v means nothing, but the loop ends and Fail throws before it is
        // returned.
        v = v << 4 | static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (!ok) n.Fail("must be a colour \"#RRGGBB\", not " + n.Shown());
    return v;
}

// The members that describe the picture's geometry.
void ReadGeometry(const Node& p, TourGeometry& g) {
    // A member that is absent leaves its optional empty, which is what TourGeometry::Given goes
    // by.
    if (p.Has("projection")) {
        const Node n = p.Child("projection");
        const std::string name = n.Text(false);
        if (name == "cylindrical")
            g.projection = Projection::Cylindrical;
        else if (name == "equirectangular")
            g.projection = Projection::Equirectangular;
        else
            n.Fail("must be \"cylindrical\" or \"equirectangular\", not " + n.Shown());
    }
    if (p.Has("hfov")) g.hfov = p.Child("hfov").Number(0.001, 360);
    if (p.Has("vfov")) g.vfov = p.Child("vfov").Number(0.001, 180);
    if (p.Has("horizon") && p.Has("vOffset"))
        p.Child("vOffset").Fail("give the horizon's row or the vertical offset, not both");
    if (p.Has("horizon")) g.horizon = p.Child("horizon").Number(-1e6, 1e6);
    if (p.Has("vOffset")) g.vOffset = p.Child("vOffset").Number(-89.999, 89.999);
    if (p.Has("padColour")) g.padColour = Colour(p.Child("padColour"));
}

// Accepts leadsTo without setting it; ParseTour does that once it knows the number of each
// panorama.
TourHotspot ReadHotspot(const Node& n, const std::string& file) {
    n.ExpectObject({"index", "rect", "pointer", "icon", "title", "leadsTo", "arriveHeading"},
                   {"index", "rect"});
    TourHotspot h;
    h.place = n.place();
    h.index = static_cast<std::int16_t>(n.Child("index").Integer(1, 32767));
    const Node rect = n.Child("rect");
    if (!rect.value().is_array() || rect.value().size() != 4)
        rect.Fail("must be [left, top, width, height] in picture pixels, not " + rect.Shown());
    h.left = rect.Element(0).Number();
    h.top = rect.Element(1).Number();
    h.width = rect.Element(2).Number();
    h.height = rect.Element(3).Number();
    // Only the lower bounds are tested, as the picture's size is not known while the text is
    // parsed.
    if (h.left < 0 || h.top < 0) rect.Fail("left and top must not be negative");
    if (h.width <= 0 || h.height <= 0) rect.Fail("width and height must be above 0");
    if (n.Has("icon")) h.icon = ResolveTourPath(file, n.Child("icon").Text(false));
    // The icon has to be read before the pointer, since both the default and the test of 99 depend
    // on it: an icon alone gives 99, neither member gives 1, and 99 without an icon is refused.
    h.pointer = h.icon.empty() ? 1 : 99;
    if (n.Has("pointer")) {
        const Node p = n.Child("pointer");
        const std::int64_t code = p.Integer(0, 99);
        if (code != 0 && code != 1 && code != 2 && code != 13 && code != 99)
            p.Fail(
                "must be a pointer code: 0 default, 1 arrow, 2 cross-hair, 13 arrow with "
                "hourglass or 99 its icon, not " +
                p.Shown());
        if (code == 99 && h.icon.empty()) p.Fail("99 shows the icon, but there is no \"icon\"");
        h.pointer = static_cast<std::int16_t>(code);
    }
    if (n.Has("title")) h.title = n.Child("title").Text(true, /*shown=*/true);
    if (n.Has("arriveHeading"))
        h.arriveHeading = static_cast<std::int32_t>(
            n.Child("arriveHeading").Integer(-kHeadingLimit, kHeadingLimit));
    return h;
}

}  // namespace

Tour ParseTour(std::string_view text, const std::string& file) {
    json document;
    try {
        document = ParseStrictJson(text);
    } catch (const JsonTextError& e) {
        throw TourError(file, e.place(), e.what());
    }
    // Decided before the root's members are checked, because ExpectObject below accepts nothing
    // but "panoramas".
    if (IsSceneConfig(document)) return ReadSceneConfig(document, file);

    // Must not return: the code after a Fail counts on the check having held, as where it->second
    // is read after the test for byName.end().
    const Node::Failure fail = [&file](const std::string& place, const std::string& what) {
        throw TourError(file, place, what);
    };
    Tour tour;
    tour.file = file;
    const Node root(document, "", fail);
    root.ExpectObject({"panoramas"}, {"panoramas"});
    const Node list = root.Child("panoramas");
    if (!list.value().is_array() || list.value().empty())
        list.Fail("must be a list of at least one panorama");

    // Names first, so that a hotspot may lead to a panorama further down.
    std::map<std::string, std::size_t> byName;
    // For each panorama, the hotspots that lead somewhere: the hotspot's position in its list and
    // the node with the target's name, kept so that a bad name is reported at its own place.
    std::vector<std::vector<std::pair<std::size_t, Node>>> links;
    for (std::size_t i = 0; i < list.value().size(); ++i) {
        const Node p = list.Element(i);
        p.ExpectObject({"name", "picture", "cylinderHeight", "heading", "hotspots", "projection",
                        "hfov", "vfov", "horizon", "vOffset", "padColour"},
                       {"name", "picture"});
        TourPanorama pano;
        pano.place = p.place();
        pano.name = p.Child("name").Text(false, /*shown=*/true);
        // On a repeated name emplace keeps the first entry and returns false. The map gets its own
        // copy of the name, as pano is moved away at the end of the round.
        if (!byName.emplace(pano.name, i).second)
            p.Child("name").Fail("\"" + pano.name + "\" names an earlier panorama too");
        pano.picture = ResolveTourPath(file, p.Child("picture").Text(false));
        ReadGeometry(p, pano.geometry);
        if (p.Has("cylinderHeight"))
            pano.cylinderHeight =
                static_cast<std::int32_t>(p.Child("cylinderHeight").Integer(10, 12000));
        if (p.Has("heading"))
            pano.heading = static_cast<std::int32_t>(
                p.Child("heading").Integer(-kHeadingLimit, kHeadingLimit));
        // Added even for a panorama without hotspots, so that links[i] and tour.panoramas[i] stay
        // in step.
        links.emplace_back();
        if (p.Has("hotspots")) {
            const Node spots = p.Child("hotspots");
            if (!spots.value().is_array()) spots.Fail("must be a list, not " + spots.Shown());
            std::set<std::int16_t> indexes;
            for (std::size_t k = 0; k < spots.value().size(); ++k) {
                const Node s = spots.Element(k);
                TourHotspot h = ReadHotspot(s, file);
                if (!indexes.insert(h.index).second)
                    s.Child("index").Fail(std::to_string(h.index) +
                                          " is the index of an earlier hotspot here too");
                // Taken before the push_back below, so size() is the position this hotspot is
                // about to get.
                if (s.Has("leadsTo"))
                    links.back().emplace_back(pano.hotspots.size(), s.Child("leadsTo"));
                pano.hotspots.push_back(std::move(h));
            }
        }
        tour.panoramas.push_back(std::move(pano));
    }
    // If "Hall" is the second panorama, a hotspot leading to it gets leadsTo = 1.
    for (std::size_t i = 0; i < links.size(); ++i) {
        for (const auto& [k, node] : links[i]) {
            const std::string target = node.Text(false);
            const auto it = byName.find(target);
            if (it == byName.end()) node.Fail("no panorama is named \"" + target + "\"");
            tour.panoramas[i].hotspots[k].leadsTo = it->second;
        }
    }
    return tour;
}

Tour LoadTour(const std::string& file) {
    std::error_code ec;
    // Tested first because some systems let a folder be opened as a stream. With ec a missing file
    // does not throw here but fails at the opening below.
    if (fs::is_directory(file, ec)) throw TourError(file, "", "is a folder, not a tour file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw TourError(file, "", "cannot open the tour file");
    std::ostringstream text;
    // Inserting an empty file also sets the fail bit, as no character was copied; the peek at the
    // end of the file tells that from a read that broke off, and the empty text goes on to the
    // parser.
    if (!(text << in.rdbuf()) && in.peek() != std::char_traits<char>::eof())
        throw TourError(file, "", "cannot read the tour file");
    return ParseTour(text.str(), file);
}

std::string IgnoredMembersNote(const Tour& tour) {
    if (tour.ignored.empty()) return {};
    std::map<std::string, std::size_t> counts;
    for (const std::string& place : tour.ignored) {
        // Only the last part of the place is counted, so scenes.a.cssClass and scenes.b.cssClass
        // make one entry, "cssClass" (2 times).
        const std::size_t dot = place.rfind('.');
        ++counts[dot == std::string::npos ? place : place.substr(dot + 1)];
    }
    std::string note = tour.file + ": ignored here:";
    const char* separator = " ";
    for (const auto& [name, count] : counts) {
        note += separator + ShowJson(name);  // quoted: a name may hold anything
        if (count > 1) note += " (" + std::to_string(count) + " times)";
        separator = ", ";
    }
    return note;
}

// Leaves Tour::file empty and the picture's path as given.
Tour SinglePictureTour(const std::string& picture) {
    Tour tour;
    TourPanorama p;
    p.name = fs::path(picture).filename().string();
    p.picture = picture;
    tour.panoramas.push_back(std::move(p));
    return tour;
}

// "Hall.JSON" counts as a tour; a file called just ".json" does not, since a leading dot starts no
// extension.
bool IsTourFile(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".json";
}

}  // namespace orvo
