/*
 * Holds the state that draws depend on and turns each draw call into recorded triangles or, where
 * a draw reads its own target, into pixels at once. A recorded draw claims its target and texture,
 * so that each surface knows which device has drawing pending on it. Finish gives up those claims,
 * then rasterizes the recording or skips it as a repeat. The state setters need not finish
 * anything first, because every recorded draw carries its own copy of the transform, viewport map,
 * cull mode and colour. The argument checks rely on Fail not returning.
 */
#include "dx7/d3d/device.h"

#include <algorithm>
#include <string>

#include "dx7/d3d/clip.h"
#include "dx7/d3d/lighting.h"
#include "dx7/d3d/primitive.h"
#include "dx7/d3d/raster.h"
#include "dx7/d3d/setup.h"
#include "dx7/d3d/texture_formats.h"
#include "dx7/ddraw/device_surface.h"
#include "dx7/ddraw/surface.h"
#include "dx7/fault.h"
#include "dx7/math/matrix.h"
#include "dx7/timings.h"
#include "workers/pool.h"

namespace d3d = dx7::d3d;

namespace {
D3DMATRIX Identity() { return dx7::ToD3DMatrix(dx7::IdentityMatrix4()); }
}  // namespace

Direct3DDevice7::Direct3DDevice7(DirectDrawSurface7* target)
    : target_(target),
      world_(Identity()),
      view_(Identity()),
      projection_(Identity()),
      threads_(workers::DefaultRenderThreads()),
      instructionSet_(d3d::DefaultInstructionSet()) {
    viewport_.lWidth = target->Width();
    viewport_.lHeight = target->Height();
    viewport_.minz = 0;
    viewport_.maxz = 1;
}

// Draws still recorded are rasterized here, while the members holding the target and the textures
// are alive. It also takes this device off the surfaces it claimed, which would otherwise keep a
// pointer to a destroyed object.
Direct3DDevice7::~Direct3DDevice7() { Finish(); }

// A surface has one pending drawer at a time. Another device's recording is finished before this
// one takes its place, so that earlier drawing lands before anything this device reads or draws
// there. Claiming a surface this device already holds changes nothing.
void Direct3DDevice7::Claim(DirectDrawSurface7* surface) {
    dx7::DeviceSurface s(*surface);
    dx7::PendingDrawing* other = s.Pending();
    if (other == this) return;
    if (other) other->Finish();
    s.SetPending(this);
}

void Direct3DDevice7::Finish() {
    const dx7::TimedScope timed(dx7::TimedWork::Drawing);
    // Released first, so that nothing the rasterization reads finishes this device again.
    dx7::DeviceSurface target(*target_);
    if (target.Pending() == this) target.SetPending(nullptr);
    // A texture can be listed more than once, as when draws alternate between two of them; the
    // test lets the later entries pass, and leaves alone a surface that another device has claimed
    // since.
    for (const auto& t : recordedTextures_) {
        dx7::DeviceSurface texture(*t);
        if (texture.Pending() == this) texture.SetPending(nullptr);
    }
    // Also the way out when Finish is called with nothing drawn since the last time; the stamp and
    // the last recording stay valid for the next comparison.
    if (recording_.Empty()) {
        recordedTextures_.clear();
        return;
    }
    // The same frame as the last one, onto a target nobody wrote since: its pixels are there.
    if (target.ContentStamp() == targetStamp_ && recording_.RepeatsLast()) {
        // Drops only the new recording. The one rasterized last is kept, so a third identical
        // frame can be skipped as well.
        recording_.Clear();
        ++skippedFrames_;
        lastSkipped_ = true;
    } else {
        lastSkipped_ = false;
        recording_.Draw(recorded_, target.PixelsAsTheyAre(), threads_, instructionSet_);
        // Draw has just made this recording the last one, and the stamp ties it to the pixels now
        // in the target. The skip above needs both to match, so the stamp must be taken after
        // drawing.
        targetStamp_ = target.MarkWritten();
    }
    // The recording holds only views of the texels, so these references must outlive Draw.
    recordedTextures_.clear();
}

