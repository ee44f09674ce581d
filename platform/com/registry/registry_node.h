#pragma once
// Inside the registry: the node of one key. Used only by the registry's own files.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/registry/registry.h"

namespace com {

// Longest key name the old registry allowed.
constexpr std::size_t kMaxKeyName = 255;

struct RegistryTree::Node {
    std::map<std::string, RegistryValue, CaseInsensitiveLess> values;
    std::map<std::string, std::unique_ptr<Node>, CaseInsensitiveLess> children;

    Node* Child(std::string_view name) const;
    Node& ChildOrNew(std::string_view name);
    std::unique_ptr<Node> Clone() const;
    bool operator==(const Node& other) const;
};

// The names of a key path, checked; "" gives none. Throws com::Error(E_INVALIDARG).
std::vector<std::string_view> SplitKeyPath(std::string_view key);

}  // namespace com
