// The rectangle helpers every layer measures with: exact lengths at the ends of the 32-bit
// range, overlaps that are empty as all zero, and points held on a rectangle's last pixel.
#include "backend/geometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace backend {
namespace {

TEST(Geometry, LengthsAreExactOverTheWholeRange) {
    const RECT widest{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(Width(widest), 4294967295LL);
    EXPECT_EQ(Height(widest), 4294967295LL);
    EXPECT_FALSE(IsEmpty(widest));

    const RECT reversed{10, 20, 4, 5};
    EXPECT_EQ(Width(reversed), -6);
    EXPECT_EQ(Height(reversed), -15);
    EXPECT_TRUE(IsEmpty(reversed));
    EXPECT_TRUE(IsEmpty(RECT{3, 3, 3, 9}));
}

TEST(Geometry, IntersectIsTheOverlapOrAllZero) {
    struct Case {
        RECT a, b, overlap;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},  // one inside the other
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {}},         // edges touch only
        {{0, 0, 10, 10}, {-30, -30, -20, -20}, {}},    // apart
        {{0, 0, 10, 10}, {4, 4, 2, 8}, {}},            // reversed
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {-1, -1, 1, 1}, {-1, -1, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Intersect(c.a, c.b), c.overlap);
        EXPECT_EQ(Intersect(c.b, c.a), c.overlap);
    }
}

TEST(Geometry, ClampIntoHoldsAPointOnTheNearestPixel) {
    struct Case {
        POINT p;
        RECT r;
        POINT held;
    };
    const Case cases[] = {
        {{5, 6}, {0, 0, 10, 10}, {5, 6}},
        {{10, 10}, {0, 0, 10, 10}, {9, 9}},  // right and bottom are exclusive
        {{-7, 50}, {0, 0, 10, 10}, {0, 9}},
        {{99, 99}, {4, 4, 5, 5}, {4, 4}},   // one pixel
        {{99, -99}, {4, 4, 4, 4}, {4, 4}},  // empty: its left and top
        {{0, 0}, {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MIN}},
        {{INT32_MAX, INT32_MIN}, {0, 0, INT32_MAX, INT32_MAX}, {INT32_MAX - 1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ClampInto(c.p, c.r), c.held);
}

}  // namespace
}  // namespace backend
