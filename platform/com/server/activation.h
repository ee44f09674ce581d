#pragma once
// Activation: from a ProgID or CLSID, through the registry, to a new object of an in-process
// server library. CoCreateInstance reads CLSID\{clsid}\InprocServer32 (its default value is
// the library's path), loads the library once for the process, asks its DllGetClassObject for
// the class factory and has the factory create the object.
//
// Every failure returns its status and records a description in the error info
// (com::SetErrorInfo, error.h): REGDB_E_CLASSNOTREG (class not registered), CO_E_CLASSSTRING (bad or
// unregistered ProgID or CLSID text), CO_E_DLLNOTFOUND (library missing or not loadable, with
// the loader's message), CO_E_ERRORINDLL (no DllGetClassObject), REGDB_E_READREGDB (registry
// unreadable), or what the library's class object or factory returned.
#include <string>
#include <string_view>

#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "com/export.h"
#include "com/server/class_factory.h"
#include "com/server/server_exports.h"

namespace com {

// The CLSID that <ProgID>\CLSID names.
ORVO_COM_API HRESULT CLSIDFromProgID(std::string_view progId, CLSID* out);
// A CLSID written as text, with braces ("{...}").
ORVO_COM_API HRESULT CLSIDFromString(std::string_view text, CLSID* out);

// The class object of a registered class, as `iid` (usually IClassFactory).
ORVO_COM_API HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** out);
ORVO_COM_API HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid,
                                      void** out);

// As the automation runtime's CreateObject: a new object by ProgID or by "{CLSID}" text, as
// IDispatch. On failure `*out` is empty and `description` (when given) says why.
ORVO_COM_API HRESULT CreateObject(std::string_view progIdOrClsid, ComPtr<IDispatch>* out,
                                  std::string* description = nullptr);

// Unloads the loaded server libraries whose DllCanUnloadNow answers S_OK; a library without
// DllCanUnloadNow stays loaded. Pointers into an unloaded library must not be used again,
// which is what its answer promises.
ORVO_COM_API void CoFreeUnusedLibraries();

}  // namespace com
