#include "panorama/strict_json.h"

#include <set>
#include <vector>

namespace orvo {

using nlohmann::json;

namespace {

// The first place where brackets nest deeper than the limit, found without parsing.
void CheckNesting(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                throw JsonTextError(LineAndColumn(text, i),
                                    "nested more than " + std::to_string(kMaxJsonDepth) + " deep");
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
}

// The objects and lists open around the parser, for naming where a member repeats.
class Path {
public:
    void Open(bool object) { frames_.push_back(Frame{object, {}, {}, 0}); }
    void Close() {
        if (!frames_.empty()) frames_.pop_back();
        Done();
    }
    // A value ended: in a list, the next one is the next element.
    void Done() {
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    }
    void Key(const std::string& key) {
        if (frames_.empty()) return;
        Frame& f = frames_.back();
        if (!f.keys.insert(key).second) {
            frames_.back().key.clear();
            throw JsonTextError(Place(), "gives the member \"" + Shorten(key) + "\" twice");
        }
        f.key = key;
    }

private:
    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string key;
        std::size_t index;
    };
    static std::string Shorten(const std::string& s) {
        return s.size() > 40 ? s.substr(0, 37) + "..." : s;
    }
    std::string Place() const {
        std::string place;
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            if (f.object)
                place += (place.empty() ? "" : ".") + Shorten(f.key);
            else
                place += "[" + std::to_string(f.index) + "]";
        }
        return place;
    }
    std::vector<Frame> frames_;
};

}  // namespace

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

json ParseStrictJson(std::string_view text) {
    CheckNesting(text);
    Path path;
    const json::parser_callback_t watch = [&path](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                path.Open(true);
                break;
            case json::parse_event_t::array_start:
                path.Open(false);
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                path.Close();
                break;
            case json::parse_event_t::key:
                path.Key(parsed.get<std::string>());
                break;
            case json::parse_event_t::value:
                path.Done();
                break;
        }
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), watch);
    } catch (const json::parse_error& e) {
        // The library's message starts with its own numbering: keep only what it says.
        std::string what = e.what();
        const std::size_t colon = what.rfind(": ");
        if (colon != std::string::npos) what = what.substr(colon + 2);
        // It quotes the token it stopped at, which may be a long string: keep the start.
        if (what.size() > 120) what = what.substr(0, 117) + "...";
        throw JsonTextError(LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1),
                            "not valid JSON: " + what);
    } catch (const json::exception& e) {
        // A number too large for a double is out of range, not a parse error, and has no place.
        std::string what = e.what();
        const std::size_t bracket = what.find("] ");
        if (bracket != std::string::npos) what = what.substr(bracket + 2);
        if (what.size() > 120) what = what.substr(0, 117) + "...";
        throw JsonTextError("", "not valid JSON: " + what);
    }
}

std::string ShowJson(const json& value) {
    switch (value.type()) {
        case json::value_t::object:
            return value.empty() ? "{}" : "an object";
        case json::value_t::array:
            return value.empty() ? "[]" : "a list";
        case json::value_t::string: {
            // Cut text may end inside a character: the dump replaces what is left of it.
            const std::string& s = value.get_ref<const std::string&>();
            if (s.size() <= 40) return value.dump(-1, ' ', true, json::error_handler_t::replace);
            std::string shown =
                json(s.substr(0, 37)).dump(-1, ' ', true, json::error_handler_t::replace);
            shown.pop_back();
            return shown + "...\"";
        }
        default:
            return value.dump();
    }
}

bool HasControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

}  // namespace orvo
