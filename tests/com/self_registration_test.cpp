/*
 * Registers and unregisters a small made-up type library in a registry file private to each test,
 * then checks which file ModulePath finds for an address. TempRegistry has to come first in a
 * test, because it redirects ORVO_REGISTRY before the registry is used. Results are read back as a
 * parsed tree where single keys matter, and as the file's raw bytes where nothing may have
 * changed.
 */
#include "com/server/self_registration.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "com/core/error.h"
#include "com/registry/registry.h"
#include "temp_registry.h"

using namespace com;

namespace {

const InterfaceInfo kViewer{"_Viewer",
                            IID{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}},
                            TYPEFLAG_FDUAL,
                            {}};
// Absent from the library's interface list and named only as Viewer's event interface, so finding
// its key shows that registration also follows the classes. Its IID differs from kViewer's in the
// last byte alone.
const InterfaceInfo kViewerEvents{"__Viewer",
                                  IID{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}},
                                  TYPEFLAG_FDISPATCHABLE,
                                  {}};
constexpr CLSID kViewerClsid{0xAAAA0001, 0xBBBB, 0xCCCC, {1, 1, 1, 1, 1, 1, 1, 1}};
constexpr CLSID kHelperClsid{0xAAAA0002, 0xBBBB, 0xCCCC, {2, 2, 2, 2, 2, 2, 2, 2}};
constexpr GUID kLibId{0xAAAA0000, 0xBBBB, 0xCCCC, {0, 0, 0, 0, 0, 0, 0, 0}};
// The space checks that the path is stored whole and unquoted; its folder, /opt/orvo, is the
// expected HELPDIR.
const std::string kPath = "/opt/orvo/Viewer Lib.ocx";

// Returns a fresh value each time, so a test may spoil its own copy. Viewer fills in every
// optional part, while Helper has no ProgID, no interfaces and bitmap 0, which covers the branches
// that write less.
TypeLibInfo Library() {
    return TypeLibInfo{"ViewerLib",
                       kLibId,
                       1,
                       0,
                       {&kViewer},
                       {{"Viewer", kViewerClsid, "ViewerLib.Viewer", &kViewer, &kViewerEvents,
                         0x00020191, 30001},
                        {"Helper", kHelperClsid, "", nullptr, nullptr, 0x00020591, 0}}};
}

// The rest must bring its own leading backslash: "TypeLib", kLibId and "\\1.0" give
// TypeLib\{...}\1.0.
std::string Key(const std::string& prefix, const GUID& g, const std::string& rest = "") {
    return prefix + "\\" + g.ToString() + rest;
}

