#pragma once
// Server libraries loaded into the process: each loaded once per path and kept loaded until
// CoFreeUnusedLibraries finds it unused. Shared by activation and self-registration.
#include <mutex>
#include <string>

namespace com::detail {

// Held across a whole activation or registration, so that a library is never unloaded while
// a call into it is under way. Recursive: an object may activate others while it is created.
std::recursive_mutex& ServerLibraryMutex();

// The library's handle. Throws com::Error(CO_E_DLLNOTFOUND) with the loader's message.
void* LoadServerLibrary(const std::string& path);

// An exported function, or nullptr.
void* FindExport(void* library, const char* name);

// Unloads every loaded library whose DllCanUnloadNow answers S_OK.
void FreeUnusedServerLibraries();

}  // namespace com::detail
