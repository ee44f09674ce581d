// The software Direct3D device: what it draws, where, and what it refuses.
#include <cmath>
#include <limits>

#include "cylinder.h"
#include "dx7_fixture.h"

namespace dx7test {
namespace {

using dx7::PixelFormat;

// Draws a few vertices into a small off-screen surface, reads the pixels back and compares them
// with positions and texels worked out by hand. MakeDevice comes first in a test, since the other
// helpers use the target and device it leaves in the members. Strip then draws, and Covered or
// GetPixel reads the outcome. Tests that set no transform give their vertices directly in clip
// space. The last two tests look at error codes and at the list of texture formats instead of
// pixels.
class DeviceTest : public Dx7Test {
protected:
    // CreateDevice turns down a surface without DDSCAPS_3DDEVICE, as RefusesWhatItCannotDo shows.
    // Calling this again replaces both members.
    void MakeDevice(std::int32_t w, std::int32_t h, PixelFormat f = PixelFormat::X8R8G8B8) {
        target = Surface(w, h, f, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
        device = dd->GetDirect3D()->CreateDevice("IID_IDirect3DHALDevice", target.get());
    }
    void Perspective(float nearPlane, float farPlane, float fov) {
        D3DMATRIX p;
        dx->ProjectionMatrix(p, nearPlane, farPlane, fov);
        device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, p);
    }
    // A texture whose texel (x, y) holds 0xFF000000 | y << 8 | x.
    com::ComPtr<DirectDrawSurface7> IndexTexture(std::int32_t w, std::int32_t h,
                                                 PixelFormat f = PixelFormat::X8R8G8B8) {
        // The low byte names the column and the next byte the row, so a pixel drawn in white gives
        // back the texel it came from. Both sizes must stay at or below 256: a column 256 would
        // spill into the row's byte.
        auto t = Surface(w, h, f, DDSCAPS_TEXTURE);
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) t->SetPixel(x, y, 0xFF000000u | std::uint32_t(y) << 8 | std::uint32_t(x));
        return t;
    }
    void Strip(std::vector<D3DVERTEX> v, std::int32_t type = D3DPT_TRIANGLESTRIP) {
        device->DrawPrimitive(type, D3DFVF_VERTEX, v.data(), std::int32_t(v.size()), 0);
    }
    // Pixels that differ from the cleared target (black).
    std::vector<bool> Covered() {
        // Row after row, so (x, y) is at y * width + x. A pixel drawn in opaque black counts as
        // not covered; without lighting or texture, shapes come out white.
        std::vector<bool> out;
        for (std::uint32_t p : ReadAll(*target)) out.push_back(p != 0xFF000000u);
        return out;
    }

