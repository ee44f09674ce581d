#include "hosting/image_control.h"

#include "hosting/cursor.h"
#include "hosting/errors.h"

namespace hosting {

ImageControl::ImageControl(HWND container, float leftTw, float topTw, float widthTw,
                           float heightTw)
    : container_(container), left_(leftTw), top_(topTw) {
    SetWidth(widthTw);
    SetHeight(heightTw);
}

void ImageControl::SetWidth(float tw) {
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

namespace {
enum : com::DISPID {
    kPicture = 0, kLeft, kTop, kWidth, kHeight, kIndex, kVisible, kEnabled, kMousePointer,
    kMouseIcon, kTag, kName,
};
}

const com::DispatchTable<ImageControl>& ImageControl::Table() {
    using namespace members;
    using com::MemberKind;
    using com::Variant;
    using I = ImageControl;
    static const com::InterfaceInfo info = [] {
        com::InterfaceInfo i{"Image", iid, com::TYPEFLAG_FDISPATCHABLE, {}};
        auto& m = i.members;
        Property(m, "Picture", kPicture, com::VT_DISPATCH);
        Property(m, "Left", kLeft, com::VT_R4);
        Property(m, "Top", kTop, com::VT_R4);
        Property(m, "Width", kWidth, com::VT_R4);
        Property(m, "Height", kHeight, com::VT_R4);
        m.push_back(Get("Index", kIndex, com::VT_I2));
        Property(m, "Visible", kVisible, com::VT_BOOL);
        Property(m, "Enabled", kEnabled, com::VT_BOOL);
        Property(m, "MousePointer", kMousePointer, com::VT_I2);
        Property(m, "MouseIcon", kMouseIcon, com::VT_DISPATCH);
        Property(m, "Tag", kTag, com::VT_BSTR);
        m.push_back(Get("Name", kName, com::VT_BSTR));
        return i;
    }();
    static const com::DispatchTable<I> table(
        info,
        {
            {kPicture, MemberKind::PropertyGet,
             [](I& c, com::DispArgs&, Variant* r) {
                 *r = AsVariant(c.Picture());
                 return com::S_OK;
             }},
            {kPicture, MemberKind::PropertyPut,
             [](I& c, com::DispArgs& a, Variant*) {
                 c.SetPicture(PictureArgument(a[0]));
                 return com::S_OK;
             }},
            {kLeft, MemberKind::PropertyGet,
             [](I& c, com::DispArgs&, Variant* r) {
                 *r = Variant(c.Left());
                 return com::S_OK;
             }},
            {kLeft, MemberKind::PropertyPut,
             [](I& c, com::DispArgs& a, Variant*) {
                 c.SetLeft(a.R4(0));
                 return com::S_OK;
             }},
            {kTop, MemberKind::PropertyGet,
             [](I& c, com::DispArgs&, Variant* r) {
                 *r = Variant(c.Top());
                 return com::S_OK;
             }},
            {kTop, MemberKind::PropertyPut,
             [](I& c, com::DispArgs& a, Variant*) {
                 c.SetTop(a.R4(0));
                 return com::S_OK;
             }},
            {kWidth, MemberKind::PropertyGet,
             [](I& c, com::DispArgs&, Variant* r) {
                 *r = Variant(c.Width());
                 return com::S_OK;
             }},
            {kWidth, MemberKind::PropertyPut,
             [](I& c, com::DispArgs& a, Variant*) {
                 c.SetWidth(a.R4(0));
                 return com::S_OK;
             }},
            {kHeight, MemberKind::PropertyGet,
             [](I& c, com::DispArgs&, Variant* r) {
                 *r = Variant(c.Height());
                 return com::S_OK;
             }},
            {kHeight, MemberKind::PropertyPut,
             [](I& c, com::DispArgs& a, Variant*) {
                 c.SetHeight(a.R4(0));
                 return com::S_OK;
             }},
            {kIndex, MemberKind::PropertyGet,
             [](I& c, com::DispArgs&, Variant* r) {
                 *r = Variant(c.Index());
                 return com::S_OK;
             }},
            {kVisible, MemberKind::PropertyGet,
             [](I& c, com::DispArgs&, Variant* r) {
                 *r = Variant::Bool(c.Visible());
                 return com::S_OK;
             }},
            {kVisible, MemberKind::PropertyPut,
             [](I& c, com::DispArgs& a, Variant*) {
                 c.SetVisible(a.Bool(0) != 0);
                 return com::S_OK;
             }},
            {kEnabled, MemberKind::PropertyGet,
             [](I& c, com::DispArgs&, Variant* r) {
                 *r = Variant::Bool(c.Enabled());
                 return com::S_OK;
             }},
            {kEnabled, MemberKind::PropertyPut,
             [](I& c, com::DispArgs& a, Variant*) {
                 c.SetEnabled(a.Bool(0) != 0);
                 return com::S_OK;
             }},
            {kMousePointer, MemberKind::PropertyGet,
             [](I& c, com::DispArgs&, Variant* r) {
                 *r = Variant(c.MousePointer());
                 return com::S_OK;
             }},
            {kMousePointer, MemberKind::PropertyPut,
             [](I& c, com::DispArgs& a, Variant*) {
                 c.SetMousePointer(a.I2(0));
                 return com::S_OK;
             }},
            {kMouseIcon, MemberKind::PropertyGet,
             [](I& c, com::DispArgs&, Variant* r) {
                 *r = AsVariant(c.MouseIcon());
                 return com::S_OK;
             }},
            {kMouseIcon, MemberKind::PropertyPut,
             [](I& c, com::DispArgs& a, Variant*) {
                 c.SetMouseIcon(PictureArgument(a[0]));
                 return com::S_OK;
             }},
            {kTag, MemberKind::PropertyGet,
             [](I& c, com::DispArgs&, Variant* r) {
                 *r = Variant(c.Tag());
                 return com::S_OK;
             }},
            {kTag, MemberKind::PropertyPut,
             [](I& c, com::DispArgs& a, Variant*) {
                 c.SetTag(a.Str(0));
                 return com::S_OK;
             }},
            {kName, MemberKind::PropertyGet,
             [](I& c, com::DispArgs&, Variant* r) {
                 *r = Variant(c.Name());
                 return com::S_OK;
             }},
        });
    return table;
}

com::ComPtr<ImageControl> CreateImageControl(HWND container, float leftTw, float topTw,
                                             float widthTw, float heightTw) {
    return com::Make<ImageControl>(container, leftTw, topTw, widthTw, heightTw);
}

}  // namespace hosting
