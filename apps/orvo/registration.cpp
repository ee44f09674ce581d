/*
 * Makes sure the control library is registered under the given ProgIDs, and finds the folder of
 * the running program. EnsureRegistered compares the path the registry holds for each ProgID with
 * the wanted library, and registers only when one is absent or differs.
 */
#include "registration.h"

#include <filesystem>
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
    std::error_code ec1, ec2;
    const fs::path ca = fs::weakly_canonical(a, ec1);
    const fs::path cb = fs::weakly_canonical(b, ec2);
    // When either path cannot be resolved, the spellings themselves are compared.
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

// Follows the ProgID to its CLSID and that to its in-process server; a missing link at either step
// gives "".
std::string RegisteredServerPath(const std::string& progId) {
    const com::Registry registry;
    const auto clsid = registry.GetString(progId + "\\CLSID", "");
    if (!clsid) return {};
    return registry.GetString("CLSID\\" + *clsid + "\\InprocServer32", "").value_or("");
}

Registration EnsureRegistered(const std::string& libraryPath,
                              const std::vector<std::string>& progIds) {
    std::error_code ec;
    if (!fs::is_regular_file(libraryPath, ec)) return Registration::LibraryMissing;
    bool current = true;
    for (const std::string& id : progIds) {
        const std::string path = RegisteredServerPath(id);
        // One stale ProgID is enough to register the whole library again. An empty list counts as
        // current.
        if (path.empty() || !SameFile(path, libraryPath)) current = false;
    }
    if (current) return Registration::AlreadyRegistered;
    std::string why;
    const com::HRESULT hr = com::RegisterServer(libraryPath, &why);
    if (com::Failed(hr))
        com::Raise(hr, "cannot register " + libraryPath + (why.empty() ? "" : ": " + why));
    return Registration::Registered;
}

}  // namespace orvo