    com::ComPtr<DirectDrawSurface7> target;
    com::ComPtr<Direct3DDevice7> device;
};

// The texel shown by each pixel of row 30 is compared with the one its line of sight meets on the
// wall. Even at the far edge, z = 10, the wall reaches 32 / 10 = 3.2 rows above row 32, so row 30
// stays on it.
TEST_F(DeviceTest, TexturesArePerspectiveCorrectAndPointSampled) {
    MakeDevice(64, 64);
    Perspective(1, 100, 3.14159265f / 2);  // 90 degrees: x/w = x/z
    // Lit, the default black material would wipe out the texel numbers; unlit, the vertex colour
    // is white and they pass through.
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    auto tex = IndexTexture(16, 4);
    device->SetTexture(0, tex.get());
    // A wall receding to the right: its left edge at z = 2 on the screen's left edge, its right
    // edge at z = 10 on the screen's right edge; u runs 0 to 1 across it.
    Strip({{-2, 1, 2, 0, 0, 0, 0, 0}, {10, 1, 10, 0, 0, 0, 1, 0}, {-2, -1, 2, 0, 0, 0, 0, 1}, {10, -1, 10, 0, 0, 0, 1, 1}});

    // On row 30 (y/w = Y = 1/16), screen x/w = X shows the wall point t = (2X + 2) / (12 − 8X),
    // so u = t and v = (1 − Y·z) / 2 with z = 2 + 8t. An affine interpolation would give
    // u = (1 + X) / 2 instead.
    int checked = 0;
    const double Y = 1 - 30 / 32.0;
    for (std::int32_t i = 0; i < 64; ++i) {
        // A pixel is sampled at its whole-number coordinate, so i gets no half added. Column 32
        // has X = 0, u = 2 / 12 and tu = 2.67: texel 2.
        const double X = i / 32.0 - 1, u = (2 * X + 2) / (12 - 8 * X), v = (1 - Y * (2 + 8 * u)) / 2;
        const double tu = u * 16, tv = v * 4;
        // This close to a texel boundary, rounding in the device may pick either neighbour, so the
        // column isn't judged. Column 0, with tu = 0, is one such.
        if (std::fabs(tu - std::round(tu)) < 0.02 || std::fabs(tv - std::round(tv)) < 0.02) continue;
        ++checked;
        const std::uint32_t p = target->GetPixel(i, 30);
        EXPECT_EQ(int(p & 0xFF), int(std::floor(tu))) << "column " << i;
        EXPECT_EQ(int((p >> 8) & 0xFF), int(std::floor(tv))) << "column " << i;
    }
    EXPECT_GT(checked, 40);
    EXPECT_EQ(target->GetPixel(32, 30) & 0xFF, 2u);  // affine would show texel 8 here
}

// With y = -1 the floor's rows are 32 + 32/z, and its sides x = -1 and x = 1 fall at 32 - 32/z and
// 32 + 32/z, which on row j are 64 - j and j. Without clipping, points behind the eye would flip
// above the horizon: z = -5 would land on row 32 - 6.4 = 25.6.
TEST_F(DeviceTest, NearPlaneClipsWhatLiesBehindTheViewer) {
    MakeDevice(64, 64);
    Perspective(0.1f, 100, 3.14159265f / 2);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // A floor one unit below the eye, from 5 in front to 5 behind.
    Strip({{-1, -1, 5, 0, 0, 0, 0, 0}, {1, -1, 5, 0, 0, 0, 0, 0}, {-1, -1, -5, 0, 0, 0, 0, 0}, {1, -1, -5, 0, 0, 0, 0, 0}});
    // Visible: z from 0.1 to 5, on rows 32 + 32/z (38.4 and below), columns 64 − j .. j.
    const auto covered = Covered();
    for (std::int32_t j = 0; j < 64; ++j)
        for (std::int32_t i = 0; i < 64; ++i) {
            const bool c = covered[std::size_t(j) * 64 + i];
            if (j < 39) {
                ASSERT_FALSE(c) << i << ", " << j;  // the part behind the viewer would land here
            } else if (i > 64 - j && i < j) {
                // Columns 63 - j, 64 - j, j and j + 1 touch the slanted edges, where rounding
                // decides, and go unchecked. On row 40 these are 23, 24, 40 and 41.
                ASSERT_TRUE(c) << i << ", " << j;
            } else if (i < 64 - j - 1 || i > j + 1) {
                ASSERT_FALSE(c) << i << ", " << j;
            }
        }
    // Wholly behind: nothing.
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 1);  // draw black on black would hide it; use colour
    target->Fill(0xFF000000);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    Strip({{-1, -1, -1, 0, 0, 0, 0, 0}, {1, -1, -1, 0, 0, 0, 0, 0}, {-1, 1, -1, 0, 0, 0, 0, 0}, {1, 1, -1, 0, 0, 0, 0, 0}});
    for (bool c : Covered()) ASSERT_FALSE(c);
}

