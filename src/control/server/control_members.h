#pragma once
// Expansions of a control's member list (a macro of PROPERTY, METHOD and GUARDED_METHOD lines,
// as in main_control_members.h) into the pieces of its dual interface:
//   ORVO_DECLARE_*  the early-bound interface's functions
//   ORVO_FORWARD_*  the automation object's overrides, each running the control's member of
//                   the same name (a property is the control's variable)
//   ORVO_TABLE_*    the dispatch table lines, with the type information (inside a member
//                   list where Self is the automation object)
//   ORVO_DISPID_*   the dispatch id constants
// A GUARDED_METHOD is refused while a run is under way.
#include "com/core/dual_members.h"

namespace orvo {
inline constexpr std::uint32_t kDualInterfaceFlags =
    com::TYPEFLAG_FDUAL | com::TYPEFLAG_FHIDDEN | com::TYPEFLAG_FNONEXTENSIBLE |
    com::TYPEFLAG_FOLEAUTOMATION | com::TYPEFLAG_FDISPATCHABLE;
}  // namespace orvo

#define ORVO_PARAM_DECL(type, name) COM_CPP_##type name
#define ORVO_PARAM_NAME(type, name) name
#define ORVO_PARAM_INFO(type, name) COM_PARAM_##type(#name)
#define ORVO_SIGNATURE(result, ...) \
    (COM_MAP(ORVO_PARAM_DECL, __VA_ARGS__) COM_OUT(result, __VA_ARGS__))

#define ORVO_DECLARE_PROPERTY(name, id, type)                      \
    virtual com::HRESULT get_##name(COM_RESULT_##type* value) = 0; \
    virtual com::HRESULT put_##name(COM_CPP_##type value) = 0;
#define ORVO_DECLARE_METHOD(name, id, result, ...) \
    virtual com::HRESULT name ORVO_SIGNATURE(result, __VA_ARGS__) = 0;
#define ORVO_DECLARE_GUARDED_METHOD ORVO_DECLARE_METHOD

#define ORVO_STORE(tag) COM_IF_VOID(tag)(, *result =)
#define ORVO_FORWARD_PROPERTY(name, id, type)                    \
    com::HRESULT get_##name(COM_RESULT_##type* value) override { \
        return Call([&] { *value = control_.name; });            \
    }                                                            \
    com::HRESULT put_##name(COM_CPP_##type value) override {     \
        return Call([&] { control_.name = value; });             \
    }
#define ORVO_FORWARD_METHOD(name, id, result, ...)                                   \
    com::HRESULT name ORVO_SIGNATURE(result, __VA_ARGS__) override {                 \
        return Call([&] {                                                            \
            ORVO_STORE(result) control_.name(COM_MAP(ORVO_PARAM_NAME, __VA_ARGS__)); \
        });                                                                          \
    }
#define ORVO_FORWARD_GUARDED_METHOD(name, id, result, ...)                           \
    com::HRESULT name ORVO_SIGNATURE(result, __VA_ARGS__) override {                 \
        return Call([&] {                                                            \
            control_.RefuseWhileRunning(#name);                                      \
            ORVO_STORE(result) control_.name(COM_MAP(ORVO_PARAM_NAME, __VA_ARGS__)); \
        });                                                                          \
    }

#define ORVO_TABLE_PROPERTY(name, id, type)                            \
    com::EarlyBound<&Self::get_##name, true>(                          \
        {#name, id, com::MemberKind::PropertyGet, {}, COM_VT_##type}), \
        com::EarlyBound<&Self::put_##name, false>(                     \
            {#name, id, com::MemberKind::PropertyPut, {COM_PARAM_##type(#name)}, com::VT_EMPTY}),
#define ORVO_TABLE_METHOD(name, id, result, ...)                                                   \
    com::EarlyBound<&Self::name, COM_HAS_RESULT(result)>({#name,                                   \
                                                          id,                                      \
                                                          com::MemberKind::Method,                 \
                                                          {COM_MAP(ORVO_PARAM_INFO, __VA_ARGS__)}, \
                                                          COM_VT_##result}),
#define ORVO_TABLE_GUARDED_METHOD ORVO_TABLE_METHOD

#define ORVO_DISPID_PROPERTY(name, id, type) inline constexpr com::DISPID name = id;
#define ORVO_DISPID_METHOD(name, id, result, ...) inline constexpr com::DISPID name = id;
#define ORVO_DISPID_GUARDED_METHOD ORVO_DISPID_METHOD