TEST(SelfRegistration, WritesTheTypeLibraryInterfacesAndClasses) {
    TempRegistry reg;
    ASSERT_EQ(RegisterTypeLibrary(Library(), kPath), S_OK);
    const RegistryTree t = Registry().Read();
    const std::string lib = kLibId.ToString();
    const std::string viewer = Key("CLSID", kViewerClsid);
    struct Expect {
        std::string key, name, value;
    };
    // An empty name means the key's default value. The status flags are stored as decimal text:
    // 0x00020191 is expected as 131473, and Helper's 0x00020591 as 132497.
    const Expect strings[] = {
        {Key("TypeLib", kLibId, "\\1.0"), "", "ViewerLib"},
        {Key("TypeLib", kLibId, "\\1.0\\0\\win32"), "", kPath},
        {Key("TypeLib", kLibId, "\\1.0\\FLAGS"), "", "0"},
        {Key("TypeLib", kLibId, "\\1.0\\HELPDIR"), "", "/opt/orvo"},
        {Key("Interface", kViewer.iid), "", "_Viewer"},
        {Key("Interface", kViewer.iid, "\\ProxyStubClsid32"), "",
         "{00020424-0000-0000-C000-000000000046}"},
        {Key("Interface", kViewer.iid, "\\TypeLib"), "", lib},
        {Key("Interface", kViewer.iid, "\\TypeLib"), "Version", "1.0"},
        {Key("Interface", kViewerEvents.iid), "", "__Viewer"},  // the class's event interface
        {viewer, "", "Viewer"},
        {viewer + "\\InprocServer32", "", kPath},
        {viewer + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {viewer + "\\ProgID", "", "ViewerLib.Viewer"},
        {viewer + "\\VersionIndependentProgID", "", "ViewerLib.Viewer"},
        {viewer + "\\MiscStatus", "", "0"},
        {viewer + "\\MiscStatus\\1", "", "131473"},
        {viewer + "\\ToolboxBitmap32", "", kPath + ", 30001"},
        {viewer + "\\TypeLib", "", lib},
        {viewer + "\\Version", "", "1.0"},
        {"ViewerLib.Viewer", "", "Viewer"},
        {"ViewerLib.Viewer\\CLSID", "", kViewerClsid.ToString()},
        {Key("CLSID", kHelperClsid, "\\MiscStatus\\1"), "", "132497"},
    };
    for (const Expect& e : strings)
        EXPECT_EQ(t.GetString(e.key, e.name), e.value) << e.key << " " << e.name;
    // For these keys only their presence is checked, not a value.
    for (const std::string& k :
         {viewer + "\\Control", viewer + "\\Programmable",
          viewer + "\\Implemented Categories\\{40FC6ED4-2438-11CF-A3DB-080036F12502}"})
        EXPECT_TRUE(t.Exists(k)) << k;
    // A class without ProgID or bitmap gets neither.
    EXPECT_FALSE(t.Exists(Key("CLSID", kHelperClsid, "\\ProgID")));
    EXPECT_FALSE(t.Exists(Key("CLSID", kHelperClsid, "\\ToolboxBitmap32")));
    // The whole list is compared, so a stray key at the root fails the test too.
    EXPECT_EQ(t.EnumKeys(""), (std::vector<std::string>{"CLSID", "Interface", "TypeLib", "ViewerLib.Viewer"}));
}

// Compares the file byte for byte, which also catches leftover empty parent keys that a check of
// single values would miss.
TEST(SelfRegistration, UnregisterRestoresTheRegistryExactly) {
    TempRegistry reg;
    Registry r;
    // Other software's keys, some beside the library's own.
    r.SetValue("CLSID\\{00000000-1111-2222-3333-444444444444}\\InprocServer32", "",
               std::string("/other.so"));
    r.SetValue("Interface\\{00000000-1111-2222-3333-555555555555}", "", std::string("IOther"));
    r.SetValue("Other.ProgID\\CLSID", "", std::string("{00000000-1111-2222-3333-444444444444}"));
    // Shares the library's own GUID key, so unregistering version 1.0 must not delete that parent.
    r.SetValue(Key("TypeLib", kLibId, "\\2.0"), "", std::string("ViewerLib, a later version"));
    const auto before = reg.Text();

    ASSERT_EQ(RegisterTypeLibrary(Library(), kPath), S_OK);
    // Without this, a registration that did nothing would pass the comparison below.
    ASSERT_NE(reg.Text(), before);
    ASSERT_EQ(RegisterTypeLibrary(Library(), kPath), S_OK);  // twice is the same as once
    ASSERT_EQ(UnregisterTypeLibrary(Library(), kPath), S_OK);
    EXPECT_EQ(reg.Text(), before);
    ASSERT_EQ(UnregisterTypeLibrary(Library(), kPath), S_OK);  // nothing left to remove
    EXPECT_EQ(reg.Text(), before);
}

TEST(SelfRegistration, UnregisterLeavesWhatOthersChangedOrAdded) {
    TempRegistry reg;
    ASSERT_EQ(RegisterTypeLibrary(Library(), kPath), S_OK);
    Registry r;
    const std::string other = "{00000000-1111-2222-3333-444444444444}";
    // With its CLSID changed, the ProgID key is expected to survive whole, including the default
    // value "Viewer" that registration wrote.
    r.SetValue("ViewerLib.Viewer\\CLSID", "", other);  // the ProgID now names another class
    // This path no longer equals kPath, which marks the class as belonging to another copy of the
    // library.
    r.SetValue(Key("CLSID", kHelperClsid, "\\InprocServer32"), "", std::string("/elsewhere.so"));
    r.SetValue(Key("CLSID", kViewerClsid), "AppID", std::string("added by others"));
    // A foreign value two levels down keeps both MiscStatus\1 and its parent MiscStatus, while
    // Viewer's other subkeys go.
    r.SetValue(Key("CLSID", kViewerClsid, "\\MiscStatus\\1"), "Note", std::string("added"));

    ASSERT_EQ(UnregisterTypeLibrary(Library(), kPath), S_OK);
    const RegistryTree t = r.Read();
    EXPECT_EQ(t.GetString("ViewerLib.Viewer\\CLSID", ""), other);
    EXPECT_EQ(t.GetString("ViewerLib.Viewer", ""), "Viewer");
    // A copy registered from elsewhere keeps its whole key.
    EXPECT_EQ(t.GetString(Key("CLSID", kHelperClsid, "\\MiscStatus\\1"), ""), "132497");
    // The library's own values go; the foreign ones stay with the keys holding them.
    const std::string viewer = Key("CLSID", kViewerClsid);
    EXPECT_EQ(t.EnumValues(viewer), std::vector<std::string>{"AppID"});
    EXPECT_EQ(t.EnumKeys(viewer), std::vector<std::string>{"MiscStatus"});
    EXPECT_EQ(t.EnumValues(viewer + "\\MiscStatus\\1"), std::vector<std::string>{"Note"});
    // Nothing foreign was put under these two roots, so they must vanish once emptied.
    EXPECT_FALSE(t.Exists("TypeLib"));
    EXPECT_FALSE(t.Exists("Interface"));
}

TEST(SelfRegistration, InvalidInputWritesNothing) {
    TempRegistry reg;
    Registry().SetValue("Before", "", std::string("x"));
    const auto before = reg.Text();
    TypeLibInfo bad = Library();
    // A backslash separates registry keys, so this ProgID would name a nested key. The error text
    // must quote the refused value.
    bad.coclasses[0].progId = "Viewer\\Lib";
    EXPECT_EQ(RegisterTypeLibrary(bad, kPath), E_INVALIDARG);
    EXPECT_NE(TakeErrorInfo(E_INVALIDARG).find("Viewer\\Lib"), std::string::npos);
    EXPECT_EQ(RegisterTypeLibrary(Library(), ""), E_INVALIDARG);
    EXPECT_EQ(reg.Text(), before);

    // An unreadable file must be reported and left as it is; starting afresh from an empty
    // registry would wipe what it held.
    reg.Write("not a registry");
    EXPECT_EQ(RegisterTypeLibrary(Library(), kPath), REGDB_E_READREGDB);
    EXPECT_EQ(UnregisterTypeLibrary(Library(), kPath), REGDB_E_READREGDB);
    EXPECT_EQ(reg.Text(), "not a registry");
}

// Only its address is used: it lies in the test executable, unlike RegisterTypeLibrary.
int FunctionInThisProgram() { return 1; }

TEST(ModulePath, FindsTheFileHoldingAnAddress) {
    const std::string self = ModulePath(&FunctionInThisProgram);
    EXPECT_TRUE(std::filesystem::path(self).is_absolute());
    // Compares file identity, not spelling, so a symbolic link in either path does no harm.
    EXPECT_TRUE(std::filesystem::equivalent(self, "/proc/self/exe")) << self;
    const std::string library = ModulePath(&RegisterTypeLibrary);
    // Holds only while the tests link the library dynamically; linked statically, the function
    // would lie in the executable.
    EXPECT_EQ(std::filesystem::path(library).filename(), "libplatform_com.so");

    int onTheStack = 0;
    // Neither null nor a stack address lies in a loaded file. The casts give both list elements
    // one type, which the loop needs.
    for (const void* address : {static_cast<const void*>(nullptr), static_cast<const void*>(&onTheStack)}) {
        try {
            ModulePath(address);
            // Reached only if ModulePath returns instead of throwing; the failure is recorded and
            // the loop goes on.
            ADD_FAILURE() << "an address in no library";
        } catch (const Error& e) {
            EXPECT_EQ(e.hr(), E_INVALIDARG);
        }
    }
}

}  // namespace