// The two halves are drawn into separately cleared pictures and their hits added up, so a gap
// shows as 0 and a double hit as 2.
TEST_F(DeviceTest, SharedEdgesAreDrawnExactlyOnceUnderTheTopLeftRule) {
    // Identity transforms: clip space is model space, pixel = ((1 + x)·8, (1 − y)·8).
    MakeDevice(16, 16);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // Inverts the mapping above: P(8, 0) gives x = 0, y = 1. These values are exact in float, so
    // edges fall right on samples.
    const auto P = [](double px, double py) {
        return D3DVERTEX{float(px / 8 - 1), float(1 - py / 8), 0.5f, 0, 0, 0, 0, 0};
    };
    // The square (0, 0)..(8, 8) split along its diagonal, which passes through samples.
    const std::vector<std::vector<D3DVERTEX>> halves = {{P(0, 0), P(8, 0), P(8, 8)}, {P(0, 0), P(8, 8), P(0, 8)}};
    std::vector<int> count(256);
    for (const auto& tri : halves) {
        target->Fill(0xFF000000);
        Strip(tri, D3DPT_TRIANGLELIST);
        const auto c = Covered();
        for (std::size_t k = 0; k < c.size(); ++k) count[k] += c[k];
    }
    // The diagonal is a left edge of the first half and a right edge of the second, so a sample
    // such as (3, 3) belongs to the first alone. The square's own right and bottom edges, x = 8
    // and y = 8, are left out.
    for (std::int32_t y = 0; y < 16; ++y)
        for (std::int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(count[std::size_t(y) * 16 + x], (x < 8 && y < 8) ? 1 : 0) << x << ", " << y;
}

TEST_F(DeviceTest, CylinderStripsCoverTheViewWithoutGapsOrOverlaps) {
    // The viewer's scene: 254 strips around the eye, seen at an oblique heading and pitch, so
    // strips cross the near plane and every screen edge. Count how often each pixel is drawn.
    const std::int32_t w = 80, h = 60;
    MakeDevice(w, h);
    D3DMATRIX p;
    dx->ProjectionMatrix(p, 0.01f, 100000.0f, 3.141592f / 3);
    // Narrows x for a 4:3 window, the shape of 80 by 60. The product runs left to right in float,
    // so 480 / 640 isn't cut to 0 as an integer division.
    p.rc11 = p.rc11 * 480 / 640;
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, p);
    D3DMATRIX view, step;
    dx->RotateYMatrix(view, 2.5f);
    dx->RotateXMatrix(step, 0.6f);
    // view is an operand and also the result, so this relies on MatrixMultiply reading its
    // operands before it overwrites them.
    dx->MatrixMultiply(view, view, step);
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, view);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    std::vector<int> count(std::size_t(w) * h);
    for (const CylinderStrip& s : BuildCylinder(100, 700, 254)) {
        target->Fill(0xFF000000);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, s.data(), 4, 0);
        const auto c = Covered();
        for (std::size_t k = 0; k < c.size(); ++k) count[k] += c[k];
    }
    int wrong = 0;
    // Each wrong pixel is counted, but only the first 19 get a message, so a broken edge doesn't
    // flood the log.
    for (std::size_t k = 0; k < count.size(); ++k)
        if (count[k] != 1 && ++wrong < 20) ADD_FAILURE() << "pixel " << k % w << ", " << k / w << " drawn " << count[k] << " times";
    EXPECT_EQ(wrong, 0);
}

