#pragma once
// An automation object for the dispatch tests, served through a com::DispatchTable:
//   Value (DISPID 0, default)  get -> I4, put (I4)
//   Sum(a As Integer, Optional b As Integer) As Long          DISPID 1
//   Twice(ByRef n As Long)                 doubles n in place  DISPID 2
//   Describe(ByRef v As Variant) As String  type of v; sets v to "seen"  DISPID 3
//   ReadOnly As String                     get only            DISPID 4
//   Fail()                                 raises division by zero "Sample failure"  DISPID 5
//   UseMissingAsInteger(Optional x As Integer)  reads x without checking  DISPID 6
#include "com/core/dispatch_server.h"

class Sample final : public com::Object<com::IDispatch> {
public:
    static const com::InterfaceInfo& Info();

    com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID* id) override;
    com::HRESULT Invoke(com::DISPID id, std::uint16_t flags, std::span<com::Variant> args,
                        com::Variant* result, com::ExcepInfo* excep) override;
    const com::InterfaceInfo* GetTypeInfo() override { return &Info(); }

    std::int32_t value = 0;
    int sumCalls = 0;
};
