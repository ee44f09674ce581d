#include "hosting/control_array.h"

#include <algorithm>

#include "hosting/errors.h"
#include "hosting/image_control.h"

namespace hosting {

namespace {
// An image control knows its own Index.
void TellIndex(const com::ComPtr<com::IDispatch>& element, std::optional<std::int16_t> index) {
    if (auto image = ObjectAs<ImageControl>(com::Variant(element))) image->SetArrayIndex(index);
}
}  // namespace

ControlArray::~ControlArray() {
    for (const Element& e : elements_) TellIndex(e.object, std::nullopt);
}

void ControlArray::Add(com::ComPtr<com::IDispatch> element, std::int16_t index) {
    if (!element) com::Raise(com::CTL_E_OBJECTNOTSET);
    for (const Element& e : elements_)
        if (e.index == index) com::Raise(CTL_E_OBJECTALREADYLOADED, "Object already loaded");
    elements_.push_back(Element{element, index});
    TellIndex(element, index);
}

void ControlArray::Remove(std::int16_t index) {
    auto it = std::find_if(elements_.begin(), elements_.end(),
                           [index](const Element& e) { return e.index == index; });
    if (it == elements_.end()) RaiseNoSuchElement(index);
    const com::ComPtr<com::IDispatch> gone = it->object;
    elements_.erase(it);
    TellIndex(gone, std::nullopt);
}

com::ComPtr<com::IDispatch> ControlArray::Item(std::int16_t index) const {
    for (const Element& e : elements_)
        if (e.index == index) return e.object;
    RaiseNoSuchElement(index);
}

std::int16_t ControlArray::LBound() const {
    if (elements_.empty()) return 0;
    return std::min_element(elements_.begin(), elements_.end(),
                            [](const Element& a, const Element& b) { return a.index < b.index; })
        ->index;
}

std::int16_t ControlArray::UBound() const {
    if (elements_.empty()) return -1;
    return std::max_element(elements_.begin(), elements_.end(),
                            [](const Element& a, const Element& b) { return a.index < b.index; })
        ->index;
}

com::ComPtr<com::IEnumVARIANT> ControlArray::NewEnum() const {
    std::vector<com::Variant> items;
    items.reserve(elements_.size());
    for (const Element& e : elements_) items.emplace_back(e.object);
    return com::MakeEnumerator(std::move(items));
}

namespace {
enum : com::DISPID { kItem = com::DISPID_VALUE, kNewEnum = com::DISPID_NEWENUM, kCount = 1, kLBound, kUBound };
}

const com::DispatchTable<ControlArray>& ControlArray::Table() {
    using namespace members;
    using com::MemberKind;
    using com::Variant;
    using A = ControlArray;
    static const com::InterfaceInfo info = [] {
        com::InterfaceInfo i{"ControlArray", iid, com::TYPEFLAG_FDISPATCHABLE, {}};
        auto& m = i.members;
        m.push_back(Method("Item", kItem, {In("Index", com::VT_I2)}, com::VT_DISPATCH));
        m.push_back(Get("_NewEnum", kNewEnum, com::VT_UNKNOWN));
        m.push_back(Get("Count", kCount, com::VT_I2));
        m.push_back(Get("LBound", kLBound, com::VT_I2));
        m.push_back(Get("UBound", kUBound, com::VT_I2));
        return i;
    }();
    static const com::DispatchTable<A> table(
        info,
        {
            {kItem, MemberKind::Method,
             [](A& a, com::DispArgs& args, Variant* r) {
                 *r = Variant(a.Item(args.I2(0)));
                 return com::S_OK;
             }},
            {kNewEnum, MemberKind::PropertyGet,
             [](A& a, com::DispArgs&, Variant* r) {
                 com::ComPtr<com::IEnumVARIANT> e = a.NewEnum();
                 *r = Variant(com::ComPtr<com::IUnknown>(static_cast<com::IUnknown*>(e.get())));
                 return com::S_OK;
             }},
            {kCount, MemberKind::PropertyGet,
             [](A& a, com::DispArgs&, Variant* r) {
                 *r = Variant(a.Count());
                 return com::S_OK;
             }},
            {kLBound, MemberKind::PropertyGet,
             [](A& a, com::DispArgs&, Variant* r) {
                 *r = Variant(a.LBound());
                 return com::S_OK;
             }},
            {kUBound, MemberKind::PropertyGet,
             [](A& a, com::DispArgs&, Variant* r) {
                 *r = Variant(a.UBound());
                 return com::S_OK;
             }},
        });
    return table;
}

com::ComPtr<ControlArray> CreateControlArray() { return com::Make<ControlArray>(); }

}  // namespace hosting
