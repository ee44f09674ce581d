#pragma once
// Picture objects: a bitmap or an icon behind the picture object's dispatch members, with
// the sizes in HIMETRIC (hundredths of a millimetre) as the runtime reports them.
//
//   Handle  DISPID 0  the bitmap (HBITMAP) or icon (HICON) handle; 0 for an empty picture
//   hPal    DISPID 2  0: pixels are 32-bit, no palette
//   Type    DISPID 3  0 none, 1 bitmap, 3 icon
//   Width   DISPID 4  HIMETRIC, round(pixels * 2540 / dots per inch) at creation
//   Height  DISPID 5
// All read-only. A picture never changes after it is made.
#include <cstdint>
#include <memory>
#include <string>

#include "backend/backend.h"
#include "gdi/gdi.h"
#include "hosting/dispatch_object.h"
#include "hosting/export.h"

namespace hosting {

// The picture interface: what a parameter typed as a picture object asks for.
struct ORVO_HOSTING_API IPictureDisp : com::IDispatch {
    static constexpr com::IID iid{0x7BF80981, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
};

enum PictureType : std::int16_t { vbPicTypeNone = 0, vbPicTypeBitmap = 1, vbPicTypeIcon = 3 };

class ORVO_HOSTING_API StdPicture final : public DispatchObject<StdPicture, IPictureDisp> {
public:
    static constexpr com::IID iid{0x6B1D3C20, 0x52E1, 0x4F0B, {0x9A, 0x31, 0x0C, 0x5E, 0x11, 0x70, 0x20, 0x03}};

    StdPicture();                                    // an empty picture (Type 0)
    explicit StdPicture(const backend::Pixels& rgb);  // a bitmap of 0x00RRGGBB pixels
    explicit StdPicture(backend::Pixels&& rgb);       // the same, taking the store
    // A bitmap over a store it shares with its owner, who calls Unshare before changing it.
    explicit StdPicture(std::shared_ptr<backend::Pixels> shared);
    explicit StdPicture(backend::CursorImage icon);   // an icon, 0xAARRGGBB with a hot spot
    ~StdPicture() override;

    std::int32_t Handle() const { return handle_; }
    std::int32_t hPal() const { return 0; }
    std::int16_t Type() const { return type_; }
    std::int32_t Width() const { return himetricW_; }   // HIMETRIC
    std::int32_t Height() const { return himetricH_; }  // HIMETRIC
    std::int32_t PixelWidth() const { return pixelW_; }
    std::int32_t PixelHeight() const { return pixelH_; }

    // The pixels: a bitmap's (nullptr for other types), an icon's (nullptr for other types).
    const backend::Pixels* BitmapPixels() const;
    const backend::CursorImage* IconImage() const;
    // The picture as a cursor: an icon as it is, a bitmap opaque with its hot spot at 0, 0;
    // nullptr for an empty picture.
    const backend::CursorImage* AsCursor() const;
    // Gives a bitmap that shares its owner's store a copy of its own, so that the owner can
    // change the store; false without memory for it.
    bool Unshare() const;
    // Draws the picture at (x, y) of `target`, clipped; an icon is blended by its alpha.
    void DrawInto(backend::Pixels& target, std::int32_t x, std::int32_t y) const;

    static const com::DispatchTable<StdPicture>& Table();

private:
    void SetBitmap(HBITMAP bitmap, std::int32_t w, std::int32_t h);

    std::int32_t handle_ = 0;
    std::int16_t type_ = vbPicTypeNone;
    std::int32_t pixelW_ = 0, pixelH_ = 0;
    std::int32_t himetricW_ = 0, himetricH_ = 0;
    mutable std::unique_ptr<backend::CursorImage> cursor_;  // a bitmap's cursor, made on demand
};

// Loads a picture file (BMP, PNG, JPEG: a bitmap; ICO, CUR: an icon, whose hot spot is the
// cursor's own or, for an icon, its centre). An empty path gives an empty picture, as the
// runtime's LoadPicture(""). Throws com::Error: "File not found" (53) for a missing file,
// "Path/File access error" (75) for one that cannot be read, "Invalid picture" (481) for
// data that is not a picture.
ORVO_HOSTING_API com::ComPtr<StdPicture> LoadPicture(const std::string& path);

// A bitmap picture holding a copy of `pixels` (0x00RRGGBB). With `transparent` true the
// picture is an icon of that size whose every pixel is transparent (an icon whose mask is all
// ones: an invisible cursor), hot spot in the centre. Empty pixels give an empty picture.
// Throws com::Error "Out of memory" (7) for pictures beyond 2^28 pixels, E_INVALIDARG for a
// store whose buffer does not match its size.
ORVO_HOSTING_API com::ComPtr<StdPicture> CreatePicture(const backend::Pixels& pixels,
                                                       bool transparent = false);
// An icon picture of 0xAARRGGBB pixels with its hot spot.
ORVO_HOSTING_API com::ComPtr<StdPicture> CreateIconPicture(backend::CursorImage icon);

// The picture object in a variant; nullptr for Nothing. Throws com::Error "Type mismatch"
// (DISP_E_TYPEMISMATCH) for anything else.
ORVO_HOSTING_API com::ComPtr<StdPicture> PictureArgument(const com::Variant& value);

}  // namespace hosting
