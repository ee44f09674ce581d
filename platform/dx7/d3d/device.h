#pragma once
// Direct3DDevice7: a software device drawing into a 3D-capable surface.
//
// Each draw runs the stages in order: transform (world·view·projection), lighting (one
// colour per draw, see lighting.h), primitive assembly, clipping in homogeneous space,
// set-up (viewport mapping, culling, gradients) and rasterization with perspective-correct
// point-sampled texturing modulated by the vertex colour. No depth buffer, no blending.
// A draw is complete on return.
#include <array>
#include <cstdint>
#include <vector>

#include "com/core/unknown.h"
#include "dx7/d3d/transform.h"
#include "dx7/object.h"
#include "dx7/types.h"

class DirectDrawSurface7;
class Direct3DEnumPixelFormats;

class Direct3DDevice7 final : public dx7::DxObject<Direct3DDevice7> {
public:
    static constexpr com::IID iid{0x5D0A7C01, 0x3B6E, 0x4F21, {0x9A, 0x11, 0x7C, 0x0D, 0x70, 0x01, 0x00, 0x11}};
    static constexpr int kStages = 8;
    static constexpr std::int32_t kMaxVertices = 0xFFFF;  // per draw

    // Made by Direct3D7::CreateDevice. Initial state: viewport = the whole target (depth
    // 0 to 1), identity transforms, zero material, lighting on, ambient 0, culling CCW.
    explicit Direct3DDevice7(DirectDrawSurface7* target);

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

private:
    com::ComPtr<DirectDrawSurface7> target_;
    std::array<com::ComPtr<DirectDrawSurface7>, kStages> textures_;
    D3DVIEWPORT7 viewport_;
    D3DMATRIX world_, view_, projection_;
    D3DMATERIAL7 material_;
    std::int32_t cullMode_ = D3DCULL_CCW;
    bool lighting_ = true;
    std::uint32_t ambient_ = 0;
    std::vector<dx7::d3d::ClipVertex> transformed_;  // reused from draw to draw
};
