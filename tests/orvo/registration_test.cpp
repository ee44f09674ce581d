// Keeping the control library registered: registered when missing or registered elsewhere,
// left alone when current.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "com/core/error.h"
#include "com/registry/registry.h"
#include "common/registration.h"

namespace orvo {
namespace {

namespace fs = std::filesystem;

// Gives each test a registry file of its own. The folder's name holds the process id and the
// test's name, so test processes running side by side do not see each other's registrations.
class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("orvo_registration_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, since a leftover registry
        // file would break the tests that expect nothing registered.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ::setenv("ORVO_REGISTRY", (folder_ / "registry").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ORVO_REGISTRY");
        fs::remove_all(folder_);
    }
    fs::path folder_;
};

TEST_F(Registration, RegistersOnceThenFindsItCurrent) {
    const std::string library = ORVO_CONTROL_LIBRARY;
    EXPECT_EQ(RegisteredServerPath(ControlProgIds()[0]), "");
    EXPECT_EQ(EnsureRegistered(library), orvo::Registration::Registered);
    // Paths are compared in canonical form because the registry may hold another spelling of the
    // library's path.
    for (const std::string& id : ControlProgIds())
        EXPECT_EQ(fs::weakly_canonical(RegisteredServerPath(id)), fs::weakly_canonical(library));
    EXPECT_EQ(EnsureRegistered(library), orvo::Registration::AlreadyRegistered);
    // Another spelling of the same file is the same registration.
    const fs::path other = fs::path(library).parent_path() / "." / fs::path(library).filename();
    EXPECT_EQ(EnsureRegistered(other.string()), orvo::Registration::AlreadyRegistered);
}

TEST_F(Registration, RegistersAgainWhenAClassNamesAnotherFile) {
    const std::string library = ORVO_CONTROL_LIBRARY;
    EnsureRegistered(library);
    // Another build's registration of one class.
    const com::Registry registry;
    // The default value of the ProgID's CLSID key leads to the class, whose InprocServer32 key
    // names the file. Only the second class is redirected, so a check of the first one alone would
    // miss it.
    const std::string clsid = *registry.GetString(ControlProgIds()[1] + "\\CLSID", "");
    com::Registry().SetValue("CLSID\\" + clsid + "\\InprocServer32", "", "/elsewhere/lib.ocx");
    EXPECT_EQ(RegisteredServerPath(ControlProgIds()[1]), "/elsewhere/lib.ocx");
    EXPECT_EQ(EnsureRegistered(library), orvo::Registration::Registered);
    EXPECT_EQ(fs::weakly_canonical(RegisteredServerPath(ControlProgIds()[1])),
              fs::weakly_canonical(library));
}

TEST_F(Registration, AMissingLibraryIsReportedAndWritesNothing) {
    EXPECT_EQ(EnsureRegistered((folder_ / "absent.ocx").string()),
              orvo::Registration::LibraryMissing);
    // SetUp makes the folder but no registry file, so a file here could only come from
    // EnsureRegistered.
    EXPECT_FALSE(fs::exists(folder_ / "registry"));
}

TEST_F(Registration, ALibraryThatCannotRegisterIsAnError) {
    // The file exists, so the outcome differs from a missing library: an exception instead of a
    // result.
    const fs::path junk = folder_ / "junk.ocx";
    { std::ofstream(junk) << "not a library"; }
    EXPECT_THROW(EnsureRegistered(junk.string()), com::Error);
}

}  // namespace
}  // namespace orvo
