#pragma once
// Host objects for the viewer's tests: picture boxes holding a known picture, an action object
// that records its calls, and hotspot images.
#include <string>
#include <vector>

#include "com/core/dispatch_server.h"
#include "hosting/control_array.h"
#include "hosting/image_control.h"
#include "hosting/picture.h"
#include "hosting/picture_box.h"
#include "hosting/timer.h"

namespace orvo::testing {

// Every pixel names its own column and row: 0x00RRGGBB = column << 9 | row (up to 2048 x 512).
inline std::uint32_t Marker(std::int32_t x, std::int32_t y) {
    return (std::uint32_t(x) << 9) | std::uint32_t(y);
}
struct Texel {
    std::int32_t column, row;
};
inline Texel ReadMarker(std::uint32_t pixel) {
    const std::uint32_t v = pixel & 0xFFFFFF;
    return Texel{std::int32_t(v >> 9), std::int32_t(v & 511)};
}
inline backend::Pixels MarkerPicture(std::int32_t w, std::int32_t h) {
    backend::Pixels p(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) p.at(x, y) = Marker(x, y);
    return p;
}

// A host picture box of the picture's size showing it (at 96 dpi, 15 twips a pixel).
inline com::ComPtr<hosting::PictureBox> BoxShowing(HWND parent, const backend::Pixels& picture) {
    auto box = hosting::CreatePictureBox(parent, 0, 0, picture.width * 15, picture.height * 15);
    box->SetImagePixels(picture);
    return box;
}

inline com::Variant ObjectOf(const com::ComPtr<com::IDispatch>& object) {
    return com::Variant(object);
}

// The host's action object: records ShowMenu and HideMenu in order.
class RecordingActions final : public com::Object<com::IDispatch> {
public:
    std::vector<std::string> calls;

    com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID* id) override {
        return Table().GetIDsOfNames(name, id);
    }
    com::HRESULT Invoke(com::DISPID id, std::uint16_t flags, std::span<com::Variant> args,
                        com::Variant* result, com::ExcepInfo* excep) override {
        return Table().Invoke(*this, id, flags, args, result, excep);
    }

private:
    static const com::DispatchTable<RecordingActions>& Table() {
        using A = RecordingActions;
        static const com::DispatchTable<A> table(
            "Actions", com::GUID{0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}}, 0,
            {com::Method<[](A& a) { a.calls.push_back("ShowMenu"); }>("ShowMenu", 1),
             com::Method<[](A& a) { a.calls.push_back("HideMenu"); }>("HideMenu", 2)});
        return table;
    }
};

}  // namespace orvo::testing
