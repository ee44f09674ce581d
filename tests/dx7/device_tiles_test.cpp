// The recorded, tiled device against the straightforward rasterization: the same pixels for
// every instruction set this processor runs and every worker count, on scenes that cross strip
// edges, the texture's seam at u = 1, the near plane and the window's edges; and recorded draws
// reach the pixels before anyone looks at them.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "cylinder.h"
#include "dx7/d3d/spans.h"
#include "dx7/d3d/tiles.h"
#include "dx7_fixture.h"

namespace dx7test {
namespace {

using dx7::PixelFormat;
using dx7::d3d::InstructionSet;
using dx7::d3d::TileRaster;

// Describes one set-up for comparing two ways of drawing: Make turns it into a target, a texture
// and a device, the Draw methods fill the target, and the tests compare what ReadAll returns.
// Scenes are initialised by position, so the order of the members matters, and trailing ones may
// be left off to take their defaults. The tests at the end use no scene; they check which worker
// count and instruction set a new device takes from the environment.
struct Scene {
    const char* name;
    std::int32_t width, height;
    std::int32_t texWidth, texHeight;
    PixelFormat targetFormat = PixelFormat::X8R8G8B8, textureFormat = PixelFormat::X8R8G8B8;
    D3DVIEWPORT7 viewport{};  // lWidth 0: the whole target
    bool modulate = false;    // a grey material: texels scaled by the vertex colour
};

// Draws may stay recorded until the target is read, so the moment of a ReadAll is part of what a
// test checks. Helpers take the device as an argument, which lets one test hold several
// independent set-ups.
class DeviceTilesTest : public Dx7Test {
protected:
    // Members are destroyed in reverse order, so the device's reference goes before those to its
    // surfaces.
    struct Setup {
        com::ComPtr<DirectDrawSurface7> target, texture;
        com::ComPtr<Direct3DDevice7> device;
    };

    Setup Make(const Scene& s) {
        Setup out;
        out.target =
            Surface(s.width, s.height, s.targetFormat, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
        // A marker colour: a pixel that still holds it after drawing was not reached.
        out.target->Fill(0xFF203040u);
        out.texture = Surface(s.texWidth, s.texHeight, s.textureFormat, DDSCAPS_TEXTURE);
        std::vector<std::uint32_t> row(static_cast<std::size_t>(s.texWidth));
        for (std::int32_t y = 0; y < s.texHeight; ++y) {
            // Unsigned multiplication wraps and scatters the bits, so neighbouring texels differ
            // and a sample one texel off shows up. Texel (1, 0) is 0x9E3779B1. The top byte varies
            // too, which gives alpha formats something to carry. Column 0 has its red byte full,
            // which marks the seam.
            for (std::int32_t x = 0; x < s.texWidth; ++x)
                row[std::size_t(x)] =
                    std::uint32_t(x * 2654435761u ^ y * 40503u) | (x == 0 ? 0xFF0000u : 0u);
            out.texture->WritePixels(RECT{0, y, s.texWidth, y + 1}, row.data(), s.texWidth);
        }
        out.device = dd->GetDirect3D()->CreateDevice("IID_IDirect3DHALDevice", out.target.get());
        if (s.viewport.lWidth) out.device->SetViewport(s.viewport);
        D3DMATRIX p;
        dx->ProjectionMatrix(p, 0.01f, 100000.0f, 3.141592f / 3);
        p.rc11 = p.rc11 * 480 / 640;
        out.device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, p);
        D3DMATERIAL7 m;
        // At 1 the vertex colour is white and texels pass unchanged; 0.6 makes the device scale
        // each one.
        const float level = s.modulate ? 0.6f : 1.0f;
        m.ambient = m.diffuse = D3DCOLORVALUE{level, level, level, 1};
        out.device->SetMaterial(m);
        out.device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        out.device->SetRenderState(D3DRENDERSTATE_AMBIENT, dx->CreateColorRGBA(1, 1, 1, 1));
        out.device->SetTexture(0, out.texture.get());
        return out;
    }

