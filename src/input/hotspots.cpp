// Hotspots under the view centre: the pointer of each frame and the hotspot click.
#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "control/viewer/main_control.h"
#include "hosting/picture.h"
#include "input/view_centre.h"

namespace orvo {

namespace late = com::late;

namespace {

// The picture in a MouseIcon property, for picMain's own MouseIcon.
com::ComPtr<hosting::StdPicture> IconOf(const com::Variant& image) {
    const com::Variant icon = late::Get(image, "MouseIcon");
    if (!icon.IsObject()) com::Raise(com::CTL_E_TYPEMISMATCH);
    com::ComPtr<com::IUnknown> object = icon.AsUnknown();
    if (!object) return {};
    com::ComPtr<hosting::StdPicture> picture = object.As<hosting::StdPicture>();
    if (!picture) com::Raise(com::CTL_E_TYPEMISMATCH);
    return picture;
}

// Whether image I covers the point: strict comparisons in floating point, visible, and an
// index above 0.
bool IsHit(const com::Variant& image, const PanoramaPoint& p) {
    const double px = p.px, py = p.py;
    const float left = late::Get(image, "Left").ToR4();
    const float width = late::Get(image, "Width").ToR4();
    if (!(left < px && px < double(left + width))) return false;
    const float top = late::Get(image, "Top").ToR4();
    const float height = late::Get(image, "Height").ToR4();
    if (!(top < py && py < double(top + height))) return false;
    if (late::Get(image, "Visible").ToBool() == 0) return false;
    return late::Get(image, "Index").ToI2() > 0;
}

// Without a collection there is nothing to test: the view shows no hotspot.
bool HasCollection(const com::Variant& images) {
    return images.IsObject() && images.AsUnknown();
}

}  // namespace

void MainControl_ID6::HoverStep() {
    const PanoramaPoint p = ViewCentrePoint(udtViewAngles, lPanoramaWidth, lPanoramaHeight);
    bool found = false;
    if (HasCollection(vHotspotImages)) {
        // No early exit: where hotspots overlap, the last one enumerated decides.
        late::ForEach(vHotspotImages, [&](com::Variant& image) {
            if (!IsHit(image, p)) return;
            picMain->SetMouseIcon(IconOf(image));
            picMain->SetMousePointer(late::Get(image, "MousePointer").ToI2());
            found = true;
        });
    }
    if (found) return;

    // Elsewhere the panorama shows element 0's custom pointer, or the cross-hair. A
    // collection without an element 0 (or none at all) gives the cross-hair.
    if (HasCollection(vHotspotImages)) {
        com::Variant base;
        try {
            base = late::Item(vHotspotImages, com::Variant(std::int16_t{0}));
        } catch (const com::Error& e) {
            if (e.hr() != kControlArrayElementMissing) throw;
        }
        if (base.IsObject() && late::Get(base, "MousePointer").ToI2() == 99) {
            picMain->SetMouseIcon(IconOf(base));
            picMain->SetMousePointer(99);
            return;
        }
    }
    picMain->SetMousePointer(2);
}

std::int16_t MainControl_ID6::HotspotClick() {
    LockMouse();
    const PanoramaPoint p = ViewCentrePoint(udtViewAngles, lPanoramaWidth, lPanoramaHeight);
    std::int16_t hit = 0;
    if (HasCollection(vHotspotImages)) {
        late::ForEach(vHotspotImages, [&](com::Variant& image) {
            if (IsHit(image, p)) hit = late::Get(image, "Index").ToI2();
        });
    }
    if (hit > 0) {
        iClickedHotspot = hit;
        // Without a timer the host learns of the click only when it asks.
        if (HasCollection(vTimedEventTimer))
            late::Put(vTimedEventTimer, "Interval", com::Variant(std::int16_t{1}));
    }
    return hit;
}

}  // namespace orvo
