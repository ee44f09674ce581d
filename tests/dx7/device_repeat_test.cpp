// A frame that repeats the last one, onto a target nothing wrote since, is not rasterized
// again; any change of a draw, a state, a transform or a texture's contents, and any write to
// the target in between, draws it again, with the pixels a fresh device draws.
#include <functional>
#include <string>

#include "dx7_fixture.h"
#include "gdi/gdi.h"

namespace dx7test {
namespace {

using dx7::PixelFormat;

// What a frame draws: two quads wound opposite ways, the first culled unless culling is off.
// No frame clears the target, so a frame shows through where the next one draws nothing.
struct FrameSpec {
    float cornerX = 1.2f;  // the second quad's right edge, top
    std::int32_t cull = D3DCULL_CW;
    float worldX = 0;  // the world transform's translation
    bool textured = true;
};

class DeviceRepeatTest : public Dx7Test {
protected:
    static constexpr std::int32_t kW = 48, kH = 32;

    struct Rig {
        com::ComPtr<DirectDrawSurface7> target, texture;
        com::ComPtr<Direct3DDevice7> device;
    };

    Rig MakeRig() {
        Rig r;
        r.target =
            Surface(kW, kH, PixelFormat::X8R8G8B8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
        r.target->Fill(0xFF203040u);
        r.texture = Surface(8, 8, PixelFormat::X8R8G8B8, DDSCAPS_TEXTURE);
        for (std::int32_t y = 0; y < 8; ++y)
            for (std::int32_t x = 0; x < 8; ++x)
                r.texture->SetPixel(
                    x, y, 0xFF000000u | std::uint32_t(y * 31) << 8 | std::uint32_t(x * 29));
        NewDevice(r);
        return r;
    }
    void NewDevice(Rig& r) {
        r.device = dd->GetDirect3D()->CreateDevice("IID_IDirect3DHALDevice", r.target.get());
        D3DMATRIX p;
        dx->ProjectionMatrix(p, 1, 100, 3.14159265f / 2);
        r.device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, p);
        r.device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    }
    void Frame(Rig& r, const FrameSpec& f) {
        r.device->SetTexture(0, f.textured ? r.texture.get() : nullptr);
        D3DMATRIX world;
        dx->IdentityMatrix(world);
        world.rc41 = f.worldX;
        r.device->SetTransform(D3DTRANSFORMSTATE_WORLD, world);
        r.device->SetRenderState(D3DRENDERSTATE_CULLMODE, f.cull);
        std::vector<D3DVERTEX> a{{-1, 1, 2, 0, 0, 0, 0, 0},
                                 {0, 1, 2, 0, 0, 0, 1, 0},
                                 {-1, -1, 2, 0, 0, 0, 0, 1},
                                 {0, -1, 2, 0, 0, 0, 1, 1}};
        std::vector<D3DVERTEX> b{{0.2f, 1, 2, 0, 0, 0, 0, 0},
                                 {0.2f, -1, 2, 0, 0, 0, 0, 1},
                                 {f.cornerX, 1, 2, 0, 0, 0, 1, 0},
                                 {1.2f, -1, 2, 0, 0, 0, 1, 1}};
        for (auto* v : {&a, &b})
            r.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, v->data(), 4, 0);
    }
};

TEST_F(DeviceRepeatTest, OnlyAnUnchangedFrameOntoAnUntouchedTargetIsSkipped) {
    struct Case {
        const char* name;
        FrameSpec second;
        // Done to the surfaces between the frames, to the rig under test and the fresh one alike.
        std::function<void(Rig&)> between;
        bool skipped;
        // Whether the second frame's pixels differ from the first's (a write into the target
        // is drawn over again; were the frame skipped, it would show).
        bool differs;
    };
    const RECT inside{28, 12, 32, 16};  // covered by the second quad
    const std::vector<std::uint32_t> grey(16, 0xFF808080u);
    const Case cases[] = {
        {"the same frame", {}, [](Rig&) {}, true, false},
        {"a vertex moved", {1.6f}, [](Rig&) {}, false, true},
        {"the cull mode", {1.2f, D3DCULL_NONE}, [](Rig&) {}, false, true},
        {"the world transform", {1.2f, D3DCULL_CW, 0.1f}, [](Rig&) {}, false, true},
        {"the texture unbound", {1.2f, D3DCULL_CW, 0, false}, [](Rig&) {}, false, true},
        {"a texel rewritten",
         {},
         [](Rig& r) { r.texture->SetPixel(1, 1, 0xFFFFFFFFu); },
         false,
         true},
        {"pixels written into the target",
         {},
         [&](Rig& r) { r.target->WritePixels(inside, grey.data(), 4); },
         false,
         false},
        {"a blit into the target",
         {},
         [&](Rig& r) {
             auto other = Surface(4, 4, PixelFormat::X8R8G8B8);
             other->Fill(0xFF00FF00u);
             RECT src{0, 0, 4, 4}, dst = inside;
             ASSERT_EQ(r.target->Blt(dst, other.get(), src, 0), DD_OK);
         },
         false,
         false},
        {"a device context on the target",
         {},
         [&](Rig& r) {
             const std::int32_t hdc = r.target->GetDC();
             for (std::int32_t y = inside.Top; y < inside.Bottom; ++y)
                 for (std::int32_t x = inside.Left; x < inside.Right; ++x)
                     SetPixel(hdc, x, y, 0x808080);  // in place, behind the surface
             r.target->ReleaseDC(hdc);
         },
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig tested = MakeRig();
        Frame(tested, {});
        const std::vector<std::uint32_t> first = ReadAll(*tested.target);
        c.between(tested);
        Frame(tested, c.second);
        const std::vector<std::uint32_t> second = ReadAll(*tested.target);
        EXPECT_EQ(tested.device->SkippedFrames(), c.skipped ? 1u : 0u);

        // A fresh device for each frame: it has no last frame to compare with.
        Rig fresh = MakeRig();
        Frame(fresh, {});
        ASSERT_EQ(ReadAll(*fresh.target), first);
        c.between(fresh);
        NewDevice(fresh);
        Frame(fresh, c.second);
        EXPECT_EQ(second, ReadAll(*fresh.target));
        EXPECT_EQ(second != first, c.differs);
    }
}

// Repeats go on being skipped, and a frame after a skipped one is compared with the last
// frame drawn.
TEST_F(DeviceRepeatTest, RepeatsStaySkippedUntilTheFrameChanges) {
    Rig r = MakeRig();
    for (int i = 0; i < 3; ++i) {
        Frame(r, {});
        (void)ReadAll(*r.target);
    }
    EXPECT_EQ(r.device->SkippedFrames(), 2u);
    Frame(r, {-0.5f});
    const std::vector<std::uint32_t> moved = ReadAll(*r.target);
    EXPECT_EQ(r.device->SkippedFrames(), 2u);
    Frame(r, {-0.5f});
    EXPECT_EQ(ReadAll(*r.target), moved);
    EXPECT_EQ(r.device->SkippedFrames(), 3u);
}

// A frame drawn while a device context is out (drawn at once), then GDI drawing before the
// context goes back: the same frame after it draws again, over what GDI drew.
TEST_F(DeviceRepeatTest, DrawingThroughADeviceContextOutDuringAFrameIsAWrite) {
    // One draw, so that a frame is one recording even while each draw is finished at once.
    const auto frame = [&](Rig& r) {
        std::vector<D3DVERTEX> v{{-1, 1, 2, 0, 0, 0, 0, 0},
                                 {1, 1, 2, 0, 0, 0, 1, 0},
                                 {-1, -1, 2, 0, 0, 0, 0, 1},
                                 {1, -1, 2, 0, 0, 0, 1, 1}};
        r.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        r.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, v.data(), 4, 0);
    };
    Rig tested = MakeRig();
    const std::int32_t hdc = tested.target->GetDC();
    frame(tested);
    for (std::int32_t x = 20; x < 28; ++x) SetPixel(hdc, x, 16, 0x808080);
    tested.target->ReleaseDC(hdc);
    frame(tested);
    EXPECT_EQ(tested.device->SkippedFrames(), 0u);
    Rig fresh = MakeRig();
    frame(fresh);
    EXPECT_EQ(ReadAll(*tested.target), ReadAll(*fresh.target));
}

// A second device drawing into the same target is a write the first one must see.
TEST_F(DeviceRepeatTest, AnotherDevicesDrawingIntoTheTargetIsAWrite) {
    Rig r = MakeRig();
    Frame(r, {});
    (void)ReadAll(*r.target);
    const com::ComPtr<Direct3DDevice7> mine = r.device;
    NewDevice(r);
    Frame(r, {1.2f, D3DCULL_NONE, 0.3f});
    std::vector<std::uint32_t> between = ReadAll(*r.target);
    r.device = mine;
    Frame(r, {});
    EXPECT_EQ(mine->SkippedFrames(), 0u);

    Rig fresh = MakeRig();
    fresh.target->WritePixels(RECT{0, 0, kW, kH}, between.data(), kW);
    Frame(fresh, {});
    EXPECT_EQ(ReadAll(*r.target), ReadAll(*fresh.target));
}

}  // namespace
}  // namespace dx7test
