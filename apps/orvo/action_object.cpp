/*
 * Lets late-bound callers reach ShowMenu and HideMenu: GetIDsOfNames turns a name into a number,
 * and Invoke turns that number into a call on this object. Both go through one shared table, which
 * joins the description from Interface() to the handlers by DISPID. Report hands the object's
 * name, joined to a member's, to the callback.
 */
#include "action_object.h"

namespace orvo {

namespace {
// Interface() and Table() both use these constants, so a name and its handler cannot drift apart.
constexpr com::DISPID kShowMenu = 1;
constexpr com::DISPID kHideMenu = 2;

const com::DispatchTable<ActionObject>& Table() {
    // Built on the first call and then kept. Building it calls Interface(), so Interface() must
    // not call Table() in turn.
    static const com::DispatchTable<ActionObject> table(
        ActionObject::Interface(),
        {
            {kShowMenu, com::MemberKind::Method,
             [](ActionObject& self, com::DispArgs&, com::Variant*) -> com::HRESULT {
                 self.ShowMenu();
                 return com::S_OK;
             }},
            {kHideMenu, com::MemberKind::Method,
             [](ActionObject& self, com::DispArgs&, com::Variant*) -> com::HRESULT {
                 self.HideMenu();
                 return com::S_OK;
             }},
        });
    return table;
}
}  // namespace

ActionObject::ActionObject(std::string name, std::function<void(const std::string&)> report)
    : name_(std::move(name)), report_(std::move(report)) {}

const com::InterfaceInfo& ActionObject::Interface() {
    static const com::InterfaceInfo info{
        "_HostActions",
        com::IID{0x6A0F3C41, 0x2B7E, 0x4D19, {0x9C, 0x51, 0x0E, 0x7A, 0x33, 0xB2, 0x64, 0x18}},
        com::TYPEFLAG_FDISPATCHABLE,
        {
            {"ShowMenu", kShowMenu, com::MemberKind::Method, {}, com::VT_EMPTY},
            {"HideMenu", kHideMenu, com::MemberKind::Method, {}, com::VT_EMPTY},
        }};
    return info;
}

com::HRESULT ActionObject::GetIDsOfNames(std::string_view name, com::DISPID* id) {
    return Table().GetIDsOfNames(name, id);
}

com::HRESULT ActionObject::Invoke(com::DISPID id, std::uint16_t flags,
                                  std::span<com::Variant> args, com::Variant* result,
                                  com::ExcepInfo* excep) {
    return Table().Invoke(*this, id, flags, args, result, excep);
}

const com::InterfaceInfo* ActionObject::GetTypeInfo() { return &Interface(); }

void ActionObject::Report(const char* member) const {
    // An empty callback makes this silent; otherwise the name "menu" gives "menu.ShowMenu".
    if (report_) report_(name_ + "." + member);
}

}  // namespace orvo
