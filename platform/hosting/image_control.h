#pragma once
// The image control: a windowless control placed in a container window, in twips.
//
// Its place is kept as given (singles, twips), not rounded to pixels: nothing draws it, and
// hit tests against it compare the values the host set. Late-bound members (DISPID): Picture
// (0, default), Left, Top, Width, Height, Index (read-only), Visible, Enabled, MousePointer,
// MouseIcon, Tag, Name.
#include <cstdint>
#include <optional>
#include <string>

#include "hosting/dispatch_object.h"
#include "hosting/export.h"
#include "hosting/picture.h"
#include "user32/user32.h"

namespace hosting {

class ORVO_HOSTING_API ImageControl final : public DispatchObject<ImageControl> {
public:
    static constexpr com::IID iid{0x6B1D3C20, 0x52E1, 0x4F0B, {0x9A, 0x31, 0x0C, 0x5E, 0x11, 0x70, 0x20, 0x05}};

    ImageControl(HWND container, float leftTw, float topTw, float widthTw, float heightTw);

    HWND Container() const { return container_; }
    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void SetLeft(float tw) { left_ = tw; }
    void SetTop(float tw) { top_ = tw; }
    // A negative size throws com::Error "Invalid property value" (380).
    void SetWidth(float tw);
    void SetHeight(float tw);

    // Its index in its control array; throws com::Error "Object not an array" (343) when it
    // belongs to none.
    std::int16_t Index() const;
    const std::optional<std::int16_t>& ArrayIndex() const { return index_; }
    // Set by the control array that takes it in or lets it go.
    void SetArrayIndex(std::optional<std::int16_t> index) { index_ = index; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    std::int16_t MousePointer() const { return mousePointer_; }
    void SetMousePointer(std::int32_t pointer);  // codes of cursor.h, else 380
    const com::ComPtr<StdPicture>& MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(com::ComPtr<StdPicture> icon) { mouseIcon_ = std::move(icon); }
    const com::ComPtr<StdPicture>& Picture() const { return picture_; }
    void SetPicture(com::ComPtr<StdPicture> picture) { picture_ = std::move(picture); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    static const com::DispatchTable<ImageControl>& Table();

private:
    HWND container_;
    float left_, top_, width_ = 0, height_ = 0;
    std::optional<std::int16_t> index_;
    bool visible_ = true;
    bool enabled_ = true;
    std::int16_t mousePointer_ = 0;
    com::ComPtr<StdPicture> mouseIcon_;
    com::ComPtr<StdPicture> picture_;
    std::string tag_;
    std::string name_;
};

ORVO_HOSTING_API com::ComPtr<ImageControl> CreateImageControl(HWND container, float leftTw,
                                                              float topTw, float widthTw,
                                                              float heightTw);

}  // namespace hosting
