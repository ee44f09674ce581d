/*
 * Serves late-bound calls on the viewer's object from one member table: names are looked up to
 * ids, ids are invoked on this object, and the type description is read from that same table.
 */
#include "control/viewer/main_control_object.h"

namespace orvo {

MainControlObject::MainControlObject() = default;

namespace {

using Self = MainControlObject;
// The table is built on the first call, and the references handed out from it stay valid
// afterwards because it is static.
const com::DispatchTable<Self>& Table() {
    static const com::DispatchTable<Self> table(
        "_MainControl_ID6", IID__MainControl_ID6, kDualInterfaceFlags,
        {MAIN_CONTROL_ID6_MEMBERS(ORVO_TABLE_PROPERTY, ORVO_TABLE_METHOD,
                                  ORVO_TABLE_GUARDED_METHOD)});
    return table;
}

}  // namespace

const com::InterfaceInfo& MainControlInterfaceInfo() { return Table().info(); }

HRESULT MainControlObject::GetIDsOfNames(std::string_view name, com::DISPID* id) {
    return Table().GetIDsOfNames(name, id);
}

HRESULT MainControlObject::Invoke(com::DISPID id, std::uint16_t flags, std::span<com::Variant> args,
                                  com::Variant* result, com::ExcepInfo* excep) {
    return Table().Invoke(*this, id, flags, args, result, excep);
}

const com::InterfaceInfo* MainControlObject::GetTypeInfo() { return &Table().info(); }

}  // namespace orvo
