#include "container.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "com/error.h"
#include "commands.h"
#include "hosting/message_loop.h"
#include "output.h"
#include "registration.h"
#include "script_host.h"
#include "script_runner.h"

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
// Pause's yield): a task, posted again in each pass, carries the lines on in those.
class PassDriver {
public:
    PassDriver(ScriptHost& host, ScriptRunner& runner) : host_(host), runner_(runner) {
        hosting::SetPassHook([this] { Hook(); });
    }
    ~PassDriver() { hosting::SetPassHook(nullptr); }
    PassDriver(const PassDriver&) = delete;
    PassDriver& operator=(const PassDriver&) = delete;

    // True once no task is queued any more (the driver can go).
    bool Idle() const { return !taskQueued_; }

private:
    void Hook() {
        inHook_ = true;
        if (!taskQueued_ && !runner_.ended()) Post();
        Pass();
        inHook_ = false;
    }
    void Post() {
        taskQueued_ = true;
        hosting::PostTask([this] { Task(); });
    }
    void Task() {
        taskQueued_ = false;
        if (!inHook_ || runner_.ended()) return;  // not nested in a line: the hook has it
        Post();                // before the line, so that passes it pumps get one too
        Pass();
    }
    void Pass() {
        host_.OnPass();
        runner_.OnPass();
    }

    ScriptHost& host_;
    ScriptRunner& runner_;
    bool inHook_ = false;
    bool taskQueued_ = false;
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

    try {
        EnsureRegistered(ExecutableFolder() + "/" + kControlLibraryFile);
    } catch (const com::Error& e) {
        err << "orvo: " << e.description() << "\n";
        return kExitFatal;
    }

    Output output(out);
    std::optional<ScriptError> error;
    std::string fatal;
    try {
        ScriptHost host(output);
        ScriptRunner runner(
            std::move(commands), host, [&host](const Command& c) { return host.Execute(c); },
            [&host] { host.StopEngines(); });
        {
            PassDriver driver(host, runner);
            // Top level: no engine runs here. Once one does, its frame loop pumps the passes
            // and this loop waits inside DoEvents until the loop has returned.
            while (!runner.ended() || !driver.Idle()) {
                hosting::DoEvents();
                if (runner.waitingOnTime())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
