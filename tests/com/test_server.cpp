// A small server library: two classes, its own registration, and the four entry points.
#include "test_server.h"

#include <optional>

#include "com/core/dispatch_server.h"
#include "com/server/class_factory.h"
#include "com/server/self_registration.h"
#include "com/server/server_exports.h"

using namespace com;

namespace {

// One count for the whole library: each Counter holds a lock on it, GetClassObject receives its
// address, and DllCanUnloadNow answers from it.
ModuleCount module;

class Counter final : public Object<IDispatch> {
public:
    HRESULT GetIDsOfNames(std::string_view name, DISPID* id) override {
        return Table().GetIDsOfNames(name, id);
    }
    HRESULT Invoke(DISPID id, std::uint16_t flags, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) override {
        return Table().Invoke(*this, id, flags, args, result, excep);
    }
    const InterfaceInfo* GetTypeInfo() override { return &Table().info(); }

    // Public because CounterInfo needs the table without an instance. Being static, it outlives
    // the type library description that points into it.
    static const DispatchTable<Counter>& Table() {
        static const DispatchTable<Counter> table(
            "_Counter", test_server::kCounterIid, TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE,
            {
                Property<[](const Counter& c) { return c.value_; },
                         [](Counter& c, std::int32_t v) { c.value_ = v; }>(
                    "Value", test_server::kValue, "v"),
                Method<[](Counter& c, std::int32_t a, std::optional<std::int32_t> b) {
                    // The sum is stored before it is returned: with Value at 5, Add(2, 3) leaves
                    // and returns 10, and a left-out b adds 0.
                    c.value_ += a + b.value_or(0);
                    return c.value_;
                }>("Add", test_server::kAdd, {"a", "b"}),
            });
        return table;
    }

private:
    // A member, so the lock lasts as long as the object does.
    ModuleLock lock_{module};
    std::int32_t value_ = 0;
};

const InterfaceInfo& CounterInfo() { return Counter::Table().info(); }

// The constructor always raises, so no instance ever exists; the two methods are there only to
// make the class concrete.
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

// Decides what can be created, while Library() decides what gets registered, so a new class needs
// an entry in both.
constexpr ClassEntry kClasses[] = {
    {test_server::kCounterClsid, &CreateInstanceOf<Counter>},
    {test_server::kBrokenClsid, &CreateInstanceOf<Broken>},
};

}  // namespace

extern "C" {

// The function's own address leads ModulePath to this library's file, wherever it was loaded from.
HRESULT DllRegisterServer() { return RegisterTypeLibrary(Library(), ModulePath(&DllRegisterServer)); }

HRESULT DllUnregisterServer() {
    // Uses the same address as registration and so the same path; classes registered under another
    // path are left alone.
    return UnregisterTypeLibrary(Library(), ModulePath(&DllRegisterServer));
}

HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
    return GetClassObject(kClasses, clsid, iid, out, &module);
}

HRESULT DllCanUnloadNow() { return module.CanUnloadNow(); }

}  // extern "C"