    void View(Direct3DDevice7& device, float yaw, float pitch) {
        D3DMATRIX view, step;
        dx->RotateYMatrix(view, yaw);
        dx->RotateXMatrix(step, pitch);
        dx->MatrixMultiply(view, view, step);
        device.SetTransform(D3DTRANSFORMSTATE_VIEW, view);
    }

    // The cylinder from several headings (yaw 0 looks at the seam), then in the cylinder's
    // shading the floor below and a quad across the texture's bottom edge: the fast loops
    // wrap their texture coordinates.
    void DrawCylinder(Direct3DDevice7& device) {
        static const std::vector<CylinderStrip> strips = BuildCylinder(100, 700, 254);
        // A yaw of 6.2 is just short of a full turn of 6.283, so it sees the seam slightly off
        // centre; a pitch of 6.0 equals -0.283, a tilt the other way from 0.3.
        for (const auto& [yaw, pitch] : {std::pair{0.0f, 0.0f}, {3.1f, 0.3f}, {6.2f, 6.0f}}) {
            View(device, yaw, pitch);
            for (const auto& s : strips)
                device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, s.data(), 4, 0);
        }
        View(device, 0.4f, 0.2f);
        std::vector<D3DVERTEX> floor = Floor();
        device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, floor.data(), 4, 0);
        // v crosses 1 within the quad. In a texture 500 rows high it runs from 499.5 to 500.5, so
        // the last row has to be followed by row 0.
        std::vector<D3DVERTEX> edge{{-9, 6, 5, 0, 0, 0, 0.1f, 0.999f},
                                    {9, 6, 5, 0, 0, 0, 0.9f, 0.999f},
                                    {-9, -1, 5, 0, 0, 0, 0.1f, 1.001f},
                                    {9, -1, 5, 0, 0, 0, 0.9f, 1.001f}};
        device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, edge.data(), 4, 0);
    }

    // Texture coordinates start below zero and span four repeats in u and six in v, so wrapping
    // has to work for negative values too.
    static std::vector<D3DVERTEX> Floor() {
        return {{-40, -3, 30, 0, 0, 0, -1.5f, -2.25f},
                {40, -3, 30, 0, 0, 0, 2.5f, -2.25f},
                {-40, -3, -30, 0, 0, 0, -1.5f, 3.75f},
                {40, -3, -30, 0, 0, 0, 2.5f, 3.75f}};
    }

    // A floor that reaches behind the viewer through the near plane, and a quad whose texture
    // coordinates run far outside 0 to 1 and whose corners lie beyond the window.
    void DrawFloorAndWall(Direct3DDevice7& device) {
        // The floor grey and the wall without texture, in the same recording: each draw keeps
        // its own shading.
        const D3DMATERIAL7 material = device.Material();
        // The material and texture are kept here and put back at the end, so the caller finds the
        // device's shading as it left it.
        const com::ComPtr<DirectDrawSurface7> texture(device.Texture(0));
        D3DMATERIAL7 grey = material;
        grey.ambient = grey.diffuse = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1};
        device.SetMaterial(grey);
        View(device, 0.4f, 0.2f);
        std::vector<D3DVERTEX> floor = Floor();
        device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, floor.data(), 4, 0);
        device.SetMaterial(material);
        device.SetTexture(0, nullptr);
        std::vector<D3DVERTEX> wall{{-9, 6, 5, 0, 0, 0, 0.999f, 0},
                                    {9, 6, 5, 0, 0, 0, 1.001f, 0},
                                    {-9, -1, 5, 0, 0, 0, 0.999f, 1.0f},
                                    {9, -1, 5, 0, 0, 0, 1.001f, 1.0f}};
        device.DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_VERTEX, wall.data(), 4, 0);
        device.SetTexture(0, texture.get());
    }

    void Draw(Direct3DDevice7& device) {
        DrawCylinder(device);
        DrawFloorAndWall(device);
    }

    // The pixels once the cylinder is drawn and once the floor and the wall are too: those two
    // cover most of the cylinder, whose textured strips take the fast loops.
    std::vector<std::uint32_t> Render(const Scene& s, bool straight, InstructionSet set,
                                      int threads) {
        // A fresh set-up per call keeps one rendering from leaking into the next. The result holds
        // two pictures end to end: the first half is the cylinder alone, the second adds the floor
        // and the wall.
        Setup e = Make(s);
        e.device->SetStraightRasterization(straight);
        e.device->SetInstructionSet(set);
        e.device->SetRenderThreads(threads);
        DrawCylinder(*e.device);
        std::vector<std::uint32_t> pixels = ReadAll(*e.target);
        DrawFloorAndWall(*e.device);
        const std::vector<std::uint32_t> after = ReadAll(*e.target);
        pixels.insert(pixels.end(), after.begin(), after.end());
        return pixels;
    }
};

