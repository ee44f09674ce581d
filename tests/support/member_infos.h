/*
 * Walks two lists in step, the interface's own members and the test's expected ones, comparing
 * name, id, kind and result type, then the parameters field by field.
 */
#pragma once
// Checks an interface's type information against the members a test expects, in order.
#include <gtest/gtest.h>

#include <vector>

#include "com/core/dispatch.h"
#include "com/core/typeinfo.h"

namespace orvo::testing {

struct ExpectedMember {
    const char* name;
    com::DISPID id;
    com::MemberKind kind;
    com::VarType result;
    std::vector<com::ParamInfo> params;
};

inline void ExpectMembers(const com::InterfaceInfo& info,
                          const std::vector<ExpectedMember>& expected) {
    // ASSERT ends this function at once, so the loop never indexes past a shorter list; the
    // calling test itself goes on.
    ASSERT_EQ(info.members.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const com::MemberInfo& m = info.members[i];
        const ExpectedMember& e = expected[i];
        // Failure messages then name the member, since the compared values alone need not show
        // which one differed.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(m.name, e.name);
        EXPECT_EQ(m.dispid, e.id);
        EXPECT_EQ(m.kind, e.kind);
        EXPECT_EQ(m.result, e.result);
        ASSERT_EQ(m.params.size(), e.params.size());
        for (std::size_t p = 0; p < m.params.size(); ++p) {
            EXPECT_EQ(m.params[p].name, e.params[p].name);
            EXPECT_EQ(m.params[p].type, e.params[p].type);
            EXPECT_EQ(m.params[p].byRef, e.params[p].byRef);
            EXPECT_EQ(m.params[p].optional, e.params[p].optional);
        }
    }
}

}  // namespace orvo::testing
