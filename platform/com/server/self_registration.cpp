// The registry entries of a type library and its classes: writing them, and removing exactly
// them again.
#include "com/server/self_registration.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>

#include "com/core/error.h"
#include "com/registry/registry.h"

namespace com {

namespace {

// One value (or, without a name, just the key) that registration writes.
struct Entry {
    std::string key;
    std::optional<std::string> name;  // nullopt: the key alone
    std::string value;
};

// Entries under one root key, which stays this library's while `ownerKey`'s default value
// still says so.
struct Group {
    // The owner value decides alone for the whole group. Groups that hang on a path are compared
    // exactly; groups that hang on a LIBID or CLSID are compared as GUIDs, so another spelling of
    // the same GUID still counts as ours.
    Group(std::string key, std::string value, bool isGuid)
        : ownerKey(std::move(key)), ownerValue(std::move(value)), ownerIsGuid(isGuid) {}

    std::string ownerKey;
    std::string ownerValue;
    bool ownerIsGuid;  // compare as GUIDs (any case), else exactly
    std::vector<Entry> entries;

    void Key(std::string key) { entries.push_back({std::move(key), std::nullopt, {}}); }
    void Value(std::string key, std::string name, std::string value) {
        entries.push_back({std::move(key), std::move(name), std::move(value)});
    }
    // The empty name stands for the key's default value, which is not the same as an entry with no
    // name at all.
    void Default(std::string key, std::string value) {
        Value(std::move(key), "", std::move(value));
    }
};

// Both parts are written in hexadecimal, so version 1.10 gives "1.a". The same text names the
// TypeLib version key and fills the Version values, which therefore agree.
std::string VersionText(const TypeLibInfo& lib) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x.%x", unsigned{lib.majorVersion}, unsigned{lib.minorVersion});
    return buf;
}

// Needs a non-empty text, since it looks at the first character; Plan calls it only for such. A
// backslash would split the name into subkeys, and a leading brace would make it look like CLSID
// text. The cast keeps bytes from 0x80 up from comparing as negative and being taken for control
// characters.
void CheckProgId(const std::string& progId) {
    const bool bad = progId.size() > 255 || progId.find('\\') != std::string::npos ||
                     progId.front() == '{' ||
                     std::any_of(progId.begin(), progId.end(), [](char c) {
                         return static_cast<unsigned char>(c) < 0x20 || c == ' ';
                     });
    if (bad) Raise(E_INVALIDARG, "Invalid ProgID \"" + progId + "\"");
}

// Works out every entry without touching the registry. Registering and unregistering both start
// from this plan, so an entry added here is written by the one and removed by the other with no
// further change.
std::vector<Group> Plan(const TypeLibInfo& lib, const std::string& path) {
    if (path.empty()) Raise(E_INVALIDARG, "The library path is empty");
    const std::string libid = lib.libid.ToString();
    const std::string version = VersionText(lib);
    std::vector<Group> groups;

    {
        Group g("TypeLib\\" + libid + "\\" + version + "\\0\\win32", path, false);
        const std::string root = "TypeLib\\" + libid + "\\" + version;
        g.Default(root, lib.name);
        g.Default(root + "\\FLAGS", "0");
        g.Default(root + "\\0\\win32", path);
        g.Default(root + "\\HELPDIR", std::filesystem::path(path).parent_path().string());
        groups.push_back(std::move(g));
    }

    // A copy, so that the classes' own interfaces can be appended without changing the caller's
    // list. The additions may be null or already listed, which the loop below sorts out.
    std::vector<const InterfaceInfo*> interfaces = lib.interfaces;
    for (const CoClassInfo& c : lib.coclasses)
        for (const InterfaceInfo* i : {c.defaultInterface, c.eventInterface}) interfaces.push_back(i);
    std::set<GUID> seen;
    for (const InterfaceInfo* i : interfaces) {
        // The first mention of an IID wins. An interface listed by the library and also the
        // default of two classes still gets one group.
        if (!i || !seen.insert(i->iid).second) continue;
        const std::string root = "Interface\\" + i->iid.ToString();
        Group g(root + "\\TypeLib", libid, true);
        g.Default(root, i->name);
        g.Default(root + "\\ProxyStubClsid32", CLSID_PSOAInterface.ToString());
        g.Default(root + "\\TypeLib", libid);
        g.Value(root + "\\TypeLib", "Version", version);
        groups.push_back(std::move(g));
    }

    for (const CoClassInfo& c : lib.coclasses) {
        const std::string clsid = c.clsid.ToString();
        const std::string root = "CLSID\\" + clsid;
        Group g(root + "\\InprocServer32", path, false);
        g.Default(root, c.name);
        g.Default(root + "\\InprocServer32", path);
        g.Value(root + "\\InprocServer32", "ThreadingModel", "Apartment");
        if (!c.progId.empty()) {
            CheckProgId(c.progId);
            g.Default(root + "\\ProgID", c.progId);
            g.Default(root + "\\VersionIndependentProgID", c.progId);
        }
        g.Key(root + "\\Control");
        g.Key(root + "\\Programmable");
        g.Default(root + "\\MiscStatus", "0");
        g.Default(root + "\\MiscStatus\\1", std::to_string(c.miscStatus));
        if (c.toolboxBitmap != 0)
            g.Default(root + "\\ToolboxBitmap32", path + ", " + std::to_string(c.toolboxBitmap));
        g.Default(root + "\\TypeLib", libid);
        g.Default(root + "\\Version", version);
        g.Key(root + "\\Implemented Categories\\" + CATID_Control.ToString());
        g.Key(root + "\\Implemented Categories\\" + CATID_Programmable.ToString());
        groups.push_back(std::move(g));

        if (!c.progId.empty()) {
            // The ProgID sits under a root key of its own, so it needs its own owner test: another
            // class may have taken the name over while the CLSID key is still ours.
            Group p(c.progId + "\\CLSID", clsid, true);
            p.Default(c.progId, c.name);
            p.Default(c.progId + "\\CLSID", clsid);
            groups.push_back(std::move(p));
        }
    }
    return groups;
}

// A missing owner value means not owned, so a group whose owner value has been removed is left
// alone. Text that does not parse as a GUID is likewise never a match for a GUID group.
bool Owned(const RegistryTree& tree, const Group& g) {
    const std::optional<std::string> current = tree.GetString(g.ownerKey, "");
    if (!current) return false;
    if (!g.ownerIsGuid) return *current == g.ownerValue;
    const std::optional<GUID> a = GUID::Parse(*current), b = GUID::Parse(g.ownerValue);
    return a && b && *a == *b;
}

// Counts the backslashes: "CLSID" is 0 deep, and a key two levels below it is 2.
std::size_t Depth(const std::string& key) { return std::size_t(std::count(key.begin(), key.end(), '\\')); }

// Deletes the group's values first, then those of its keys that are left with neither values nor
// subkeys. Another program's value under one of these keys therefore keeps that key and its
// parents.
void Remove(RegistryTree& tree, const Group& g) {
    std::set<std::string> keys;
    for (const Entry& e : g.entries) {
        if (e.name) tree.DeleteValue(e.key, *e.name);
        // The key and its parents, to remove where they are left empty.
        for (std::string k = e.key;;) {
            // An entry at "A\B\C" puts "A\B\C", "A\B" and "A" into the set; keys shared by several
            // entries are kept once.
            keys.insert(k);
            const std::size_t cut = k.rfind('\\');
            if (cut == std::string::npos) break;
            k.resize(cut);
        }
    }
    std::vector<std::string> deepestFirst(keys.begin(), keys.end());
    // Children have to go before their parents: a parent tested while its child still exists would
    // not be empty and would stay behind.
    std::stable_sort(deepestFirst.begin(), deepestFirst.end(),
                     [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
    // The key may already be gone, so its existence is tested before its contents are listed.
    for (const std::string& k : deepestFirst)
        if (tree.Exists(k) && tree.EnumKeys(k).empty() && tree.EnumValues(k).empty())
            tree.DeleteKey(k);
}

// Turns exceptions into a status for callers that expect an HRESULT. Memory failure records no
// description, and exception types other than these two pass through to the caller.
template <class F>
HRESULT Recorded(F&& body) {
    try {
        body();
        return S_OK;
    } catch (const Error& e) {
        SetErrorInfo(e.hr(), e.description());
        return e.hr();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

HRESULT RegisterTypeLibrary(const TypeLibInfo& library, const std::string& libraryPath) {
    return Recorded([&] {
        // Planning comes before the edit, so an empty path or a bad ProgID fails before the
        // registry edit starts.
        const std::vector<Group> groups = Plan(library, libraryPath);
        // Existing values are overwritten, which also moves ownership. If /a/x.so is registered
        // and then /b/x.so with the same library information, InprocServer32 names /b/x.so, and
        // unregistering with /a/x.so leaves the CLSID and TypeLib groups in place.
        Registry().Edit([&](RegistryTree& tree) {
            for (const Group& g : groups)
                for (const Entry& e : g.entries) {
                    if (e.name)
                        tree.SetValue(e.key, *e.name, e.value);
                    else
                        tree.CreateKey(e.key);
                }
        });
    });
}

HRESULT UnregisterTypeLibrary(const TypeLibInfo& library, const std::string& libraryPath) {
    return Recorded([&] {
        const std::vector<Group> groups = Plan(library, libraryPath);
        Registry().Edit([&](RegistryTree& tree) {
            // Ownership is judged before anything is removed: a ProgID's owner is its class.
            std::vector<const Group*> owned;
            // The pointers refer into `groups`, which must stay unchanged until the removal is
            // done.
            for (const Group& g : groups)
                if (Owned(tree, g)) owned.push_back(&g);
            for (const Group* g : owned) Remove(tree, *g);
        });
    });
}

}  // namespace com
