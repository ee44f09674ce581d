#pragma once
// Direct3DDevice7: a software device drawing into a 3D-capable surface.
//
// Each draw runs the stages in order: transform (world·view·projection), lighting (one
// colour per draw, see lighting.h), primitive assembly, clipping in homogeneous space,
// set-up (viewport mapping, culling, gradients) and rasterization with perspective-correct
// point-sampled texturing modulated by the vertex colour. No depth buffer, no blending.
//
// Draws are recorded after transform and rasterized together when the target's or a drawn
// texture's pixels are next wanted (DirectDrawSurface7::Pixels: blits, device contexts,
// reads, writes), when the recording grows large, or when the device goes: clipped and set
// up on the render workers, then drawn in tiles on them; the pixels are those of drawing
// each polygon at once, in order. A draw onto the primary or onto a surface with a device
// context out is finished on return; a draw whose texture is its own target is drawn polygon
// after polygon on the calling thread.
#include <array>
#include <cstdint>
#include <vector>

#include "com/core/unknown.h"
#include "dx7/d3d/recording.h"
#include "dx7/d3d/spans.h"
#include "dx7/d3d/tiles.h"
#include "dx7/d3d/transform.h"
#include "dx7/ddraw/surface.h"
#include "dx7/export.h"
#include "dx7/object.h"
#include "dx7/types.h"

class DirectDrawSurface7;
class Direct3DEnumPixelFormats;

class ORVO_DX7_API Direct3DDevice7 final : public dx7::DxObject<Direct3DDevice7>,
                                           public dx7::PendingDrawing {
public:
    static constexpr com::IID iid{0x5D0A7C01, 0x3B6E, 0x4F21, {0x9A, 0x11, 0x7C, 0x0D, 0x70, 0x01, 0x00, 0x11}};
    static constexpr int kStages = 8;
    static constexpr std::int32_t kMaxVertices = 0xFFFF;  // per draw

    // Made by Direct3D7::CreateDevice. Initial state: viewport = the whole target (depth
    // 0 to 1), identity transforms, zero material, lighting on, ambient 0, culling CCW.
    explicit Direct3DDevice7(DirectDrawSurface7* target);
    ~Direct3DDevice7() override;

    // lWidth, lHeight > 0 and the rectangle inside the target (else DDERR_INVALIDPARAMS);
    // the depth range is recorded but not used (there is no depth buffer).
    void SetViewport(const D3DVIEWPORT7& vp);
    // D3DTRANSFORMSTATE_WORLD, _VIEW or _PROJECTION.
    void SetTransform(std::int32_t state, const D3DMATRIX& m);
    void SetMaterial(const D3DMATERIAL7& m);
    // D3DRENDERSTATE_CULLMODE (D3DCULL_NONE, _CW, _CCW), D3DRENDERSTATE_LIGHTING (0 or not),
    // D3DRENDERSTATE_AMBIENT (packed ARGB). Other states: DDERR_UNSUPPORTED.
    void SetRenderState(std::int32_t state, std::int32_t value);
    // Stages 0 to 7; only stage 0 is drawn with. The surface needs DDSCAPS_TEXTURE; nullptr unbinds.
    void SetTexture(std::int32_t stage, DirectDrawSurface7* texture);
    // Triangle lists, strips and fans of D3DFVF_VERTEX vertices; flags 0 or D3DDP_* bits.
    // Point and line primitives are not drawn by this device (DDERR_UNSUPPORTED).
    void DrawPrimitive(std::int32_t primitiveType, std::int32_t vertexFormat, const D3DVERTEX* vertices,
                       std::int32_t count, std::int32_t flags);
    com::ComPtr<Direct3DEnumPixelFormats> GetTextureFormatsEnum();

    // ---- For the stand-in's own use ----
    DirectDrawSurface7* RenderTarget() const { return target_.get(); }
    DirectDrawSurface7* Texture(std::int32_t stage) const;
    const D3DVIEWPORT7& Viewport() const { return viewport_; }
    const D3DMATRIX& Transform(std::int32_t state) const;
    std::int32_t RenderState(std::int32_t state) const;
    const D3DMATERIAL7& Material() const { return material_; }

    // Rasterizes the recorded draws now. Draws that repeat, to the bit, those rasterized last
    // (vertices, states, transforms, textures and their contents), onto a target that nothing
    // wrote since, are not rasterized again: the target holds their pixels already.
    void Finish() override;
    // Recordings found to repeat the last one and not rasterized again, since the device was made.
    std::uint64_t SkippedFrames() const { return skippedFrames_; }
    // Threads that rasterize (the caller's included); starts at DefaultRenderThreads().
    void SetRenderThreads(int threads) { threads_ = threads < 1 ? 1 : threads; }
    int RenderThreads() const { return threads_; }
    // The inner loop's instruction set; starts at the widest the processor runs. Must be supported.
    void SetInstructionSet(dx7::d3d::InstructionSet set) { instructionSet_ = set; }
    dx7::d3d::InstructionSet InstructionSet() const { return instructionSet_; }
    // Draws every polygon at once, row after row, on the calling thread: the straightforward
    // rasterization that the tiled one must match pixel for pixel.
    void SetStraightRasterization(bool on) {
        Finish();
        straight_ = on;
    }

private:
    // Recordings beyond this many triangles are rasterized at once.
    static constexpr std::size_t kMaxRecordedTriangles = 1 << 16;
    // Makes this device the one with drawing pending for the surface, finishing another's first.
    void Claim(DirectDrawSurface7* surface);

    com::ComPtr<DirectDrawSurface7> target_;
    std::array<com::ComPtr<DirectDrawSurface7>, kStages> textures_;
    D3DVIEWPORT7 viewport_;
    D3DMATRIX world_, view_, projection_;
    dx7::Matrix4 combined_{};  // world·view·projection, when combinedValid_
    bool combinedValid_ = false;
    D3DMATERIAL7 material_;
    std::int32_t cullMode_ = D3DCULL_CCW;
    bool lighting_ = true;
    std::uint32_t ambient_ = 0;
    std::vector<dx7::d3d::ClipVertex> transformed_;  // reused from draw to draw
    dx7::d3d::DrawRecording recording_;              // draws not yet drawn
    dx7::d3d::TileRaster recorded_;                  // their polygons, batch by batch
    std::vector<com::ComPtr<DirectDrawSurface7>> recordedTextures_;  // kept until rasterized
    std::uint64_t targetStamp_ = 0;  // the target's content stamp after this device drew last
    std::uint64_t skippedFrames_ = 0;
    bool lastSkipped_ = false;
    int threads_;
    dx7::d3d::InstructionSet instructionSet_;
    bool straight_ = false;
};
