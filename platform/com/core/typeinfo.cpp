/*
 * Finds an interface member by name, ignoring the case of ASCII letters; members are tried in list
 * order, so of two sharing a name the first is returned.
 */
#include "com/core/typeinfo.h"

namespace com {

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const MemberInfo* InterfaceInfo::Find(std::string_view memberName) const {
    for (const MemberInfo& m : members)
        if (NamesEqual(m.name, memberName)) return &m;
    return nullptr;
}

}  // namespace com
