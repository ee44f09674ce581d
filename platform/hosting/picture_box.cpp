/*
 * Keeps a child window and a pixel store of the same size together and offers them to late-bound
 * callers through a dispatch table. Code here that writes to the store calls WillChangeImage first
 * and ImageChanged after, so that a picture handed out by Image is detached before its pixels
 * change. A resize takes two steps, driven by the window's callbacks: Resizing prepares the new
 * store and may throw, Resized moves it in. The Pixels object stays and only its content is
 * replaced, because the device context from hDC points at it.
 */
#include "hosting/picture_box.h"

#include <algorithm>
#include <array>
#include <new>

#include "hosting/cursor.h"
#include "hosting/errors.h"
#include "hosting/object_registry.h"
#include "hosting/owner_link.h"

namespace hosting {

// Swaps the red and blue bytes of a plain colour, so 0x000000FF (red) becomes 0x00FF0000. With
// 0x80 in the top byte the low 24 bits are an index: 0x8000000F reads entry 15, 0xF0F0F0, and
// 0x80000018 is the last valid one.
std::uint32_t ColorToPixel(OLE_COLOR color) {
    // System colours, as a default desktop scheme shows them.
    static constexpr std::array<std::uint32_t, 25> kSystem = {
        0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
        0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
        0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1};
    if ((color & 0xFF000000u) == 0)
        return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    if ((color & 0xFF000000u) == 0x80000000u && (color & 0x00FFFFFFu) < kSystem.size())
        return kSystem[color & 0x00FFFFFFu];
    RaiseInvalidPropertyValue();
}

namespace {
constexpr com::HRESULT CTL_E_OUTOFMEMORY = com::AutomationError(7);

// A persistent image of that size, or "Out of memory" when it would be too large to make.
backend::Pixels MakeImage(std::int32_t width, std::int32_t height, std::uint32_t fill) {
    // One factor is widened first: 65536 by 65536 would overflow a 32-bit product and could slip
    // past the limit. Exactly 2^28 pixels, such as 16384 by 16384, still pass.
    if (std::int64_t{width} * height > PictureBox::kMaxImagePixels)
        com::Raise(CTL_E_OUTOFMEMORY, "Out of memory");
    try {
        return backend::Pixels(width, height, fill);
    } catch (const std::bad_alloc&) {
        com::Raise(CTL_E_OUTOFMEMORY, "Out of memory");
    }
}
}  // namespace

// window_ is declared before image_ and so is built first, which lets the image take its pixel
// size from it. The fill uses the constant because backColor_ is declared later and has no value
// yet.
PictureBox::PictureBox(HWND parent, double leftTw, double topTw, double widthTw, double heightTw)
    : window_(parent, leftTw, topTw, widthTw, heightTw),
      image_(std::make_shared<backend::Pixels>(
          MakeImage(window_.PixelWidth(), window_.PixelHeight(), ColorToPixel(vbButtonFace)))) {
    window_.onResizing = [this](std::int32_t w, std::int32_t h) { Resizing(w, h); };
    window_.onResized = [this] { Resized(); };
    // Registered last: if an earlier step throws, no destructor runs to take the entry out again.
    registry::Add(hWnd(), this);
}

PictureBox::~PictureBox() {
    // Both steps need members that are still alive: the handle comes from window_, and hdc_ refers
    // to the pixels in image_.
    registry::Remove(hWnd(), this);
    if (hdc_) gdi::ReleaseExternalDC(hdc_);
}

HDC PictureBox::hDC() {
    if (!hdc_) {
        // The context gets the address of the Pixels object, not a share in it. The two callbacks
        // let drawing by the caller follow the same snapshot rules as the box's own writes.
        hdc_ = gdi::CreateDCForPixels(
            image_.get(), [this](const RECT&) { ImageChanged(); }, [this] { WillChangeImage(); });
        if (!hdc_) com::Raise(com::E_FAIL, "The device context could not be created");
    }
    return hdc_;
}

float PictureBox::ScaleX(float value, std::int16_t fromUnit, std::int16_t toUnit) const {
    return static_cast<float>(ConvertScale(double(value), fromUnit, toUnit, true));
}

float PictureBox::ScaleY(float value, std::int16_t fromUnit, std::int16_t toUnit) const {
    return static_cast<float>(ConvertScale(double(value), fromUnit, toUnit, false));
}

void PictureBox::SetMousePointer(std::int32_t pointer) {
    const std::int16_t checked = CheckedMousePointer(pointer);
    if (checked == mousePointer_) return;
    mousePointer_ = checked;
    UpdateCursor();
    if (auto changed = onMousePointerChanged) changed(checked);
}

void PictureBox::SetMouseIcon(com::ComPtr<StdPicture> icon) {
    mouseIcon_ = std::move(icon);
    UpdateCursor();
}

void PictureBox::SetPicture(com::ComPtr<StdPicture> picture) {
    picture_ = std::move(picture);
    // The box is resized before Cls, so the picture is drawn into an image that already has its
    // size. With nullptr, Cls only fills with the back colour.
    if (picture_ && autoSize_ && picture_->Type() != vbPicTypeNone)
        window_.Move({}, {}, PixelsToTwipsX(picture_->PixelWidth()),
                     PixelsToTwipsY(picture_->PixelHeight()));
    Cls();
}

com::ComPtr<StdPicture> PictureBox::Image() {
    // Built once and returned again until the image changes, so repeated reads cost no pixel copy.
    // An image with no width or height gives an empty picture.
    if (!imageSnapshot_) {
        imageSnapshot_ = image_->width > 0 && image_->height > 0 ? com::Make<StdPicture>(image_)
                                                                 : com::Make<StdPicture>();
    }
    return imageSnapshot_;
}

void PictureBox::SetVisible(bool visible) {
    const bool shown = visible && !window_.Visible();
    window_.SetVisible(visible);
    if (shown) Refresh();
    UpdateCursor();
}

void PictureBox::SetTabIndex(std::int32_t index) {
    if (index < 0 || index > 32767) RaiseInvalidPropertyValue();
    tabIndex_ = static_cast<std::int16_t>(index);
}

void PictureBox::SetBackColor(OLE_COLOR color) {
    ColorToPixel(color);  // checked before it is kept
    backColor_ = color;
    Cls();
}

void PictureBox::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    if (autoSize_ && picture_ && picture_->Type() != vbPicTypeNone)
        window_.Move({}, {}, PixelsToTwipsX(picture_->PixelWidth()),
                     PixelsToTwipsY(picture_->PixelHeight()));
}

