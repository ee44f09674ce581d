#include "script/container.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include "backend/create.h"
#include "com/core/error.h"
#include "common/host_start.h"
#include "hosting/message_loop.h"
#include "script/output.h"
#include "script/parser.h"
#include "script/script_host.h"
#include "script/script_runner.h"

namespace orvo {

namespace {

bool ReadScript(const std::string& file, std::string& text, std::string& error) {
    std::ostringstream s;
    if (file == "-") {
        s << std::cin.rdbuf();
        text = s.str();
        return true;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        error = "is a folder, not a script";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the script";
        return false;
    }
    if (!(s << in.rdbuf()) && in.peek() != std::char_traits<char>::eof()) {
        error = "cannot read the script";
        return false;
    }
    text = s.str();
    return true;
}

// The pass hook runs the script's lines. The message loop does not call the hook again while
// it runs, yet a line's own call may pump passes (Pause, MainLoop, a run that starts in
// Pause's yield): a task, posted again in each pass, carries the lines on in those. The
// task's state is shared, so that a task still queued when the script is over does nothing.
class PassDriver {
public:
    PassDriver(ScriptHost& host, ScriptRunner& runner)
        : state_(std::make_shared<State>(State{&host, &runner})) {
        hosting::SetPassHook([state = state_] { Hook(state); });
    }
    ~PassDriver() {
        hosting::SetPassHook(nullptr);
        state_->host = nullptr;
        state_->runner = nullptr;
    }
    PassDriver(const PassDriver&) = delete;
    PassDriver& operator=(const PassDriver&) = delete;

private:
    struct State {
        ScriptHost* host;
        ScriptRunner* runner;
        bool inHook = false;
        bool taskQueued = false;
    };
    using Shared = std::shared_ptr<State>;

    static bool Live(const Shared& s) { return s->runner && !s->runner->ended(); }
    static void Hook(const Shared& s) {
        s->inHook = true;
        if (!s->taskQueued && Live(s)) Post(s);
        Pass(s);
        s->inHook = false;
    }
    static void Post(const Shared& s) {
        s->taskQueued = true;
        hosting::PostTask([s] { Task(s); });
    }
    static void Task(const Shared& s) {
        s->taskQueued = false;
        if (!s->inHook || !Live(s)) return;  // not nested in a line: the hook has this pass
        Post(s);                             // first, so that passes the line pumps get one
        Pass(s);
    }
    static void Pass(const Shared& s) {
        if (!s->runner) return;
        s->host->OnPass();
        s->runner->OnPass();
    }

    Shared state_;
};

}  // namespace

int RunScript(const std::string& file, std::ostream& out, std::ostream& err) {
    const std::string shown = file == "-" ? "<stdin>" : file;
    std::string text, readError;
    if (!ReadScript(file, text, readError)) {
        err << "orvo: " << shown << ": " << readError << "\n";
        return kExitFatal;
    }
    std::vector<Command> commands;
    try {
        commands = ParseScript(text);
    } catch (const ScriptError& e) {
        err << "orvo: " << shown << ":" << e.line() << ": " << e.what() << "\n";
        return kExitScriptError;
    }

    if (!KeepControlLibraryRegistered(err)) return kExitFatal;

    Output output(out);
    std::optional<ScriptError> error;
    std::string fatal;
    try {
        // Scripts drive the headless back end: injected input, recorded message boxes.
        backend::Install(backend::Create("headless"));
        ScriptHost host(output);
        ScriptRunner runner(
            std::move(commands), host, [&host](const Command& c) { return host.Execute(c); },
            [&host] { host.StopEngines(); });
        {
            PassDriver driver(host, runner);
            // Top level: no engine runs here. Once one does, its frame loop pumps the passes
            // and this loop waits inside DoEvents until the loop has returned.
            while (!runner.ended()) {
                hosting::DoEvents();
                if (runner.waitingOnTime()) hosting::WaitForEvents(hosting::Now() + 0.001);
            }
        }
        host.Teardown();
        error = runner.error();
        fatal = runner.fatal();
    } catch (const std::exception& e) {
        fatal = e.what();
    }
    if (error) {
        err << "orvo: " << shown << ":" << error->line() << ": " << error->what() << "\n";
        return kExitScriptError;
    }
    if (!fatal.empty()) {
        err << "orvo: " << fatal << "\n";
        return kExitFatal;
    }
    return kExitOk;
}

}  // namespace orvo
