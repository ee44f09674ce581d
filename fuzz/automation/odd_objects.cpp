/*
 * Builds dispatch objects that misbehave in one chosen way, fixed at construction. A caller first
 * turns a name into an id with GetIDsOfNames, then passes the id to Invoke, which picks its answer
 * by the oddity and mostly ignores the id. Only a collection looks at the id, to tell enumeration
 * and the default member from other calls.
 */
#include "odd_objects.h"

#include <string>

#include "com/core/dispatch_server.h"

namespace orvo::fuzz {

namespace {

class OddObject final : public com::Object<com::IDispatch> {
public:
    OddObject(Oddity oddity, double value, std::vector<com::Variant> items)
        : oddity_(oddity), value_(value), items_(std::move(items)) {}

    // The mask keeps 28 bits of the hash and the added 1 gives ids from 1 to 0x10000000, so no
    // name maps to zero or a negative id, where the standard DISPID_VALUE and DISPID_NEWENUM lie.
    // Two names may share an id.
    com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID* id) override {
        if (!id) return com::E_POINTER;
        if (oddity_ == Oddity::LacksMembers) return com::DISP_E_UNKNOWNNAME;
        // Any name is a member; its id only has to be stable.
        *id = static_cast<com::DISPID>(std::hash<std::string_view>{}(name)&0x0FFFFFFF) + 1;
        return com::S_OK;
    }

    com::HRESULT Invoke(com::DISPID id, std::uint16_t, std::span<com::Variant>,
                        com::Variant* result, com::ExcepInfo* excep) override {
        switch (oddity_) {
            case Oddity::LacksMembers:
                return com::DISP_E_MEMBERNOTFOUND;
            case Oddity::MembersFail:
                if (excep) *excep = com::ExcepInfo{com::E_FAIL, "odd", "the host's member failed"};
                return com::DISP_E_EXCEPTION;
            case Oddity::WrongTypes:
                if (result) *result = com::Variant(std::string("not a number"));
                return com::S_OK;
            case Oddity::Numbers:
                if (result) *result = com::Variant(value_);
                return com::S_OK;
            case Oddity::Collection:
                if (id == com::DISPID_NEWENUM) {
                    if (result)
                        *result =
                            com::Variant(com::ComPtr<com::IUnknown>(com::MakeEnumerator(items_)));
                    return com::S_OK;
                }
                // An empty collection has no first item, so its default member falls through to
                // the number below.
                if (id == com::DISPID_VALUE && !items_.empty()) {
                    if (result) *result = items_.front();
                    return com::S_OK;
                }
                if (result) *result = com::Variant(value_);
                return com::S_OK;
        }
        return com::E_FAIL;
    }

private:
    Oddity oddity_;
    double value_;
    std::vector<com::Variant> items_;
};

}  // namespace

com::ComPtr<com::IDispatch> MakeOddObject(Oddity oddity, double value,
                                          std::vector<com::Variant> items) {
    return com::ComPtr<com::IDispatch>(com::Make<OddObject>(oddity, value, std::move(items)));
}

}  // namespace orvo::fuzz
