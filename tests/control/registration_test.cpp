// The control library registers both classes with their fixed identity, is created by ProgID
// through the registry, its class factory and the class's interfaces, and unregisters
// exactly what it wrote.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "com/registry/registry.h"
#include "com/server/activation.h"
#include "com/server/self_registration.h"
#include "control/server/identity.h"
#include "control/viewer/main_control_interface.h"
#include "viewer_fixture.h"

namespace orvo::testing {
namespace {

// Checks the control library from outside, against a registry and a backend of the test's own.
// SetUp makes a folder named after the process id, points ORVO_REGISTRY at a file in it, finds the
// library next to the running executable and installs the headless backend, all before a test
// creates an object. One test loads the library directly and calls its version function; the other
// registers it, creates both classes by ProgID and unregisters it. TearDown drops the variable and
// deletes the folder.
class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("orvo-registration-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        registryFile = (folder / "registry").string();
        ::setenv("ORVO_REGISTRY", registryFile.c_str(), 1);
        // The library is built beside the tests.
        library = (std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                   kLibraryFileName).string();
        // A created control sites itself on windows and the screen.
        backend::Install(std::make_unique<backend::Headless>());
    }
    void TearDown() override {
        ::unsetenv("ORVO_REGISTRY");
        // Both tests can run in one process and so get the same folder name; deleting the registry
        // file with the folder keeps one test's keys out of the next.
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::string registryFile, library;
};

TEST_F(RegistrationTest, LibraryReportsItsFileVersion) {
    // RTLD_NOW resolves the library's undefined functions here, so an unresolved one fails with
    // the dlerror text instead of at a later call.
    void* library_handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_handle, nullptr) << ::dlerror();
    using GetVersion = com::HRESULT (*)(DLLVERSIONINFO*);
    auto get = reinterpret_cast<GetVersion>(::dlsym(library_handle, "DllGetVersion"));
    ASSERT_NE(get, nullptr);
    DLLVERSIONINFO info;
    ASSERT_EQ(get(&info), com::S_OK);
    EXPECT_EQ(info.dwMajorVersion, 1u);
    EXPECT_EQ(info.dwMinorVersion, 6u);
    // Three bytes cannot hold even the four-byte cbSize field, so the size must be rejected
    // although the pointer is valid.
    info.cbSize = 3;
    EXPECT_EQ(get(&info), com::E_INVALIDARG);
    EXPECT_EQ(get(nullptr), com::E_INVALIDARG);
    ::dlclose(library_handle);
}

TEST_F(RegistrationTest, RegistersBothClassesAndUnregistersExactlyThat) {
    com::Registry registry(registryFile);
    // An entry of another owner makes the starting tree non-empty. An unregistration that wiped
    // the whole registry would then fail the final comparison.
    registry.SetValue("SomeoneElse.Thing\\CLSID", "", std::string("{00000000-0000-0000-0000-000000000001}"));
    const com::RegistryTree before = registry.Read();

    std::string why;
    ASSERT_EQ(com::RegisterServer(library, &why), com::S_OK) << why;
    const std::string viewer = "CLSID\\" + CLSID_MainControl_ID6.ToString();
    const std::string monitor = "CLSID\\" + CLSID_EventMonitor_ID6.ToString();
    EXPECT_EQ(registry.GetString(viewer + "\\InprocServer32", ""), library);
    EXPECT_EQ(registry.GetString(viewer + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(registry.GetString(monitor + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(registry.GetString(viewer + "\\ProgID", ""), kProgID_MainControl);
    // The flags are stored as decimal text: 0x00020191 is expected as "131473", and the monitor's
    // 0x00020591 as "132497".
    EXPECT_EQ(registry.GetString(viewer + "\\MiscStatus\\1", ""), std::to_string(0x00020191));
    EXPECT_EQ(registry.GetString(monitor + "\\MiscStatus\\1", ""), std::to_string(0x00020591));
    EXPECT_EQ(registry.GetString(viewer + "\\ToolboxBitmap32", ""), library + ", 30001");
    EXPECT_EQ(registry.GetString(monitor + "\\ToolboxBitmap32", ""), library + ", 30000");
    EXPECT_EQ(registry.GetString(std::string(kProgID_EventMonitor) + "\\CLSID", ""),
              CLSID_EventMonitor_ID6.ToString());
    EXPECT_TRUE(registry.Exists("TypeLib\\" + LIBID_OrvoPanoramaControl.ToString() + "\\1.0"));
    EXPECT_TRUE(registry.Exists("Interface\\" + IID__MainControl_ID6.ToString()));

    // ProgID -> registry -> library -> class factory -> instance, answering its interfaces.
    com::ComPtr<com::IDispatch> object;
    ASSERT_EQ(com::CreateObject(kProgID_MainControl, &object, &why), com::S_OK) << why;
    EXPECT_TRUE(object.As<_MainControl_ID6>());
    EXPECT_TRUE(object.As<hosting::IHostedControl>());
    com::DISPID id = 0;
    // The all-lowercase spelling must still find SetCylinderHeight, as names are matched without
    // regard to case.
    EXPECT_EQ(object->GetIDsOfNames("setcylinderheight", &id), com::S_OK);
    EXPECT_EQ(id, dispid::SetCylinderHeight);
    com::ComPtr<com::IDispatch> companion;
    ASSERT_EQ(com::CreateObject(kProgID_EventMonitor, &companion, &why), com::S_OK) << why;
    // The site is closed while the object is still held; then both references are dropped before
    // the library is unregistered.
    object.As<hosting::IHostedControl>()->CloseSite();
    object = nullptr;
    companion = nullptr;

    ASSERT_EQ(com::UnregisterServer(library, &why), com::S_OK) << why;
    // Comparing whole trees catches a key left behind as well as a foreign one removed.
    EXPECT_EQ(registry.Read(), before);
    EXPECT_TRUE(com::Failed(com::CreateObject(kProgID_MainControl, &object, &why)));
}

}  // namespace
}  // namespace orvo::testing
