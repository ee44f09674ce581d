// What the automation fuzzer found, each as the smallest host sequence that showed it.
#include <climits>

#include "viewer_fixture.h"

namespace orvo::testing {
namespace {

// A site empty in one direction and as long as 32 bits allow in the other has no pixels, yet
// its length in twips does not fit the control's Width: it is refused, and nothing changes.
TEST_F(ViewerTest, ASiteLongerThanItsTwipsCanSayIsRefused) {
    Site(320, 240);
    for (RECT r :
         {RECT{0, 0, INT32_MAX, 0}, RECT{0, 0, 0, INT32_MAX}, RECT{0, 0, INT32_MAX / 15 + 1, 0}}) {
        EXPECT_EQ(viewer->MoveSite(r), com::E_INVALIDARG) << r.Right << " x " << r.Bottom;
        EXPECT_EQ(c().Width(), 320 * 15);
        EXPECT_EQ(c().Height(), 240 * 15);
    }
    // The longest that can be said in twips is taken.
    EXPECT_EQ(viewer->MoveSite(RECT{0, 0, INT32_MAX / 15, 0}), com::S_OK);
    EXPECT_EQ(c().Width(), INT32_MAX / 15 * 15);
    EXPECT_EQ(viewer->MoveSite(RECT{0, 0, 320, 240}), com::S_OK);
    EXPECT_EQ(viewer->DoEngineSingleLoop(), com::S_OK);
}

}  // namespace
}  // namespace orvo::testing
