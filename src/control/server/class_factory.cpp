// The class factory that serves both classes of the library.
#include "com/server/class_factory.h"
#include "com/core/error.h"
#include "control/companion/event_monitor.h"
#include "control/server/class_factory.h"
#include "control/server/identity.h"
#include "control/server/object_count.h"
#include "control/viewer/main_control_object.h"

namespace orvo {

namespace {

// One factory type stands for both classes; clsid_, fixed at construction, decides which one
// CreateInstance makes.
class ClassFactory final : public com::Object<com::IClassFactory> {
public:
    // A factory held by the host keeps the library loaded, as its objects do.
    explicit ClassFactory(const com::CLSID& clsid) : clsid_(clsid) { ObjectCreated(); }
    ~ClassFactory() override { ObjectDestroyed(); }

    HRESULT CreateInstance(com::IUnknown* outer, const com::IID& id, void** out) override {
        if (!out) return com::E_POINTER;
        *out = nullptr;
        // Neither class can be made as part of an outer object.
        if (outer) return com::CLASS_E_NOAGGREGATION;
        try {
            com::ComPtr<com::IUnknown> object;
            // The else branch needs no check of its own, because GetClassObject makes factories
            // for these two ids only. A third class needs a branch here as well as an entry there.
            if (clsid_ == CLSID_MainControl_ID6)
                object = com::ComPtr<com::IUnknown>(
                    static_cast<_MainControl_ID6*>(com::Make<MainControlObject>().get()));
            else
                object = com::ComPtr<com::IUnknown>(
                    static_cast<_EventMonitor_ID6*>(com::Make<EventMonitorObject>().get()));
            // The local pointer drops its reference on return, so the caller's reference from
            // QueryInterface is what keeps the object. If the interface is refused, the new object
            // goes away here.
            return object->QueryInterface(id, out);
        } catch (const com::Error& e) {
            com::SetErrorInfo(e.hr(), e.description());
            return e.hr();
        } catch (const std::bad_alloc&) {
            return com::E_OUTOFMEMORY;
        }
    }

    HRESULT LockServer(bool lock) override {
        // Locks are counted apart from the factory's own lifetime, so a host can release the
        // factory and still hold the library.
        ServerLock(lock);
        return com::S_OK;
    }

private:
    com::CLSID clsid_;
};

}  // namespace

HRESULT GetClassObject(const com::CLSID& clsid, const com::IID& iid, void** out) {
    if (!out) return com::E_POINTER;
    *out = nullptr;
    // Unknown classes are refused before a factory exists, with out already null.
    if (clsid != CLSID_MainControl_ID6 && clsid != CLSID_EventMonitor_ID6)
        return com::CLASS_E_CLASSNOTAVAILABLE;
    auto factory = com::Make<ClassFactory>(clsid);
    return factory->QueryInterface(iid, out);
}

}  // namespace orvo
