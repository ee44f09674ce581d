#pragma once
// Type information: each interface's members in order, with dispatch ids, kinds and
// parameters.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/core/guid.h"
#include "com/core/variant.h"
#include "com/export.h"

namespace com {

enum class MemberKind { Method, PropertyGet, PropertyPut };

struct ParamInfo {
    std::string name;
    VarType type = VT_VARIANT;  // VT_VARIANT accepts anything
    bool byRef = false;
    bool optional = false;
};

struct MemberInfo {
    std::string name;
    std::int32_t dispid = 0;
    MemberKind kind = MemberKind::Method;
    std::vector<ParamInfo> params;
    VarType result = VT_EMPTY;  // VT_EMPTY: no result
};

enum InterfaceFlags : std::uint32_t {
    TYPEFLAG_FHIDDEN = 0x10,
    TYPEFLAG_FDUAL = 0x40,
    TYPEFLAG_FNONEXTENSIBLE = 0x80,
    TYPEFLAG_FOLEAUTOMATION = 0x100,
    TYPEFLAG_FDISPATCHABLE = 0x1000,
};

struct InterfaceInfo {
    std::string name;
    IID iid;
    std::uint32_t flags = 0;
    std::vector<MemberInfo> members;  // in the order of the interface's function table

    // Case-insensitive lookup; nullptr when absent.
    const MemberInfo* Find(std::string_view memberName) const;
};

struct CoClassInfo {
    std::string name;
    CLSID clsid;
    std::string progId;
    const InterfaceInfo* defaultInterface = nullptr;
    const InterfaceInfo* eventInterface = nullptr;
    std::uint32_t miscStatus = 0;
    std::int32_t toolboxBitmap = 0;
};

struct TypeLibInfo {
    std::string name;
    GUID libid;
    std::uint16_t majorVersion = 1;
    std::uint16_t minorVersion = 0;
    std::vector<const InterfaceInfo*> interfaces;
    std::vector<CoClassInfo> coclasses;
};

ORVO_COM_API bool NamesEqual(std::string_view a, std::string_view b);  // ASCII, case-insensitive

}  // namespace com