void Direct3DDevice7::SetViewport(const D3DVIEWPORT7& vp) {
    constexpr std::string_view op = "Direct3DDevice7.SetViewport";
    dx7::CheckFault(faults::Fault::Direct3DDevice7_SetViewport);
    // 64-bit sums keep a huge rectangle from wrapping past the check: lX = 2147483647 with lWidth
    // = 1 gives 2147483648, which is beyond the target, where 32 bits would overflow.
    const std::int64_t w = target_->Width(), h = target_->Height();
    if (vp.lWidth <= 0 || vp.lHeight <= 0 || vp.lX < 0 || vp.lY < 0 ||
        std::int64_t{vp.lX} + vp.lWidth > w || std::int64_t{vp.lY} + vp.lHeight > h)
        dx7::Fail(op, DDERR_INVALIDPARAMS,
                  "viewport (" + std::to_string(vp.lX) + ", " + std::to_string(vp.lY) + ", " +
                      std::to_string(vp.lWidth) + " x " + std::to_string(vp.lHeight) +
                      ") must be non-empty and inside the " + std::to_string(w) + " x " +
                      std::to_string(h) + " render target");
    viewport_ = vp;
}

void Direct3DDevice7::SetTransform(std::int32_t state, const D3DMATRIX& m) {
    constexpr std::string_view op = "Direct3DDevice7.SetTransform";
    dx7::CheckFault(faults::Fault::Direct3DDevice7_SetTransform);
    switch (state) {
        case D3DTRANSFORMSTATE_WORLD: world_ = m; break;
        case D3DTRANSFORMSTATE_VIEW: view_ = m; break;
        case D3DTRANSFORMSTATE_PROJECTION: projection_ = m; break;
        default:
            dx7::Fail(op, DDERR_INVALIDPARAMS,
                      "transform state " + std::to_string(state) + " is not world (1), view (2) or projection (3)");
    }
    // Only marks the product as stale; the next draw multiplies the matrices, so setting all three
    // costs one combination. An unknown state fails above and leaves the product valid.
    combinedValid_ = false;
}

// Any state other than view or projection reads as world, without an error.
const D3DMATRIX& Direct3DDevice7::Transform(std::int32_t state) const {
    if (state == D3DTRANSFORMSTATE_VIEW) return view_;
    if (state == D3DTRANSFORMSTATE_PROJECTION) return projection_;
    return world_;
}

void Direct3DDevice7::SetMaterial(const D3DMATERIAL7& m) {
    dx7::CheckFault(faults::Fault::Direct3DDevice7_SetMaterial);
    material_ = m;
}

void Direct3DDevice7::SetRenderState(std::int32_t state, std::int32_t value) {
    constexpr std::string_view op = "Direct3DDevice7.SetRenderState";
    dx7::CheckFault(faults::Fault::Direct3DDevice7_SetRenderState);
    switch (state) {
        case D3DRENDERSTATE_CULLMODE:
            if (value < D3DCULL_NONE || value > D3DCULL_CCW)
                dx7::Fail(op, DDERR_INVALIDPARAMS, "cull mode " + std::to_string(value) + " is not 1, 2 or 3");
            cullMode_ = value;
            break;
        // Reduced to on or off, so a value of 5 reads back as 1 from RenderState.
        case D3DRENDERSTATE_LIGHTING: lighting_ = value != 0; break;
        case D3DRENDERSTATE_AMBIENT: ambient_ = static_cast<std::uint32_t>(value); break;
        default:
            dx7::Fail(op, DDERR_UNSUPPORTED,
                      "render state " + std::to_string(state) + " is not supported by this device");
    }
}

// Unlike SetRenderState, an unknown state is no error here and reads as 0.
std::int32_t Direct3DDevice7::RenderState(std::int32_t state) const {
    switch (state) {
        case D3DRENDERSTATE_CULLMODE: return cullMode_;
        case D3DRENDERSTATE_LIGHTING: return lighting_ ? 1 : 0;
        case D3DRENDERSTATE_AMBIENT: return static_cast<std::int32_t>(ambient_);
        default: return 0;
    }
}

