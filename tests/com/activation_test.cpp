/*
 * Exercises in-process COM activation end to end against a real shared library: registering it,
 * creating objects by ProgID or CLSID, reporting failures and unloading. The fixture registers the
 * test server in a temporary registry before each of its tests, so CreateObject finds there the
 * path to load. Objects are then driven through late binding, as a script host would do it. Loaded
 * libraries are state of the whole process, so a reference or server lock left behind in one test
 * would keep the library loaded for the unload test at the end.
 */
#include "com/server/activation.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "com/registry/registry.h"
#include "com/server/self_registration.h"
#include "temp_registry.h"
#include "test_server.h"

using namespace com;

namespace {

const std::string kServer = TEST_SERVER_PATH;
// Loads without error but has neither DllGetClassObject nor DllRegisterServer, so failures with it
// come after the load step.
const std::string kNoExports = NO_EXPORTS_PATH;

// Whether the process has the library loaded (without loading it).
bool Loaded(const std::string& path) {
    // With RTLD_NOLOAD a handle comes back only if the library is already resident, but it still
    // counts as a reference. Without the dlclose the check itself would keep the library loaded.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) ::dlclose(h);
    return h != nullptr;
}

void RegisterClassAt(const CLSID& clsid, const std::string& library) {
    Registry().SetValue("CLSID\\" + clsid.ToString() + "\\InprocServer32", "", library);
}

class Activation : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_EQ(RegisterServer(kServer, &why), S_OK) << why;
    }
    // Constructed with the fixture, before SetUp runs, so the registration there already goes to
    // this test's own registry.
    TempRegistry reg_;
};

TEST_F(Activation, TheServerRegistersItselfUnderItsOwnPath) {
    const auto path = Registry().GetString(
        "CLSID\\" + test_server::kCounterClsid.ToString() + "\\InprocServer32", "");
    ASSERT_TRUE(path);
    EXPECT_TRUE(std::filesystem::path(*path).is_absolute());
    // Compares the files rather than the spelling, as one file can have several absolute paths.
    EXPECT_TRUE(std::filesystem::equivalent(*path, kServer)) << *path;
    EXPECT_EQ(Registry().GetString("OrvoTest.Counter\\CLSID", ""),
              test_server::kCounterClsid.ToString());
}

TEST_F(Activation, CreatesByProgIdAndByClsidAndCallsByNameAndId) {
    ComPtr<IDispatch> counter;
    std::string why;
    ASSERT_EQ(CreateObject("OrvoTest.Counter", &counter, &why), S_OK) << why;
    ASSERT_TRUE(counter);
    const Variant object(counter);
    late::Put(object, "value", Variant(std::int32_t{40}));
    // The two arguments arrive as a 16-bit integer and a string and are converted: 40 + 1 + 1 =
    // 42. The sum is also stored, so the next line reads 42 by id, and adding -2.0 then gives 40.
    EXPECT_EQ(late::Call(object, "ADD", {Variant(std::int16_t{1}), Variant("1")}).ToI4(), 42);
    EXPECT_EQ(late::GetById(object, test_server::kValue).ToI4(), 42);
    EXPECT_EQ(late::GetById(object, test_server::kAdd, {Variant(-2.0)}).ToI4(), 40);

    // By CLSID text, in any case: a separate object with its own state.
    std::string text = test_server::kCounterClsid.ToString();
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ComPtr<IDispatch> second;
    ASSERT_EQ(CreateObject(text, &second, &why), S_OK) << why;
    EXPECT_NE(second.get(), counter.get());
    // The first counter stands at 40 by now, so 0 here shows that the state is per object.
    EXPECT_EQ(late::Get(Variant(second), "Value").ToI4(), 0);

    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID("orvotest.counter", &clsid), S_OK);
    EXPECT_EQ(clsid, test_server::kCounterClsid);
}

