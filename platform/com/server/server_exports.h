#pragma once
// The four entry points a server library exports, with C linkage, and the pointer types a
// loader finds them as. A library defines them (the declarations below make the compiler check
// that its definitions match); a host finds them with dlsym by these names.
#include "com/core/guid.h"
#include "com/core/hresult.h"

#define ORVO_COM_EXPORT __attribute__((visibility("default")))

extern "C" {
// Writes the library's classes, interfaces and type library into the registry.
ORVO_COM_EXPORT com::HRESULT DllRegisterServer();
// Removes what DllRegisterServer wrote.
ORVO_COM_EXPORT com::HRESULT DllUnregisterServer();
// The class object (usually an IClassFactory) of one class the library serves;
// CLASS_E_CLASSNOTAVAILABLE for any other class.
ORVO_COM_EXPORT com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid,
                                               void** out);
// S_OK when no object, class object or server lock of the library is left, S_FALSE otherwise.
ORVO_COM_EXPORT com::HRESULT DllCanUnloadNow();

typedef com::HRESULT (*LPFNREGISTERSERVER)();  // DllRegisterServer and DllUnregisterServer
typedef com::HRESULT (*LPFNGETCLASSOBJECT)(const com::CLSID&, const com::IID&, void**);
typedef com::HRESULT (*LPFNCANUNLOADNOW)();
}

namespace com {
inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
}  // namespace com
