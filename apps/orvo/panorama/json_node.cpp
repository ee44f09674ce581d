/*
 * Turns parsed JSON values into checked C++ ones, carrying each value's path so that a failure can
 * name it. A node is reached through Child or Element, which extend the path and hand on the same
 * failure callback. The typed readers test the kind first and then the limits, and a value that
 * does not pass leaves through Fail. Nodes keep references to the JSON value and the callback, so
 * both must outlive them.
 */
#include "panorama/json_node.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "panorama/strict_json.h"

namespace orvo {

namespace {

std::string Decimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

void JsonNode::Fail(const std::string& what) const {
    // The throw below keeps the [[noreturn]] promise even if the callback comes back: returning
    // from such a function is undefined behaviour.
    fail_(place_, what);
    throw std::logic_error("a tour check's failure returned");
}

std::string JsonNode::Shown() const { return ShowJson(value_); }

void JsonNode::ExpectObject(const std::set<std::string>& allowed,
                            const std::set<std::string>& required) const {
    if (!value_.is_object()) Fail("must be an object, not " + Shown());
    for (const auto& [key, v] : value_.items())
        if (!allowed.count(key)) Child(key).Fail("is not a member the tour knows");
    for (const std::string& key : required)
        if (!value_.contains(key)) Fail("lacks the member \"" + key + "\"");
}

void JsonNode::ExpectObject(const std::set<std::string>& known,
                            const std::set<std::string>& required,
                            std::vector<std::string>& ignored) const {
    if (!value_.is_object()) Fail("must be an object, not " + Shown());
    for (const auto& [key, v] : value_.items())
        if (!known.count(key)) ignored.push_back(Child(key).place());
    for (const std::string& key : required)
        if (!value_.contains(key)) Fail("lacks the member \"" + key + "\"");
}

JsonNode JsonNode::Child(const std::string& key) const {
    // A member of the root takes its bare key, so paths start "scenes", not ".scenes". at() throws
    // the library's own exception for an absent key, without a place, so callers test for the
    // member first.
    return JsonNode(value_.at(key), place_.empty() ? key : place_ + "." + key, fail_);
}

JsonNode JsonNode::Element(std::size_t i) const {
    return JsonNode(value_.at(i), place_ + "[" + std::to_string(i) + "]", fail_);
}

std::string JsonNode::Text(bool mayBeEmpty, bool shown) const {
    if (!value_.is_string()) Fail("must be a string, not " + Shown());
    const std::string& s = value_.get_ref<const std::string&>();
    if (!mayBeEmpty && s.empty()) Fail("must not be empty");
    if (shown && HasControlCharacter(s))
        Fail("must not hold control characters (line breaks, tabs and the like)");
    return s;
}

std::int64_t JsonNode::Integer(std::int64_t least, std::int64_t most) const {
    const std::string wanted = "must be a whole number from " + std::to_string(least) + " to " +
                               std::to_string(most) + ", not " + Shown();
    if (value_.is_number_unsigned()) {
        // Compared as unsigned, because a value above the int64_t maximum would come out negative
        // from the signed read below.
        if (value_.get<std::uint64_t>() > static_cast<std::uint64_t>(most)) Fail(wanted);
    } else if (value_.is_number_float()) {
        // A whole number written with a fraction or an exponent is still that number.
        const double v = value_.get<double>();
        // Tested before the cast, as converting a double that int64_t cannot hold is undefined.
        // 2.0 passes as 2; 2.5 differs from its floor and fails.
        if (!(v >= static_cast<double>(least) && v <= static_cast<double>(most)) ||
            v != std::floor(v))
            Fail(wanted);
        return static_cast<std::int64_t>(v);
    } else if (!value_.is_number_integer()) {
        Fail(wanted);
    }
    // Unsigned values come through here too, to be held against `least`.
    const std::int64_t v = value_.get<std::int64_t>();
    if (v < least || v > most) Fail(wanted);
    return v;
}

double JsonNode::Number() const {
    if (!value_.is_number()) Fail("must be a number, not " + Shown());
    const double v = value_.get<double>();
    if (!std::isfinite(v)) Fail("must be a finite number");
    return v;
}

double JsonNode::Number(double least, double most) const {
    const double v = Number();
    if (v < least || v > most)
        Fail("must be a number from " + Decimal(least) + " to " + Decimal(most) + ", not " +
             Shown());
    return v;
}

}  // namespace orvo