TEST_F(Activation, CoCreateInstanceChecksItsArguments) {
    // Starts non-null so that the check below proves a failed call clears the result.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(test_server::kCounterClsid, nullptr, IID{0x1, 2, 3, {}}, &out),
              E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ComPtr<IDispatch> outer;
    ASSERT_EQ(CreateObject("OrvoTest.Counter", &outer), S_OK);
    EXPECT_EQ(CoCreateInstance(test_server::kCounterClsid, outer.get(), IUnknown::iid, &out),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(test_server::kCounterClsid, nullptr, IUnknown::iid, nullptr),
              E_POINTER);
    ASSERT_EQ(CoCreateInstance(test_server::kCounterClsid, nullptr, IUnknown::iid, &out), S_OK);
    // Takes over the reference the call returned, and the temporary releases it at once. A leaked
    // one would keep the server loaded.
    ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(out));
}

TEST_F(Activation, FailuresSayWhatWentWrong) {
    const CLSID missingLibrary{0x7E57AB00, 0x0100, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
    const CLSID notALibrary{0x7E57AB00, 0x0101, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
    const CLSID noExports{0x7E57AB00, 0x0102, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};
    const CLSID notServed{0x7E57AB00, 0x0103, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 4}};
    const CLSID unregistered{0x7E57AB00, 0x0104, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 5}};
    const std::string missing = (reg_.folder() / "gone.ocx").string();
    const std::string text = (reg_.folder() / "text.ocx").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything tries to load it.
    std::ofstream(text) << "not a shared library";
    RegisterClassAt(missingLibrary, missing);
    RegisterClassAt(notALibrary, text);
    RegisterClassAt(noExports, kNoExports);
    // The server loads and has its entry point but does not know this CLSID, so the refusal comes
    // from the server itself.
    RegisterClassAt(notServed, kServer);
    Registry().SetValue("Orvo.BadClsid\\CLSID", "", std::string("{not a guid}"));

    struct Case {
        std::string name;
        HRESULT hr;
        std::vector<std::string> said;  // parts of the description
    };
    // An empty list of parts still requires some description, only its wording is left open.
    const Case cases[] = {
        {"OrvoTest.Nothing", CO_E_CLASSSTRING, {"OrvoTest.Nothing"}},
        {"", CO_E_CLASSSTRING, {}},
        {"Orvo\\Test", CO_E_CLASSSTRING, {}},
        {"Orvo.BadClsid", CO_E_CLASSSTRING, {"Orvo.BadClsid"}},
        {"{not-a-guid}", CO_E_CLASSSTRING, {}},
        {unregistered.ToString(), REGDB_E_CLASSNOTREG, {unregistered.ToString()}},
        {missingLibrary.ToString(), CO_E_DLLNOTFOUND, {missing, "No such file"}},
        {notALibrary.ToString(), CO_E_DLLNOTFOUND, {text}},
        {noExports.ToString(), CO_E_ERRORINDLL, {kNoExports, "DllGetClassObject"}},
        {notServed.ToString(), CLASS_E_CLASSNOTAVAILABLE, {}},
        {"OrvoTest.Broken", E_ACCESSDENIED, {"The broken class refuses"}},
    };
    for (const Case& c : cases) {
        ComPtr<IDispatch> object;
        // Fresh for each case, so text left from an earlier failure cannot satisfy the checks.
        std::string why;
        EXPECT_EQ(CreateObject(c.name, &object, &why), c.hr) << c.name;
        EXPECT_FALSE(object);
        EXPECT_FALSE(why.empty()) << c.name;
        for (const std::string& part : c.said)
            EXPECT_NE(why.find(part), std::string::npos) << c.name << ": " << why;
    }
}

TEST_F(Activation, RegisterServerNeedsALoadableLibraryWithTheEntryPoint) {
    std::string why;
    EXPECT_EQ(RegisterServer(kNoExports, &why), CO_E_ERRORINDLL);
    EXPECT_NE(why.find("DllRegisterServer"), std::string::npos) << why;
    EXPECT_EQ(UnregisterServer((reg_.folder() / "gone.ocx").string(), &why), CO_E_DLLNOTFOUND);
    EXPECT_NE(why.find("gone.ocx"), std::string::npos) << why;
}