void PictureBox::SetImagePixels(backend::Pixels&& pixels) {
    if (pixels.width != image_->width || pixels.height != image_->height ||
        pixels.data.size() != std::size_t(pixels.width) * std::size_t(pixels.height)) {
        SetImagePixels(static_cast<const backend::Pixels&>(pixels));
        return;
    }
    WillChangeImage();
    // Clears the top byte, since image pixels are 0x00RRGGBB and the source may carry alpha. The
    // move then assigns into the existing object, so the address held by hDC's context stays
    // valid.
    for (std::uint32_t& p : pixels.data) p &= 0x00FFFFFF;
    *image_ = std::move(pixels);
    ImageChanged();
    Refresh();
}

void PictureBox::SetImagePixels(const backend::Pixels& pixels) {
    if (pixels.width < 0 || pixels.height < 0 ||
        pixels.data.size() != std::size_t(pixels.width) * std::size_t(pixels.height))
        com::Raise(com::E_INVALIDARG, "The pixels do not match their size");
    WillChangeImage();
    const std::int32_t w = std::min(pixels.width, image_->width);
    const std::int32_t h = std::min(pixels.height, image_->height);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) image_->at(x, y) = pixels.at(x, y) & 0x00FFFFFF;
    ImageChanged();
    Refresh();
}

void PictureBox::Cls() {
    // Must precede the fill: after Picture is set to the box's own Image, picture_ may share this
    // very store, which would be erased before DrawInto could read it.
    WillChangeImage();
    std::fill(image_->data.begin(), image_->data.end(), ColorToPixel(backColor_));
    if (picture_) picture_->DrawInto(*image_, 0, 0);
    ImageChanged();
    Refresh();
}

void PictureBox::Refresh() {
    const HDC screen = GetDC(hWnd());
    if (!screen) return;  // the window is gone with its user control
    // A temporary context without callbacks: the image is only read here, so the snapshot stays,
    // and nothing a caller has set on hdc_ affects the copy.
    const HDC image = gdi::CreateDCForPixels(image_.get(), {});
    BitBlt(screen, 0, 0, image_->width, image_->height, image, 0, 0, SRCCOPY);
    gdi::ReleaseExternalDC(image);
    ReleaseDC(hWnd(), screen);
}

void PictureBox::FireMouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
    if (!enabled_ || !onMouseDown) return;
    // The handler may release the last outside reference to the box or its owner. These two keep
    // both alive until it returns.
    com::ComPtr<PictureBox> keep(this);
    com::ComPtr<com::IUnknown> keepOwner = owner_ ? owner_->Keep() : nullptr;
    auto handler = onMouseDown;  // the handler may replace itself
    handler(button, shift, x, y);
}

void PictureBox::Resizing(std::int32_t width, std::int32_t height) {
    // The new image is made before the window changes, so a size whose image cannot be made
    // leaves the box as it was. It keeps what the image shows; new parts take the back colour.
    backend::Pixels next = MakeImage(width, height, ColorToPixel(backColor_));
    // From 100 by 50 to 80 by 60, 80 pixels of each of 50 rows are copied, stepping 100 in the old
    // store and 80 in the new; rows 50 to 59 keep the fill.
    const std::int32_t w = std::min(next.width, image_->width);
    const std::int32_t h = std::min(next.height, image_->height);
    for (std::int32_t y = 0; y < h; ++y)
        std::copy_n(image_->data.data() + std::size_t(y) * std::size_t(image_->width), w,
                    next.data.data() + std::size_t(y) * std::size_t(next.width));
    nextImage_ = std::move(next);
}

