#pragma once
// Self-registration: what a control library's DllRegisterServer and DllUnregisterServer do,
// and what a host does to have a library register itself.
//
// RegisterTypeLibrary writes, for the type library, each of its interfaces (and the classes'
// default and event interfaces) and each class:
//   TypeLib\{LIBID}\<major.minor>            @ = library name; subkeys FLAGS (@ "0"),
//                                            HELPDIR (@ = library's folder), 0\win32 (@ = path)
//   Interface\{IID}                          @ = interface name; ProxyStubClsid32 (@ = the
//                                            automation marshaller), TypeLib (@ = {LIBID},
//                                            Version = "<major.minor>")
//   CLSID\{CLSID}                            @ = class name; InprocServer32 (@ = path,
//                                            ThreadingModel = "Apartment"), ProgID and
//                                            VersionIndependentProgID (@ = ProgID), Control,
//                                            Programmable, MiscStatus (@ "0") with 1 (@ = the
//                                            MiscStatus in decimal), ToolboxBitmap32
//                                            (@ = "path, id"), TypeLib (@ = {LIBID}), Version
//                                            (@ = "<major.minor>"), Implemented Categories with
//                                            the control and programmable categories
//   <ProgID>                                 @ = class name; CLSID (@ = {CLSID})
// (a class without ProgID gets no ProgID entries, one without bitmap no ToolboxBitmap32).
// All in one registry write: it happens completely or not at all.
//
// UnregisterTypeLibrary removes exactly those values and keys, each group only while it is
// still this library's: the CLSID key while its InprocServer32 names this path, the ProgID
// key while its CLSID is this class, an Interface key while its TypeLib is this LIBID, the
// TypeLib version key while its 0\win32 names this path. Values other software added are
// left, and with them the keys that hold them; keys left empty are removed up to the root.
#include <string>

#include "com/core/guid.h"
#include "com/core/hresult.h"
#include "com/core/typeinfo.h"
#include "com/export.h"

namespace com {

// The automation marshaller, the proxy/stub class of dual and dispatch interfaces.
inline constexpr CLSID CLSID_PSOAInterface{
    0x00020424, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// Component categories a control implements.
inline constexpr GUID CATID_Control{
    0x40FC6ED4, 0x2438, 0x11CF, {0xA3, 0xDB, 0x08, 0x00, 0x36, 0xF1, 0x25, 0x02}};
inline constexpr GUID CATID_Programmable{
    0x40FC6ED5, 0x2438, 0x11CF, {0xA3, 0xDB, 0x08, 0x00, 0x36, 0xF1, 0x25, 0x02}};

// For a library's DllRegisterServer / DllUnregisterServer: `libraryPath` is the library's own
// file (ModulePath). Failures return their status (E_INVALIDARG for a bad ProgID or path,
// REGDB_E_READREGDB, REGDB_E_WRITEREGDB) with the description in the error info.
ORVO_COM_API HRESULT RegisterTypeLibrary(const TypeLibInfo& library,
                                         const std::string& libraryPath);
ORVO_COM_API HRESULT UnregisterTypeLibrary(const TypeLibInfo& library,
                                           const std::string& libraryPath);

// The absolute path of the loaded file (library or program) holding the address. Throws
// com::Error(E_INVALIDARG) for an address inside no loaded file.
ORVO_COM_API std::string ModulePath(const void* addressInsideLibrary);
template <class R, class... Args>
std::string ModulePath(R (*functionInsideLibrary)(Args...)) {
    return ModulePath(reinterpret_cast<const void*>(functionInsideLibrary));
}

// For a host: loads the library (it stays loaded) and calls its DllRegisterServer or
// DllUnregisterServer. CO_E_DLLNOTFOUND when it cannot be loaded, CO_E_ERRORINDLL when it
// lacks the entry point, else the entry point's status; `description` says why it failed.
ORVO_COM_API HRESULT RegisterServer(const std::string& libraryPath,
                                    std::string* description = nullptr);
ORVO_COM_API HRESULT UnregisterServer(const std::string& libraryPath,
                                      std::string* description = nullptr);

}  // namespace com
