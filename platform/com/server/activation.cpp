/*
 * Turns a class id or a ProgID into a running object: the registry gives the path of the class's
 * library, the library is loaded, its entry point hands out a class object, and that factory
 * creates the instance. The inner helpers throw com::Error, and Recorded turns this into a status
 * with a stored description before it leaves the public functions. Failures reported by a library
 * as plain statuses go through FromLibrary, which makes sure they carry a description too. The
 * library mutex is held from the registry lookup until the library has answered.
 */
#include "com/server/activation.h"

#include <mutex>

#include "com/registry/registry.h"
#include "com/server/server_library.h"

namespace com {

namespace {

// Runs `body`, returning a thrown com::Error as its status with the description recorded.
template <class F>
HRESULT Recorded(F&& body) {
    // The order of the handlers matters: bad_alloc is also a std::exception and would otherwise
    // come back as E_UNEXPECTED. No description is built for it, since that would need more
    // memory.
    try {
        return body();
    } catch (const Error& e) {
        SetErrorInfo(e.hr(), e.description());
        return e.hr();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        // A library's own failure that is not a status: reported, never let through.
        SetErrorInfo(E_UNEXPECTED, std::string("Catastrophic failure: ") + e.what());
        return E_UNEXPECTED;
    }
}

// A status from a library's entry point or object, with the library's description when it
// recorded one for that status and a generic one naming the library otherwise.
HRESULT FromLibrary(HRESULT hr, const std::string& what) {
    if (Succeeded(hr)) return hr;
    std::string description = TakeErrorInfo(hr);
    // A text equal to the generic one says nothing about where the failure arose, so the class and
    // library are added. A more specific description is kept as it is.
    if (description == DescribeStatus(hr)) description += " (" + what + ")";
    SetErrorInfo(hr, std::move(description));
    return hr;
}

// Reads the registry file afresh, so a newly registered class is found without a restart. A
// missing key, a numeric value and an empty path all count as not registered, while a damaged file
// raises its own read error.
std::string LibraryOf(const CLSID& clsid) {
    const std::string key = "CLSID\\" + clsid.ToString() + "\\InprocServer32";
    std::optional<std::string> path = Registry().GetString(key, "");
    if (!path || path->empty())
        Raise(REGDB_E_CLASSNOTREG, "Class not registered: " + clsid.ToString());
    return *path;
}

// The caller must hold the library mutex, run this inside Recorded because it throws, and pass
// *out already null, as the check after the call depends on that.
HRESULT GetClassObjectLocked(const CLSID& clsid, const IID& iid, void** out) {
    const std::string path = LibraryOf(clsid);
    void* library = detail::LoadServerLibrary(path);
    auto getClassObject =
        reinterpret_cast<LPFNGETCLASSOBJECT>(detail::FindExport(library, kDllGetClassObject));
    if (!getClassObject)
        Raise(CO_E_ERRORINDLL, "Error in the DLL: " + path + " does not export DllGetClassObject");
    TakeErrorInfo(S_OK);  // what the library records is then its own
    const HRESULT hr = getClassObject(clsid, iid, out);
    // Guards the callers against a library that reports success but leaves the pointer null;
    // CoCreateInstance would go on to call through it.
    if (Succeeded(hr) && !*out) Raise(E_UNEXPECTED, path + " returned no class object");
    return FromLibrary(hr, "the class object of " + clsid.ToString() + " in " + path);
}

}  // namespace

HRESULT CLSIDFromString(std::string_view text, CLSID* out) {
    if (!out) return E_POINTER;
    // The braced form has a fixed length: 32 hexadecimal digits, 4 hyphens and 2 braces make 38.
    // This also keeps front() from being called on an empty text.
    if (text.size() != 38 || text.front() != '{') {
        SetErrorInfo(CO_E_CLASSSTRING, "Invalid class string: \"" + std::string(text) + "\"");
        return CO_E_CLASSSTRING;
    }
    std::optional<GUID> g = GUID::Parse(text);
    if (!g) {
        SetErrorInfo(CO_E_CLASSSTRING, "Invalid class string: \"" + std::string(text) + "\"");
        return CO_E_CLASSSTRING;
    }
    *out = *g;
    return S_OK;
}

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* out) {
    if (!out) return E_POINTER;
    return Recorded([&] {
        const std::string name(progId);
        // Always throws, so the code after each call may rely on the condition that was tested, as
        // when *text and *clsid are read below.
        auto invalid = [&](const char* why) {
            Raise(CO_E_CLASSSTRING, "Invalid class string \"" + name + "\": " + why);
        };
        if (name.empty()) invalid("empty");
        // A backslash would make the name a path to a deeper key: "A\B" would look up A\B\CLSID.
        // Names over 255 are stopped here too, so the caller gets CO_E_CLASSSTRING and not the
        // registry's E_INVALIDARG.
        if (name.find('\\') != std::string::npos || name.size() > 255) invalid("not a ProgID");
        for (char c : name)
            if (static_cast<unsigned char>(c) < 0x20) invalid("not a ProgID");
        std::optional<std::string> text = Registry().GetString(name + "\\CLSID", "");
        if (!text) invalid("no class is registered under this name");
        std::optional<GUID> clsid = GUID::Parse(*text);
        if (!clsid) invalid("its registered CLSID is not a GUID");
        *out = *clsid;
        return S_OK;
    });
}

HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Taken before the lookup and held through the library's own code, so the class object is
    // obtained as one step with respect to other users of this mutex.
    std::lock_guard lock(detail::ServerLibraryMutex());
    return Recorded([&] { return GetClassObjectLocked(clsid, iid, out); });
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::lock_guard lock(detail::ServerLibraryMutex());
    return Recorded([&] {
        void* pv = nullptr;
        HRESULT hr = GetClassObjectLocked(clsid, IClassFactory::iid, &pv);
        // The description is already recorded by this point, so the status goes back untouched.
        if (Failed(hr)) return hr;
        // Takes over the reference the library returned without adding one. The factory is
        // released when the lambda ends, which is before the mutex is unlocked.
        auto factory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(pv));
        // Clears what fetching the factory may have recorded, so a description found after
        // CreateInstance belongs to that call.
        TakeErrorInfo(S_OK);
        hr = factory->CreateInstance(outer, iid, out);
        if (Succeeded(hr) && !*out) Raise(E_UNEXPECTED, "The class factory created no object");
        return FromLibrary(hr, "creating " + clsid.ToString());
    });
}

HRESULT CreateObject(std::string_view progIdOrClsid, ComPtr<IDispatch>* out,
                     std::string* description) {
    if (!out) return E_POINTER;
    *out = nullptr;
    CLSID clsid;
    // A leading brace selects the class id form; anything else is looked up as a ProgID. An empty
    // text also goes that way and is refused there, and testing for it first keeps front() valid.
    HRESULT hr = !progIdOrClsid.empty() && progIdOrClsid.front() == '{'
                     ? CLSIDFromString(progIdOrClsid, &clsid)
                     : CLSIDFromProgID(progIdOrClsid, &clsid);
    void* pv = nullptr;
    if (Succeeded(hr)) hr = CoCreateInstance(clsid, nullptr, IDispatch::iid, &pv);
    if (Failed(hr)) {
        // Taken even when the caller wants no description, so the text does not linger as the
        // stored error.
        std::string why = TakeErrorInfo(hr);
        if (description) *description = std::move(why);
        return hr;
    }
    *out = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(pv));
    // Removes any text left in the caller's string by an earlier failure.
    if (description) description->clear();
    return S_OK;
}

void CoFreeUnusedLibraries() { detail::FreeUnusedServerLibraries(); }

}  // namespace com