void PictureBox::Resized() {
    if (!nextImage_) return;
    WillChangeImage();
    *image_ = std::move(*nextImage_);
    nextImage_.reset();
    ImageChanged();
}

void PictureBox::ImageChanged() { imageSnapshot_ = nullptr; }

// The box itself holds one reference, so a count above 1 means someone else has the picture too.
// Must run before the pixels are written, as Unshare copies them as they are at that moment.
void PictureBox::WillChangeImage() {
    // A picture of the image that only this box holds is simply dropped; one that the host
    // still holds gets a copy and keeps what it showed (without memory for the copy it shows
    // the image as it goes on: drawing must not fail for it).
    if (imageSnapshot_ && imageSnapshot_->RefCount() > 1) imageSnapshot_->Unshare();
    imageSnapshot_ = nullptr;
}

// ---- Late-bound members.

namespace {
// Move, ScaleX and ScaleY as the late-bound caller sees them: singles, with the units of a
// left-out argument filled in.
std::optional<double> Widen(std::optional<float> tw) {
    if (!tw) return std::nullopt;
    return double(*tw);
}
void MoveSingles(PictureBox& b, float left, std::optional<float> top, std::optional<float> width,
                 std::optional<float> height) {
    b.Move(left, Widen(top), Widen(width), Widen(height));
}
float ScaleXUnits(const PictureBox& b, float width, std::optional<std::int16_t> fromUnit,
                  std::optional<std::int16_t> toUnit) {
    // With both units left out HIMETRIC becomes twips, so the Width of a picture one inch wide,
    // 2540, gives 1440.
    return b.ScaleX(width, fromUnit.value_or(vbHimetric), toUnit.value_or(vbUser));
}
float ScaleYUnits(const PictureBox& b, float height, std::optional<std::int16_t> fromUnit,
                  std::optional<std::int16_t> toUnit) {
    return b.ScaleY(height, fromUnit.value_or(vbHimetric), toUnit.value_or(vbUser));
}
std::int16_t ScaleModeTwips(const PictureBox&) { return std::int16_t{vbTwips}; }
}  // namespace

const com::DispatchTable<PictureBox>& PictureBox::Table() {
    using B = PictureBox;
    // Built on the first call and shared by all boxes. Callers may keep an id they looked up, so
    // it must stay with its member.
    static const com::DispatchTable<B> table(
        "PictureBox", iid, com::TYPEFLAG_FDISPATCHABLE,
        {
            com::Property<&B::Picture, &B::SetPicture>("Picture", 0),
            com::Get<&B::hWnd>("hWnd", 1),
            com::Get<&B::hDC>("hDC", 2),
            com::Get<&B::Image>("Image", 3),
            com::Property<&B::Left, &B::SetLeft>("Left", 4),
            com::Property<&B::Top, &B::SetTop>("Top", 5),
            com::Property<&B::Width, &B::SetWidth>("Width", 6),
            com::Property<&B::Height, &B::SetHeight>("Height", 7),
            com::Method<&MoveSingles>("Move", 8, {"Left", "Top", "Width", "Height"}),
            com::Method<&ScaleXUnits>("ScaleX", 9, {"Width", "FromScale", "ToScale"}),
            com::Method<&ScaleYUnits>("ScaleY", 10, {"Height", "FromScale", "ToScale"}),
            com::Get<&B::ScaleWidth>("ScaleWidth", 11),
            com::Get<&B::ScaleHeight>("ScaleHeight", 12),
            com::Get<&ScaleModeTwips>("ScaleMode", 13),
            com::Property<&B::MousePointer, &B::SetMousePointer>("MousePointer", 14),
            com::Property<&B::MouseIcon, &B::SetMouseIcon>("MouseIcon", 15),
            com::Property<&B::Visible, &B::SetVisible>("Visible", 16),
            com::Property<&B::Enabled, &B::SetEnabled>("Enabled", 17),
            com::Property<&B::TabIndex, &B::SetTabIndex>("TabIndex", 18),
            com::Property<&B::BackColor, &B::SetBackColor>("BackColor", 19),
            com::Property<&B::AutoSize, &B::SetAutoSize>("AutoSize", 20),
            com::Get<&B::Name>("Name", 21),
            com::Method<&B::Cls>("Cls", 22),
            com::Method<&B::Refresh>("Refresh", 23),
        });
    return table;
}

com::ComPtr<PictureBox> CreatePictureBox(HWND parent, std::int32_t leftTw, std::int32_t topTw,
                                         std::int32_t widthTw, std::int32_t heightTw) {
    return com::Make<PictureBox>(parent, leftTw, topTw, widthTw, heightTw);
}

}  // namespace hosting
