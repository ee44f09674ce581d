#pragma once
// The host application that a script plays: it makes controls and host objects, calls their
// members late-bound, injects input through the headless back end and prints what happens
// (results, failures, menu calls, timer writes and ticks, message boxes, cursor clips, the
// render window's pointer, presented frames).
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "backend/headless/headless.h"
#include "hosting/form.h"
#include "hosting/picture.h"
#include "hosting/picture_box.h"
#include "hosting/timer.h"
#include "script/host_objects.h"
#include "script/output.h"
#include "script/parser.h"
#include "script/script_runner.h"

namespace orvo {

class ScriptHost final : public LoopView {
public:
    // Installs the back end's observers; needs the headless back end.
    explicit ScriptHost(Output& out);
    ~ScriptHost() override;
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Runs one command. Failure statuses of what it calls are printed; a line that cannot run
    // (an unknown name, an object of the wrong kind) throws ScriptError.
    Block Execute(const Command& command);

    // Once per pass of the message loop, before the script's line.
    void OnPass();
    // StopEngine on every control made that has it.
    void StopEngines();
    // Releases every object, newest first (controls' sites closed, so Terminate runs), and
    // takes the observers away.
    void Teardown();

    // LoopView
    int PassDepth() const override;
    int TopLevelDepth() const override { return 1; }
    double Now() const override;
    bool FrameLoopCanStart() const override;
    std::uint64_t PresentedFrames() const override { return frames_; }

private:
    // A control made by `new`, on its own form of the script's form geometry.
    struct Site {
        HostObject* object = nullptr;
        std::unique_ptr<hosting::Form> form;
        com::ComPtr<hosting::PictureBox> picMain;  // the render window, for viewers
        // The pointer last shown by a `pointer` line. The hover step may set picMain's
        // pointer several times in one frame (once per hotspot hit); the line shows what the
        // frame settled on as it presents, and what a call left or a pass finds.
        std::int16_t shownPointer = 0;
        hosting::StdPicture* shownIcon = nullptr;
    };
    struct Geometry {
        std::int32_t width = 640, height = 480, x = 0, y = 0;
    };

    // The commands.
    void DoForm(const cmd::Form& c);
    void DoNew(int line, const cmd::New& c);
    void DoPicture(int line, const cmd::Picture& c);
    void DoBox(int line, const cmd::Box& c);
    void DoStdPicture(int line, const cmd::StdPicture& c);
    void DoImages(int line, const cmd::Images& c);
    void DoTimer(int line, const cmd::Timer& c);
    void DoActions(int line, const cmd::Actions& c);
    void DoCall(int line, const Target& target, const std::vector<Arg>& args);
    void DoGet(int line, const Target& target);
    void DoPut(int line, const Target& target, const Arg& value);
    void DoInvoke(int line, const cmd::Invoke& c);
    void DoPress(int line, const cmd::Press& c);
    void DoKey(int line, const cmd::Key& c);
    void DoFormats(const cmd::Formats& c);
    void DoSave(int line, const cmd::Save& c);
    void DoRelease(int line, const cmd::Release& c);

    std::shared_ptr<HostObject> Require(int line, const std::string& name) const;
    void RequireFree(int line, const std::string& name) const;
    std::shared_ptr<HostObject> Add(const std::string& name, ObjectKind kind, com::Variant value);
    // The arguments of a call; the objects named stay referenced in `keep` during the call.
    std::vector<com::Variant> Arguments(int line, const std::vector<Arg>& args,
                                        std::vector<std::shared_ptr<HostObject>>& keep) const;
    // Prints the outcome of a call: its value, `ok`, or its failure.
    void ShowResult(const com::Variant& result, bool hasResult);
    void ShowFailure(const com::Error& e);
    Site& SiteOf(int line, const std::string& name);
    HWND RenderWindow(const Site& site) const;
    com::ComPtr<hosting::StdPicture> LoadNamedPicture(const std::string& file);

    // Observers.
    void OnPresent();
    void CheckPointers();
    void ShowPointer(Site& site);

    Output& out_;
    backend::Headless& headless_;
    ObjectNumbers numbers_;
    ObjectTable objects_;
    std::list<Site> sites_;
    Geometry geometry_;
    HWND hostWindow_ = 0;  // hidden parent of the host's picture boxes and images
    std::set<const hosting::Timer*> scriptTimers_;
    // Pictures loaded from files, by object, with the file as the script named it.
    std::map<const hosting::StdPicture*, std::pair<std::string, com::ComPtr<hosting::StdPicture>>>
        pictureFiles_;
    std::uint64_t frames_ = 0;
    bool traceFrames_ = false;
    std::int16_t shownScreenPointer_ = 0;  // the application-wide pointer last printed
    int settingUp_ = 0;  // the host's own work under way: what it shows on screen is no frame
    bool tornDown_ = false;
};

}  // namespace orvo
