#include "hosting/picture_box.h"

#include <algorithm>
#include <array>

#include "hosting/cursor.h"
#include "hosting/errors.h"
#include "hosting/object_registry.h"
#include "hosting/owner_link.h"

namespace hosting {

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

PictureBox::PictureBox(HWND parent, double leftTw, double topTw, double widthTw, double heightTw)
    : window_(parent, leftTw, topTw, widthTw, heightTw),
      image_(std::make_unique<backend::Pixels>(window_.PixelWidth(), window_.PixelHeight(),
                                               ColorToPixel(vbButtonFace))) {
    window_.onResized = [this] { Resized(); };
    registry::Add(hWnd(), this);
}

PictureBox::~PictureBox() {
    registry::Remove(hWnd(), this);
    if (hdc_) gdi::ReleaseExternalDC(hdc_);
}

HDC PictureBox::hDC() {
    if (!hdc_) {
        hdc_ = gdi::CreateDCForPixels(image_.get(), [this](const RECT&) { ImageChanged(); });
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
    if (picture_ && autoSize_ && picture_->Type() != vbPicTypeNone)
        window_.Move({}, {}, PixelsToTwipsX(picture_->PixelWidth()),
                     PixelsToTwipsY(picture_->PixelHeight()));
    Cls();
}

com::ComPtr<StdPicture> PictureBox::Image() {
    if (!imageSnapshot_) imageSnapshot_ = CreatePicture(*image_);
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

void PictureBox::SetImagePixels(const backend::Pixels& pixels) {
    if (pixels.width < 0 || pixels.height < 0 ||
        pixels.data.size() != std::size_t(pixels.width) * std::size_t(pixels.height))
        com::Raise(com::E_INVALIDARG, "The pixels do not match their size");
    const std::int32_t w = std::min(pixels.width, image_->width);
    const std::int32_t h = std::min(pixels.height, image_->height);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) image_->at(x, y) = pixels.at(x, y) & 0x00FFFFFF;
    ImageChanged();
    Refresh();
}

void PictureBox::Cls() {
    std::fill(image_->data.begin(), image_->data.end(), ColorToPixel(backColor_));
    if (picture_) picture_->DrawInto(*image_, 0, 0);
    ImageChanged();
    Refresh();
}

void PictureBox::Refresh() {
    const HDC screen = GetDC(hWnd());
    if (!screen) return;  // the window is gone with its user control
    const HDC image = gdi::CreateDCForPixels(image_.get(), {});
    BitBlt(screen, 0, 0, image_->width, image_->height, image, 0, 0, SRCCOPY);
    gdi::ReleaseExternalDC(image);
    ReleaseDC(hWnd(), screen);
}

void PictureBox::FireMouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
    if (!enabled_ || !onMouseDown) return;
    com::ComPtr<PictureBox> keep(this);
    com::ComPtr<com::IUnknown> keepOwner = owner_ ? owner_->Keep() : nullptr;
    auto handler = onMouseDown;  // the handler may replace itself
    handler(button, shift, x, y);
}

void PictureBox::Resized() {
    // The image keeps what it shows; new parts take the back colour.
    backend::Pixels next(window_.PixelWidth(), window_.PixelHeight(), ColorToPixel(backColor_));
    const std::int32_t w = std::min(next.width, image_->width);
    const std::int32_t h = std::min(next.height, image_->height);
    for (std::int32_t y = 0; y < h; ++y)
        std::copy_n(&image_->data[std::size_t(y) * std::size_t(image_->width)], w,
                    &next.data[std::size_t(y) * std::size_t(next.width)]);
    *image_ = std::move(next);
    ImageChanged();
}

void PictureBox::ImageChanged() { imageSnapshot_ = nullptr; }

// ---- Late-bound members.

namespace {
enum : com::DISPID {
    kPicture = 0, kHWnd, kHDC, kImage, kLeft, kTop, kWidth, kHeight, kMove, kScaleX, kScaleY,
    kScaleWidth, kScaleHeight, kScaleMode, kMousePointer, kMouseIcon, kVisible, kEnabled,
    kTabIndex, kBackColor, kAutoSize, kName, kCls, kRefresh,
};

std::int16_t Unit(com::DispArgs& a, std::size_t i, std::int16_t fallback) {
    return a.Missing(i) ? fallback : a.I2(i);
}
std::optional<double> Optional(com::DispArgs& a, std::size_t i) {
    if (a.Missing(i)) return std::nullopt;
    return double(a.R4(i));
}
}  // namespace

const com::DispatchTable<PictureBox>& PictureBox::Table() {
    using namespace members;
    using com::MemberKind;
    using com::Variant;
    using B = PictureBox;
    static const com::InterfaceInfo info = [] {
        com::InterfaceInfo i{"PictureBox", iid, com::TYPEFLAG_FDISPATCHABLE, {}};
        auto& m = i.members;
        Property(m, "Picture", kPicture, com::VT_DISPATCH);
        m.push_back(Get("hWnd", kHWnd, com::VT_I4));
        m.push_back(Get("hDC", kHDC, com::VT_I4));
        m.push_back(Get("Image", kImage, com::VT_DISPATCH));
        Property(m, "Left", kLeft, com::VT_R4);
        Property(m, "Top", kTop, com::VT_R4);
        Property(m, "Width", kWidth, com::VT_R4);
        Property(m, "Height", kHeight, com::VT_R4);
        m.push_back(Method("Move", kMove,
                           {In("Left", com::VT_R4), In("Top", com::VT_R4, true),
                            In("Width", com::VT_R4, true), In("Height", com::VT_R4, true)},
                           com::VT_EMPTY));
        m.push_back(Method("ScaleX", kScaleX,
                           {In("Width", com::VT_R4), In("FromScale", com::VT_I2, true),
                            In("ToScale", com::VT_I2, true)},
                           com::VT_R4));
        m.push_back(Method("ScaleY", kScaleY,
                           {In("Height", com::VT_R4), In("FromScale", com::VT_I2, true),
                            In("ToScale", com::VT_I2, true)},
                           com::VT_R4));
        m.push_back(Get("ScaleWidth", kScaleWidth, com::VT_R4));
        m.push_back(Get("ScaleHeight", kScaleHeight, com::VT_R4));
        m.push_back(Get("ScaleMode", kScaleMode, com::VT_I2));
        Property(m, "MousePointer", kMousePointer, com::VT_I2);
        Property(m, "MouseIcon", kMouseIcon, com::VT_DISPATCH);
        Property(m, "Visible", kVisible, com::VT_BOOL);
        Property(m, "Enabled", kEnabled, com::VT_BOOL);
        Property(m, "TabIndex", kTabIndex, com::VT_I2);
        Property(m, "BackColor", kBackColor, com::VT_I4);
        Property(m, "AutoSize", kAutoSize, com::VT_BOOL);
        m.push_back(Get("Name", kName, com::VT_BSTR));
        m.push_back(Method("Cls", kCls, {}, com::VT_EMPTY));
        m.push_back(Method("Refresh", kRefresh, {}, com::VT_EMPTY));
        return i;
    }();
    static const com::DispatchTable<B> table(
        info,
        {
            {kPicture, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = AsVariant(b.Picture());
                 return com::S_OK;
             }},
            {kPicture, MemberKind::PropertyPut,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.SetPicture(PictureArgument(a[0]));
                 return com::S_OK;
             }},
            {kHWnd, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant(std::int32_t{b.hWnd()});
                 return com::S_OK;
             }},
            {kHDC, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant(std::int32_t{b.hDC()});
                 return com::S_OK;
             }},
            {kImage, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = AsVariant(b.Image());
                 return com::S_OK;
             }},
            {kLeft, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant(b.Left());
                 return com::S_OK;
             }},
            {kLeft, MemberKind::PropertyPut,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.SetLeft(a.R4(0));
                 return com::S_OK;
             }},
            {kTop, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant(b.Top());
                 return com::S_OK;
             }},
            {kTop, MemberKind::PropertyPut,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.SetTop(a.R4(0));
                 return com::S_OK;
             }},
            {kWidth, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant(b.Width());
                 return com::S_OK;
             }},
            {kWidth, MemberKind::PropertyPut,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.SetWidth(a.R4(0));
                 return com::S_OK;
             }},
            {kHeight, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant(b.Height());
                 return com::S_OK;
             }},
            {kHeight, MemberKind::PropertyPut,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.SetHeight(a.R4(0));
                 return com::S_OK;
             }},
            {kMove, MemberKind::Method,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.Move(a.R4(0), Optional(a, 1), Optional(a, 2), Optional(a, 3));
                 return com::S_OK;
             }},
            {kScaleX, MemberKind::Method,
             [](B& b, com::DispArgs& a, Variant* r) {
                 *r = Variant(b.ScaleX(a.R4(0), Unit(a, 1, vbHimetric), Unit(a, 2, vbUser)));
                 return com::S_OK;
             }},
            {kScaleY, MemberKind::Method,
             [](B& b, com::DispArgs& a, Variant* r) {
                 *r = Variant(b.ScaleY(a.R4(0), Unit(a, 1, vbHimetric), Unit(a, 2, vbUser)));
                 return com::S_OK;
             }},
            {kScaleWidth, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant(b.ScaleWidth());
                 return com::S_OK;
             }},
            {kScaleHeight, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant(b.ScaleHeight());
                 return com::S_OK;
             }},
            {kScaleMode, MemberKind::PropertyGet,
             [](B&, com::DispArgs&, Variant* r) {
                 *r = Variant(std::int16_t{vbTwips});
                 return com::S_OK;
             }},
            {kMousePointer, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant(b.MousePointer());
                 return com::S_OK;
             }},
            {kMousePointer, MemberKind::PropertyPut,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.SetMousePointer(a.I2(0));
                 return com::S_OK;
             }},
            {kMouseIcon, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = AsVariant(b.MouseIcon());
                 return com::S_OK;
             }},
            {kMouseIcon, MemberKind::PropertyPut,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.SetMouseIcon(PictureArgument(a[0]));
                 return com::S_OK;
             }},
            {kVisible, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant::Bool(b.Visible());
                 return com::S_OK;
             }},
            {kVisible, MemberKind::PropertyPut,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.SetVisible(a.Bool(0) != 0);
                 return com::S_OK;
             }},
            {kEnabled, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant::Bool(b.Enabled());
                 return com::S_OK;
             }},
            {kEnabled, MemberKind::PropertyPut,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.SetEnabled(a.Bool(0) != 0);
                 return com::S_OK;
             }},
            {kTabIndex, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant(b.TabIndex());
                 return com::S_OK;
             }},
            {kTabIndex, MemberKind::PropertyPut,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.SetTabIndex(a.I2(0));
                 return com::S_OK;
             }},
            {kBackColor, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant(static_cast<std::int32_t>(b.BackColor()));
                 return com::S_OK;
             }},
            {kBackColor, MemberKind::PropertyPut,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.SetBackColor(static_cast<OLE_COLOR>(a.I4(0)));
                 return com::S_OK;
             }},
            {kAutoSize, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant::Bool(b.AutoSize());
                 return com::S_OK;
             }},
            {kAutoSize, MemberKind::PropertyPut,
             [](B& b, com::DispArgs& a, Variant*) {
                 b.SetAutoSize(a.Bool(0) != 0);
                 return com::S_OK;
             }},
            {kName, MemberKind::PropertyGet,
             [](B& b, com::DispArgs&, Variant* r) {
                 *r = Variant(b.Name());
                 return com::S_OK;
             }},
            {kCls, MemberKind::Method,
             [](B& b, com::DispArgs&, Variant*) {
                 b.Cls();
                 return com::S_OK;
             }},
            {kRefresh, MemberKind::Method,
             [](B& b, com::DispArgs&, Variant*) {
                 b.Refresh();
                 return com::S_OK;
             }},
        });
    return table;
}

com::ComPtr<PictureBox> CreatePictureBox(HWND parent, std::int32_t leftTw, std::int32_t topTw,
                                         std::int32_t widthTw, std::int32_t heightTw) {
    return com::Make<PictureBox>(parent, leftTw, topTw, widthTw, heightTw);
}

}  // namespace hosting
