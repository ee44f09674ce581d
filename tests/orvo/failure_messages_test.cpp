// What a user reads when a command cannot use a file: the file's name and what is wrong with
// it in words, for every command that takes a picture, and never a bare status code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "../imaging/test_pictures.h"
#include "backend/backend.h"
#include "bench.h"
#include "common/host_start.h"
#include "panorama/tour_report.h"
#include "snapshot.h"
#include "view/viewer_host.h"

namespace orvo {
namespace {

using imaging::test::TempDir;

// The commands, each run on one file; each returns its exit status and says on `err`.
struct Command {
    const char* name;
    int (*run)(const std::string& file, const std::string& folder, std::ostream& err);
};

int Snapshot(const std::string& file, const std::string& folder, std::ostream& err) {
    SnapshotOptions o;
    o.picture = file;
    o.output = folder + "/out.png";
    o.width = 64;
    o.height = 48;
    return RunSnapshot(o, err);
}

int Bench(const std::string& file, const std::string&, std::ostream& err) {
    BenchOptions o;
    o.texture = file;
    o.width = 64;
    o.height = 48;
    o.frames = 2;
    std::ostringstream out;
    const int status = RunBench(o, out, err);
    backend::Install(nullptr);
    return status;
}

int View(const std::string& file, const std::string&, std::ostream& err) {
    ViewOptions o;
    o.file = file;
    o.backend = "headless";
    o.frames = 2;
    std::ostringstream out;
    return RunView(o, out, err);
}

int TourReport(const std::string& file, const std::string&, std::ostream& err) {
    std::ostringstream out;
    return RunTourReport(file, out, err);
}

const Command kCommands[] = {
    {"snapshot", Snapshot}, {"bench", Bench}, {"view", View}, {"tour", TourReport}};

class FailureMessages : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORVO_REGISTRY", dir.File("registry").c_str(), 1);
        KeepControlLibraryRegistered();
    }
    void TearDown() override { backend::Install(nullptr); }

    // Runs every command on `file`: each fails, naming the file and `reason`, with no status
    // and no name of the member that raised the failure ("DirectDraw7.CreateSurface: ").
    void ExpectWorded(const std::string& file, const std::string& reason) {
        static const std::regex status("0x[0-9A-Fa-f]{8}");
        static const std::regex raiser("[A-Z][A-Za-z0-9]*\\.[A-Z][A-Za-z0-9]*: ");
        for (const Command& c : kCommands) {
            std::ostringstream err;
            EXPECT_NE(c.run(file, dir.path(), err), 0) << c.name << " " << file;
            const std::string said = err.str();
            EXPECT_NE(said.find(file), std::string::npos) << c.name << ": " << said;
            EXPECT_NE(said.find(reason), std::string::npos) << c.name << ": " << said;
            EXPECT_FALSE(std::regex_search(said, status)) << c.name << ": " << said;
            EXPECT_FALSE(std::regex_search(said, raiser)) << c.name << ": " << said;
        }
    }

    TempDir dir;
};

TEST_F(FailureMessages, EachCommandNamesTheFileAndWhatIsWrong) {
    const std::string fixtures = ORVO_IMAGING_FIXTURES;
    imaging::test::WriteBytes(dir.File("empty.png"), {});
    imaging::test::WriteBytes(dir.File("words.jpg"), {'h', 'e', 'l', 'l', 'o'});
    std::filesystem::create_directory(dir.File("folder.png"));
    struct Case {
        std::string file, reason;
    };
    const Case cases[] = {
        {fixtures + "/truncated.jpg", "truncated JPEG data"},
        {fixtures + "/truncated.png", "truncated PNG data"},
        {dir.File("absent.jpg"), "file not found"},
        {dir.File("folder.png"), "is a directory"},
        {dir.File("empty.png"), "empty picture file"},
        {dir.File("words.jpg"), "not a picture file"},
    };
    for (const Case& c : cases) ExpectWorded(c.file, c.reason);
}

TEST_F(FailureMessages, AnUnreadableFileIsSaidToBeSo) {
    const std::string file = dir.File("locked.png");
    imaging::test::WriteBytes(file, {0x89, 'P', 'N', 'G'});
    ::chmod(file.c_str(), 0);
    if (::access(file.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads any file";
    ExpectWorded(file, "permission denied");
}

// A registry that cannot be read stops the commands that create the viewer; they say why in
// words.
TEST_F(FailureMessages, ABrokenRegistryIsWorded) {
    std::filesystem::create_directory(dir.File("not-a-registry"));
    ::setenv("ORVO_REGISTRY", dir.File("not-a-registry").c_str(), 1);
    const std::string picture = ORVO_EXAMPLES "/panorama.png";
    for (const Command& c : {kCommands[0], kCommands[1]}) {
        std::ostringstream err;
        EXPECT_NE(c.run(picture, dir.path(), err), 0) << c.name;
        EXPECT_NE(err.str().find("Could not read the registry file"), std::string::npos)
            << c.name << ": " << err.str();
        EXPECT_FALSE(std::regex_search(err.str(), std::regex("0x[0-9A-Fa-f]{8}")))
            << c.name << ": " << err.str();
    }
}

}  // namespace
}  // namespace orvo