// nullptr skips the caps check and unbinds the stage. Draws already recorded are not affected,
// since recordedTextures_ holds their textures separately.
void Direct3DDevice7::SetTexture(std::int32_t stage, DirectDrawSurface7* texture) {
    constexpr std::string_view op = "Direct3DDevice7.SetTexture";
    dx7::CheckFault(faults::Fault::Direct3DDevice7_SetTexture);
    if (stage < 0 || stage >= kStages)
        dx7::Fail(op, DDERR_INVALIDPARAMS, "texture stage " + std::to_string(stage) + " is not 0 to 7");
    if (texture && !(texture->Caps() & DDSCAPS_TEXTURE))
        dx7::Fail(op, DDERR_INVALIDPARAMS, "the surface was not created with DDSCAPS_TEXTURE");
    textures_[std::size_t(stage)] = com::ComPtr<DirectDrawSurface7>(texture);
}

DirectDrawSurface7* Direct3DDevice7::Texture(std::int32_t stage) const {
    return stage >= 0 && stage < kStages ? textures_[std::size_t(stage)].get() : nullptr;
}

com::ComPtr<Direct3DEnumPixelFormats> Direct3DDevice7::GetTextureFormatsEnum() {
    dx7::CheckFault(faults::Fault::Direct3DDevice7_GetTextureFormatsEnum);
    return com::Make<Direct3DEnumPixelFormats>(dx7::TextureFormats());
}

