/*
 * Keeps one table from library path to loader handle: loading fills it or answers from it, and
 * freeing drops the entries whose library agrees to go. Both take the recursive mutex, but
 * FindExport does not, so a caller has to hold it from loading a library until its call into it
 * has returned.
 */
#include "com/server/server_library.h"

#include <dlfcn.h>

#include <map>

#include "com/core/error.h"
#include "com/server/server_exports.h"

namespace com::detail {

namespace {

std::map<std::string, void*>& Loaded() {
    static std::map<std::string, void*> loaded;
    return loaded;
}

}  // namespace

std::recursive_mutex& ServerLibraryMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void* LoadServerLibrary(const std::string& path) {
    std::lock_guard lock(ServerLibraryMutex());
    auto& loaded = Loaded();
    // The path is compared as text, so two spellings of one file make two entries, each with its
    // own loader reference.
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    if (path.empty()) Raise(CO_E_DLLNOTFOUND, "DLL could not be found: the library path is empty");
    ::dlerror();
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call.
    // RTLD_LOCAL keeps one library's exports out of the symbol lookup of others, as they all
    // export the same names.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        Raise(CO_E_DLLNOTFOUND, "DLL could not be found or loaded: " + path + ": " +
                                    (why ? why : "unknown loader error"));
    }
    loaded.emplace(path, handle);
    return handle;
}

void* FindExport(void* library, const char* name) {
    ::dlerror();
    return ::dlsym(library, name);
}

void FreeUnusedServerLibraries() {
    std::lock_guard lock(ServerLibraryMutex());
    auto& loaded = Loaded();
    for (auto it = loaded.begin(); it != loaded.end();) {
        auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(FindExport(it->second, kDllCanUnloadNow));
        HRESULT answer = S_FALSE;
        if (canUnload) {
            try {
                answer = canUnload();
            } catch (...) {
                answer = S_FALSE;  // a library that cannot answer stays
            }
        }
        if (answer == S_OK) {
            ::dlclose(it->second);
            it = loaded.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace com::detail
