/*
 * Holds elements in the order they were added and searches them by Index, so indexes may have gaps
 * and come in any order. Add keeps each Index unique, which lets Item and Remove stop at the first
 * match. Image controls are told their Index on entry, and that they have none on removal or when
 * the array is destroyed. Late-bound callers reach the lookups through Table, which leaves out Add
 * and Remove.
 */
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
    // An element can outlive the array through other references and must not keep an Index into
    // it.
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
    // Holds a reference across the erase, which drops the stored one, so the object is still alive
    // for TellIndex.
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
    // For indexes added as 5, 2, 9 the bounds are 2 and 9, and Item fails for the gaps between.
    if (elements_.empty()) return 0;
    return std::min_element(elements_.begin(), elements_.end(),
                            [](const Element& a, const Element& b) { return a.index < b.index; })
        ->index;
}

std::int16_t ControlArray::UBound() const {
    // Below the empty LBound of 0, so a loop from LBound to UBound runs zero times.
    if (elements_.empty()) return -1;
    return std::max_element(elements_.begin(), elements_.end(),
                            [](const Element& a, const Element& b) { return a.index < b.index; })
        ->index;
}

com::ComPtr<com::IEnumVARIANT> ControlArray::NewEnum() const {
    // The enumerator gets its own list of references, so a later Add or Remove does not disturb
    // it.
    std::vector<com::Variant> items;
    items.reserve(elements_.size());
    for (const Element& e : elements_) items.emplace_back(e.object);
    return com::MakeEnumerator(std::move(items));
}

const com::DispatchTable<ControlArray>& ControlArray::Table() {
    using A = ControlArray;
    static const com::DispatchTable<A> table(
        "ControlArray", iid, com::TYPEFLAG_FDISPATCHABLE,
        {
            com::Method<&A::Item>("Item", com::DISPID_VALUE, {"Index"}),
            com::Get<&A::NewEnum>("_NewEnum", com::DISPID_NEWENUM),
            com::Get<&A::Count>("Count", 1),
            com::Get<&A::LBound>("LBound", 2),
            com::Get<&A::UBound>("UBound", 3),
        });
    return table;
}

com::ComPtr<ControlArray> CreateControlArray() { return com::Make<ControlArray>(); }

}  // namespace hosting
