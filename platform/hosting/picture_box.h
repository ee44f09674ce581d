#pragma once
// The picture box: a child window with a persistent image (its AutoRedraw picture).
//
// The persistent image has the box's size in pixels and keeps its content when the box is
// resized (new parts take the back colour). Its size is bounded like a picture's: a box is
// never made, moved or resized beyond kMaxImagePixels, and a resize whose image cannot be
// made changes nothing. hDC is a device context drawing into it, made on
// first use and the same from then on; drawing there does not repaint the window (call
// Refresh, as with API drawing in the runtime). Writing Picture, Cls, a new BackColor and
// SetImagePixels draw into the image and repaint the window's visible part on the screen.
//
// Late-bound members (DISPID): Picture (0, default), hWnd, hDC, Image, Left, Top, Width,
// Height, Move, ScaleX, ScaleY, ScaleWidth, ScaleHeight, ScaleMode, MousePointer, MouseIcon,
// Visible, Enabled, TabIndex, BackColor, AutoSize, Name, Cls, Refresh. Positions and sizes
// are singles in twips, the container's scale; ScaleMode is twips.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/backend.h"
#include "gdi/gdi.h"
#include "hosting/child_window.h"
#include "hosting/dispatch_object.h"
#include "hosting/export.h"
#include "hosting/picture.h"
#include "hosting/units.h"

namespace hosting {

struct OwnerLink;

// OLE_COLOR: 0x00BBGGRR, or 0x800000nn for system colour nn.
using OLE_COLOR = std::uint32_t;
constexpr OLE_COLOR vbButtonFace = 0x8000000F;
// The pixel (0x00RRGGBB) of a colour; throws com::Error "Invalid property value" (380) for
// values that are neither.
ORVO_HOSTING_API std::uint32_t ColorToPixel(OLE_COLOR color);

class ORVO_HOSTING_API PictureBox final : public DispatchObject<PictureBox> {
public:
    static constexpr com::IID iid{0x6B1D3C20, 0x52E1, 0x4F0B, {0x9A, 0x31, 0x0C, 0x5E, 0x11, 0x70, 0x20, 0x04}};

    PictureBox(HWND parent, double leftTw, double topTw, double widthTw, double heightTw);
    ~PictureBox() override;

    HWND hWnd() const { return window_.hWnd(); }
    HDC hDC();

    float Left() const { return window_.Left(); }
    float Top() const { return window_.Top(); }
    float Width() const { return window_.Width(); }
    float Height() const { return window_.Height(); }
    void SetLeft(double tw) { window_.SetLeft(tw); }
    void SetTop(double tw) { window_.SetTop(tw); }
    void SetWidth(double tw) { window_.SetWidth(tw); }
    void SetHeight(double tw) { window_.SetHeight(tw); }
    void Move(double left, std::optional<double> top = {}, std::optional<double> width = {},
              std::optional<double> height = {}) {
        window_.Move(left, top, width, height);
    }
    std::int32_t PixelWidth() const { return window_.PixelWidth(); }
    std::int32_t PixelHeight() const { return window_.PixelHeight(); }

    // The client area in the box's scale (twips).
    float ScaleWidth() const { return window_.Width(); }
    float ScaleHeight() const { return window_.Height(); }
    // `value` from one unit to another (codes in units.h; vbUser is the box's scale, twips),
    // computed in double precision and returned as a single. Throws com::Error "Invalid
    // procedure call or argument" (5) for an unknown unit.
    float ScaleX(float value, std::int16_t fromUnit = vbHimetric,
                 std::int16_t toUnit = vbUser) const;
    float ScaleY(float value, std::int16_t fromUnit = vbHimetric,
                 std::int16_t toUnit = vbUser) const;

    std::int16_t MousePointer() const { return mousePointer_; }
    // Codes of cursor.h; throws com::Error "Invalid property value" (380) for others.
    // onMousePointerChanged runs only when the value changes.
    void SetMousePointer(std::int32_t pointer);
    const com::ComPtr<StdPicture>& MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(com::ComPtr<StdPicture> icon);

    const com::ComPtr<StdPicture>& Picture() const { return picture_; }
    // Draws the picture at (0, 0) of the image (resizing the box to it first with AutoSize)
    // and keeps it; nullptr removes it and clears the image to the back colour.
    void SetPicture(com::ComPtr<StdPicture> picture);
    // A picture of the persistent image as it is now.
    com::ComPtr<StdPicture> Image();

    bool Visible() const { return window_.Visible(); }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    std::int16_t TabIndex() const { return tabIndex_; }
    void SetTabIndex(std::int32_t index);  // 0 to 32767, else 380
    OLE_COLOR BackColor() const { return backColor_; }
    void SetBackColor(OLE_COLOR color);  // clears the image, as Cls
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // The persistent image, and drawing a picture of pixels into it at (0, 0), clipped.
    const backend::Pixels& ImagePixels() const { return *image_; }
    void SetImagePixels(const backend::Pixels& pixels);
    // The same taking the store, kept as the image itself when it has the image's size.
    void SetImagePixels(backend::Pixels&& pixels);
    // Fills the image with the back colour and draws the picture again.
    void Cls();
    // Copies the image onto the screen inside the window's visible part.
    void Refresh();

    // Events.
    std::function<void(std::int16_t button, std::int16_t shift, float x, float y)> onMouseDown;
    std::function<void(std::int16_t pointer)> onMousePointerChanged;

    // For the message loop: a press at (x, y) twips of the client area. Ignored while the
    // box is disabled.
    void FireMouseDown(std::int16_t button, std::int16_t shift, float x, float y);
    void SetOwnerLink(std::shared_ptr<OwnerLink> link) { owner_ = std::move(link); }

    static const com::DispatchTable<PictureBox>& Table();

    // The most pixels a persistent image may have, as for a picture; a size beyond it is
    // refused with "Out of memory" (7) before anything changes.
    static constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 28;

private:
    void Resizing(std::int32_t width, std::int32_t height);
    void Resized();
    void ImageChanged();
    void WillChangeImage();

    ChildWindow window_;
    std::shared_ptr<backend::Pixels> image_;    // stable address for the DC
    std::optional<backend::Pixels> nextImage_;  // made before a resize, taken after it
    HDC hdc_ = 0;
    // Image, until the image changes: a picture sharing the image's store, given a copy of its
    // own only if someone still holds it when the image is about to change.
    com::ComPtr<StdPicture> imageSnapshot_;
    com::ComPtr<StdPicture> picture_;
    com::ComPtr<StdPicture> mouseIcon_;
    std::int16_t mousePointer_ = 0;
    std::int16_t tabIndex_ = 0;
    OLE_COLOR backColor_ = vbButtonFace;
    bool enabled_ = true;
    bool autoSize_ = false;
    std::string name_;
    std::shared_ptr<OwnerLink> owner_;
};

ORVO_HOSTING_API com::ComPtr<PictureBox> CreatePictureBox(HWND parent, std::int32_t leftTw,
                                                          std::int32_t topTw, std::int32_t widthTw,
                                                          std::int32_t heightTw);

}  // namespace hosting