// The texture's 256 columns go once round the cylinder, so a heading of d degrees centres column d
// * 256 / 360: 90 gives 64 and 270 gives 192. Half of the 128 rows is 64.
TEST_F(DeviceTest, CylinderViewCentreShowsTheHeading) {
    const std::int32_t w = 160, h = 120;
    MakeDevice(w, h);
    D3DMATRIX p;
    dx->ProjectionMatrix(p, 0.01f, 100000.0f, 3.141592f / 3);
    p.rc11 = p.rc11 * 480 / 640;
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, p);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    D3DMATERIAL7 m;
    // Lighting stays on here. White ambient light on a white material gives a white vertex colour,
    // which leaves the texel numbers unscaled.
    m.ambient = m.diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    device->SetMaterial(m);
    device->SetRenderState(D3DRENDERSTATE_AMBIENT, dx->CreateColorRGBA(1, 1, 1, 1));
    auto tex = IndexTexture(256, 128);
    device->SetTexture(0, tex.get());
    const auto strips = BuildCylinder(100, 700, 254);
    const auto draw = [&](float yaw, float pitch) {
        D3DMATRIX view, step;
        dx->RotateYMatrix(view, yaw);
        dx->RotateXMatrix(step, pitch);
        dx->MatrixMultiply(view, view, step);
        device->SetTransform(D3DTRANSFORMSTATE_VIEW, view);
        // Nothing is cleared between headings: the cylinder covers the window, so one draw
        // replaces the last.
        for (const CylinderStrip& s : strips) device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, s.data(), 4, 0);
    };
    const auto column = [&](std::int32_t x, std::int32_t y) { return int(target->GetPixel(x, y) & 0xFF); };
    const auto row = [&](std::int32_t x, std::int32_t y) { return int((target->GetPixel(x, y) >> 8) & 0xFF); };
    for (const auto& [degrees, expected] : {std::pair{0, 0}, std::pair{90, 64}, std::pair{270, 192}}) {
        draw(float(degrees * 3.141592 / 180), 0);
        EXPECT_NEAR(column(w / 2, h / 2), expected, 1) << degrees;
        EXPECT_NEAR(row(w / 2, h / 2), 64, 1) << degrees;  // level: the middle of the picture
        EXPECT_GT((column(w / 2 + 20, h / 2) - expected + 256) % 256, 0) << "right of centre is further round";
    }
    draw(1.0f, 0.4f);  // pitched down: the centre shows the lower half
    EXPECT_GT(row(w / 2, h / 2), 64 + 5);
}

TEST_F(DeviceTest, CullingFollowsTheScreenWinding) {
    MakeDevice(16, 16);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    // The corners land on (0, 0), (16, 0) and (0, 16), which puts the probed pixel (2, 2) well
    // inside the triangle.
    const D3DVERTEX a{-1, 1, 0.5f, 0, 0, 0, 0, 0}, b{1, 1, 0.5f, 0, 0, 0, 0, 0}, c{-1, -1, 0.5f, 0, 0, 0, 0, 0};
    // a, b, c: top-left, top-right, bottom-left is clockwise on the screen.
    const auto drawn = [&](std::int32_t cull, std::vector<D3DVERTEX> tri) {
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, cull);
        target->Fill(0xFF000000);
        Strip(tri, D3DPT_TRIANGLELIST);
        return target->GetPixel(2, 2) != 0xFF000000u;
    };
    EXPECT_TRUE(drawn(D3DCULL_CCW, {a, b, c}));
    EXPECT_FALSE(drawn(D3DCULL_CCW, {a, c, b}));
    EXPECT_FALSE(drawn(D3DCULL_CW, {a, b, c}));
    EXPECT_TRUE(drawn(D3DCULL_CW, {a, c, b}));
    EXPECT_TRUE(drawn(D3DCULL_NONE, {a, c, b}));
    // A strip's second triangle is turned round, so a quad strip faces one way throughout.
    const D3DVERTEX d{1, -1, 0.5f, 0, 0, 0, 0, 0};
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    target->Fill(0xFF000000);
    // As listed, b, c, d runs anticlockwise and would be culled, leaving the lower right half of
    // the target black.
    Strip({a, b, c, d});
    for (bool covered : Covered()) ASSERT_TRUE(covered);
    EXPECT_EQ(device->RenderState(D3DRENDERSTATE_CULLMODE), D3DCULL_CCW);
}

