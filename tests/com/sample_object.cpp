#include "sample_object.h"

using namespace com;

const InterfaceInfo& Sample::Info() {
    static const InterfaceInfo info{
        "_Sample",
        IID{0x5A3B1E00, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}},
        TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE,
        {
            {"Value", 0, MemberKind::PropertyGet, {}, VT_I4},
            {"Value", 0, MemberKind::PropertyPut, {{"v", VT_I4}}, VT_EMPTY},
            {"Sum", 1, MemberKind::Method, {{"a", VT_I2}, {"b", VT_I2, false, true}}, VT_I4},
            {"Twice", 2, MemberKind::Method, {{"n", VT_I4, true}}, VT_EMPTY},
            {"Describe", 3, MemberKind::Method, {{"v", VT_VARIANT, true}}, VT_BSTR},
            {"ReadOnly", 4, MemberKind::PropertyGet, {}, VT_BSTR},
            {"Fail", 5, MemberKind::Method, {}, VT_EMPTY},
            {"UseMissingAsInteger", 6, MemberKind::Method, {{"x", VT_I2, false, true}}, VT_I4},
        }};
    return info;
}

namespace {

const DispatchTable<Sample>& Table() {
    static const DispatchTable<Sample> table(
        Sample::Info(),
        {
            {0, MemberKind::PropertyGet,
             [](Sample& s, DispArgs&, Variant* r) { *r = s.value; return S_OK; }},
            {0, MemberKind::PropertyPut,
             [](Sample& s, DispArgs& a, Variant*) { s.value = a.I4(0); return S_OK; }},
            {1, MemberKind::Method,
             [](Sample& s, DispArgs& a, Variant* r) {
                 ++s.sumCalls;
                 *r = std::int32_t{a.I2(0)} + (a.Missing(1) ? 0 : std::int32_t{a.I2(1)});
                 return S_OK;
             }},
            {2, MemberKind::Method,
             [](Sample&, DispArgs& a, Variant*) {
                 a[0] = Variant(a.I4(0) * 2);
                 return S_OK;
             }},
            {3, MemberKind::Method,
             [](Sample&, DispArgs& a, Variant* r) {
                 *r = Variant(std::to_string(a[0].vt()));
                 a[0] = Variant("seen");
                 return S_OK;
             }},
            {4, MemberKind::PropertyGet,
             [](Sample&, DispArgs&, Variant* r) { *r = Variant("fixed"); return S_OK; }},
            {5, MemberKind::Method,
             [](Sample&, DispArgs&, Variant*) -> HRESULT {
                 Raise(CTL_E_DIVISIONBYZERO, "Sample failure");
             }},
            {6, MemberKind::Method,
             [](Sample&, DispArgs& a, Variant* r) {
                 *r = std::int32_t{a.I2(0)};
                 return S_OK;
             }},
        });
    return table;
}

}  // namespace

HRESULT Sample::GetIDsOfNames(std::string_view name, DISPID* id) {
    return Table().GetIDsOfNames(name, id);
}

HRESULT Sample::Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result,
                       ExcepInfo* excep) {
    return Table().Invoke(*this, id, flags, args, result, excep);
}