TEST_F(DeviceTilesTest, EveryInstructionSetAndWorkerCountDrawsTheStraightforwardPixels) {
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    const int all = int(std::max(1u, std::thread::hardware_concurrency()));
    const Scene scenes[] = {
        {"window of odd size", 333, 257, 1000, 500},
        {"last tile column five pixels wide", 2 * TileRaster::kTileSize + 5, 90, 256, 128},
        {"power-of-two texture", 640, 480, 2048, 1024},
        {"viewport inside the target", 300, 200, 512, 256, PixelFormat::X8R8G8B8,
         PixelFormat::X8R8G8B8, D3DVIEWPORT7{37, 21, 201, 150, 0, 1}},
        {"alpha texture into an alpha target", 130, 70, 96, 48, PixelFormat::A8R8G8B8,
         PixelFormat::A8R8G8B8},
        {"sixteen-bit target, modulated",
         200,
         130,
         300,
         150,
         PixelFormat::R5G6B5,
         PixelFormat::X8R8G8B8,
         {},
         true},
        {"sixteen-bit texture", 150, 100, 64, 64, PixelFormat::X8R8G8B8, PixelFormat::A4R4G4B4},
    };
    for (const Scene& s : scenes) {
        const std::vector<std::uint32_t> reference = Render(s, true, InstructionSet::Portable, 1);
        // The cylinder fills the window, so every tile has work.
        if (!s.viewport.lWidth && s.targetFormat == PixelFormat::X8R8G8B8) {
            // Scenes with a viewport keep the marker colour around it, and a sixteen-bit target
            // need not give that colour back exactly, so they are passed over.
            EXPECT_EQ(std::count(reference.begin(), reference.end(), 0xFF203040u), 0) << s.name;
        }
        for (InstructionSet set :
             {InstructionSet::Portable, InstructionSet::Avx2, InstructionSet::Avx512}) {
            if (!dx7::d3d::Supports(set)) continue;
            for (int threads : {1, 2, 7, all}) {
                const std::vector<std::uint32_t> got = Render(s, false, set, threads);
                ASSERT_EQ(got.size(), reference.size());
                std::size_t differ = 0, first = 0;
                // Counts the differing pixels and keeps the index of the first, since differ is
                // still 0 there.
                for (std::size_t i = 0; i < got.size(); ++i)
                    if (got[i] != reference[i] && differ++ == 0) first = i;
                // The row is taken modulo the height because two pictures follow each other: at
                // 333 by 257, index 85581 is pixel (0, 0) of the second.
                EXPECT_EQ(differ, 0u)
                    << s.name << ", " << dx7::d3d::InstructionSetName(set) << ", " << threads
                    << " threads: first at (" << first % std::size_t(s.width) << ", "
                    << first / std::size_t(s.width) % std::size_t(s.height) << ")"
                    << (first >= got.size() / 2 ? " with the floor and the wall" : "");
            }
        }
    }
}

TEST_F(DeviceTilesTest, RecordedDrawsUseTheTextureAsItWasWhenDrawn) {
    const Scene s{"small", 64, 48, 32, 32};
    Setup e = Make(s);
    Draw(*e.device);
    const std::vector<std::uint32_t> before = [&] {
        Setup r = Make(s);
        r.device->SetStraightRasterization(true);
        Draw(*r.device);
        return ReadAll(*r.target);
    }();
    // The recorded draws must still show the old texels, as the reference, drawn straight with its
    // own texture, does.
    e.texture->Fill(0xFF00FF00u);  // after the draws, before anything read the target
    EXPECT_EQ(ReadAll(*e.target), before);
}

