#pragma once
// Class objects: IClassFactory, and the pieces that keep a server library's DllGetClassObject
// and DllCanUnloadNow short: a count of what keeps the library in use, a ready-made factory
// and a table lookup by CLSID.
#include <atomic>
#include <new>
#include <span>

#include "com/core/error.h"
#include "com/core/unknown.h"
#include "com/export.h"

namespace com {

struct ORVO_COM_API IClassFactory : virtual IUnknown {
    static constexpr IID iid{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    // A new object of the class, as interface `iid`. `outer` is an aggregating object;
    // CLASS_E_NOAGGREGATION when the class cannot be aggregated.
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    // Keeps the server loaded (true) or lets it go again (false).
    virtual HRESULT LockServer(bool lock) = 0;
};

// What keeps a server library in use: its live objects, class objects and server locks.
// A library holds one for itself (a variable of its own, not one of the platform's).
class ORVO_COM_API ModuleCount {
public:
    // A live object or class object (ModuleLock does this for an object).
    void Lock() { objects_.fetch_add(1); }
    void Unlock() { Decrement(objects_); }
    // IClassFactory::LockServer. Unlocking is false (and changes nothing) without a lock.
    void LockServer() { serverLocks_.fetch_add(1); }
    bool UnlockServer() { return Decrement(serverLocks_); }

    long Objects() const { return objects_.load(); }
    long ServerLocks() const { return serverLocks_.load(); }
    // The answer of DllCanUnloadNow.
    HRESULT CanUnloadNow() const {
        return objects_.load() == 0 && serverLocks_.load() == 0 ? S_OK : S_FALSE;
    }

private:
    static bool Decrement(std::atomic<long>& n) {
        long v = n.load();
        while (v > 0)
            if (n.compare_exchange_weak(v, v - 1)) return true;
        return false;
    }
    std::atomic<long> objects_{0};
    std::atomic<long> serverLocks_{0};
};

// A member that holds the library in use while the object holding it lives.
class ORVO_COM_API ModuleLock {
public:
    explicit ModuleLock(ModuleCount& count) : count_(count) { count_.Lock(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
    ~ModuleLock() { count_.Unlock(); }

private:
    ModuleCount& count_;
};

// Makes one object of a class: the body of IClassFactory::CreateInstance.
using CreateFunction = HRESULT (*)(IUnknown* outer, const IID& iid, void** out);

// CreateFunction for a project object T (default-constructed, not aggregatable). A com::Error
// thrown by T's constructor becomes its status, with its description in the error info.
template <class T>
HRESULT CreateInstanceOf(IUnknown* outer, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
        ComPtr<T> object = Make<T>();
        return object->QueryInterface(iid, out);
    } catch (const Error& e) {
        SetErrorInfo(e.hr(), e.description());
        return e.hr();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// A class factory calling `create`. With `count`, the factory and its server locks hold the
// library in use.
ORVO_COM_API ComPtr<IClassFactory> MakeClassFactory(CreateFunction create,
                                                    ModuleCount* count = nullptr);

struct ClassEntry {
    CLSID clsid;
    CreateFunction create;
};

// DllGetClassObject over a table of classes: a factory for the class asked for, as `iid`;
// CLASS_E_CLASSNOTAVAILABLE for a class not in the table.
ORVO_COM_API HRESULT GetClassObject(std::span<const ClassEntry> classes, const CLSID& clsid,
                                    const IID& iid, void** out, ModuleCount* count = nullptr);

}  // namespace com
