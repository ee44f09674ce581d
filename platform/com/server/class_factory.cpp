/*
 * Serves class objects from a table: GetClassObject finds the entry for a CLSID, wraps its create
 * function in a factory and hands that out as the interface asked for. The factory then forwards
 * CreateInstance to the function. A ModuleCount, when given, is held by plain pointer and counts
 * the factories and their server locks, so it must outlive every factory that uses it.
 */
#include "com/server/class_factory.h"

namespace com {

namespace {

class ClassFactory final : public Object<IClassFactory> {
public:
    ClassFactory(CreateFunction create, ModuleCount* count) : create_(create), count_(count) {
        if (count_) count_->Lock();
    }
    ~ClassFactory() override {
        if (count_) count_->Unlock();
    }

    HRESULT CreateInstance(IUnknown* outer, const IID& id, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        return create_(outer, id, out);
    }

    // Server locks outlive the factory: the library's own count keeps them.
    HRESULT LockServer(bool lock) override {
        if (!count_) return S_OK;
        if (lock) {
            count_->LockServer();
            return S_OK;
        }
        // UnlockServer is false when no server lock is held; the count then stays at zero and the
        // caller gets E_UNEXPECTED.
        return count_->UnlockServer() ? S_OK : E_UNEXPECTED;
    }

private:
    CreateFunction create_;
    ModuleCount* count_;
};

}  // namespace

ComPtr<IClassFactory> MakeClassFactory(CreateFunction create, ModuleCount* count) {
    if (!create) Raise(E_INVALIDARG, "A class factory needs a create function");
    return ComPtr<IClassFactory>(Make<ClassFactory>(create, count));
}

HRESULT GetClassObject(std::span<const ClassEntry> classes, const CLSID& clsid, const IID& iid,
                       void** out, ModuleCount* count) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const ClassEntry& entry : classes) {
        if (entry.clsid != clsid) continue;
        try {
            // The temporary pointer drops its reference when the statement ends. After a failed
            // QueryInterface that destroys the factory, and its destructor takes it off the count
            // again.
            return MakeClassFactory(entry.create, count)->QueryInterface(iid, out);
        } catch (const Error& e) {
            SetErrorInfo(e.hr(), e.description());
            return e.hr();
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace com
