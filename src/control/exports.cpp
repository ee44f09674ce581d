// The library's four self-registration and activation entry points.
#include "com/self_registration.h"
#include "control/class_factory.h"
#include "control/identity.h"
#include "control/object_count.h"

using com::HRESULT;

namespace {
// The function's own address serves as the marker: it lies inside this library, whatever program
// loaded it.
std::string ThisLibrary() { return com::ModulePath(reinterpret_cast<const void*>(&ThisLibrary)); }
}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    return com::RegisterTypeLibrary(orvo::OrvoTypeLib(), ThisLibrary());
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    return com::UnregisterTypeLibrary(orvo::OrvoTypeLib(), ThisLibrary());
}

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const com::CLSID& clsid,
                                                                 const com::IID& iid,
                                                                 void** out) {
    return orvo::GetClassObject(clsid, iid, out);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    // S_FALSE is a success code too, so a caller has to compare with S_OK and not merely test for
    // failure.
    return orvo::CanUnload() ? com::S_OK : com::S_FALSE;
}

}  // extern "C"
