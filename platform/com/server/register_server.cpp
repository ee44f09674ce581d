// The host's side of self-registration: finding a library's own file and having a library
// register itself.
#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "com/core/error.h"
#include "com/server/self_registration.h"
#include "com/server/server_exports.h"
#include "com/server/server_library.h"

namespace com {

std::string ModulePath(const void* addressInsideLibrary) {
    Dl_info info{};
    if (!addressInsideLibrary || ::dladdr(addressInsideLibrary, &info) == 0 || !info.dli_fname ||
        !*info.dli_fname)
        Raise(E_INVALIDARG, "The address lies inside no loaded library");
    // The loader may report a relative name, which is completed from the current directory; "."
    // and ".." are then folded as text, so "/opt/a/../b/libx.so" gives "/opt/b/libx.so".
    return std::filesystem::absolute(info.dli_fname).lexically_normal().string();
}

namespace {

// Both kinds of failure meet in the error info: a caught exception records its text there, and an
// entry point returning a failure may have recorded its own. The block at the end reads it once
// for either case.
HRESULT CallEntryPoint(const std::string& path, const char* name, std::string* description) {
    std::lock_guard lock(detail::ServerLibraryMutex());
    HRESULT hr = S_OK;
    try {
        void* library = detail::LoadServerLibrary(path);
        auto entry = reinterpret_cast<LPFNREGISTERSERVER>(detail::FindExport(library, name));
        if (!entry)
            Raise(CO_E_ERRORINDLL, "Error in the DLL: " + path + " does not export " + name);
        TakeErrorInfo(S_OK);  // what the library records is then its own
        hr = entry();
    } catch (const Error& e) {
        SetErrorInfo(e.hr(), e.description());
        hr = e.hr();
    } catch (const std::exception& e) {
        // The entry point's name goes in front, because the text of a general exception does not
        // tell which call it came from.
        SetErrorInfo(E_UNEXPECTED, std::string(name) + " failed: " + e.what());
        hr = E_UNEXPECTED;
    }
    if (Failed(hr)) {
        std::string why = TakeErrorInfo(hr);
        if (description) *description = std::move(why);
    } else if (description) {
        // A string reused from an earlier failed call must not keep its old text after a success.
        description->clear();
    }
    return hr;
}

}  // namespace

HRESULT RegisterServer(const std::string& libraryPath, std::string* description) {
    return CallEntryPoint(libraryPath, kDllRegisterServer, description);
}

HRESULT UnregisterServer(const std::string& libraryPath, std::string* description) {
    return CallEntryPoint(libraryPath, kDllUnregisterServer, description);
}

}  // namespace com
