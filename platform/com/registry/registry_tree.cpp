// The registry tree in memory: keys, their values, and path lookup.
#include "com/registry/registry_node.h"

#include <utility>

#include "com/core/error.h"

namespace com {

namespace {

// Folds ASCII letters only and ignores the locale, so the order of keys is the same in every
// process. Bytes of UTF-8 sequences pass through unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

// Two names are the same key when neither is less than the other, as with "CLSID" and "clsid".
// When one is a prefix of the other the shorter sorts first, so "clsid" comes before "CLSID2".
bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = Lower(a[i]), y = Lower(b[i]);
        // Compared as unsigned so that bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

// The names are views into `key` and are valid only as long as its text is. The whole path is
// checked before anything is returned, so callers never act on a partly valid one.
std::vector<std::string_view> SplitKeyPath(std::string_view key) {
    std::vector<std::string_view> names;
    if (key.empty()) return names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = key.find('\\', start);
        const std::string_view name =
            key.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // An empty name comes from a leading, trailing or doubled backslash. For "A\" the second
        // round starts at the very end of the text, where substr still gives an empty view, and
        // the path is refused here.
        if (name.empty() || name.size() > kMaxKeyName)
            Raise(E_INVALIDARG, "Invalid registry key name in \"" + std::string(key) + "\"");
        for (char c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                Raise(E_INVALIDARG,
                      "Registry key names cannot hold control characters: \"" + std::string(key) +
                          "\"");
        names.push_back(name);
        if (end == std::string_view::npos) return names;
        start = end + 1;
    }
}

RegistryTree::Node* RegistryTree::Node::Child(std::string_view name) const {
    auto it = children.find(name);
    return it == children.end() ? nullptr : it->second.get();
}

// An existing child is returned under the name it was created with; the case used in `name` counts
// only when the child is new.
RegistryTree::Node& RegistryTree::Node::ChildOrNew(std::string_view name) {
    auto it = children.find(name);
    if (it == children.end())
        it = children.emplace(std::string(name), std::make_unique<Node>()).first;
    return *it->second;
}

// Children are held by unique_ptr, so a map copy is not possible and each subtree is cloned in
// turn. The result shares no nodes with the source.
std::unique_ptr<RegistryTree::Node> RegistryTree::Node::Clone() const {
    auto copy = std::make_unique<Node>();
    copy->values = values;
    for (const auto& [name, child] : children) copy->children.emplace(name, child->Clone());
    return copy;
}

// The sizes are compared first so that both iterators can advance together without running off the
// shorter map. Names are compared exactly, unlike lookups: deleting "Foo" and creating "foo" makes
// the trees differ, and Registry::Edit then rewrites the file.
bool RegistryTree::Node::operator==(const Node& o) const {
    if (values.size() != o.values.size() || children.size() != o.children.size()) return false;
    for (auto a = values.begin(), b = o.values.begin(); a != values.end(); ++a, ++b)
        if (a->first != b->first || a->second != b->second) return false;
    for (auto a = children.begin(), b = o.children.begin(); a != children.end(); ++a, ++b)
        if (a->first != b->first || !(*a->second == *b->second)) return false;
    return true;
}

// The root node always exists. Every other method dereferences root_ without a test, so
// constructors and assignments must keep it non-null.
RegistryTree::RegistryTree() : root_(std::make_unique<Node>()) {}
RegistryTree::~RegistryTree() = default;
RegistryTree::RegistryTree(const RegistryTree& o) : root_(o.root_->Clone()) {}
RegistryTree& RegistryTree::operator=(const RegistryTree& o) {
    // The clone is complete before the old root is released, so running out of memory leaves this
    // tree as it was.
    if (this != &o) root_ = o.root_->Clone();
    return *this;
}
// A moved-from tree stays usable, as an empty registry.
RegistryTree::RegistryTree(RegistryTree&& o) noexcept
    : root_(std::exchange(o.root_, std::make_unique<Node>())) {}
RegistryTree& RegistryTree::operator=(RegistryTree&& o) noexcept {
    // A swap keeps both roots non-null without allocating. The source is left holding the keys
    // this tree had before.
    std::swap(root_, o.root_);
    return *this;
}

// Returns null for a well-formed path that is not there, but throws for a malformed one, and so do
// the lookups built on it. The empty path gives the root itself.
RegistryTree::Node* RegistryTree::Find(std::string_view key) const {
    Node* node = root_.get();
    for (std::string_view name : SplitKeyPath(key)) {
        node = node->Child(name);
        if (!node) return nullptr;
    }
    return node;
}

RegistryTree::Node& RegistryTree::FindOrCreate(std::string_view key) {
    // Split and checked in full before the first node is made, so a bad name late in the path does
    // not leave its parents behind.
    const auto names = SplitKeyPath(key);
    if (names.empty()) Raise(E_INVALIDARG, "The registry root holds no values");
    Node* node = root_.get();
    for (std::string_view name : names) node = &node->ChildOrNew(name);
    return *node;
}

void RegistryTree::CreateKey(std::string_view key) { FindOrCreate(key); }

// Replacing a value keeps the case its name was first given: setting "COUNT" over "Count" changes
// the data, and the name stays "Count". The new value may be of the other type.
void RegistryTree::SetValue(std::string_view key, std::string_view name, RegistryValue value) {
    Node& node = FindOrCreate(key);
    auto it = node.values.find(name);
    if (it == node.values.end())
        node.values.emplace(std::string(name), std::move(value));
    else
        it->second = std::move(value);
}

std::optional<RegistryValue> RegistryTree::GetValue(std::string_view key,
                                                    std::string_view name) const {
    const Node* node = Find(key);
    if (!node) return std::nullopt;
    auto it = node->values.find(name);
    if (it == node->values.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> RegistryTree::GetString(std::string_view key,
                                                   std::string_view name) const {
    auto v = GetValue(key, name);
    // The type test comes before std::get, which would throw on a number.
    if (!v || !std::holds_alternative<std::string>(*v)) return std::nullopt;
    return std::get<std::string>(std::move(*v));
}

bool RegistryTree::DeleteValue(std::string_view key, std::string_view name) {
    Node* node = Find(key);
    if (!node) return false;
    auto it = node->values.find(name);
    if (it == node->values.end()) return false;
    node->values.erase(it);
    return true;
}

// Walks to the parent rather than to the key itself, because the parent's map owns the node and
// only erasing the entry there removes it.
bool RegistryTree::DeleteKey(std::string_view key) {
    auto names = SplitKeyPath(key);
    if (names.empty()) Raise(E_INVALIDARG, "The registry root cannot be deleted");
    const std::string_view last = names.back();
    names.pop_back();
    Node* parent = root_.get();
    for (std::string_view name : names) {
        parent = parent->Child(name);
        if (!parent) return false;
    }
    auto it = parent->children.find(last);
    if (it == parent->children.end()) return false;
    // Destroying the entry frees the node and, through its own map of children, the whole subtree.
    parent->children.erase(it);
    return true;
}

// An absent key and a key without subkeys both give an empty list; Exists tells them apart.
std::vector<std::string> RegistryTree::EnumKeys(std::string_view key) const {
    std::vector<std::string> names;
    if (const Node* node = Find(key))
        for (const auto& entry : node->children) names.push_back(entry.first);
    return names;
}

std::vector<std::string> RegistryTree::EnumValues(std::string_view key) const {
    std::vector<std::string> names;
    if (const Node* node = Find(key))
        for (const auto& entry : node->values) names.push_back(entry.first);
    return names;
}

bool RegistryTree::Exists(std::string_view key) const { return Find(key) != nullptr; }

// Looking at the children is enough, as the root cannot hold values.
bool RegistryTree::Empty() const { return root_->children.empty(); }

bool RegistryTree::operator==(const RegistryTree& o) const { return *root_ == *o.root_; }

}  // namespace com
