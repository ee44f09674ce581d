// The root object's matrix and colour helpers, held to the viewer's view convention.
#include <cmath>

#include "dx7_fixture.h"

namespace dx7test {
namespace {

struct Vec {
    double x, y, z;
};

// Row vector times matrix (w = 1, translation ignored for directions).
Vec Apply(const Vec& p, const D3DMATRIX& m) {
    return {p.x * m.rc11 + p.y * m.rc21 + p.z * m.rc31, p.x * m.rc12 + p.y * m.rc22 + p.z * m.rc32,
            p.x * m.rc13 + p.y * m.rc23 + p.z * m.rc33};
}

// Direction at azimuth a (from +z towards +x), p below the horizon.
Vec Direction(double a, double p) {
    return {std::sin(a) * std::cos(p), -std::sin(p), std::cos(a) * std::cos(p)};
}

class MatrixTest : public Dx7Test {
protected:
    // The view matrix as the viewer builds it: Ry(yaw)·Rx(pitch)·Rz(roll).
    D3DMATRIX View(float yaw, float pitch, float roll = 0) {
        D3DMATRIX view, rot, step;
        dx->IdentityMatrix(view);
        dx->IdentityMatrix(rot);
        dx->RotateYMatrix(step, yaw);
        dx->MatrixMultiply(rot, rot, step);
        dx->RotateXMatrix(step, pitch);
        dx->MatrixMultiply(rot, rot, step);
        dx->RotateZMatrix(step, roll);
        dx->MatrixMultiply(rot, rot, step);
        dx->MatrixMultiply(view, view, rot);
        return view;
    }
};

TEST_F(MatrixTest, ViewCentreShowsTheAzimuthOfTheYaw) {
    for (double degrees : {0.0, 90.0, 180.0, 270.0, 33.0}) {
        for (double pitch : {0.0, 0.3, -0.4}) {
            const double yaw = degrees * 3.14159265358979 / 180;
            const Vec c = Apply(Direction(yaw, pitch), View(float(yaw), float(pitch)));
            EXPECT_NEAR(c.x, 0, 1e-6) << degrees << " " << pitch;
            EXPECT_NEAR(c.y, 0, 1e-6) << degrees << " " << pitch;
            EXPECT_NEAR(c.z, 1, 1e-6) << degrees << " " << pitch;
        }
    }
}

TEST_F(MatrixTest, MoreYawTurnsRightAndMorePitchLooksDownWithALevelHorizon) {
    const float yaw = 1.2f, pitch = 0.25f;
    const D3DMATRIX v = View(yaw, pitch);
    // A point a little further round (larger azimuth, larger tu) lies right of the centre.
    EXPECT_GT(Apply(Direction(yaw + 0.1, pitch), v).x, 0.05);
    EXPECT_LT(Apply(Direction(yaw - 0.1, pitch), v).x, -0.05);
    // A point further below the horizon lies below the centre (y up).
    EXPECT_LT(Apply(Direction(yaw, pitch + 0.1), v).y, -0.05);
    // Horizon points either side of the heading stay at one height: no roll from the pitch.
    EXPECT_NEAR(Apply(Direction(yaw - 0.3, 0), v).y, Apply(Direction(yaw + 0.3, 0), v).y, 1e-6);
}

TEST_F(MatrixTest, RotationsHaveTheDocumentedSigns) {
    const float t = 0.5f;
    const float c = std::cos(t), s = std::sin(t);
    D3DMATRIX m;
    dx->RotateYMatrix(m, t);
    EXPECT_FLOAT_EQ(m.rc11, c);
    EXPECT_FLOAT_EQ(m.rc13, s);
    EXPECT_FLOAT_EQ(m.rc31, -s);
    EXPECT_FLOAT_EQ(m.rc22, 1);
    EXPECT_FLOAT_EQ(m.rc44, 1);
    dx->RotateXMatrix(m, t);
    EXPECT_FLOAT_EQ(m.rc23, -s);
    EXPECT_FLOAT_EQ(m.rc32, s);
    EXPECT_FLOAT_EQ(m.rc11, 1);
    dx->RotateZMatrix(m, t);
    EXPECT_FLOAT_EQ(m.rc12, -s);
    EXPECT_FLOAT_EQ(m.rc21, s);
    EXPECT_FLOAT_EQ(m.rc33, 1);
}

TEST_F(MatrixTest, MultiplyAppliesTheLeftFactorFirstAndMayAlias) {
    D3DMATRIX scale, move;
    dx->IdentityMatrix(scale);
    scale.rc11 = 2;
    dx->IdentityMatrix(move);
    move.rc41 = 5;  // translate x by 5
    D3DMATRIX r;
    dx->MatrixMultiply(r, scale, move);  // scale, then move: x -> 2x + 5
    EXPECT_FLOAT_EQ(r.rc11, 2);
    EXPECT_FLOAT_EQ(r.rc41, 5);
    dx->MatrixMultiply(move, move, scale);  // aliasing result and a: x -> 2(x + 5)
    EXPECT_FLOAT_EQ(move.rc11, 2);
    EXPECT_FLOAT_EQ(move.rc41, 10);
    dx->MatrixMultiply(scale, move, scale);  // aliasing result and b
    EXPECT_FLOAT_EQ(scale.rc11, 4);
    EXPECT_FLOAT_EQ(scale.rc41, 20);
}

TEST_F(MatrixTest, ProjectionMapsTheFrustumOntoTheClipVolume) {
    const float fov = 3.141592f / 3, n = 0.01f, f = 100000.0f;
    D3DMATRIX m;
    dx->ProjectionMatrix(m, n, f, fov);
    const double cot = 1 / std::tan(double{fov} / 2);
    EXPECT_NEAR(m.rc11, cot, 1e-5);
    EXPECT_NEAR(m.rc22, cot, 1e-5);
    EXPECT_FLOAT_EQ(m.rc34, 1);
    EXPECT_FLOAT_EQ(m.rc44, 0);
    const double q = double{f} / (double{f} - n);
    EXPECT_NEAR(m.rc33, q, 1e-6);
    EXPECT_NEAR(m.rc43, -q * n, 1e-9);
    EXPECT_FLOAT_EQ(m.rc12 + m.rc13 + m.rc14 + m.rc21 + m.rc23 + m.rc24 + m.rc31 + m.rc32 + m.rc41 + m.rc42, 0);
    // z'/w is 0 on the near plane and 1 on the far plane; the top of the field is y/w = 1.
    const auto depth = [&](double z) { return (z * m.rc33 + m.rc43) / z; };
    EXPECT_NEAR(depth(n), 0, 1e-6);
    EXPECT_NEAR(depth(f), 1, 1e-6);
    const double z = 7, y = z * std::tan(double{fov} / 2);
    EXPECT_NEAR(y * m.rc22 / z, 1, 1e-6);
}

TEST_F(MatrixTest, ProjectionRejectsImpossibleFrusta) {
    D3DMATRIX m;
    EXPECT_EQ(StatusOf([&] { dx->ProjectionMatrix(m, 0, 10, 1); }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(StatusOf([&] { dx->ProjectionMatrix(m, 5, 5, 1); }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(StatusOf([&] { dx->ProjectionMatrix(m, 1, 10, 0); }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(StatusOf([&] { dx->ProjectionMatrix(m, 1, 10, 3.2f); }), DDERR_INVALIDPARAMS);
}

TEST_F(MatrixTest, CreateColorRGBAPacksClampedRoundedBytes) {
    EXPECT_EQ(dx->CreateColorRGBA(1, 1, 1, 1), -1);  // 0xFFFFFFFF
    EXPECT_EQ(std::uint32_t(dx->CreateColorRGBA(1, 0.5f, 0, 0.25f)), 0x40FF8000u);
    EXPECT_EQ(std::uint32_t(dx->CreateColorRGBA(2, -1, 0.2f, 1)), 0xFFFF0033u);
}

}  // namespace
}  // namespace dx7test