TEST_F(DeviceTilesTest, DrawsLandWhenTheDeviceGoesFirstAndBeforeEveryRead) {
    const Scene s{"small", 64, 48, 32, 32};
    Setup e = Make(s);
    Draw(*e.device);
    // Dropping the device with draws still recorded must not lose them; the pixel read next is the
    // window's centre.
    e.device = nullptr;
    EXPECT_NE(e.target->GetPixel(32, 24), 0xFF203040u);

    Setup f = Make(s);
    Draw(*f.device);
    auto copy = Surface(64, 48);
    RECT all{0, 0, 64, 48}, src{0, 0, 64, 48};
    // The copy comes first on purpose: reading f.target beforehand would itself bring the draws
    // in, and a Blt that missed them would go unnoticed.
    ASSERT_EQ(copy->Blt(all, f.target.get(), src, DDBLT_WAIT), DD_OK);
    EXPECT_EQ(ReadAll(*copy), ReadAll(*f.target));
}

// Sets an environment variable for one test and puts back what it was.
class ScopedEnv {
public:
    // The old value is copied, as a later setenv may invalidate the pointer getenv returned. had_
    // tells an unset variable from an empty one. name_ is a bare pointer, so the string must
    // outlive this object, as a literal does.
    explicit ScopedEnv(const char* name) : name_(name) {
        const char* saved = std::getenv(name);
        had_ = saved != nullptr;
        if (saved) saved_ = saved;
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, saved_.c_str(), 1);
        else
            unsetenv(name_);
    }
    // A second copy would restore the variable twice.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void Set(const char* value) const { setenv(name_, value, 1); }

private:
    const char* name_;
    bool had_ = false;
    std::string saved_;
};

TEST_F(DeviceTilesTest, TheDefaultWorkerCountComesFromTheEnvironment) {
    const ScopedEnv env("ORVO_RENDER_THREADS");
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    for (const auto& [value, expected] :
         {std::pair{"3", 3}, {"1", 1}, {"0", cores}, {"x", cores}, {"", cores}}) {
        // Set before CreateDevice, as a new device takes its default from it. Zero, text that is
        // no number and an empty value give one worker per core.
        env.Set(value);
        auto target =
            Surface(8, 8, PixelFormat::X8R8G8B8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
        EXPECT_EQ(dd->GetDirect3D()
                      ->CreateDevice("IID_IDirect3DHALDevice", target.get())
                      ->RenderThreads(),
                  expected)
            << "\"" << value << "\"";
    }
}

TEST_F(DeviceTilesTest, TheDefaultInstructionSetComesFromTheEnvironmentWhereTheProcessorHasIt) {
    const ScopedEnv env("ORVO_RENDER_ISA");
    // AVX2 where the processor has it, otherwise portable. AVX-512 has to be asked for by name;
    // without support for it the request falls back to this choice, as unknown names do.
    const InstructionSet usual =
        dx7::d3d::Supports(InstructionSet::Avx2) ? InstructionSet::Avx2 : InstructionSet::Portable;
    const InstructionSet wide =
        dx7::d3d::Supports(InstructionSet::Avx512) ? InstructionSet::Avx512 : usual;
    for (const auto& [value, expected] : {std::pair{"portable", InstructionSet::Portable},
                                          {"avx512", wide},
                                          {"AVX2", usual},
                                          {"sse", usual},
                                          {"", usual}}) {
        env.Set(value);
        auto target =
            Surface(8, 8, PixelFormat::X8R8G8B8, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
        EXPECT_EQ(dd->GetDirect3D()
                      ->CreateDevice("IID_IDirect3DHALDevice", target.get())
                      ->InstructionSet(),
                  expected)
            << "\"" << value << "\"";
    }
}

}  // namespace
}  // namespace dx7test
