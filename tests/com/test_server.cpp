// A small server library: two classes, its own registration, and the four entry points.
#include "test_server.h"

#include "com/server/class_factory.h"
#include "com/core/dispatch_server.h"
#include "com/server/self_registration.h"
#include "com/server/server_exports.h"

using namespace com;

namespace {

ModuleCount module;

const InterfaceInfo& CounterInfo() {
    static const InterfaceInfo info{
        "_Counter",
        test_server::kCounterIid,
        TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE,
        {
            {"Value", test_server::kValue, MemberKind::PropertyGet, {}, VT_I4},
            {"Value", test_server::kValue, MemberKind::PropertyPut, {{"v", VT_I4}}, VT_EMPTY},
            {"Add", test_server::kAdd, MemberKind::Method,
             {{"a", VT_I4}, {"b", VT_I4, false, true}}, VT_I4},
        }};
    return info;
}

class Counter final : public Object<IDispatch> {
public:
    HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override {
        return Table().GetIDsOfNames(name, id);
    }
    HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) override {
        return Table().Invoke(*this, id, flags, args, result, excep);
    }
    const InterfaceInfo* GetTypeInfo() override { return &CounterInfo(); }

private:
    static const DispatchTable<Counter>& Table() {
        static const DispatchTable<Counter> table(
            CounterInfo(),
            {
                {test_server::kValue, MemberKind::PropertyGet,
                 [](Counter& c, DispArgs&, Variant* r) { *r = c.value_; return S_OK; }},
                {test_server::kValue, MemberKind::PropertyPut,
                 [](Counter& c, DispArgs& a, Variant*) { c.value_ = a.I4(0); return S_OK; }},
                {test_server::kAdd, MemberKind::Method,
                 [](Counter& c, DispArgs& a, Variant* r) {
                     c.value_ += a.I4(0) + (a.Missing(1) ? 0 : a.I4(1));
                     *r = c.value_;
                     return S_OK;
                 }},
            });
        return table;
    }

    ModuleLock lock_{module};
    std::int32_t value_ = 0;
};

class Broken final : public Object<IDispatch> {
public:
    Broken() { Raise(E_ACCESSDENIED, "The broken class refuses"); }
    HRESULT GetIDsOfNames(std::string_view, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, std::uint16_t, std::span<Variant>, Variant*, ExcepInfo*) override {
        return E_NOTIMPL;
    }
};

const TypeLibInfo& Library() {
    static const TypeLibInfo lib{
        "OrvoTest",
        test_server::kLibId,
        1,
        0,
        {&CounterInfo()},
        {
            {"Counter", test_server::kCounterClsid, "OrvoTest.Counter", &CounterInfo(), nullptr,
             0x00020191, 30001},
            {"Broken", test_server::kBrokenClsid, "OrvoTest.Broken", nullptr, nullptr, 0, 0},
        }};
    return lib;
}

constexpr ClassEntry kClasses[] = {
    {test_server::kCounterClsid, &CreateInstanceOf<Counter>},
    {test_server::kBrokenClsid, &CreateInstanceOf<Broken>},
};

}  // namespace

extern "C" {

HRESULT DllRegisterServer() { return RegisterTypeLibrary(Library(), ModulePath(&DllRegisterServer)); }

HRESULT DllUnregisterServer() {
    return UnregisterTypeLibrary(Library(), ModulePath(&DllRegisterServer));
}

HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
    return GetClassObject(kClasses, clsid, iid, out, &module);
}

HRESULT DllCanUnloadNow() { return module.CanUnloadNow(); }

}  // extern "C"
