#pragma once
// orvo keeps the control library it was built with registered: the library lies beside the
// executable, and it is registered (again) when its classes are missing from the registry or
// registered at another path.
#include <iosfwd>
#include <string>
#include <vector>

namespace orvo {

inline constexpr const char* kControlLibraryFile = "OrvoPanoramaPlugin_ID6.ocx";
inline const std::vector<std::string>& ControlProgIds() {
    static const std::vector<std::string> ids{"OrvoPanoramaControl.MainControl_ID6",
                                              "OrvoPanoramaControl.EventMonitor_ID6"};
    return ids;
}

// The folder of the running executable (through /proc/self/exe).
std::string ExecutableFolder();

// The server path a ProgID is registered with, or "" when it is not registered.
std::string RegisteredServerPath(const std::string& progId);

// What EnsureRegistered did.
enum class Registration { AlreadyRegistered, Registered, LibraryMissing };

// Registers `libraryPath` unless every ProgID already names it. A missing library file is
// reported, not an error. Throws com::Error when the registry cannot be read or the library
// cannot register itself.
Registration EnsureRegistered(const std::string& libraryPath,
                              const std::vector<std::string>& progIds = ControlProgIds());

// `orvo register` and `orvo unregister`: the library's own DllRegisterServer or
// DllUnregisterServer, then a report of what the registry holds now, one line a class.
// Returns the exit status (1 when the library is missing or its entry point fails).
int RegisterCommand(const std::string& libraryPath, std::ostream& out, std::ostream& err);
int UnregisterCommand(const std::string& libraryPath, std::ostream& out, std::ostream& err);

}  // namespace orvo