TEST_F(DeviceTest, LightingGivesEmissivePlusAmbientWithDiffuseAlpha) {
    MakeDevice(8, 8, PixelFormat::A8R8G8B8);
    const std::vector<D3DVERTEX> quad = {{-1, 1, 0.5f, 0, 0, 0, 0, 0}, {1, 1, 0.5f, 0, 0, 0, 0, 0},
                                         {-1, -1, 0.5f, 0, 0, 0, 0, 0}, {1, -1, 0.5f, 0, 0, 0, 0, 0}};
    Strip(quad);  // default material is black, alpha 0
    EXPECT_EQ(target->GetPixel(3, 3), 0x00000000u);
    D3DMATERIAL7 m;
    m.emissive = {0.5f, 0, 0, 0};
    m.ambient = {1, 1, 0.5f, 0};
    // The emissive and ambient alphas are 0, so the 0x80 alpha in the result can come from here
    // alone.
    m.diffuse = {0, 0, 0, 0.5f};
    device->SetMaterial(m);
    device->SetRenderState(D3DRENDERSTATE_AMBIENT, std::int32_t(0xFF80FF40u));
    Strip(quad);
    // r: 0.5 + 1 * 0.5 -> 1 (clamped, 0xFF); g: 1 * 1; b: 0.5 * 0.25 -> 0x20; a: 0.5 -> 0x80.
    EXPECT_EQ(target->GetPixel(3, 3), 0x80FFFF20u);
    // The texture is modulated by that colour; with lighting off the colour is white.
    auto tex = Surface(1, 1, PixelFormat::A8R8G8B8, DDSCAPS_TEXTURE);
    tex->SetPixel(0, 0, 0xFF804020);
    device->SetTexture(0, tex.get());
    Strip(quad);
    // The colour is full in r and g, so the texel's 0x80 and 0x40 stay; b is 32 * 32 / 255, about
    // 4; alpha is 0x80 times a full 0xFF.
    EXPECT_EQ(target->GetPixel(3, 3), 0x80804004u);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    Strip(quad);
    EXPECT_EQ(target->GetPixel(3, 3), 0xFF804020u);
}

TEST_F(DeviceTest, DrawsIntoEveryTargetFormatAndOnlyInsideTheViewport) {
    for (PixelFormat f : {PixelFormat::X8R8G8B8, PixelFormat::A8R8G8B8, PixelFormat::R5G6B5,
                          PixelFormat::X1R5G5B5, PixelFormat::A1R5G5B5, PixelFormat::A4R4G4B4}) {
        MakeDevice(32, 32, f);
        target->Fill(0);
        device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
        auto tex = Surface(2, 2, PixelFormat::R5G6B5, DDSCAPS_TEXTURE);
        tex->Fill(0xFF00FF00);
        device->SetTexture(0, tex.get());
        // Covers columns 4 to 13 and rows 6 to 17. The quad's sides fall at 4 + (1 - 50) * 5 =
        // -241 and 4 + (1 + 50) * 5 = 259, far beyond both viewport and target.
        device->SetViewport(D3DVIEWPORT7{4, 6, 10, 12, 0, 1});
        // Far bigger than the view: everything outside the viewport must stay untouched.
        Strip({{-50, 50, 0.5f, 0, 0, 0, 0, 0}, {50, 50, 0.5f, 0, 0, 0, 1, 0},
               {-50, -50, 0.5f, 0, 0, 0, 0, 1}, {50, -50, 0.5f, 0, 0, 0, 1, 1}});
        // GetPixel reports what the format could hold, so the expected values make the same trip
        // through encoding and decoding.
        const std::uint32_t green = dx7::DecodePixel(f, dx7::EncodePixel(f, 0xFF00FF00));
        const std::uint32_t clear = dx7::DecodePixel(f, 0);
        for (std::int32_t y = 0; y < 32; ++y)
            for (std::int32_t x = 0; x < 32; ++x) {
                const bool inside = x >= 4 && x < 14 && y >= 6 && y < 18;
                ASSERT_EQ(target->GetPixel(x, y), inside ? green : clear) << dx7::FormatName(f) << " " << x << ", " << y;
            }
    }
}

