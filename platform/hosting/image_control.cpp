/*
 * Holds an image control's state and exposes it late-bound. Direct calls and calls by DISPID end
 * in the same setters, so both meet the same checks on size and mouse pointer; a refused value
 * leaves the old one in place.
 */
#include "hosting/image_control.h"

#include "hosting/cursor.h"
#include "hosting/errors.h"

namespace hosting {

ImageControl::ImageControl(HWND container, float leftTw, float topTw, float widthTw,
                           float heightTw)
    : container_(container), left_(leftTw), top_(topTw) {
    // Sizes go through the setters, so a bad one fails construction too.
    SetWidth(widthTw);
    SetHeight(heightTw);
}

void ImageControl::SetWidth(float tw) {
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with negatives; 0 passes.
    if (!(tw >= 0)) RaiseInvalidPropertyValue();
    width_ = tw;
}

void ImageControl::SetHeight(float tw) {
    if (!(tw >= 0)) RaiseInvalidPropertyValue();
    height_ = tw;
}

std::int16_t ImageControl::Index() const {
    if (!index_) com::Raise(CTL_E_OBJECTNOTANARRAY, "Object not an array");
    return *index_;
}

void ImageControl::SetMousePointer(std::int32_t pointer) {
    mousePointer_ = CheckedMousePointer(pointer);
}

// Built on the first call and shared by every image control. Index and Name are entered with Get,
// so late-bound callers can read but not assign them.
const com::DispatchTable<ImageControl>& ImageControl::Table() {
    using I = ImageControl;
    static const com::DispatchTable<I> table(
        "Image", iid, com::TYPEFLAG_FDISPATCHABLE,
        {
            com::Property<&I::Picture, &I::SetPicture>("Picture", 0),
            com::Property<&I::Left, &I::SetLeft>("Left", 1),
            com::Property<&I::Top, &I::SetTop>("Top", 2),
            com::Property<&I::Width, &I::SetWidth>("Width", 3),
            com::Property<&I::Height, &I::SetHeight>("Height", 4),
            com::Get<&I::Index>("Index", 5),
            com::Property<&I::Visible, &I::SetVisible>("Visible", 6),
            com::Property<&I::Enabled, &I::SetEnabled>("Enabled", 7),
            com::Property<&I::MousePointer, &I::SetMousePointer>("MousePointer", 8),
            com::Property<&I::MouseIcon, &I::SetMouseIcon>("MouseIcon", 9),
            com::Property<&I::Tag, &I::SetTag>("Tag", 10),
            com::Get<&I::Name>("Name", 11),
        });
    return table;
}

com::ComPtr<ImageControl> CreateImageControl(HWND container, float leftTw, float topTw,
                                             float widthTw, float heightTw) {
    return com::Make<ImageControl>(container, leftTw, topTw, widthTw, heightTw);
}

}  // namespace hosting