void Direct3DDevice7::DrawPrimitive(std::int32_t primitiveType, std::int32_t vertexFormat,
                                    const D3DVERTEX* vertices, std::int32_t count, std::int32_t flags) {
    constexpr std::string_view op = "Direct3DDevice7.DrawPrimitive";
    dx7::CheckFault(faults::Fault::Direct3DDevice7_DrawPrimitive);
    constexpr std::int32_t knownFlags = D3DDP_WAIT | D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;
    if (primitiveType < D3DPT_POINTLIST || primitiveType > D3DPT_TRIANGLEFAN)
        dx7::Fail(op, D3DERR_INVALIDPRIMITIVETYPE, "unknown primitive type " + std::to_string(primitiveType));
    if (!d3d::IsTrianglePrimitive(primitiveType))
        dx7::Fail(op, DDERR_UNSUPPORTED, "this device draws triangle lists, strips and fans only");
    if (vertexFormat != D3DFVF_VERTEX)
        dx7::Fail(op, D3DERR_INVALIDVERTEXTYPE,
                  "vertex format " + std::to_string(vertexFormat) + " is not D3DFVF_VERTEX (274)");
    if (count < 0 || count > kMaxVertices || (count > 0 && !vertices))
        dx7::Fail(op, DDERR_INVALIDPARAMS,
                  "needs 0 to " + std::to_string(kMaxVertices) + " vertices, got " + std::to_string(count) +
                      (count > 0 && !vertices ? " and no vertex data" : ""));
    if (flags & ~knownFlags) dx7::Fail(op, DDERR_INVALIDPARAMS, "unknown flags " + std::to_string(flags));
    // Too few vertices for one triangle is a valid call that draws nothing; it comes after the
    // checks so that bad arguments are still reported.
    if (count < 3) return;
    const dx7::TimedScope timed(dx7::TimedWork::Drawing);

    // Combined once for the draws between two changes of a transform.
    if (!combinedValid_) {
        combined_ = d3d::CombineTransforms(world_, view_, projection_);
        combinedValid_ = true;
    }
    const dx7::Matrix4& transform = combined_;
    const bool lit = lighting_ && !(flags & D3DDP_DONOTLIGHT);

    DirectDrawSurface7* texture = textures_[0].get();
    // A draw that samples its own target sees its earlier polygons: drawn one by one, now.
    const bool readsTarget = straight_ || texture == target_.get();
    dx7::DeviceSurface targetSurface(*target_);
    // The recorded path uses this view only for its bounds; Finish takes a view of its own when it
    // draws.
    const dx7::PixelView target =
        readsTarget ? targetSurface.WritablePixels() : targetSurface.PixelsAsTheyAre();
    d3d::ViewportMap map;
    map.left = viewport_.lX;
    map.top = viewport_.lY;
    // Divided as doubles, so an odd width keeps its half: 5 gives 2.5.
    map.halfWidth = viewport_.lWidth / 2.0;
    map.halfHeight = viewport_.lHeight / 2.0;
    // The 32-bit sums cannot overflow, as SetViewport accepts only rectangles inside the target.
    // The rasterizer writes without further bounds checks, so the scissor must lie within the
    // target.
    map.scissor = user32::Intersect(
        RECT{viewport_.lX, viewport_.lY, viewport_.lX + viewport_.lWidth, viewport_.lY + viewport_.lHeight},
        target.Bounds());
    if (user32::IsEmpty(map.scissor)) return;
    const d3d::CullMode cull = cullMode_ == D3DCULL_NONE ? d3d::CullMode::None
                               : cullMode_ == D3DCULL_CW ? d3d::CullMode::Clockwise
                                                         : d3d::CullMode::CounterClockwise;

    d3d::TextureView textureView;
    d3d::Shading shading;
    shading.colour = d3d::VertexColour(lit, material_, ambient_);
    if (texture) {
        // Claimed before its view is taken, so that another device's pending drawing into the
        // texture is finished first. From here on the call always reaches the recording below,
        // which keeps the reference that Finish needs to release the claim.
        if (!readsTarget) Claim(texture);
        const dx7::PixelView t = dx7::DeviceSurface(*texture).PixelsAsTheyAre();
        textureView = d3d::TextureView{t.bits, t.pitch, t.width, t.height, t.format};
        // Points at a local, which is enough: the direct path ends within this call and the
        // recording copies the view.
        shading.texture = &textureView;
    }

    if (readsTarget) {
        transformed_.resize(std::size_t(count));
        d3d::TransformVertices(transform, vertices, count, transformed_.data());
        d3d::ClipPolygon polygon;
        d3d::PolygonSetup setup;
        d3d::ForEachTriangle(
            primitiveType, count, [&](std::int32_t a, std::int32_t b, std::int32_t c) {
                d3d::ClipTriangle(transformed_[std::size_t(a)], transformed_[std::size_t(b)],
                                  transformed_[std::size_t(c)], polygon);
                // Fewer than three corners left after clipping means that nothing of the triangle
                // is visible.
                if (polygon.count < 3) return;
                if (d3d::SetupPolygon(polygon, map, cull, setup))
                    d3d::RasterizePolygon(setup, target, shading);
            });
        return;
    }
    Claim(target_.get());
    if (texture && (recordedTextures_.empty() || recordedTextures_.back().get() != texture))
        recordedTextures_.emplace_back(texture);
    // The workers will be wanted when the recording is rasterized: they wake meanwhile. After
    // a frame that repeated the one before, the next one likely does too: they sleep on.
    if (recording_.Empty() && !lastSkipped_) workers::WakeWorkers(threads_);
    // The vertices are copied, so the caller may reuse its array on return. The texture's content
    // stamp becomes part of the recorded state, so a frame drawn with changed texels does not
    // count as a repeat even if all else is equal.
    recording_.Add(primitiveType, vertices, count, transform, map, cull, shading,
                   texture ? dx7::DeviceSurface(*texture).ContentStamp() : 0);
    // The primary's pixels belong to the screen, and GDI writes in place behind a device context.
    if (target_->IsPrimary() || targetSurface.HasDC() ||
        (texture && dx7::DeviceSurface(*texture).HasDC()) ||
        recording_.TriangleCount() > kMaxRecordedTriangles)
        Finish();
}