// Sends infinities, NaN, huge and tiny numbers through projection, clipping and texturing. What
// appears inside the viewport isn't judged, just that nothing lands outside it.
TEST_F(DeviceTest, WildVerticesNeverWriteOutsideTheViewport) {
    MakeDevice(32, 32);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    Perspective(0.01f, 1000, 1.5f);
    device->SetViewport(D3DVIEWPORT7{8, 8, 16, 16, 0, 1});
    auto tex = IndexTexture(3, 5);
    device->SetTexture(0, tex.get());
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // 3e-39 lies below the smallest normal float, so it is a subnormal number.
    const float values[] = {0, 1, -1, 0.01f, -0.01f, 1e30f, -1e30f, inf, -inf, nan, 3e-39f};
    // Every combination of two wild coordinates among otherwise ordinary triangles.
    std::vector<D3DVERTEX> v;
    for (float a : values)
        for (float b : values) {
            v.push_back({a, b, 1, 0, 0, 0, a, b});
            v.push_back({1, -1, b, 0, 0, 0, 1e9f, -1e9f});
            v.push_back({-1, a, 0.5f, 0, 0, 0, nan, 0});
        }
    // The 363 vertices make 121 separate triangles here, then 361 as a strip and 361 as a fan,
    // where wild corners of different groups meet in one triangle.
    device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v.data(), std::int32_t(v.size()), 0);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, v.data(), std::int32_t(v.size()), 0);
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, v.data(), std::int32_t(v.size()), 0);
    const auto covered = Covered();
    for (std::int32_t y = 0; y < 32; ++y)
        for (std::int32_t x = 0; x < 32; ++x)
            if (x < 8 || x >= 24 || y < 8 || y >= 24) {
                ASSERT_FALSE(covered[std::size_t(y) * 32 + x]) << x << ", " << y;
            }
}

