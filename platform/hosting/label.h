/*
 * Combines a child window, which holds the place and visibility, with text and tab order kept in
 * the object itself. Accessors for the first group forward to the window and the rest touch
 * fields; late-bound calls reach the same methods through Table().
 */
#pragma once
// The label: a caption in a child window. Nothing is drawn for it.
// Late-bound members (DISPID): Caption (0, default), Left, Top, Width, Height, Visible,
// TabIndex, Name; positions and sizes are singles in twips.
#include <cstdint>
#include <string>

#include "hosting/child_window.h"
#include "hosting/dispatch_object.h"
#include "hosting/export.h"

namespace hosting {

class ORVO_HOSTING_API Label final : public DispatchObject<Label> {
public:
    // Answers QueryInterface with a Label pointer, so it must differ from the identifier of every
    // other hosting class; the image control's differs in the last byte alone.
    static constexpr com::IID iid{0x6B1D3C20, 0x52E1, 0x4F0B, {0x9A, 0x31, 0x0C, 0x5E, 0x11, 0x70, 0x20, 0x07}};

    // Doubles hold every 32-bit twip count exactly, where a float would turn 16777217 into
    // 16777216.
    Label(HWND parent, double leftTw, double topTw, double widthTw, double heightTw,
          std::string caption);

    HWND hWnd() const { return window_.hWnd(); }
    const std::string& Caption() const { return caption_; }
    // Stores the text alone; the child window is not told.
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    float Left() const { return window_.Left(); }
    float Top() const { return window_.Top(); }
    float Width() const { return window_.Width(); }
    float Height() const { return window_.Height(); }
    void SetLeft(double tw) { window_.SetLeft(tw); }
    void SetTop(double tw) { window_.SetTop(tw); }
    void SetWidth(double tw) { window_.SetWidth(tw); }
    void SetHeight(double tw) { window_.SetHeight(tw); }
    bool Visible() const { return window_.Visible(); }
    void SetVisible(bool visible) { window_.SetVisible(visible); }
    std::int16_t TabIndex() const { return tabIndex_; }
    void SetTabIndex(std::int32_t index);  // 0 to 32767, else 380
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    static const com::DispatchTable<Label>& Table();

private:
    // Declared first, so it is created before the other fields and destroyed after them.
    ChildWindow window_;
    std::string caption_;
    std::int16_t tabIndex_ = 0;
    std::string name_;
};

ORVO_HOSTING_API com::ComPtr<Label> CreateLabel(HWND parent, std::int32_t leftTw,
                                                std::int32_t topTw, std::int32_t widthTw,
                                                std::int32_t heightTw, std::string caption);

}  // namespace hosting
