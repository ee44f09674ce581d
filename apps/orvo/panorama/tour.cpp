#include "panorama/tour.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace orvo {

namespace fs = std::filesystem;
using nlohmann::json;

TourError::TourError(const std::string& file, const std::string& place, const std::string& what)
    : std::runtime_error(file + ": " + (place.empty() ? "" : place + ": ") + what) {}

namespace {

// A value of the document with its place, for checks that name where they failed.
class Node {
public:
    Node(const json& value, std::string place, const std::string& file)
        : value_(value), place_(std::move(place)), file_(file) {}

    const json& value() const { return value_; }
    const std::string& place() const { return place_; }

    [[noreturn]] void Fail(const std::string& what) const { throw TourError(file_, place_, what); }

    // What the value is, for messages: its JSON text, shortened.
    std::string Shown() const {
        std::string text = value_.dump();
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        return text;
    }

    // An object with only these members; `required` ones must be present.
    void ExpectObject(const std::set<std::string>& allowed,
                      const std::set<std::string>& required) const {
        if (!value_.is_object()) Fail("must be an object, not " + Shown());
        for (const auto& [key, v] : value_.items())
            if (!allowed.count(key)) Child(key).Fail("is not a member the tour knows");
        for (const std::string& key : required)
            if (!value_.contains(key)) Fail("lacks the member \"" + key + "\"");
    }

    bool Has(const std::string& key) const { return value_.contains(key); }
    Node Child(const std::string& key) const {
        return Node(value_.at(key), place_.empty() ? key : place_ + "." + key, file_);
    }
    Node Element(std::size_t i) const {
        return Node(value_.at(i), place_ + "[" + std::to_string(i) + "]", file_);
    }

    std::string Text(bool mayBeEmpty) const {
        if (!value_.is_string()) Fail("must be a string, not " + Shown());
        std::string s = value_.get<std::string>();
        if (!mayBeEmpty && s.empty()) Fail("must not be empty");
        return s;
    }

    std::int64_t Integer(std::int64_t least, std::int64_t most) const {
        const std::string range = "from " + std::to_string(least) + " to " + std::to_string(most);
        if (!value_.is_number_integer() ||
            (value_.is_number_unsigned() &&
             value_.get<std::uint64_t>() > static_cast<std::uint64_t>(most)))
            Fail("must be a whole number " + range + ", not " + Shown());
        const std::int64_t v = value_.get<std::int64_t>();
        if (v < least || v > most) Fail("must be a whole number " + range + ", not " + Shown());
        return v;
    }

    double Number() const {
        if (!value_.is_number()) Fail("must be a number, not " + Shown());
        const double v = value_.get<double>();
        if (!std::isfinite(v)) Fail("must be a finite number");
        return v;
    }

private:
    const json& value_;
    std::string place_;
    const std::string& file_;
};

std::string Resolve(const std::string& tourFile, const std::string& path) {
    const fs::path p(path);
    if (p.is_absolute() || tourFile.empty()) return p.lexically_normal().string();
    return (fs::path(tourFile).parent_path() / p).lexically_normal().string();
}

// Where byte `offset` of `text` stands, as LINE:COLUMN (both from 1).
std::string LineAndColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

constexpr std::int32_t kHeadingLimit = 360;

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
    if (h.left < 0 || h.top < 0) rect.Fail("left and top must not be negative");
    if (h.width <= 0 || h.height <= 0) rect.Fail("width and height must be above 0");
    if (n.Has("icon")) h.icon = Resolve(file, n.Child("icon").Text(false));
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
    if (n.Has("title")) h.title = n.Child("title").Text(true);
    if (n.Has("arriveHeading"))
        h.arriveHeading = static_cast<std::int32_t>(
            n.Child("arriveHeading").Integer(-kHeadingLimit, kHeadingLimit));
    return h;
}

}  // namespace

Tour ParseTour(std::string_view text, const std::string& file) {
    json document;
    try {
        document = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // The library's message starts with its own numbering: keep only what it says.
        std::string what = e.what();
        const std::size_t colon = what.rfind(": ");
        if (colon != std::string::npos) what = what.substr(colon + 2);
        throw TourError(file, LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1),
                        "not valid JSON: " + what);
    }

    Tour tour;
    tour.file = file;
    const Node root(document, "", file);
    root.ExpectObject({"panoramas"}, {"panoramas"});
    const Node list = root.Child("panoramas");
    if (!list.value().is_array() || list.value().empty())
        list.Fail("must be a list of at least one panorama");

    // Names first, so that a hotspot may lead to a panorama further down.
    std::map<std::string, std::size_t> byName;
    std::vector<std::vector<std::pair<std::size_t, Node>>> links;
    for (std::size_t i = 0; i < list.value().size(); ++i) {
        const Node p = list.Element(i);
        p.ExpectObject({"name", "picture", "cylinderHeight", "heading", "hotspots"},
                       {"name", "picture"});
        TourPanorama pano;
        pano.place = p.place();
        pano.name = p.Child("name").Text(false);
        if (!byName.emplace(pano.name, i).second)
            p.Child("name").Fail("\"" + pano.name + "\" names an earlier panorama too");
        pano.picture = Resolve(file, p.Child("picture").Text(false));
        if (p.Has("cylinderHeight"))
            pano.cylinderHeight =
                static_cast<std::int32_t>(p.Child("cylinderHeight").Integer(10, 12000));
        if (p.Has("heading"))
            pano.heading = static_cast<std::int32_t>(
                p.Child("heading").Integer(-kHeadingLimit, kHeadingLimit));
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
                if (s.Has("leadsTo"))
                    links.back().emplace_back(pano.hotspots.size(), s.Child("leadsTo"));
                pano.hotspots.push_back(std::move(h));
            }
        }
        tour.panoramas.push_back(std::move(pano));
    }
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
    if (fs::is_directory(file, ec)) throw TourError(file, "", "is a folder, not a tour file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw TourError(file, "", "cannot open the tour file");
    std::ostringstream text;
    if (!(text << in.rdbuf()) && in.peek() != std::char_traits<char>::eof())
        throw TourError(file, "", "cannot read the tour file");
    return ParseTour(text.str(), file);
}

Tour SinglePictureTour(const std::string& picture) {
    Tour tour;
    TourPanorama p;
    p.name = fs::path(picture).filename().string();
    p.picture = picture;
    tour.panoramas.push_back(std::move(p));
    return tour;
}

bool IsTourFile(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".json";
}

}  // namespace orvo
