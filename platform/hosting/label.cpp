#include "hosting/label.h"

#include "hosting/errors.h"

namespace hosting {

Label::Label(HWND parent, double leftTw, double topTw, double widthTw, double heightTw,
             std::string caption)
    : window_(parent, leftTw, topTw, widthTw, heightTw), caption_(std::move(caption)) {}

void Label::SetTabIndex(std::int32_t index) {
    if (index < 0 || index > 32767) RaiseInvalidPropertyValue();
    tabIndex_ = static_cast<std::int16_t>(index);
}

namespace {
enum : com::DISPID { kCaption = 0, kLeft, kTop, kWidth, kHeight, kVisible, kTabIndex, kName };
}

const com::DispatchTable<Label>& Label::Table() {
    using namespace members;
    using com::MemberKind;
    using com::Variant;
    using L = Label;
    static const com::InterfaceInfo info = [] {
        com::InterfaceInfo i{"Label", iid, com::TYPEFLAG_FDISPATCHABLE, {}};
        auto& m = i.members;
        Property(m, "Caption", kCaption, com::VT_BSTR);
        Property(m, "Left", kLeft, com::VT_R4);
        Property(m, "Top", kTop, com::VT_R4);
        Property(m, "Width", kWidth, com::VT_R4);
        Property(m, "Height", kHeight, com::VT_R4);
        Property(m, "Visible", kVisible, com::VT_BOOL);
        Property(m, "TabIndex", kTabIndex, com::VT_I2);
        m.push_back(Get("Name", kName, com::VT_BSTR));
        return i;
    }();
    static const com::DispatchTable<L> table(
        info,
        {
            {kCaption, MemberKind::PropertyGet,
             [](L& l, com::DispArgs&, Variant* r) {
                 *r = Variant(l.Caption());
                 return com::S_OK;
             }},
            {kCaption, MemberKind::PropertyPut,
             [](L& l, com::DispArgs& a, Variant*) {
                 l.SetCaption(a.Str(0));
                 return com::S_OK;
             }},
            {kLeft, MemberKind::PropertyGet,
             [](L& l, com::DispArgs&, Variant* r) {
                 *r = Variant(l.Left());
                 return com::S_OK;
             }},
            {kLeft, MemberKind::PropertyPut,
             [](L& l, com::DispArgs& a, Variant*) {
                 l.SetLeft(a.R4(0));
                 return com::S_OK;
             }},
            {kTop, MemberKind::PropertyGet,
             [](L& l, com::DispArgs&, Variant* r) {
                 *r = Variant(l.Top());
                 return com::S_OK;
             }},
            {kTop, MemberKind::PropertyPut,
             [](L& l, com::DispArgs& a, Variant*) {
                 l.SetTop(a.R4(0));
                 return com::S_OK;
             }},
            {kWidth, MemberKind::PropertyGet,
             [](L& l, com::DispArgs&, Variant* r) {
                 *r = Variant(l.Width());
                 return com::S_OK;
             }},
            {kWidth, MemberKind::PropertyPut,
             [](L& l, com::DispArgs& a, Variant*) {
                 l.SetWidth(a.R4(0));
                 return com::S_OK;
             }},
            {kHeight, MemberKind::PropertyGet,
             [](L& l, com::DispArgs&, Variant* r) {
                 *r = Variant(l.Height());
                 return com::S_OK;
             }},
            {kHeight, MemberKind::PropertyPut,
             [](L& l, com::DispArgs& a, Variant*) {
                 l.SetHeight(a.R4(0));
                 return com::S_OK;
             }},
            {kVisible, MemberKind::PropertyGet,
             [](L& l, com::DispArgs&, Variant* r) {
                 *r = Variant::Bool(l.Visible());
                 return com::S_OK;
             }},
            {kVisible, MemberKind::PropertyPut,
             [](L& l, com::DispArgs& a, Variant*) {
                 l.SetVisible(a.Bool(0) != 0);
                 return com::S_OK;
             }},
            {kTabIndex, MemberKind::PropertyGet,
             [](L& l, com::DispArgs&, Variant* r) {
                 *r = Variant(l.TabIndex());
                 return com::S_OK;
             }},
            {kTabIndex, MemberKind::PropertyPut,
             [](L& l, com::DispArgs& a, Variant*) {
                 l.SetTabIndex(a.I2(0));
                 return com::S_OK;
             }},
            {kName, MemberKind::PropertyGet,
             [](L& l, com::DispArgs&, Variant* r) {
                 *r = Variant(l.Name());
                 return com::S_OK;
             }},
        });
    return table;
}

com::ComPtr<Label> CreateLabel(HWND parent, std::int32_t leftTw, std::int32_t topTw,
                               std::int32_t widthTw, std::int32_t heightTw, std::string caption) {
    return com::Make<Label>(parent, leftTw, topTw, widthTw, heightTw, std::move(caption));
}

}  // namespace hosting
