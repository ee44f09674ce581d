// A headless frame of the cylinder with a known test surface bound as the texture: what the
// view centre and its neighbours show for several headings and tilts.
#include <cmath>

#include "render/full_turn.h"
#include "viewer_fixture.h"

namespace orvo::testing {
namespace {

constexpr std::int32_t kTexW = 1024;
constexpr std::int32_t kTexH = 512;

// Every texel names its own column and row.
std::uint32_t Texel(std::int32_t x, std::int32_t y) {
    return 0xFF000000u | (std::uint32_t(x) << 9) | std::uint32_t(y);
}
struct Where {
    std::int32_t column, row;
};
Where Decode(std::uint32_t pixel) {
    const std::uint32_t v = pixel & 0xFFFFFF;
    return Where{std::int32_t(v >> 9), std::int32_t(v & 511)};
}
int ColumnDistance(int a, int b) {
    const int d = std::abs(a - b) % kTexW;
    return std::min(d, kTexW - d);
}

class FrameRenderTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        Site(640, 480);
        // The texture is bound right before the frame loop, as a loader would.
        c().traceObserver = [this](std::string_view m) {
            if (m == "Line20") BindTestTexture();
        };
    }

    void BindTestTexture() {
        DDSURFACEDESC2 desc{};
        desc.lFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.ddsCaps.lCaps = DDSCAPS_TEXTURE;
        desc.lWidth = kTexW;
        desc.lHeight = kTexH;
        desc.ddpfPixelFormat.lFlags = DDPF_RGB;
        desc.ddpfPixelFormat.lRGBBitCount = 32;
        desc.ddpfPixelFormat.lRBitMask = 0xFF0000;
        desc.ddpfPixelFormat.lGBitMask = 0xFF00;
        desc.ddpfPixelFormat.lBBitMask = 0xFF;
        c().ddsTexture = c().objDD->CreateSurface(desc);
        std::vector<std::uint32_t> texels(std::size_t(kTexW) * kTexH);
        for (std::int32_t y = 0; y < kTexH; ++y)
            for (std::int32_t x = 0; x < kTexW; ++x) texels[std::size_t(y) * kTexW + x] = Texel(x, y);
        c().ddsTexture->WritePixels(RECT{0, 0, kTexW, kTexH}, texels.data(), kTexW);
        c().objD3DDevice->SetTexture(0, c().ddsTexture.get());
    }

    // One frame through the whole run; what the screen shows at (x, y).
    void Frame() { ASSERT_EQ(viewer->DoEngineSingleLoop(), com::S_OK); }
    Where At(std::int32_t x, std::int32_t y) { return Decode(headless->Screen().at(x, y)); }
};

TEST_F(FrameRenderTest, ViewCentreShowsTheHeadingsColumnUprightAndNotMirrored) {
    for (std::int32_t degrees : {0, 90, 270}) {
        viewer->SetAngle(degrees);
        Frame();
        const float yaw = static_cast<float>(degrees * 2 * double(kPi) / 360);
        const int expected = static_cast<int>(std::floor(yaw / kFullTurn * kTexW)) % kTexW;
        const Where centre = At(320, 240);
        EXPECT_LE(ColumnDistance(centre.column, expected), 1) << degrees << " degrees";
        EXPECT_NEAR(centre.row, kTexH / 2, 1) << "horizon level at " << degrees;

        // Right of the centre lies a later column, above it an earlier row.
        const Where right = At(400, 240), left = At(240, 240);
        EXPECT_EQ((right.column - centre.column + kTexW) % kTexW < kTexW / 2, true) << degrees;
        EXPECT_EQ((centre.column - left.column + kTexW) % kTexW < kTexW / 2, true) << degrees;
        EXPECT_NE(right.column, centre.column);
        EXPECT_LT(At(320, 160).row, centre.row);
        EXPECT_GT(At(320, 320).row, centre.row);
        // The horizon is level: the same row across the width.
        EXPECT_NEAR(At(20, 240).row, centre.row, 1);
        EXPECT_NEAR(At(620, 240).row, centre.row, 1);
    }
}

TEST_F(FrameRenderTest, IncreasingPitchTiltsTheViewDown) {
    c().udtViewAngles = D3DVECTOR{0.3f, 0.0f, 0.0f};
    Frame();
    // The centre ray meets the wall 100 * tan(0.3) below the horizon of a 700-high cylinder.
    const double tv = (350.0 + 100.0 * std::tan(0.3)) / 700.0;
    EXPECT_NEAR(At(320, 240).row, std::floor(tv * kTexH), 1);

    c().udtViewAngles = D3DVECTOR{kFullTurn - 0.3f, 0.0f, 0.0f};
    Frame();
    EXPECT_NEAR(At(320, 240).row, std::floor((350.0 - 100.0 * std::tan(0.3)) / 700.0 * kTexH), 1);
}

TEST_F(FrameRenderTest, EdgesOfTheViewShowWhatTheProjectionPutsThere) {
    viewer->SetAngle(90);
    Frame();
    // Vertical field of view 60 degrees; the horizontal scale is 0.75 of the vertical one.
    const double cot = 1.0 / std::tan(double(kPi / 3.0f) / 2);
    auto columnAt = [&](std::int32_t x) {
        const double ndc = 2.0 * x / 640 - 1;
        const double azimuth = double(kPi) / 2 + std::atan(ndc / (0.75 * cot));
        return azimuth / double(kFullTurn) * kTexW;
    };
    auto rowAt = [&](std::int32_t y) {
        const double ndc = 1 - 2.0 * y / 480;
        return (350.0 - 100.0 * ndc / cot) / 700.0 * kTexH;
    };
    for (std::int32_t x : {0, 100, 539, 639}) EXPECT_NEAR(At(x, 240).column, columnAt(x), 2) << x;
    for (std::int32_t y : {0, 60, 420, 479}) EXPECT_NEAR(At(320, y).row, rowAt(y), 2) << y;
}

TEST_F(FrameRenderTest, WithoutATextureTheCylinderIsDrawnWhite) {
    c().traceObserver = nullptr;
    Frame();
    for (auto [x, y] : {std::pair{0, 0}, std::pair{320, 240}, std::pair{639, 479}})
        EXPECT_EQ(headless->Screen().at(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
}

}  // namespace
}  // namespace orvo::testing
