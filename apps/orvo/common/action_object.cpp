/*
 * Serves the action object's two methods to late-bound callers from a single table, in which one
 * entry holds a method's name, number and function, so that the type description and the dispatch
 * share one list. A call goes from Invoke through the table to ShowMenu or HideMenu, and on to
 * Report and the callback.
 */
#include "common/action_object.h"

namespace orvo {

namespace {
const com::DispatchTable<ActionObject>& Table() {
    using A = ActionObject;
    static const com::DispatchTable<A> table(
        "_HostActions",
        com::IID{0x6A0F3C41, 0x2B7E, 0x4D19, {0x9C, 0x51, 0x0E, 0x7A, 0x33, 0xB2, 0x64, 0x18}},
        com::TYPEFLAG_FDISPATCHABLE,
        {
            com::Method<&A::ShowMenu>("ShowMenu", 1),
            com::Method<&A::HideMenu>("HideMenu", 2),
        });
    return table;
}
}  // namespace

ActionObject::ActionObject(std::string name, std::function<void(const std::string&)> report)
    : name_(std::move(name)), report_(std::move(report)) {}

const com::InterfaceInfo& ActionObject::Interface() { return Table().info(); }

com::HRESULT ActionObject::GetIDsOfNames(std::string_view name, com::DISPID* id) {
    return Table().GetIDsOfNames(name, id);
}

com::HRESULT ActionObject::Invoke(com::DISPID id, std::uint16_t flags, std::span<com::Variant> args,
                                  com::Variant* result, com::ExcepInfo* excep) {
    return Table().Invoke(*this, id, flags, args, result, excep);
}

const com::InterfaceInfo* ActionObject::GetTypeInfo() { return &Interface(); }

void ActionObject::Report(const char* member) const {
    // Calling an empty std::function would throw, so an object made without a callback stays
    // silent.
    if (report_) report_(name_ + "." + member);
}

}  // namespace orvo
