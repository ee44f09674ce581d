// DirectDraw7::CreateSurfaceFromFile: a surface holding a picture file (BMP, PNG, JPEG,
// ICO, CUR) read by the imaging library.
#include <string>
#include <vector>

#include "dx7/ddraw/blt.h"
#include "dx7/ddraw/directdraw7.h"
#include "dx7/ddraw/surface.h"
#include "dx7/ddraw/surface_request.h"
#include "dx7/fault.h"
#include "imaging/picture_file.h"

namespace {

constexpr std::string_view kOp = "DirectDraw7.CreateSurfaceFromFile";

// X8R8G8B8 keeps its unused byte zero; the decoder wrote alpha there.
void ClearUnusedBytes(const dx7::PixelView& v) {
    for (std::int32_t y = 0; y < v.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(v.Row(y));
        for (std::int32_t x = 0; x < v.width; ++x) row[x] &= 0x00FFFFFFu;
    }
}

}  // namespace

com::ComPtr<DirectDrawSurface7> DirectDraw7::CreateSurfaceFromFile(std::string_view path,
                                                                   DDSURFACEDESC2& desc) {
    dx7::CheckFault(faults::Fault::DirectDraw7_CreateSurfaceFromFile);
    const dx7::SurfaceRequest r = dx7::ReadSurfaceRequest(desc, true, kOp);
    if (r.primary) dx7::Fail(kOp, DDERR_INVALIDCAPS, "a picture file cannot become the primary surface");

    const std::string file(path);
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!imaging::ReadFile(file, bytes, error)) dx7::Fail(kOp, DDERR_NOTFOUND, file + ": " + error);
    const auto decoder = imaging::Decoder::Open(bytes, error);
    if (!decoder) dx7::Fail(kOp, DDERR_GENERIC, file + ": " + error);
    const imaging::Info& info = decoder->info();

    const std::int32_t width = r.width ? r.width : info.width;
    const std::int32_t height = r.height ? r.height : info.height;
    auto surface = DirectDrawSurface7::MakeOwned(width, height, r.format, r.caps, r.caps2);
    const dx7::PixelView view = surface->Pixels();
    const bool direct = width == info.width && height == info.height && dx7::BytesPerPixel(r.format) == 4;
    if (direct) {
        // The picture's own size in a 32-bit format: decode straight into the surface's rows.
        if (!decoder->DecodeInto(reinterpret_cast<std::uint32_t*>(view.bits), view.pitch / 4, error))
            dx7::Fail(kOp, DDERR_GENERIC, file + ": " + error);
        if (r.format == dx7::PixelFormat::X8R8G8B8) ClearUnusedBytes(view);
    } else {
        // Otherwise through a copy of the picture, stretched (nearest pixel, as Blt) and converted.
        const std::int64_t pixels = std::int64_t{info.width} * info.height;
        if (pixels * 4 > dx7::kMaxSurfaceBytes)
            dx7::Fail(kOp, DDERR_OUTOFMEMORY, file + ": the picture is too large to convert");
        std::vector<std::uint32_t> picture(static_cast<std::size_t>(pixels));
        if (!decoder->DecodeInto(picture.data(), info.width, error)) dx7::Fail(kOp, DDERR_GENERIC, file + ": " + error);
        const dx7::PixelView source{reinterpret_cast<std::uint8_t*>(picture.data()), std::int64_t{info.width} * 4,
                                    info.width, info.height, dx7::PixelFormat::A8R8G8B8};
        dx7::StretchCopy(view, view.Bounds(), view.Bounds(), source, source.Bounds());
    }
    desc.lFlags |= DDSD_WIDTH | DDSD_HEIGHT;
    desc.lWidth = width;
    desc.lHeight = height;
    return surface;
}
