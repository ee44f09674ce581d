// The cylinder mesh, to the last digit of its single-precision arithmetic.
#include "render/mod_math.h"
#include "viewer_fixture.h"

namespace orvo::testing {
namespace {

// Checks the mesh that BuildCylinder leaves in aCylinderStrips, one strip per segment with four
// vertices each. Build fixes the radius at 100 and varies only the height and the segment count,
// and the tests then read the strips back through c(). In a strip, vertices 0 and 1 are the left
// and right ends of the top edge, and 2 and 3 those of the bottom edge.
class CylinderTest : public ViewerTest {
protected:
    void Build(float height, std::int32_t n = 254) {
        // The height is the full span, so a height of 700 puts the edges at y = 350 and y = -350.
        float r = 100.0f, z = 100.0f;
        D3DVECTOR size = MakeVector(r, height, z);
        c().BuildCylinder(size, n);
    }
};

struct Expected {
    double x, y, z, tu, tv;
    double tolerance[5];  // half a unit of the last digit given
};

// A tolerance of 0 makes EXPECT_NEAR demand the exact value. The normals must be exactly zero in
// every vertex checked here.
void ExpectVertex(const D3DVERTEX& v, const Expected& e) {
    EXPECT_NEAR(v.x, e.x, e.tolerance[0]);
    EXPECT_NEAR(v.y, e.y, e.tolerance[1]);
    EXPECT_NEAR(v.z, e.z, e.tolerance[2]);
    EXPECT_NEAR(v.tu, e.tu, e.tolerance[3]);
    EXPECT_NEAR(v.tv, e.tv, e.tolerance[4]);
    EXPECT_EQ(v.nx, 0.0f);
    EXPECT_EQ(v.ny, 0.0f);
    EXPECT_EQ(v.nz, 0.0f);
}

TEST_F(CylinderTest, FirstStripOfTheDefaultCylinder) {
    Build(700.0f);
    ASSERT_EQ(c().aCylinderStrips.size(), 254u);
    const auto& v = c().aCylinderStrips[0].aVertices;
    ASSERT_EQ(v.size(), 4u);
    // Six decimals are given for x and z and nine for tu, which is 1/254 at the first ring point.
    const double t[5] = {5e-7, 0, 5e-7, 5e-10, 0};
    ExpectVertex(v[0], {0, 350, 100, 0, 0, {0, 0, 0, 0, 0}});
    ExpectVertex(v[1], {2.473442, 350, 99.969406, 0.003937008, 0, {t[0], 0, t[2], t[3], 0}});
    ExpectVertex(v[2], {0, -350, 100, 0, 1, {0, 0, 0, 0, 0}});
    ExpectVertex(v[3], {2.473442, -350, 99.969406, 0.003937008, 1, {t[0], 0, t[2], t[3], 0}});
}

TEST_F(CylinderTest, HalfWayPointAccumulatesTuInSinglePrecision) {
    Build(700.0f);
    // Ring point 127 is the left edge of strip 127.
    const D3DVERTEX& p = c().aCylinderStrips[127].aVertices[0];
    EXPECT_NEAR(p.x, 0.0000628, 5e-8);
    EXPECT_NEAR(p.z, -100.0, 5e-5);
    EXPECT_NEAR(p.tu, 0.49999982, 5e-9);
    // Dividing 127 by 254 would give exactly 0.5. Adding the rounded step 127 times falls slightly
    // short, and this line tells the two apart.
    EXPECT_NE(p.tu, 0.5f);
}

TEST_F(CylinderTest, LastStripEndsAtTheClosingPoint) {
    Build(700.0f);
    const auto& v = c().aCylinderStrips[253].aVertices;
    for (int i : {1, 3}) {
        EXPECT_NEAR(v[i].x, -0.000126, 5e-7);
        EXPECT_NEAR(v[i].z, 100.0, 5e-5);
        // The running sum is 0.99606258 one point earlier, so one more step would give about
        // 0.9999996. The closing point must carry exactly 1.
        EXPECT_EQ(v[i].tu, 1.0f);
    }
    for (int i : {0, 2}) {
        EXPECT_NEAR(v[i].x, -2.473568, 5e-7);
        EXPECT_NEAR(v[i].z, 99.969406, 5e-7);
        EXPECT_NEAR(v[i].tu, 0.99606258, 5e-9);
    }
}

TEST_F(CylinderTest, HeightSetsTheStripsVerticalSpan) {
    for (auto [h, half] : {std::pair{10.0f, 5.0f}, std::pair{12000.0f, 6000.0f}}) {
        Build(h);
        const auto& v = c().aCylinderStrips[100].aVertices;
        EXPECT_EQ(v[0].y, half);
        EXPECT_EQ(v[1].y, half);
        EXPECT_EQ(v[2].y, -half);
        EXPECT_EQ(v[3].y, -half);
    }
}

TEST_F(CylinderTest, CleanUpLeavesOneStripWithoutVertices) {
    Build(700.0f);
    c().CleanUp();
    ASSERT_EQ(c().aCylinderStrips.size(), 1u);
    EXPECT_TRUE(c().aCylinderStrips[0].aVertices.empty());
}

TEST_F(CylinderTest, BadSegmentCountsFailAndKeepThePreviousMesh) {
    Build(700.0f);
    const D3DVERTEX before = c().aCylinderStrips[5].aVertices[1];
    const std::pair<std::int32_t, com::HRESULT> cases[] = {
        {255, com::CTL_E_OVERFLOW}, {1000, com::CTL_E_OVERFLOW}, {-3, com::CTL_E_OVERFLOW},
        {0, com::CTL_E_DIVISIONBYZERO}};
    for (auto [n, status] : cases) {
        try {
            // The failing calls ask for height 300, so a mesh rebuilt in spite of the error would
            // show y = 150 here instead of 350.
            Build(300.0f, n);
            ADD_FAILURE() << n << " segments were accepted";
        } catch (const com::Error& e) {
            EXPECT_EQ(e.hr(), status) << n;
        }
        ASSERT_EQ(c().aCylinderStrips.size(), 254u);
        EXPECT_EQ(c().aCylinderStrips[5].aVertices[1].y, before.y);
    }
    Build(700.0f, 1);
    EXPECT_EQ(c().aCylinderStrips.size(), 1u);
}

}  // namespace
}  // namespace orvo::testing
