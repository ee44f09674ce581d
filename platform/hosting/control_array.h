#pragma once
// A control array: controls sharing one name, told apart by their Index.
//
// Late-bound members: Item(Index) (DISPID_VALUE, the default member) finds the element by
// its Index, not by position, and fails with "Control array element 'N' doesn't exist"
// (340) when there is none; _NewEnum (DISPID_NEWENUM) enumerates the elements in the order
// they were added; Count, LBound and UBound (the smallest and largest Index; 0 and -1 for an
// empty array).
#include <cstdint>
#include <vector>

#include "hosting/dispatch_object.h"
#include "hosting/export.h"

namespace hosting {

class ORVO_HOSTING_API ControlArray final : public DispatchObject<ControlArray> {
public:
    static constexpr com::IID iid{0x6B1D3C20, 0x52E1, 0x4F0B, {0x9A, 0x31, 0x0C, 0x5E, 0x11, 0x70, 0x20, 0x06}};

    ~ControlArray() override;

    // Adds an element with this Index (an image control learns its Index). Throws com::Error
    // "Object already loaded" (360) when the Index is taken, "Object variable not set" (91)
    // for an empty element.
    void Add(com::ComPtr<com::IDispatch> element, std::int16_t index);
    // Removes the element with this Index; 340 when there is none.
    void Remove(std::int16_t index);

    com::ComPtr<com::IDispatch> Item(std::int16_t index) const;  // 340 when absent
    std::int16_t Count() const { return static_cast<std::int16_t>(elements_.size()); }
    std::int16_t LBound() const;
    std::int16_t UBound() const;
    com::ComPtr<com::IEnumVARIANT> NewEnum() const;

    static const com::DispatchTable<ControlArray>& Table();

private:
    struct Element {
        com::ComPtr<com::IDispatch> object;
        std::int16_t index;
    };
    std::vector<Element> elements_;  // in the order they were added
};

ORVO_HOSTING_API com::ComPtr<ControlArray> CreateControlArray();

}  // namespace hosting
