#pragma once
// The library's fixed identity: type library, classes, interfaces, ProgIDs, registration.
#include <cstdint>

#include "com/core/guid.h"
#include "com/core/typeinfo.h"

namespace orvo {

inline constexpr com::GUID LIBID_OrvoPanoramaControl{
    0xEF0A42DD, 0xE535, 0x4BB1, {0x87, 0x08, 0xC1, 0x7D, 0x94, 0xCE, 0x54, 0x68}};
inline constexpr com::CLSID CLSID_MainControl_ID6{
    0xFC7E0BF2, 0xEA72, 0x41AA, {0xBE, 0x43, 0x40, 0x2D, 0xB9, 0xA8, 0xB5, 0x7E}};
inline constexpr com::IID IID__MainControl_ID6{
    0xCB75F553, 0x4BC5, 0x4D3C, {0xB4, 0x7B, 0x94, 0xF6, 0x29, 0x5B, 0xC0, 0x71}};
inline constexpr com::IID DIID___MainControl_ID6{
    0x351130C6, 0x8CC7, 0x4493, {0xA0, 0x59, 0xC2, 0xD9, 0xFE, 0xA0, 0x82, 0x47}};
inline constexpr com::CLSID CLSID_EventMonitor_ID6{
    0x53250228, 0xA0EB, 0x4822, {0x8A, 0x81, 0x96, 0xE3, 0xCC, 0x0C, 0xD4, 0x76}};
inline constexpr com::IID IID__EventMonitor_ID6{
    0x1E9DF0F0, 0x3A96, 0x41B3, {0xAF, 0x0B, 0x4B, 0xF8, 0x97, 0xA8, 0x55, 0xDD}};
inline constexpr com::IID DIID___EventMonitor_ID6{
    0xB413AADE, 0x250A, 0x459E, {0xB5, 0xFF, 0x67, 0x08, 0xE5, 0x32, 0x4E, 0xFE}};

inline constexpr const char* kTypeLibName = "OrvoPanoramaControl";
inline constexpr const char* kProgID_MainControl = "OrvoPanoramaControl.MainControl_ID6";
inline constexpr const char* kProgID_EventMonitor = "OrvoPanoramaControl.EventMonitor_ID6";
inline constexpr const char* kLibraryFileName = "OrvoPanoramaPlugin_ID6.ocx";
// File and product version 1.06 (1.6.0.0), as DllGetVersion reports it.
inline constexpr std::uint32_t kVersionMajor = 1;
inline constexpr std::uint32_t kVersionMinor = 6;

// What DllGetVersion fills in; cbSize is set by the caller.
struct DLLVERSIONINFO {
    std::uint32_t cbSize = sizeof(DLLVERSIONINFO);
    std::uint32_t dwMajorVersion = 0;
    std::uint32_t dwMinorVersion = 0;
    std::uint32_t dwBuildNumber = 0;
    std::uint32_t dwPlatformID = 0;
};

// OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT | ACTIVATEWHENVISIBLE |
// SETCLIENTSITEFIRST; the companion adds INVISIBLEATRUNTIME.
inline constexpr std::uint32_t kMiscStatus_MainControl = 0x00020191;
inline constexpr std::uint32_t kMiscStatus_EventMonitor = 0x00020591;
inline constexpr std::int32_t kToolboxBitmap_MainControl = 30001;
inline constexpr std::int32_t kToolboxBitmap_EventMonitor = 30000;

// Type information of both classes and the library.
const com::InterfaceInfo& MainControlInterfaceInfo();
const com::InterfaceInfo& MainControlEventsInfo();
const com::InterfaceInfo& EventMonitorInterfaceInfo();
const com::InterfaceInfo& EventMonitorEventsInfo();
const com::TypeLibInfo& OrvoTypeLib();

}  // namespace orvo
