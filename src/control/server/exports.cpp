// The library's four self-registration and activation entry points.
#include "com/server/self_registration.h"
#include "com/server/server_exports.h"
#include "control/server/class_factory.h"
#include "control/server/identity.h"
#include "control/server/object_count.h"

using com::HRESULT;

namespace {
// Passes its own address, which lies inside this library, so the path found is that of this module
// and not of the host's executable.
std::string ThisLibrary() { return com::ModulePath(&ThisLibrary); }
}  // namespace

extern "C" {

ORVO_COM_EXPORT HRESULT DllRegisterServer() {
    return com::RegisterTypeLibrary(orvo::OrvoTypeLib(), ThisLibrary());
}

ORVO_COM_EXPORT HRESULT DllUnregisterServer() {
    return com::UnregisterTypeLibrary(orvo::OrvoTypeLib(), ThisLibrary());
}

ORVO_COM_EXPORT HRESULT DllGetClassObject(const com::CLSID& clsid,
                                                                 const com::IID& iid,
                                                                 void** out) {
    return orvo::GetClassObject(clsid, iid, out);
}

// The library's file version, for hosts that ask for it.
ORVO_COM_EXPORT HRESULT DllGetVersion(orvo::DLLVERSIONINFO* info) {
    // The size must match exactly: five 32-bit fields make 20 bytes. A null pointer or any other
    // size is refused before a field is written.
    if (!info || info->cbSize != sizeof(orvo::DLLVERSIONINFO)) return com::E_INVALIDARG;
    info->dwMajorVersion = orvo::kVersionMajor;
    info->dwMinorVersion = orvo::kVersionMinor;
    info->dwBuildNumber = 0;
    info->dwPlatformID = 1;
    return com::S_OK;
}

ORVO_COM_EXPORT HRESULT DllCanUnloadNow() {
    // S_FALSE is itself a success code, so a caller has to compare with S_OK. One live object or
    // one outstanding server lock is enough to give S_FALSE.
    return orvo::CanUnload() ? com::S_OK : com::S_FALSE;
}

}  // extern "C"
