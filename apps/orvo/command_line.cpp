/*
 * Picks one command from a table and runs it in two steps. Each entry's set-up adds options to its
 * CLI11 subcommand and returns a runner; the parse fills the options and only notes the chosen
 * runner, which is called once the parse has succeeded. An unknown first word is turned away
 * before the parse, and bad arguments end with the status given in the command's entry. The
 * runner's result becomes the exit status.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "bench.h"
#include "common/host_start.h"
#include "common/registration.h"
#include "panorama/tour_report.h"
#include "script/container.h"
#include "snapshot.h"
#include "view/viewer_host.h"

namespace orvo {

namespace {

constexpr const char* kVersion = "1.06";

// A subcommand: its set-up adds its options to `sub`, and the function it returns runs it
// once the line is parsed.
struct CommandEntry {
    const char* name;
    const char* summary;
    // The exit status for bad arguments of this command.
    int badArguments;
    // The outer function is called for every command on each start, the inner one for the chosen
    // command alone, so a set-up should only declare options and leave the work to its runner.
    std::function<std::function<int()>(CLI::App& sub, std::ostream& out, std::ostream& err)> setUp;
};

std::vector<CommandEntry> Commands() {
    return {
        {"view", "the viewer in a window: a tour, a picture, or the demo tour", kExitScriptError,
         [](CLI::App& sub, std::ostream& out, std::ostream& err) -> std::function<int()> {
             // Shared because CLI11 writes into the options during the parse, after this set-up
             // has returned, and the runner reads them later still. The runner's copy of the
             // pointer keeps them alive until then.
             auto options = std::make_shared<ViewOptions>();
             AddViewOptions(sub, *options);
             sub.footer(
                 "Move the mouse to look, left click a hotspot, Escape or right click for the "
                 "menu, Ctrl+Q to quit.");
             return [options, &out, &err] { return RunView(*options, out, err); };
         }},
        {"script", "play a test script, headless (FILE - reads standard input)", kExitFatal,
         [](CLI::App& sub, std::ostream& out, std::ostream& err) -> std::function<int()> {
             auto file = std::make_shared<std::string>();
             sub.add_option("FILE", *file, "the script; - reads standard input")->required();
             sub.footer("See apps/orvo/README.md for the script commands.");
             return [file, &out, &err] { return RunScript(*file, out, err); };
         }},
        {"snapshot", "one headless view of a panorama picture, as a PNG file", kExitScriptError,
         [](CLI::App& sub, std::ostream&, std::ostream& err) -> std::function<int()> {
             auto options = std::make_shared<SnapshotOptions>();
             AddSnapshotOptions(sub, *options);
             return [options, &err] { return RunSnapshot(*options, err); };
         }},
        {"tour", "print a tour (or a scene config) as the viewer understands it, as JSON",
         kExitScriptError,
         [](CLI::App& sub, std::ostream& out, std::ostream& err) -> std::function<int()> {
             auto file = std::make_shared<std::string>();
             sub.add_option("FILE", *file, "the tour (.json), or a single picture")->required();
             return [file, &out, &err] { return RunTourReport(*file, out, err); };
         }},
        {"bench", "the viewer's frames measured, headless; figures as 'name value' lines",
         kExitScriptError,
         [](CLI::App& sub, std::ostream& out, std::ostream& err) -> std::function<int()> {
             auto options = std::make_shared<BenchOptions>();
             AddBenchOptions(sub, *options);
             return [options, &out, &err] { return RunBench(*options, out, err); };
         }},
        {"register", "register the control library beside orvo (DllRegisterServer)",
         kExitScriptError,
         [](CLI::App&, std::ostream& out, std::ostream& err) -> std::function<int()> {
             // The library's path is worked out when the command runs, not each time the table is
             // built.
             return [&out, &err] { return RegisterCommand(LibraryBesideProgram(), out, err); };
         }},
        {"unregister", "unregister the control library beside orvo (DllUnregisterServer)",
         kExitScriptError,
         [](CLI::App&, std::ostream& out, std::ostream& err) -> std::function<int()> {
             return [&out, &err] { return UnregisterCommand(LibraryBesideProgram(), out, err); };
         }},
    };
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app("orvo: the host program of the panorama viewer control", "orvo");
    app.set_version_flag("--version", std::string("orvo ") + kVersion, "print the version");
    // Exactly one command is wanted; a line without one makes the parse throw and ends below with
    // kExitFatal.
    app.require_subcommand(1);

    const std::vector<CommandEntry> commands = Commands();
    std::function<int()> run;
    for (const CommandEntry& command : commands) {
        CLI::App* sub = app.add_subcommand(command.name, command.summary);
        auto runner = command.setUp(*sub, out, err);
        // Only notes the runner: running it here would put the whole command inside the parse and
        // its try block. `runner` is copied because the local ends with this turn of the loop,
        // while `run` must be the variable outside it.
        sub->callback([&run, runner] { run = runner; });
    }

    // Set after the commands, which would take it over otherwise.
    app.footer(
        "Run 'orvo COMMAND --help' for a command's arguments.\n"
        "ORVO_REGISTRY names the registry file (default: the user's data folder).");

    // A first word that names no command gets its own message, not CLI11's "not expected".
    const auto known = [&commands](const std::string& word) {
        for (const CommandEntry& command : commands)
            if (word == command.name) return true;
        return false;
    };
    // A word that starts with a dash is left to CLI11, which handles --help and --version. An
    // empty first word counts as an unknown command.
    if (argc >= 2 && argv[1][0] != '-' && !known(argv[1])) {
        err << "orvo: unknown command '" << argv[1] << "'\n" << app.help();
        return kExitFatal;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for help and version requests too; the exit code tells them from real
        // errors.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            // --help or --version
            return app.exit(e, out, err);
        }
        // Stays so when the line does not begin with a command. "orvo bench --frames 0" fails the
        // range check and takes the status of bench, 2, while bad arguments of script give 1.
        int status = kExitFatal;
        for (const CommandEntry& command : commands)
            if (argc >= 2 && argv[1] == std::string(command.name)) status = command.badArguments;
        std::string where = "orvo";
        // An option in first place is left out of the hint, so "orvo --bogus" points to 'orvo
        // --help'.
        if (argc >= 2 && argv[1][0] != '-') where += std::string(" ") + argv[1];
        err << where << ": " << e.what() << "\n"
            << "Run '" << where << " --help' for the arguments.\n";
        return status;
    }
    // Calling an empty std::function would throw, so a parse that chose no runner ends with a
    // status instead.
    return run ? run() : kExitFatal;
}

}  // namespace orvo
