#pragma once
// A value of a tour document with its place in the file, for checks that name where they
// failed: "panoramas[1].hotspots[0].rect: width and height must be above 0".
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace orvo {

class JsonNode {
public:
    // How a check reports its failure: the place in the file, then what is wrong.
    using Failure = std::function<void(const std::string& place, const std::string& what)>;

    JsonNode(const nlohmann::json& value, std::string place, const Failure& fail)
        : value_(value), place_(std::move(place)), fail_(fail) {}

    const nlohmann::json& value() const { return value_; }
    const std::string& place() const { return place_; }

    // Reports through the failure, which must not return.
    [[noreturn]] void Fail(const std::string& what) const;

    // What the value is, for messages: a short scalar, else its kind.
    std::string Shown() const;

    // An object with only these members; `required` ones must be present.
    void ExpectObject(const std::set<std::string>& allowed,
                      const std::set<std::string>& required) const;
    // An object whose members are known, or else ignored ones, which are added to `ignored` (by
    // place, once each). Anything else is a failure.
    void ExpectObject(const std::set<std::string>& known, const std::set<std::string>& required,
                      std::vector<std::string>& ignored) const;

    bool Has(const std::string& key) const { return value_.is_object() && value_.contains(key); }
    JsonNode Child(const std::string& key) const;
    JsonNode Element(std::size_t i) const;

    // A string, without control characters when it is shown in the window.
    std::string Text(bool mayBeEmpty, bool shown = false) const;
    // A whole number in the range, however JSON writes it (9e1 is 90).
    std::int64_t Integer(std::int64_t least, std::int64_t most) const;
    // A finite number, in the range when one is given.
    double Number() const;
    double Number(double least, double most) const;

private:
    const nlohmann::json& value_;
    std::string place_;
    const Failure& fail_;
};

}  // namespace orvo
