/*
 * Wraps a bitmap or icon handle as a picture object and loads such pictures from files. The type
 * field, set once a handle exists, tells which kind is held, and the pixel accessors, drawing and
 * the destructor all go by it; an empty picture has no handle and draws nothing. LoadPicture
 * decodes into a pixel store and moves it through a constructor into the handle, so the pixels are
 * not copied here.
 */
#include "hosting/picture.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "hosting/units.h"
#include "imaging/picture_file.h"

namespace hosting {

namespace {

constexpr com::HRESULT CTL_E_OUTOFMEMORY = com::AutomationError(7);
constexpr com::HRESULT CTL_E_PATHFILEACCESSERROR = com::AutomationError(75);

// Each axis uses its own resolution. An inch is 2540 HIMETRIC units, so 96 pixels at 96 dots per
// inch come to 2540.
std::int32_t Himetric(std::int32_t px, bool horizontal) {
    auto& b = backend::Current();
    return PixelsToHimetric(px, horizontal ? b.DotsPerInchX() : b.DotsPerInchY());
}

}  // namespace

StdPicture::StdPicture() = default;

namespace {
void CheckStore(const backend::Pixels& p) {
    // Multiplied as size_t, since 70000 x 70000 overflows 32 bits. Callers rule out sizes of zero
    // or less first, because a negative would convert to a huge count.
    if (p.data.size() != std::size_t(p.width) * std::size_t(p.height))
        com::Raise(com::E_INVALIDARG, "The pixels do not match the picture's size");
}
}  // namespace

StdPicture::StdPicture(const backend::Pixels& rgb) {
    if (rgb.width <= 0 || rgb.height <= 0) return;  // empty
    CheckStore(rgb);
    SetBitmap(gdi::CreateBitmapFromPixels(rgb), rgb.width, rgb.height);
}

StdPicture::StdPicture(backend::Pixels&& rgb) {
    // Copied out first, because the store is moved away below.
    const std::int32_t w = rgb.width, h = rgb.height;
    if (w <= 0 || h <= 0) return;  // empty
    CheckStore(rgb);
    SetBitmap(gdi::CreateBitmapFromPixels(std::move(rgb)), w, h);
}

StdPicture::StdPicture(std::shared_ptr<backend::Pixels> shared) {
    if (!shared || shared->width <= 0 || shared->height <= 0) return;
    CheckStore(*shared);
    // Read before the move, which leaves the pointer null.
    const std::int32_t w = shared->width, h = shared->height;
    SetBitmap(gdi::CreateBitmapSharing(std::move(shared)), w, h);
}

// Reports success for an empty picture or an icon, which have no bitmap to unshare.
bool StdPicture::Unshare() const { return type_ != vbPicTypeBitmap || gdi::UnshareBitmap(handle_); }

void StdPicture::SetBitmap(HBITMAP bitmap, std::int32_t w, std::int32_t h) {
    handle_ = bitmap;
    // Checked before the type is set, so the object doesn't claim a bitmap it lacks.
    if (!handle_) com::Raise(CTL_E_OUTOFMEMORY, "Out of memory");
    type_ = vbPicTypeBitmap;
    pixelW_ = w;
    pixelH_ = h;
    himetricW_ = Himetric(pixelW_, true);
    himetricH_ = Himetric(pixelH_, false);
}

StdPicture::StdPicture(backend::CursorImage icon) {
    const std::int32_t w = icon.argb.width, h = icon.argb.height;
    if (w <= 0 || h <= 0) return;
    CheckStore(icon.argb);
    handle_ = gdi::CreateIconFromPixels(std::move(icon));
    if (!handle_) com::Raise(CTL_E_OUTOFMEMORY, "Out of memory");
    type_ = vbPicTypeIcon;
    pixelW_ = w;
    pixelH_ = h;
    himetricW_ = Himetric(w, true);
    himetricH_ = Himetric(h, false);
}

StdPicture::~StdPicture() {
    if (type_ == vbPicTypeBitmap) gdi::ForceDeleteBitmap(handle_);
    if (type_ == vbPicTypeIcon) DestroyIcon(handle_);
}

const backend::Pixels* StdPicture::BitmapPixels() const {
    return type_ == vbPicTypeBitmap ? gdi::BitmapPixels(handle_) : nullptr;
}

const backend::CursorImage* StdPicture::IconImage() const {
    return type_ == vbPicTypeIcon ? gdi::IconImage(handle_) : nullptr;
}

// An icon serves as it is; a bitmap gets an opaque copy, made on the first call and kept. The
// picture owns the result, so the pointer must not outlive it.
const backend::CursorImage* StdPicture::AsCursor() const {
    if (const backend::CursorImage* icon = IconImage()) return icon;
    const backend::Pixels* rgb = BitmapPixels();
    if (!rgb) return nullptr;
    if (!cursor_) {
        auto c = std::make_unique<backend::CursorImage>();
        c->argb = *rgb;
        // Bitmap pixels carry no alpha, and one of 0 would make the cursor invisible: 0x00123456
        // becomes 0xFF123456.
        for (std::uint32_t& p : c->argb.data) p |= 0xFF000000u;
        cursor_ = std::move(c);
    }
    return cursor_.get();
}

void StdPicture::DrawInto(backend::Pixels& target, std::int32_t x, std::int32_t y) const {
    const backend::Pixels* rgb = BitmapPixels();
    const backend::CursorImage* icon = IconImage();
    const backend::Pixels* src = rgb ? rgb : icon ? &icon->argb : nullptr;
    if (!src) return;
    // Clips to the target in 64 bits, so that x plus the width can't overflow. A picture 5 wide at
    // x = -2 covers target columns 0 to 2, taken from source columns 2 to 4; one wholly outside
    // gives an empty range.
    const std::int64_t x0 = std::max<std::int64_t>(0, x), y0 = std::max<std::int64_t>(0, y);
    const std::int64_t x1 = std::min<std::int64_t>(target.width, std::int64_t{x} + src->width);
    const std::int64_t y1 = std::min<std::int64_t>(target.height, std::int64_t{y} + src->height);
    for (std::int64_t ty = y0; ty < y1; ++ty) {
        for (std::int64_t tx = x0; tx < x1; ++tx) {
            const std::uint32_t s = src->at(std::int32_t(tx - x), std::int32_t(ty - y));
            std::uint32_t& d = target.at(std::int32_t(tx), std::int32_t(ty));
            if (rgb) {
                d = s & 0x00FFFFFF;
                continue;
            }
            // Icons blend by their alpha: 0 leaves the pixel, 255 replaces it.
            const std::uint32_t a = s >> 24;
            auto mix = [a](std::uint32_t fg, std::uint32_t bg) {
                // Adding 127 rounds to nearest: fg 200 over bg 101 at alpha 100 is 35655 / 255 =
                // 139.8 and gives 140, where plain division gives 139.
                return (fg * a + bg * (255 - a) + 127) / 255;
            };
            std::uint32_t out = 0;
            // Blends the three colour bytes at shifts 0, 8 and 16; the top byte of the result
            // stays 0.
            for (int shift = 0; shift <= 16; shift += 8)
                out |= mix((s >> shift) & 0xFF, (d >> shift) & 0xFF) << shift;
            d = out;
        }
    }
}

// Answers under the IPictureDisp identifier rather than the class's own, with read-only members.
const com::DispatchTable<StdPicture>& StdPicture::Table() {
    using P = StdPicture;
    static const com::DispatchTable<P> table("Picture", IPictureDisp::iid,
                                             com::TYPEFLAG_FDISPATCHABLE,
                                             {
                                                 com::Get<&P::Handle>("Handle", 0),
                                                 com::Get<&P::hPal>("hPal", 2),
                                                 com::Get<&P::Type>("Type", 3),
                                                 com::Get<&P::Width>("Width", 4),
                                                 com::Get<&P::Height>("Height", 5),
                                             });
    return table;
}

com::ComPtr<StdPicture> CreatePicture(const backend::Pixels& pixels, bool transparent) {
    if (!transparent) return com::Make<StdPicture>(pixels);
    // A transparent picture takes just its size from the pixels: the store is filled with 0, so
    // alpha is 0 everywhere. The hot spot is the middle, (16, 16) for 32 x 32.
    backend::CursorImage icon{backend::Pixels(pixels.width, pixels.height, 0), pixels.width / 2,
                              pixels.height / 2};
    return com::Make<StdPicture>(std::move(icon));
}

com::ComPtr<StdPicture> CreateIconPicture(backend::CursorImage icon) {
    return com::Make<StdPicture>(std::move(icon));
}

// An empty path gives an empty picture, not an error. The steps fail with separate errors: file
// not found, access error, invalid picture, out of memory.
com::ComPtr<StdPicture> LoadPicture(const std::string& path) {
    if (path.empty()) return com::Make<StdPicture>();
    std::error_code ec;
    // The overload with an error code doesn't throw; a path that can't be examined counts as not
    // found.
    if (!std::filesystem::exists(path, ec)) com::Raise(com::CTL_E_FILENOTFOUND, "File not found");
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!imaging::ReadFile(path, bytes, error))
        com::Raise(CTL_E_PATHFILEACCESSERROR, "Path/File access error");
    auto decoder = imaging::Decoder::Open(bytes, error);
    if (!decoder) com::Raise(com::CTL_E_INVALIDPICTURE, "Invalid picture");
    const imaging::Info& info = decoder->info();
    // Refuses more than 2^28 pixels before the decode allocates its rows: 16384 x 16384 just
    // passes. The product is taken in 64 bits so it can't wrap below the limit.
    if (std::int64_t{info.width} * info.height > (std::int64_t{1} << 28))
        com::Raise(CTL_E_OUTOFMEMORY, "Out of memory");
    // Decoded into the store the picture keeps, row by row as the data arrives: one copy of
    // the pixels, and a file that ends early costs only what it held.
    backend::Pixels pixels;
    try {
        imaging::GrowingRows rows(pixels.data, info.width, info.height);
        if (!decoder->DecodeInto(rows, error))
            com::Raise(com::CTL_E_INVALIDPICTURE, "Invalid picture");
        // Brings the store to full size when the file ended early, as the constructors insist on
        // exactly width x height pixels.
        pixels.data.resize(std::size_t(info.width) * std::size_t(info.height));
    } catch (const std::bad_alloc&) {
        com::Raise(CTL_E_OUTOFMEMORY, "Out of memory");
    }
    pixels.width = info.width;
    pixels.height = info.height;
    switch (info.format) {
        case imaging::Format::Ico:
            return CreateIconPicture({std::move(pixels), info.width / 2, info.height / 2});
        case imaging::Format::Cur:
            // A cursor file supplies its own hot spot, while an icon file gets its centre.
            return CreateIconPicture({std::move(pixels), info.hotX, info.hotY});
        default:
            return com::Make<StdPicture>(std::move(pixels));
    }
}

com::ComPtr<StdPicture> PictureArgument(const com::Variant& value) {
    // Looks through a by-reference variant, so a variable passed by reference works like a value.
    const com::Variant& v = value.Deref();
    if (!v.IsObject()) com::Raise(com::DISP_E_TYPEMISMATCH, "Type mismatch");
    com::ComPtr<com::IUnknown> u = v.AsUnknown();
    // An object variant holding nothing is accepted and means no picture; an object of another
    // class is a type mismatch.
    if (!u) return nullptr;
    com::ComPtr<StdPicture> p = u.As<StdPicture>();
    if (!p) com::Raise(com::DISP_E_TYPEMISMATCH, "Type mismatch");
    return p;
}

}  // namespace hosting
