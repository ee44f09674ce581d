// DirectDraw7::CreateSurfaceFromFile: a surface holding a picture file (BMP, PNG, JPEG, GIF,
// TIFF, WebP, ICO, CUR) read by the imaging library.
#include <new>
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

// The surface's own rows. X8R8G8B8 keeps its unused byte zero where the decoder wrote alpha:
// each row is cleared once the decoder has moved on from it, while it is still in the cache.
// (Decoders finish with one row before they ask for another.) A decoder that takes all rows at
// once has them cleared once it has succeeded: a failed one may have written only a few.
class SurfaceRows final : public imaging::RowSink {
public:
    SurfaceRows(const dx7::PixelView& view, bool clearTopByte)
        : view_(view), clear_(clearTopByte) {}
    ~SurfaceRows() { FinishRow(); }

    std::uint32_t* Row(std::int32_t y) override {
        if (y != last_) FinishRow();
        last_ = y;
        return reinterpret_cast<std::uint32_t*>(view_.Row(y));
    }
    std::uint32_t* AllRows(std::ptrdiff_t& pitch) override {
        FinishRow();
        all_ = true;
        pitch = static_cast<std::ptrdiff_t>(view_.pitch / 4);
        return reinterpret_cast<std::uint32_t*>(view_.bits);
    }
    // After a decode that succeeded.
    void Finish() {
        FinishRow();
        if (clear_ && all_)
            for (std::int32_t y = 0; y < view_.height; ++y) ClearTopBytes(y);
        all_ = false;
    }

private:
    void FinishRow() {
        if (!clear_ || last_ < 0) return;
        ClearTopBytes(last_);
        last_ = -1;
    }
    void ClearTopBytes(std::int32_t y) const {
        auto* row = reinterpret_cast<std::uint32_t*>(view_.Row(y));
        // The width in a local: a store through the row could otherwise change view_.width
        // (int32_t and uint32_t may alias), and the loop would not be vectorized.
        const std::int32_t width = view_.width;
        for (std::int32_t x = 0; x < width; ++x) row[x] &= 0x00FFFFFFu;
    }

    dx7::PixelView view_;
    bool clear_;
    bool all_ = false;
    std::int32_t last_ = -1;
};

}  // namespace

com::ComPtr<DirectDrawSurface7> DirectDraw7::CreateSurfaceFromFile(std::string_view path,
                                                                   DDSURFACEDESC2& desc) {
    dx7::CheckFault(faults::Fault::DirectDraw7_CreateSurfaceFromFile);
    const dx7::SurfaceRequest r = dx7::ReadSurfaceRequest(desc, true, kOp);
    if (r.primary) dx7::Fail(kOp, DDERR_INVALIDCAPS, "a picture file cannot become the primary surface");

    const std::string file(path);
    std::string error;
    bool unreadable = false;
    // PNG files are read as they decode: the load holds the texture and the decoder's window.
    const auto decoder = imaging::OpenFile(file, error, unreadable);
    if (!decoder) dx7::Fail(kOp, unreadable ? DDERR_NOTFOUND : DDERR_GENERIC, file + ": " + error);
    const imaging::Info& info = decoder->info();

    const std::int32_t width = r.width ? r.width : info.width;
    const std::int32_t height = r.height ? r.height : info.height;
    auto surface = DirectDrawSurface7::MakeOwned(width, height, r.format, r.caps, r.caps2);
    const dx7::PixelView view = surface->Pixels();  // a new surface: no one holds its stamp yet
    const bool direct = width == info.width && height == info.height && dx7::BytesPerPixel(r.format) == 4;
    if (direct) {
        // The picture's own size in a 32-bit format: decode straight into the surface's rows.
        SurfaceRows rows(view, r.format == dx7::PixelFormat::X8R8G8B8);
        if (!decoder->DecodeInto(rows, error)) dx7::Fail(kOp, DDERR_GENERIC, file + ": " + error);
        rows.Finish();
    } else {
        // Otherwise through a copy of the picture, stretched (nearest pixel, as Blt) and converted.
        const std::int64_t pixels = std::int64_t{info.width} * info.height;
        if (pixels * 4 > dx7::kMaxSurfaceBytes)
            dx7::Fail(kOp, DDERR_OUTOFMEMORY, file + ": the picture is too large to convert");
        std::vector<std::uint32_t> picture;
        try {
            imaging::GrowingRows rows(picture, info.width, info.height);
            if (!decoder->DecodeInto(rows, error))
                dx7::Fail(kOp, DDERR_GENERIC, file + ": " + error);
            picture.resize(static_cast<std::size_t>(pixels));
        } catch (const std::bad_alloc&) {
            dx7::Fail(kOp, DDERR_OUTOFMEMORY, file + ": out of memory for the picture");
        }
        const dx7::PixelView source{reinterpret_cast<std::uint8_t*>(picture.data()), std::int64_t{info.width} * 4,
                                    info.width, info.height, dx7::PixelFormat::A8R8G8B8};
        dx7::StretchCopy(view, view.Bounds(), view.Bounds(), source, source.Bounds());
    }
    desc.lFlags |= DDSD_WIDTH | DDSD_HEIGHT;
    desc.lWidth = width;
    desc.lHeight = height;
    return surface;
}
