/*
 * Reads a scene config into a Tour in two passes. The first settles the scenes and their order and
 * reads each into a panorama, noting links by the target's name, as the target may not have been
 * read yet. The second turns those names into panorama indexes and arrival headings, which need
 * the target's haov. A scene's own member wins over the one in "default". Unknown members are
 * gathered in tour.ignored, while a bad value or an unknown scene name throws TourError.
 */
#include "panorama/scene_config.h"

#include <cmath>
#include <map>

#include "panorama/json_node.h"
#include "panorama/strict_json.h"

namespace orvo {

using nlohmann::json;

namespace {

// Checked for a lone scene at the top level, for "default" and for each listed scene. A member
// that ReadScene learns to read must be added here too, or it is still reported as ignored.
const std::set<std::string> kSceneMembers = {"type",        "panorama", "basePath", "haov",
                                             "vaov",        "vOffset",  "yaw",      "title",
                                             "northOffset", "hotSpots"};
const std::set<std::string> kHotspotMembers = {"type", "yaw",     "pitch",
                                               "text", "sceneId", "targetYaw"};

// A scene's members: its own, else those of "default".
class SceneMembers {
public:
    SceneMembers(JsonNode own, std::optional<JsonNode> defaults)
        : own_(std::move(own)), defaults_(std::move(defaults)) {}
    bool Has(const std::string& key) const {
        return own_.Has(key) || (defaults_ && defaults_->Has(key));
    }
    // Call only after Has said yes: without defaults, the fallback would dereference an empty
    // optional. Members are inherited whole, so a scene's own "hotSpots" replaces the default list
    // and is not joined to it.
    JsonNode Get(const std::string& key) const {
        return own_.Has(key) ? own_.Child(key) : defaults_->Child(key);
    }
    const JsonNode& own() const { return own_; }

private:
    JsonNode own_;
    std::optional<JsonNode> defaults_;
};

// A heading from the picture's left edge, whole degrees from 0 to 359.
std::int32_t WholeDegrees(double v) {
    // The remainder of a negative number is negative in C++, hence the added turn: -90 gives -90 +
    // 360 = 270, and 360 gives 0.
    const auto d = static_cast<std::int32_t>(std::lround(v));
    return ((d % 360) + 360) % 360;
}

// A scene hotspot's target, held by name until all scenes are read. The hotspot is kept as an
// index into its panorama's list, which stays valid when the vector grows.
struct Link {
    std::size_t hotspot;
    std::string target;
    std::optional<double> targetYaw;
    std::string place;
};

TourPanorama ReadScene(const std::string& id, const SceneMembers& m, const std::string& file,
                       std::vector<std::string>& ignored, std::vector<Link>& links) {
    TourPanorama p;
    p.name = id;
    p.place = m.own().place();
    const std::string type = m.Has("type") ? m.Get("type").Text(false) : "equirectangular";
    // The type may be inherited, in which case the failure's place lies in "default"; the message
    // therefore names the scene as well.
    if (type != "equirectangular")
        m.Get("type").Fail("scene \"" + id + "\" is of type \"" + type +
                           "\"; only equirectangular scenes can be shown");
    if (!m.Has("panorama")) m.own().Fail("lacks the member \"panorama\"");
    std::string picture = m.Get("panorama").Text(false);
    // Joined as plain text with no separator: "img/" and "a.jpg" give "img/a.jpg", but "img" would
    // give "imga.jpg". Only the joined path is resolved against the config's file.
    if (m.Has("basePath")) picture = m.Get("basePath").Text(true) + picture;
    p.picture = ResolveTourPath(file, picture);
    p.pictureMember = "panorama";
    if (m.Has("title")) p.title = m.Get("title").Text(true, /*shown=*/true);
    p.geometry.projection = Projection::Equirectangular;
    // Also needed for the heading below, which counts from the left edge: haov 180 and yaw 20 give
    // 90 + 20 = 110. The lower limit keeps the field above 0, as the geometry requires.
    const double haov = m.Has("haov") ? m.Get("haov").Number(0.001, 360) : 360;
    p.geometry.hfov = haov;
    p.geometry.vfov = m.Has("vaov") ? m.Get("vaov").Number(0.001, 180) : 180;
    if (m.Has("vOffset")) p.geometry.vOffset = m.Get("vOffset").Number(-89.999, 89.999);
    if (m.Has("northOffset")) p.northOffset = m.Get("northOffset").Number(-360, 360);
    // The viewer's heading 0 is the picture's left edge; yaw 0 is its centre.
    p.heading = WholeDegrees(haov / 2 + (m.Has("yaw") ? m.Get("yaw").Number(-360, 360) : 0));
    if (!m.Has("hotSpots")) return p;
    const JsonNode spots = m.Get("hotSpots");
    if (!spots.value().is_array()) spots.Fail("must be a list, not " + spots.Shown());
    for (std::size_t k = 0; k < spots.value().size(); ++k) {
        const JsonNode s = spots.Element(k);
        s.ExpectObject(kHotspotMembers, {"type", "yaw", "pitch"}, ignored);
        const std::string kind = s.Child("type").Text(false);
        if (kind != "scene" && kind != "info")
            s.Child("type").Fail("must be \"scene\" or \"info\", not " + s.Child("type").Shown());
        TourHotspot h;
        h.place = s.place();
        h.index = static_cast<std::int16_t>(k + 1);
        h.point = TourPoint{s.Child("yaw").Number(-360, 360), s.Child("pitch").Number(-90, 90)};
        if (s.Has("text")) h.title = s.Child("text").Text(true, /*shown=*/true);
        if (kind == "scene") {
            if (!s.Has("sceneId")) s.Fail("lacks the member \"sceneId\" of a scene hotspot");
            // The list's size is the index this hotspot gets when it is appended at the end of the
            // loop, so the link must be made before that.
            Link link{p.hotspots.size(), s.Child("sceneId").Text(false), std::nullopt,
                      s.Child("sceneId").place()};
            // "same" and "sameAzimuth" keep the compass heading, which this viewer has not.
            if (s.Has("targetYaw")) {
                if (s.Child("targetYaw").value().is_string())
                    ignored.push_back(s.Child("targetYaw").place());
                else
                    link.targetYaw = s.Child("targetYaw").Number(-360, 360);
            }
            links.push_back(std::move(link));
        } else {
            // ExpectObject knows both members and so lets them pass, but on an info hotspot they
            // have no effect and are reported here.
            for (const char* key : {"sceneId", "targetYaw"})
                if (s.Has(key)) ignored.push_back(s.Child(key).place());
        }
        p.hotspots.push_back(std::move(h));
    }
    return p;
}

}  // namespace

// "panoramas" rules a scene config out whatever else is there. A document with "default" alone is
// accepted here, and ReadSceneConfig then refuses it for lacking "panorama".
bool IsSceneConfig(const json& document) {
    return document.is_object() && !document.contains("panoramas") &&
           (document.contains("scenes") || document.contains("default") ||
            (document.contains("panorama") && document["panorama"].is_string()));
}

Tour ReadSceneConfig(const json& document, const std::string& file) {
    // Throws, as JsonNode::Fail requires of its callback. The nodes below refer to this object, so
    // it has to stay a named local that lives as long as they do.
    const JsonNode::Failure fail = [&file](const std::string& place, const std::string& what) {
        throw TourError(file, place, what);
    };
    const JsonNode root(document, "", fail);
    Tour tour;
    tour.file = file;
    std::vector<std::pair<std::string, SceneMembers>> scenes;
    if (!root.Has("scenes")) {
        root.ExpectObject(kSceneMembers, {"panorama"}, tour.ignored);
        scenes.emplace_back("scene", SceneMembers(root, std::nullopt));
    } else {
        root.ExpectObject({"default", "scenes"}, {"scenes"}, tour.ignored);
        std::optional<JsonNode> defaults;
        std::string first;
        if (root.Has("default")) {
            defaults.emplace(root.Child("default"));
            std::set<std::string> known = kSceneMembers;
            known.insert("firstScene");
            defaults->ExpectObject(known, {}, tour.ignored);
            // Empty text is refused, so an empty `first` later means that no first scene was
            // given.
            if (defaults->Has("firstScene")) first = defaults->Child("firstScene").Text(false);
        }
        const JsonNode list = root.Child("scenes");
        if (!list.value().is_object() || list.value().empty())
            list.Fail("must be an object of at least one scene, by name");
        // `first` can only be set from "default", so `defaults` holds a value here.
        if (!first.empty() && !list.Has(first))
            defaults->Child("firstScene").Fail("no scene is named \"" + first + "\"");
        // The first scene leads, the rest follow by name.
        if (!first.empty()) scenes.emplace_back(first, SceneMembers(list.Child(first), defaults));
        for (const auto& [id, value] : list.value().items()) {
            if (id == first) continue;
            if (HasControlCharacter(id)) list.Fail("a scene's name holds control characters");
            scenes.emplace_back(id, SceneMembers(list.Child(id), defaults));
        }
        // Must run before ReadScene: Has answers false for anything but an object, so a scene
        // written as a number would otherwise quietly take all its members from "default". The
        // defaults were checked once above, which keeps their ignored members from being listed
        // for every scene.
        for (auto& [id, members] : scenes)
            members.own().ExpectObject(kSceneMembers, {}, tour.ignored);
    }
    std::map<std::string, std::size_t> byName;
    // One list of links per scene, at the same index as the scene and its panorama.
    std::vector<std::vector<Link>> links(scenes.size());
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        byName.emplace(scenes[i].first, i);
        tour.panoramas.push_back(
            ReadScene(scenes[i].first, scenes[i].second, file, tour.ignored, links[i]));
    }
    for (std::size_t i = 0; i < links.size(); ++i) {
        for (const Link& link : links[i]) {
            const auto it = byName.find(link.target);
            if (it == byName.end())
                throw TourError(file, link.place, "no scene is named \"" + link.target + "\"");
            TourHotspot& h = tour.panoramas[i].hotspots[link.hotspot];
            h.leadsTo = it->second;
            // The arrival heading is measured in the target's picture, so its haov counts, not
            // that of the scene left behind: haov 360 and targetYaw -200 give 180 - 200 = -20,
            // wrapped to 340.
            const double haov = tour.panoramas[it->second].geometry.hfov.value_or(360);
            if (link.targetYaw) h.arriveHeading = WholeDegrees(haov / 2 + *link.targetYaw);
        }
    }
    return tour;
}

}  // namespace orvo
