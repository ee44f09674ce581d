#pragma once
// Damaged files that must fail to decode, each with a message that says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_pictures.h"

namespace imaging::test {

struct BadFile {
    const char* name;
    Bytes file;
    const char* message;  // words the failure's message holds
};

inline void ExpectEachFails(const std::vector<BadFile>& files) {
    for (const BadFile& f : files) {
        SCOPED_TRACE(f.name);
        const Decoded d = Decode(f.file);
        EXPECT_FALSE(d.ok);
        EXPECT_NE(d.error.find(f.message), std::string::npos) << d.error;
    }
}

}  // namespace imaging::test