TEST_F(DeviceTest, RefusesWhatItCannotDo) {
    MakeDevice(8, 8);
    auto d3d = dd->GetDirect3D();
    EXPECT_EQ(StatusOf([&] { d3d->CreateDevice("IID_IDirect3DRGBDevice", target.get()); }), D3DERR_INVALID_DEVICE);
    auto flat = Surface(8, 8);
    // flat lacks DDSCAPS_3DDEVICE. The wrong kind of surface gets a different code from no
    // surface.
    EXPECT_EQ(StatusOf([&] { d3d->CreateDevice("IID_IDirect3DHALDevice", flat.get()); }), DDERR_INVALIDCAPS);
    EXPECT_EQ(StatusOf([&] { d3d->CreateDevice("IID_IDirect3DHALDevice", nullptr); }), DDERR_INVALIDPARAMS);

    D3DVERTEX v[3]{};
    const auto draw = [&](std::int32_t type, std::int32_t format, const D3DVERTEX* p, std::int32_t n, std::int32_t flags) {
        return StatusOf([&] { device->DrawPrimitive(type, format, p, n, flags); });
    };
    EXPECT_EQ(draw(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, v, 3, 0), com::S_OK);
    EXPECT_EQ(draw(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, v, 2, 0), com::S_OK);  // no triangle: nothing drawn
    EXPECT_EQ(draw(D3DPT_TRIANGLESTRIP, 0x142, v, 3, 0), D3DERR_INVALIDVERTEXTYPE);
    // 9 is no primitive type, while a line list is a real one that this device doesn't draw, so
    // the codes differ.
    EXPECT_EQ(draw(9, D3DFVF_VERTEX, v, 3, 0), D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EQ(draw(D3DPT_LINELIST, D3DFVF_VERTEX, v, 2, 0), DDERR_UNSUPPORTED);
    EXPECT_EQ(draw(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, nullptr, 3, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(draw(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v, -1, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(draw(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v, 3, 0x100), DDERR_INVALIDPARAMS);

    // The rectangle must fit the 8 by 8 target, and 9 columns are one too many.
    EXPECT_EQ(StatusOf([&] { device->SetViewport(D3DVIEWPORT7{0, 0, 9, 8, 0, 1}); }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(StatusOf([&] { device->SetViewport(D3DVIEWPORT7{2, 2, 0, 4, 0, 1}); }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(StatusOf([&] { device->SetViewport(D3DVIEWPORT7{0, 0, 8, 8, 0.01f, 1000000.0f}); }), com::S_OK);
    EXPECT_EQ(StatusOf([&] { device->SetTransform(4, D3DMATRIX{}); }), DDERR_INVALIDPARAMS);
    // A state the device doesn't take and a bad value for one it does take give different codes.
    EXPECT_EQ(StatusOf([&] { device->SetRenderState(7, 1); }), DDERR_UNSUPPORTED);
    EXPECT_EQ(StatusOf([&] { device->SetRenderState(D3DRENDERSTATE_CULLMODE, 4); }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(StatusOf([&] { device->SetTexture(0, flat.get()); }), DDERR_INVALIDPARAMS);  // not a texture
    // The stage number is checked even for a null texture, which on stage 0 unbinds.
    EXPECT_EQ(StatusOf([&] { device->SetTexture(8, nullptr); }), DDERR_INVALIDPARAMS);
    auto tex = Surface(2, 2, std::nullopt, DDSCAPS_TEXTURE);
    device->SetTexture(0, tex.get());
    EXPECT_EQ(device->Texture(0), tex.get());
    device->SetTexture(0, nullptr);
    EXPECT_EQ(device->Texture(0), nullptr);
}

TEST_F(DeviceTest, TextureFormatsListSixteenBitFirstAndCanBeReplaced) {
    MakeDevice(4, 4);
    auto formats = device->GetTextureFormatsEnum();
    ASSERT_EQ(formats->GetCount(), 6);
    DDPIXELFORMAT pf;
    formats->GetItem(1, pf);
    EXPECT_EQ(pf, dx7::Describe(PixelFormat::R5G6B5));
    int firstPlain32 = 0;
    for (std::int32_t i = 1; i <= 6; ++i) {
        formats->GetItem(i, pf);
        EXPECT_TRUE(pf.lFlags & DDPF_RGB);
        EXPECT_EQ((pf.lFlags & DDPF_ALPHAPIXELS) != 0, pf.lRGBAlphaBitMask != 0);
        if (!firstPlain32 && pf.lRGBBitCount == 32 && !(pf.lFlags & DDPF_ALPHAPIXELS)) firstPlain32 = i;
    }
    EXPECT_EQ(firstPlain32, 5);  // X8R8G8B8, after the 16-bit formats
    // Items are numbered from 1, so 0 and 7 lie just outside the six.
    EXPECT_EQ(StatusOf([&] { formats->GetItem(0, pf); }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(StatusOf([&] { formats->GetItem(7, pf); }), DDERR_INVALIDPARAMS);

    DDPIXELFORMAT lum;
    lum.lFlags = DDPF_LUMINANCE;
    lum.lRGBBitCount = 32;
    // Takes effect for later enumerations, even on a device that already exists, and keeps the
    // given order.
    dx7::SetTextureFormatsOverride(std::vector<DDPIXELFORMAT>{lum, dx7::Describe(PixelFormat::A8R8G8B8)});
    auto replaced = device->GetTextureFormatsEnum();
    ASSERT_EQ(replaced->GetCount(), 2);
    replaced->GetItem(1, pf);
    EXPECT_EQ(pf, lum);
    EXPECT_EQ(formats->GetCount(), 6);  // an enumeration keeps the list it was made with
    // An empty vector means a list without formats; it doesn't bring back the built-in six.
    dx7::SetTextureFormatsOverride(std::vector<DDPIXELFORMAT>{});
    EXPECT_EQ(device->GetTextureFormatsEnum()->GetCount(), 0);
}

}  // namespace
}  // namespace dx7test
