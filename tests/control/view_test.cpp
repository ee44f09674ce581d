// View angles: the mouse changes with their wrap and pitch limit, and the absolute heading.
#include <climits>
#include <cmath>

#include "viewer_fixture.h"

namespace orvo::testing {
namespace {

// Sets the control's view angles directly, applies a relative change or an absolute heading, and
// reads the angles back in radians. Each test starts from a fixture whose site and control are
// already initialised. Relative changes go through UpdateView, which wraps and limits them, while
// SetViewAngle takes degrees and replaces the whole view.
class ViewTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        Site(320, 240);
        ASSERT_EQ(c().Init(c().lMainHwnd), VARIANT_TRUE);
    }
    void Change(float pitch, float yaw, float roll = 0) {
        D3DVECTOR d{pitch, yaw, roll};
        c().UpdateView(d);
    }
    // A reference into the control, so tests can plant angles that UpdateView would not itself
    // produce.
    D3DVECTOR& angles() { return c().udtViewAngles; }
};

TEST_F(ViewTest, YawWrapsOnceEachWay) {
    angles() = {0, 6.28f, 0};
    Change(0, 0.01f);
    // 6.28 + 0.01 = 6.29, less a full turn of 6.283184, leaves 0.006816.
    EXPECT_NEAR(angles().y, 0.006816, 5e-7);
    angles() = {0, 0.001f, 0};
    Change(0, -0.002f);
    EXPECT_NEAR(angles().y, 6.282184, 5e-7);
}

TEST_F(ViewTest, PitchStaysWithinTheLimitOfTheDefaultHeight) {
    Change(0.01f, 0);
    EXPECT_FLOAT_EQ(angles().x, 0.01f);  // looking down
    angles().x = 0;
    Change(-0.01f, 0);
    EXPECT_NEAR(angles().x, 6.273184, 5e-7);  // looking up, above 5.530687
    angles().x = 0.75f;
    Change(0.01f, 0);
    EXPECT_FLOAT_EQ(angles().x, 0.75f);  // 0.76 is past the limit: the change is dropped
}

TEST_F(ViewTest, PitchLandingExactlyOnTheLimitIsRejected) {
    // About 0.7525 radians; upward pitch mirrors it at 6.283184 - 0.7525 = 5.530687.
    const float lim = static_cast<float>(std::atan(3.5) - 0.54);
    angles().x = 0;
    Change(lim, 0);
    EXPECT_EQ(angles().x, 0.0f);
    // The closest float below the limit is accepted, so the comparison is strict.
    Change(std::nextafter(lim, 0.0f), 0);
    EXPECT_EQ(angles().x, std::nextafter(lim, 0.0f));
}

TEST_F(ViewTest, LowCylinderFreezesPitchButNotYaw) {
    c().SetCylinderHeight(119);
    // Pitch and yaw are judged separately: the refused pitch does not discard the yaw sent with
    // it.
    Change(0.001f, 0.5f);
    Change(-0.001f, 0);
    EXPECT_EQ(angles().x, 0.0f);
    EXPECT_FLOAT_EQ(angles().y, 0.5f);
}

TEST_F(ViewTest, ZeroComponentsLeaveTheirAngleUntouched) {
    angles() = {0.1f, 9.0f, 7.0f};  // out of range, but unchanged components are not wrapped
    Change(0, 0, 0);
    EXPECT_EQ(angles().y, 9.0f);
    EXPECT_EQ(angles().z, 7.0f);
}

TEST_F(ViewTest, AbsoluteHeadingLevelsTheViewAndIsNotWrapped) {
    angles() = {0.3f, 1, 0.2f};
    c().SetViewAngle(90);
    EXPECT_EQ(angles().x, 0.0f);
    EXPECT_EQ(angles().z, 0.0f);
    EXPECT_NEAR(angles().y, 1.5707960, 5e-8);
    c().SetViewAngle(360);
    EXPECT_EQ(angles().y, 6.283184f);
    c().SetViewAngle(720);
    EXPECT_NEAR(angles().y, 12.566368, 5e-6);
    // Each later yaw change takes off one full turn.
    Change(0, 0.001f);
    EXPECT_NEAR(angles().y, 6.284184, 5e-6);
    Change(0, 0.001f);
    // 6.284184 + 0.001 is still past a full turn, so a second one comes off.
    EXPECT_NEAR(angles().y, 0.002, 5e-6);
}

TEST_F(ViewTest, HeadingThatOverflowsChangesNothing) {
    angles() = {0.1f, 0.2f, 0};
    // The smallest int whose double no longer fits in an int.
    EXPECT_THROW(c().SetViewAngle(INT_MAX / 2 + 1), com::Error);
    EXPECT_EQ(angles().x, 0.1f);
    EXPECT_EQ(angles().y, 0.2f);
}

TEST_F(ViewTest, AnglesAreStoredBeforeTheMatrixEvenWhenTheDeviceIsGone) {
    c().objD3DDevice = nullptr;
    try {
        Change(0, 0.25f);
        ADD_FAILURE() << "no device, yet the view matrix was set";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.hr(), com::CTL_E_OBJECTNOTSET);
    }
    EXPECT_FLOAT_EQ(angles().y, 0.25f);
}

}  // namespace
}  // namespace orvo::testing
