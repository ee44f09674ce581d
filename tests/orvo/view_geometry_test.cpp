// Where a host puts the viewer: the largest 4:3 part of its area, and the larger site that
// zooms it, centred to the pixel and never past the control's limit.
#include <gtest/gtest.h>

#include "common/view_geometry.h"

namespace orvo {
namespace {

TEST(ViewGeometry, TheLargest43PartIsCentredWithBarsBesideOrAbove) {
    struct Case {
        std::int32_t w, h;
        RECT want;
    };
    const Case cases[] = {
        {1024, 768, {0, 0, 1024, 768}},    // 4:3 already
        {1280, 600, {240, 0, 1040, 600}},  // wide: bars beside
        {1024, 744, {16, 0, 1008, 744}},
        {600, 800, {0, 175, 600, 625}},  // tall: bars above and below
        {1920, 1080, {240, 0, 1680, 1080}},
        {1, 1, {0, 0, 1, 1}},  // never empty
        {0, 500, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FourThreeArea(c.w, c.h), c.want) << c.w << "x" << c.h;
}

TEST(ViewGeometry, AnAreaThatDoesNotFitShrinksToTheLargest43AreaWhoseWindowFits) {
    struct Case {
        std::int32_t w, h;
        RECT work;
        SIZE want;
    };
    const Case cases[] = {
        {1024, 768, {0, 0, 1280, 1024}, {1024, 768}},  // fits: kept, whatever its shape
        {1280, 600, {0, 0, 1280, 644}, {1280, 600}},   // fits to the pixel
        {1024, 768, {0, 0, 1280, 800}, {1008, 756}},   // CI's screen: too short by 12
        {1024, 768, {0, 0, 1366, 768}, {964, 723}},    // a laptop's
        {1024, 768, {8, 64, 1272, 792}, {912, 684}},   // less a panel and a frame
        {1024, 768, {0, 0, 800, 1024}, {800, 600}},    // too narrow
        {1024, 768, {0, 0, 1, 1}, {1, 1}},             // never empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitArea(c.w, c.h, 44, c.work), c.want)
            << c.w << "x" << c.h << " in " << c.work.Right - c.work.Left << "x"
            << c.work.Bottom - c.work.Top;
}

TEST(ViewGeometry, AZoomedSiteGrowsAlikeOnEitherSideUntilTheLimit) {
    const RECT view{240, 24, 1040, 624};  // 800 x 600
    EXPECT_EQ(ZoomedSite(view, 1), std::optional(view));
    EXPECT_EQ(ZoomedSite(view, 2), std::optional(RECT{-160, -276, 1440, 924}));
    EXPECT_EQ(ZoomedSite(view, 1.5), std::optional(RECT{40, -126, 1240, 774}));
    // An odd size grows by whole pixels on each side, so the centre pixel stays.
    const RECT odd{0, 0, 801, 601};
    const RECT grown = *ZoomedSite(odd, 2);
    EXPECT_EQ(grown.Left + grown.Right, odd.Left + odd.Right);
    EXPECT_EQ(grown.Top + grown.Bottom, odd.Top + odd.Bottom);
    EXPECT_FALSE(ZoomedSite(view, 0.5));

    // 2^25 pixels at most: a 1920 x 1440 view goes to 3x, not 4x.
    const RECT big{0, 0, 1920, 1440};
    EXPECT_TRUE(ZoomedSite(big, 3));
    EXPECT_FALSE(ZoomedSite(big, 4));
    EXPECT_EQ(NextZoom(big, 3, true), 3);
    EXPECT_EQ(NextZoom(big, 3, false), 2);
    EXPECT_EQ(NextZoom(view, 1, true), 1.5);
    EXPECT_EQ(NextZoom(view, 4, true), 4);
    EXPECT_EQ(NextZoom(view, 1, false), 1);
}

}  // namespace
}  // namespace orvo
