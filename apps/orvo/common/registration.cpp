/*
 * Finds out which library file serves a ProgID in the registry and has a library register or
 * unregister itself. EnsureRegistered acts just when a ProgID leads to no path or to another file,
 * and throws when registration fails. The two commands share SelfRegistration, which calls the
 * entry point whatever the registry holds and turns failures into a message and status 1. Both
 * ways look paths up through RegisteredServerPath, which opens the registry anew on each call, so
 * a lookup after registering sees the new state.
 */
#include "common/registration.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "com/core/error.h"
#include "com/registry/registry.h"
#include "com/server/self_registration.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {
// Paths compare after resolving links and dots, so a registration made through another
// spelling of the same folder still counts.
bool SameFile(const std::string& a, const std::string& b) {
    // weakly_canonical accepts a path whose last parts do not exist, so a registration that names
    // a deleted library simply compares unequal.
    std::error_code ec1, ec2;
    const fs::path ca = fs::weakly_canonical(a, ec1);
    const fs::path cb = fs::weakly_canonical(b, ec2);
    // An unresolvable path counts as the same only in identical spelling; a wrong "no" merely
    // causes another registration.
    if (ec1 || ec2) return a == b;
    return ca == cb;
}
}  // namespace

std::string ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) com::Raise(com::E_FAIL, "cannot find the running executable: " + ec.message());
    return exe.parent_path().string();
}

std::string RegisteredServerPath(const std::string& progId) {
    const com::Registry registry;
    // Two steps, ProgID to CLSID to server path; a gap at either one gives "".
    const auto clsid = registry.GetString(progId + "\\CLSID", "");
    if (!clsid) return {};
    return registry.GetString("CLSID\\" + *clsid + "\\InprocServer32", "").value_or("");
}

Registration EnsureRegistered(const std::string& libraryPath,
                              const std::vector<std::string>& progIds) {
    std::error_code ec;
    // Tested before the registry is read; a path that cannot be examined also counts as missing.
    if (!fs::is_regular_file(libraryPath, ec)) return Registration::LibraryMissing;
    // One stale ProgID is enough to register the whole library again; an empty list counts as
    // registered.
    bool current = true;
    for (const std::string& id : progIds) {
        const std::string path = RegisteredServerPath(id);
        if (path.empty() || !SameFile(path, libraryPath)) current = false;
    }
    if (current) return Registration::AlreadyRegistered;
    std::string why;
    const com::HRESULT hr = com::RegisterServer(libraryPath, &why);
    if (com::Failed(hr))
        com::Raise(hr, "cannot register " + libraryPath + (why.empty() ? "" : ": " + why));
    return Registration::Registered;
}

namespace {

// Runs one self-registration entry point of the library and reports each class afterwards.
int SelfRegistration(bool registering, const std::string& libraryPath, std::ostream& out,
                     std::ostream& err) {
    const char* entry = registering ? "DllRegisterServer" : "DllUnregisterServer";
    std::error_code ec;
    if (!fs::is_regular_file(libraryPath, ec)) {
        err << "orvo: " << libraryPath << ": no control library there\n";
        return 1;
    }
    std::string why;
    try {
        const com::HRESULT hr = registering ? com::RegisterServer(libraryPath, &why)
                                            : com::UnregisterServer(libraryPath, &why);
        if (com::Failed(hr)) {
            err << "orvo: " << libraryPath << ": " << entry << " failed"
                << (why.empty() ? ": " + com::DescribeStatus(hr) : ": " + why) << "\n";
            return 1;
        }
        // Opening the registry can throw too, so the report stays inside the try.
        const std::string registry = com::Registry().path();
        out << entry << " of " << libraryPath << " succeeded (registry " << registry << ")\n";
        for (const std::string& id : ControlProgIds()) {
            const std::string path = RegisteredServerPath(id);
            if (path.empty())
                out << "  " << id << ": not registered\n";
            else
                out << "  " << id << ": registered, served by " << path << "\n";
        }
    } catch (const com::Error& e) {
        err << "orvo: " << e.description() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RegisterCommand(const std::string& libraryPath, std::ostream& out, std::ostream& err) {
    return SelfRegistration(true, libraryPath, out, err);
}

int UnregisterCommand(const std::string& libraryPath, std::ostream& out, std::ostream& err) {
    return SelfRegistration(false, libraryPath, out, err);
}

}  // namespace orvo