TEST_F(Activation, DamagedRegistryFailsActivationAndStaysUntouched) {
    // Breaks off inside a key name. It replaces the good registration SetUp wrote, so the ProgID
    // is lost to damage, not absent, and the error must say so.
    const std::string damaged = "ORVO REGISTRY 1\n[CLSID\\{";
    reg_.Write(damaged);
    ComPtr<IDispatch> object;
    std::string why;
    EXPECT_EQ(CreateObject("OrvoTest.Counter", &object, &why), REGDB_E_READREGDB);
    EXPECT_NE(why.find(reg_.path()), std::string::npos) << why;
    EXPECT_EQ(CreateObject(test_server::kCounterClsid.ToString(), &object), REGDB_E_READREGDB);
    EXPECT_EQ(RegisterServer(kServer, &why), REGDB_E_READREGDB);
    EXPECT_EQ(UnregisterServer(kServer), REGDB_E_READREGDB);
    // Registering and unregistering would normally rewrite the registry. After a failed read they
    // must leave it byte for byte as it was.
    EXPECT_EQ(reg_.Text(), damaged);
}

// Does not use the fixture, whose SetUp would have registered the server before the snapshot is
// taken.
TEST(ServerRegistration, UnregisterServerRemovesExactlyWhatRegisterServerWrote) {
    TempRegistry reg;
    Registry r;
    // Neighbours under the same CLSID key and with the same ProgID prefix, which a removal that
    // reaches too far would take along.
    r.SetValue("CLSID\\{00000000-1111-2222-3333-444444444444}", "", std::string("Other"));
    r.SetValue("OrvoTest.Other\\CLSID", "", std::string("{00000000-1111-2222-3333-444444444444}"));
    const auto before = reg.Text();
    std::string why;
    ASSERT_EQ(RegisterServer(kServer, &why), S_OK) << why;
    EXPECT_NE(reg.Text(), before);
    ASSERT_EQ(UnregisterServer(kServer, &why), S_OK) << why;
    EXPECT_EQ(reg.Text(), before);
    ComPtr<IDispatch> object;
    EXPECT_EQ(CreateObject("OrvoTest.Counter", &object), CO_E_CLASSSTRING);
}

TEST_F(Activation, UnusedLibrariesUnloadOnlyWhenNothingHoldsThem) {
    ComPtr<IDispatch> counter;
    ASSERT_EQ(CreateObject("OrvoTest.Counter", &counter), S_OK);
    CoFreeUnusedLibraries();
    ASSERT_TRUE(Loaded(kServer));  // a live object holds it
    // Calling into the object shows that its code is still mapped: 0 + 5 = 5.
    EXPECT_EQ(late::Call(Variant(counter), "Add", {Variant(std::int32_t{5})}).ToI4(), 5);
    counter = nullptr;

    // A server lock holds it past the factory's release.
    void* pv = nullptr;
    ASSERT_EQ(CoGetClassObject(test_server::kCounterClsid, IClassFactory::iid, &pv), S_OK);
    auto factory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(pv));
    ASSERT_EQ(factory->LockServer(true), S_OK);
    // From here no object or factory pointer is held, so the lock alone must keep the library
    // loaded.
    factory = nullptr;
    CoFreeUnusedLibraries();
    ASSERT_TRUE(Loaded(kServer));
    ASSERT_EQ(CoGetClassObject(test_server::kCounterClsid, IClassFactory::iid, &pv), S_OK);
    factory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(pv));
    // The lock was taken through a factory pointer since released, yet it is undone through a
    // newly fetched one: the count belongs to the server, not to the pointer.
    EXPECT_EQ(factory->LockServer(false), S_OK);
    EXPECT_EQ(factory->LockServer(false), E_UNEXPECTED);  // more unlocks than locks
    // Dropped before the unload, since a later Release would call into code no longer mapped.
    factory = nullptr;

    CoFreeUnusedLibraries();
    EXPECT_FALSE(Loaded(kServer));
    // The next activation loads it again.
    ASSERT_EQ(CreateObject("OrvoTest.Counter", &counter), S_OK);
    // A new object counts from 0 again, so the result is 2.
    EXPECT_EQ(late::Call(Variant(counter), "Add", {Variant(std::int32_t{2})}).ToI4(), 2);
    EXPECT_TRUE(Loaded(kServer));
}

}  // namespace
