/*
 * Turns the bytes of one fuzz input into the actions of a host program: calls, pictures, input
 * events, form moves, faults and teardowns on two controls. PrepareProcess has to run once before
 * the first session, since it registers the control library and writes the files that arguments
 * name. Run creates both controls and pumps messages, while a task that posts itself again makes
 * one step per pass, also in passes nested inside a control's own loop. The phase goes from Steps
 * through WindDown and FinalRun to Done, and in the final run a good picture must still lead to a
 * drawn frame. The destructor then lets everything go and asks the library whether any of its
 * objects remain. A broken rule ends in Finding, which aborts the process.
 */
#include "host_session.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "com/core/error.h"
#include "com/server/activation.h"
#include "com/server/self_registration.h"
#include "hosting/control_array.h"
#include "hosting/dispatch_object.h"
#include "hosting/image_control.h"
#include "hosting/message_loop.h"
#include "hosting/picture.h"
#include "hosting/timer.h"
#include "hosting/units.h"
#include "imaging/picture_file.h"
#include "odd_objects.h"
#include "testing/faults/injection.h"
#include "user32/user32.h"

namespace orvo::fuzz {

namespace fs = std::filesystem;

namespace {

constexpr const char* kViewerProgId = "OrvoPanoramaControl.MainControl_ID6";
constexpr const char* kCompanionProgId = "OrvoPanoramaControl.EventMonitor_ID6";
constexpr int kMaxSteps = 160;  // keeps one input to a fraction of a second
constexpr int kMaxDepth = 6;    // nested passes beyond which no call may block again
// Keep appends until the pool holds this many objects; after that a new object replaces one in a
// slot that the input picks.
constexpr std::size_t kMaxPool = 24;
// Counted from the return of StartEngine in StartFinalRun; Run reports a finding if no new frame
// has been presented by then.
constexpr double kFinalRunSeconds = 3.0;
// Small windows and screen: every frame is rasterized under the sanitizers.
constexpr std::int32_t kFormWidth = 64, kFormHeight = 48;

fs::path& Folder() {
    static fs::path folder;
    return folder;
}

// Set by PrepareProcess and read again by the session's destructor, which must open the very
// library that was registered.
std::string& LibraryPath() {
    static std::string path;
    return path;
}

std::vector<std::string>& Files() {
    static std::vector<std::string> files;
    return files;
}

// ORVO_FUZZ_TRACE=1 prints each step as it is made, with the pass depth and the time: what
// turns a finding into a test.
void Trace(const std::string& what) {
    // Read once, at the first trace of the process; changing the variable later has no effect.
    static const bool on = std::getenv("ORVO_FUZZ_TRACE") != nullptr;
    if (on)
        std::fprintf(stderr, "[%.3f depth %d] %s\n", hosting::Now(), hosting::PassDepth(),
                     what.c_str());
}

// Shows the type and value behind a reference, so a reference to an I4 of 90 reads "ref I4 90".
// Types without a case of their own give only their type number.
std::string Describe(const com::Variant& v) {
    const com::Variant& d = v.Deref();
    std::string s = (v.vt() & com::VT_BYREF) ? "ref " : "";
    switch (d.vt()) {
        case com::VT_I2:
            return s + "I2 " + std::to_string(d.AsI2());
        case com::VT_I4:
            return s + "I4 " + std::to_string(d.AsI4());
        case com::VT_R4:
            return s + "R4 " + std::to_string(d.AsR4());
        case com::VT_R8:
            return s + "R8 " + std::to_string(d.AsR8());
        default:
            return s + "vt " + std::to_string(d.vt());
    }
}

// Aborting is what makes the fuzzer record the input as a crash. Since this does not return,
// callers go on to use the value they have just checked without another branch.
[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "fuzz_automation: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// The cast to unsigned char matters: tolower has no defined result for a negative char other than
// EOF.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Calls that may run frames or wait: none of them is made again when passes nest deeply.
bool Blocks(const std::string& name) {
    const std::string n = Lower(name);
    return n == "pause" || n == "mainloop" || n == "doenginesingleloop";
}

// Turns a COM error into an empty variant, for calls that are allowed to fail, such as StopEngine
// on an engine that may not be running. A caller that needs the result has to test it, as
// CreateViewer does with the render window.
com::Variant CallByName(const com::Variant& object, const char* name) {
    try {
        return com::late::Call(object, name);
    } catch (const com::Error&) {
        return {};
    }
}

}  // namespace

void PrepareProcess() {
    // The process id keeps fuzzers that run side by side out of each other's files and registry.
    Folder() = fs::temp_directory_path() / ("orvo-fuzz-automation-" + std::to_string(::getpid()));
    fs::create_directories(Folder());
    ::setenv("ORVO_REGISTRY", (Folder() / "registry").c_str(), 1);
    // The caller's thread draws alone: every input runs the same way, and the leak check at
    // exit never has to stop render threads (their pixels are the same; the thread-sanitizer
    // run covers the pool).
    ::setenv("ORVO_RENDER_THREADS", "1", 0);
    // Folder() was first called above, so its static path is destroyed only after this handler has
    // run. The error_code overload keeps a failed removal from throwing during exit.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Folder(), ec);
    });
    // The library is looked for beside the executable, whatever the current directory is.
    const std::string library = LibraryPath() =
        (fs::read_symlink("/proc/self/exe").parent_path() / "OrvoPanoramaPlugin_ID6.ocx").string();
    std::string why;
    if (com::Failed(com::RegisterServer(library, &why)))
        Finding("cannot register " + library + ": " + why);

    // What a file argument can name: a good picture, a damaged one, nothing, a folder.
    imaging::Image good;
    good.width = 16;
    good.height = 8;
    // The pixels differ, so the picture is not one flat colour. The largest product, 127 *
    // 0x010305 = 0x807F7B, stays within 24 bits and leaves the alpha byte at 0xFF.
    for (int i = 0; i < good.width * good.height; ++i)
        good.argb.push_back(0xFF000000u | (i * 0x010305u));
    std::string error;
    const std::string goodFile = (Folder() / "good.png").string();
    if (!imaging::WritePng(goodFile, good, error))
        Finding("cannot write " + goodFile + ": " + error);
    // The file starts with a valid PNG signature, followed by text where the first chunk should
    // be, so a check of the signature alone accepts it and the failure comes later, in decoding.
    const std::string badFile = (Folder() / "bad.png").string();
    std::ofstream(badFile, std::ios::binary) << "\x89PNG\r\n\x1a\n damaged";
    // Argument picks from this list with an upper bound of size() - 1, so the list must not be
    // empty.
    Files() = {goodFile, badFile, (Folder() / "missing.bmp").string(), Folder().string(), ""};
}

HostSession::HostSession(FuzzedDataProvider& input)
    : in_(input), alive_(std::make_shared<bool>(true)) {
    // One process runs many inputs, and a fault left over from an earlier one would make this run
    // depend on more than its own bytes.
    faults::ClearAll();
    // The backend has to be in place before the first window is created, and headless_ is fetched
    // only after the install because it refers to the backend installed here.
    backend::Install(std::make_unique<backend::Headless>(backend::HeadlessOptions{640, 480, 96}));
    headless_ = backend::CurrentHeadless();
    // An invisible parent for the picture boxes and image controls that the steps create; it does
    // not belong to either control's form.
    hostWindow_ = user32::CreateWindow(0, 0, 0, 1, 1, /*visible=*/false);
}

// The flag in alive_ is cleared first, so that a task still queued returns without touching the
// session. Controls, pool and scratch variables must all be released before the library is asked
// about live objects, because any of them may hold a reference into it.
HostSession::~HostSession() {
    *alive_ = false;
    CloseCompanion();
    CloseViewer();
    pool_.clear();
    scratch_.clear();
    if (hostWindow_) user32::DestroyWindow(hostWindow_);
    hosting::DiscardPostedTasks();
    faults::ClearAll();
    // Every reference the control took is released with the host's last one: nothing of the
    // library is left alive.
    if (void* library = ::dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        using CanUnload = com::HRESULT (*)();
        // RTLD_NOLOAD gives a handle only if the library is already loaded; otherwise the check is
        // skipped. That handle is a reference of its own, which the dlclose below gives back
        // before the answer is judged.
        const auto canUnload = reinterpret_cast<CanUnload>(::dlsym(library, "DllCanUnloadNow"));
        // A library without this export counts as having nothing alive.
        const com::HRESULT answer = canUnload ? canUnload() : com::S_OK;
        ::dlclose(library);
        if (answer != com::S_OK)
            Finding("objects of the control library outlive the host's references");
    }
}

// ---- Objects as a host makes them.

void HostSession::CreateViewer() {
    // Creation and siting must succeed here, unlike the calls the steps make, so a failure is a
    // finding. The local reference keeps the object alive until viewer_ holds it.
    com::ComPtr<com::IDispatch> object;
    std::string why;
    if (com::Failed(com::CreateObject(kViewerProgId, &object, &why)))
        Finding("cannot create the viewer: " + why);
    viewerForm_ = std::make_unique<hosting::Form>(0, 0, kFormWidth, kFormHeight);
    try {
        viewerForm_->SiteControl(object.get());
    } catch (const com::Error& e) {
        Finding("cannot site the viewer: " + e.description());
    }
    viewer_ = com::Variant(object);
    // A failed call yields an empty variant, which ends as a null picMain_ and is reported just
    // like a result that is not a picture box.
    picMain_ = hosting::ObjectAs<hosting::PictureBox>(CallByName(viewer_, "GetPictureBoxRef"));
    if (!picMain_) Finding("the viewer has no render window");
    const com::InterfaceInfo* info = object->GetTypeInfo();
    if (!info) Finding("the viewer has no type information");
    // CallViewer picks its targets from this list. It is assigned anew with each viewer, so
    // pointers into it do not outlast a teardown.
    members_ = info->members;
}

void HostSession::CreateCompanion() {
    com::ComPtr<com::IDispatch> object;
    std::string why;
    if (com::Failed(com::CreateObject(kCompanionProgId, &object, &why)))
        Finding("cannot create the companion: " + why);
    companionForm_ = std::make_unique<hosting::Form>(0, 0, 32, 32, /*visible=*/false);
    try {
        companionForm_->SiteControl(object.get());
    } catch (const com::Error& e) {
        Finding("cannot site the companion: " + e.description());
    }
    companion_ = com::Variant(object);
}

void HostSession::CloseViewer() {
    picMain_ = nullptr;
    // viewer_ is already empty while the form closes, so a step that runs in between finds no
    // viewer to call. The object itself lives on in keep until this method returns, after the form
    // has finished with it.
    const com::Variant keep = std::exchange(viewer_, com::Variant());
    viewerForm_.reset();  // closes the site: Terminate runs
}

void HostSession::CloseCompanion() {
    // The same order as in CloseViewer: the member is emptied first, and the object is released
    // after its form is gone.
    const com::Variant keep = std::exchange(companion_, com::Variant());
    companionForm_.reset();
}

// ---- The run.

void HostSession::Run() {
    CreateViewer();
    CreateCompanion();
    // Only queues the first step; it runs when the loop below pumps.
    PostStep();
    // Counts the passes that came back to this loop while winding down, not those nested in a
    // control's loop. The first four only wind down, and the fifth starts the final run.
    int topPasses = 0;
    while (phase_ != Phase::Done) {
        hosting::DoEvents();
        // Back at the top: no frame loop is under way.
        if (phase_ == Phase::WindDown && ++topPasses > 4) StartFinalRun();
        // The deadline is checked here and not in OnPass, so it also fires when no step task gets
        // to run.
        if (phase_ == Phase::FinalRun && hosting::Now() > finalDeadline_)
            Finding("StartEngine with a good picture drew nothing within " +
                    std::to_string(kFinalRunSeconds) + " s");
        // Sets a limit of half a millisecond, so that the loop does not spin while it has nothing
        // to do, yet soon comes round again.
        hosting::WaitForEvents(hosting::Now() + 0.0005);
    }
}

// Keeps at most one step task in the queue, however many places ask for one.
void HostSession::PostStep() {
    if (taskQueued_) return;
    taskQueued_ = true;
    // The task holds its own share of the alive flag, so it can test the flag even after the
    // session is destroyed.
    hosting::PostTask([this, alive = alive_] {
        if (!*alive) return;
        // Must be cleared before PostStep is called again, which would otherwise return at once
        // and end the chain of steps.
        taskQueued_ = false;
        PostStep();  // first, so that passes this step pumps get a step of their own
        OnPass();
    });
}

// Runs at whatever depth the pass has, so a step may start while an earlier one is still inside a
// call to the viewer. State that such a nested step reads must be updated before the outer step
// makes its call.
void HostSession::OnPass() {
    switch (phase_) {
        case Phase::Steps:
            // After step 6 sets 3, the next three passes return here and the fourth makes a step
            // again.
            if (idlePasses_ > 0) {
                --idlePasses_;  // frames of a running engine, untouched
                return;
            }
            // The step count is shared by all depths, so nesting cannot get round the limit.
            // Faults are cleared on leaving this phase so that winding down does not run under
            // them.
            if (in_.remaining_bytes() == 0 || steps_ >= kMaxSteps) {
                phase_ = Phase::WindDown;
                faults::ClearAll();
                return;
            }
            // Counted before the step is made, because Step may pump passes that make steps of
            // their own.
            ++steps_;
            Step();
            CheckAnswers("a step");
            return;
        case Phase::WindDown:
        case Phase::Done:
            // Repeated in every such pass, since several loops may be nested and each has to be
            // told to end before control gets back to Run. The two requests are guarded
            // separately, so an error from one does not hold back the other. Done needs this as
            // well, until Run's loop sees the phase.
            if (!viewer_.IsEmpty()) {
                CallByName(viewer_, "StopEngine");
                try {
                    com::late::Put(viewer_, "EndNow", com::Variant::Bool(true));
                } catch (const com::Error&) {
                }
            }
            return;
        case Phase::FinalRun:
            // A single present beyond the count taken in StartFinalRun is enough: with 40
            // recorded, the 41st ends the run.
            if (headless_->PresentCount() > presentsBeforeFinal_) {
                phase_ = Phase::Done;
                CallByName(viewer_, "StopEngine");
            }
            return;
    }
}

void HostSession::StartFinalRun() {
    faults::ClearAll();
    if (viewer_.IsEmpty()) CreateViewer();
    CheckAnswers("the steps");
    // The steps may have left the form empty, huge or far away. A size the viewer had when it was
    // created must be accepted again, so here a refusal is a finding, while MoveForm ignores one.
    user32::MoveWindow(viewerForm_->hWnd(), 0, 0, kFormWidth, kFormHeight);
    try {
        viewerForm_->Resize(kFormWidth, kFormHeight);
    } catch (const com::Error& e) {
        Finding("the form cannot take its first size again: " + e.description());
    }
    backend::Pixels pixels(32, 16, 0x336699);
    const auto box = hosting::CreatePictureBox(hostWindow_, 0, 0, hosting::PixelSizeInTwipsX(32),
                                               hosting::PixelSizeInTwipsY(16));
    box->SetPicture(hosting::CreatePicture(pixels));
    // The picture box is passed by reference, so it needs a named variable that lives through the
    // call. Both it and box go when this method returns, and the frames of the later passes have
    // to be drawn without the host's references.
    com::Variant good = hosting::AsVariant(box);
    try {
        // The wind-down passes have set EndNow to true; it has to be false again before the engine
        // is started.
        com::late::Put(viewer_, "EndNow", com::Variant::Bool(false));
        com::late::Call(viewer_, "LoadPictureFromPictureBox", {com::Variant::ByRef(good)});
        com::late::Call(viewer_, "StartEngine");
    } catch (const com::Error& e) {
        Finding("a good picture and StartEngine fail after the steps: " + e.description());
    }
    // Taken after StartEngine returns, so a frame presented during that call does not count. The
    // phase changes last, once the count and the deadline that it relies on are set.
    presentsBeforeFinal_ = headless_->PresentCount();
    finalDeadline_ = hosting::Now() + kFinalRunSeconds;
    phase_ = Phase::FinalRun;
}

// Whatever the steps did, the viewer must still resolve and answer these two names. Only the
// status is judged, not the value returned. The parameter serves the message alone.
void HostSession::CheckAnswers(const char* after) {
    if (viewer_.IsEmpty()) return;
    const com::ComPtr<com::IDispatch> d = viewer_.AsDispatch();
    for (const char* name : {"IsEngineRunning", "GetClickedHotspot"}) {
        com::DISPID id = com::DISPID_UNKNOWN;
        com::Variant result;
        if (com::Failed(d->GetIDsOfNames(name, &id)) ||
            com::Failed(d->Invoke(id, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, {}, &result,
                                  nullptr)))
            Finding(std::string("the viewer does not answer ") + name + " after " + after);
    }
}

// ---- Steps.

void HostSession::Step() {
    // Three of the eighteen values call the viewer by id and two by name, which weights the run
    // towards calls. When the bytes run out in the middle of a step, the provider returns the
    // lowest value of a range, so the step still completes. Changing a range or the order of
    // choices gives saved inputs another meaning.
    const int step = in_.ConsumeIntegralInRange(0, 17);
    Trace("step " + std::to_string(step));
    switch (step) {
        case 0:
        case 1:
        case 2:
            CallViewer(false);
            break;
        case 3:
        case 4:
            CallViewer(true);
            break;
        case 5:
            CallCompanion();
            break;
        case 6:
            idlePasses_ = in_.ConsumeIntegralInRange(1, 12);
            break;
        case 7:
            hosting::WaitForEvents(hosting::Now() + in_.ConsumeIntegralInRange(0, 3) * 0.001);
            break;
        case 8:
            // Each pumped pass can make another step, which can pump again; without this limit the
            // recursion would be bounded only by the step count.
            if (hosting::PassDepth() <= kMaxDepth)
                for (int n = in_.ConsumeIntegralInRange(1, 3); n > 0; --n) hosting::DoEvents();
            break;
        case 9:
        case 10:
            InjectInput();
            break;
        case 11:
        case 12:
            MakePicture();
            break;
        case 13:
            MakeHostObject();
            break;
        case 14:
            MoveForm();
            break;
        case 15:
            ToggleFault();
            break;
        case 16:
            PoolSlot() = com::Variant();
            break;  // the host drops a variable
        case 17:
            Teardown();
            break;
    }
}

void HostSession::CallViewer(bool byName) {
    if (viewer_.IsEmpty()) return;
    // This reference keeps the viewer alive through Invoke even if a nested step tears it down and
    // puts another in viewer_.
    const com::ComPtr<com::IDispatch> d = viewer_.AsDispatch();
    // With 30 members, picks 0 to 179 reach each member six times and 180 to 255 choose none,
    // which leads to a random id or name. From 43 members on, every pick finds one. An empty list
    // gives null before the modulo is evaluated.
    const std::size_t pick = in_.ConsumeIntegral<std::uint8_t>();
    const com::MemberInfo* member =
        pick < members_.size() * 6 ? &members_[pick % members_.size()] : nullptr;
    com::DISPID id = com::DISPID_UNKNOWN;
    std::string name;
    if (byName) {
        if (member) {
            name = member->name;
            if (in_.ConsumeBool()) name = Lower(name);  // names compare without case
        } else {
            name = in_.ConsumeRandomLengthString(24);
        }
        // An unknown name ends the step, since there is no id to invoke.
        if (com::Failed(d->GetIDsOfNames(name, &id))) return;
    } else {
        id = member ? member->dispid : in_.ConsumeIntegral<std::int32_t>();
    }
    // Tested before any argument is made. Past the depth limit a call that pumps by itself could
    // nest further steps without going through step 8 and its check.
    if (member && Blocks(member->name) && hosting::PassDepth() > kMaxDepth) return;

    std::uint16_t flags = com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET;
    switch (in_.ConsumeIntegralInRange(0, 4)) {
        case 0:
            break;
        case 1:
            flags = com::DISPATCH_METHOD;
            break;
        case 2:
            flags = com::DISPATCH_PROPERTYGET;
            break;
        case 3:
            flags = com::DISPATCH_PROPERTYPUT;
            break;
        case 4:
            flags = in_.ConsumeIntegral<std::uint16_t>();
            break;
    }
    // Half of the calls to a property-put member get the matching flag whatever was drawn above,
    // so that assignments are reached often. The extra choice is consumed only for such members.
    if (member && member->kind == com::MemberKind::PropertyPut && in_.ConsumeBool())
        flags = com::DISPATCH_PROPERTYPUT;

    // Too few and too many arguments are both wanted: a member with one parameter gets 0 to 3, as
    // -1 is raised to 0. Without a member the count is centred on one.
    const int natural = member ? static_cast<int>(member->params.size()) : 1;
    const int count = std::max(0, natural + in_.ConsumeIntegralInRange(-2, 2));
    std::vector<com::Variant> args;
    for (int i = 0; i < count; ++i) args.push_back(Argument());
    // A host may pause for long, but a fuzz input may not.
    if (member && Lower(member->name) == "pause" && !args.empty())
        args[0] = com::Variant(PauseInterval());

    com::Variant result;
    com::ExcepInfo excep;
    // A plain status is fine: the control must only stay sound.
    std::string call = (member         ? member->name
                        : name.empty() ? std::to_string(id)
                                       : name) +
                       " flags " + std::to_string(flags) + " (";
    // Traced before the call, so that the last line shows the arguments if the call does not
    // return.
    for (const com::Variant& a : args) call += Describe(a) + ", ";
    Trace(call + ")");
    const com::HRESULT hr =
        d->Invoke(id, flags, args, &result, in_.ConsumeBool() ? &excep : nullptr);
    // Lines of nested steps may stand between the call and this status. From here on member must
    // not be used, because a teardown during Invoke may have replaced the list it points into.
    Trace("  -> " + std::to_string(hr));
}

void HostSession::CallCompanion() {
    if (companion_.IsEmpty()) return;
    const com::ComPtr<com::IDispatch> d = companion_.AsDispatch();
    com::DISPID id = com::DISPID_UNKNOWN;
    // Half of the calls go to the method that takes the viewer, the rest to a random id. The
    // arguments are drawn independently, so that method also gets pool objects, wrong counts and
    // the companion itself.
    if (in_.ConsumeBool()) {
        if (com::Failed(d->GetIDsOfNames("SetMainControlRef", &id))) return;
    } else {
        id = in_.ConsumeIntegral<std::int32_t>();
    }
    std::vector<com::Variant> args;
    switch (in_.ConsumeIntegralInRange(0, 3)) {
        case 0:
            args.push_back(viewer_);
            break;
        case 1:
            args.push_back(com::Variant::ByRef(PoolSlot()));
            break;
        case 2:
            for (int n = in_.ConsumeIntegralInRange(0, 3); n > 0; --n) args.push_back(Argument());
            break;
        case 3:
            args.push_back(companion_);
            break;
    }
    com::Variant result;
    (void)d->Invoke(id, com::DISPATCH_METHOD, args, &result, nullptr);
}

// No value here is larger than 0.004, so an input cannot stall in a pause; the others probe zero,
// negative, tiny and non-finite intervals.
double HostSession::PauseInterval() {
    static constexpr double kIntervals[] = {0,
                                            0.001,
                                            0.004,
                                            -1,
                                            -1e300,
                                            std::numeric_limits<double>::quiet_NaN(),
                                            -std::numeric_limits<double>::infinity(),
                                            1e-300};
    return kIntervals[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kIntervals) - 1)];
}

// An empty pool first gets an empty variant, since size() - 1 would otherwise wrap round. The
// result refers to the slot itself, so assigning to it replaces what the pool holds.
com::Variant& HostSession::PoolSlot() {
    if (pool_.empty()) pool_.emplace_back();
    return pool_[in_.ConsumeIntegralInRange<std::size_t>(0, pool_.size() - 1)];
}

com::Variant HostSession::Argument() {
    // Values at which angle and size arithmetic tends to break: a full turn and its neighbour, and
    // the ends of the type. 1 << 30 doubled is 2147483648, one more than 32 bits with a sign can
    // hold.
    static constexpr std::int32_t kIntegers[] = {0,
                                                 1,
                                                 -1,
                                                 2,
                                                 90,
                                                 359,
                                                 360,
                                                 -360,
                                                 1 << 30,
                                                 -(1 << 30),
                                                 std::numeric_limits<std::int32_t>::max(),
                                                 std::numeric_limits<std::int32_t>::min()};
    // 3.4e38 lies just below the largest float, about 3.4028e38, so it stays finite when narrowed
    // while leaving hardly any room for arithmetic.
    static constexpr double kDoubles[] = {0,
                                          -0.0,
                                          0.5,
                                          1e300,
                                          -1e300,
                                          3.4e38,
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity()};
    switch (in_.ConsumeIntegralInRange(0, 16)) {
        case 0:
            return {};
        case 1:
            return com::Variant::Null();
        case 2:
            return com::Variant::Missing();
        case 3:
            return com::Variant::Error(in_.ConsumeIntegral<std::int32_t>());
        case 4:
            return com::Variant(in_.ConsumeIntegral<std::int16_t>());
        case 5:
            return com::Variant(in_.ConsumeBool()
                                    ? in_.ConsumeIntegral<std::int32_t>()
                                    : kIntegers[in_.ConsumeIntegralInRange<std::size_t>(
                                          0, std::size(kIntegers) - 1)]);
        case 6:
            return com::Variant(in_.ConsumeIntegral<std::uint8_t>());
        case 7:
            return com::Variant(static_cast<float>(
                kDoubles[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kDoubles) - 1)]));
        case 8:
            return com::Variant(
                kDoubles[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kDoubles) - 1)]);
        case 9:
            return com::Variant::Bool(in_.ConsumeBool());
        case 10:
            return com::Variant(
                Files()[in_.ConsumeIntegralInRange<std::size_t>(0, Files().size() - 1)]);
        case 11:
            return com::Variant(in_.ConsumeRandomLengthString(16));
        case 12:
            return PoolSlot();  // the object itself, by value
        case 13:
            // Here the callee gets the host's variable and could write to it, whereas the case
            // above hands over only its content.
            return com::Variant::ByRef(PoolSlot());
        case 14:
            switch (in_.ConsumeIntegralInRange(0, 2)) {
                case 0:
                    return viewer_;
                case 1:
                    return companion_;
                default:
                    // Null between the closing of a viewer and the creation of the next, which
                    // then gives an empty argument.
                    return picMain_ ? hosting::AsVariant(picMain_) : com::Variant();
            }
        case 15:
            if (in_.ConsumeBool()) return com::Variant(com::ComPtr<com::IDispatch>());  // Nothing
            // An object handed over as IUnknown, not as IDispatch as in the line above.
            return com::Variant(com::ComPtr<com::IUnknown>(com::MakeEnumerator({})));
        // The recursion ends when the bytes do, because an exhausted provider picks case 0. The
        // stored value must outlive the call that refers to it, so scratch_ is emptied only in the
        // destructor.
        default:
            // A by-reference argument to a variable of the host that holds a plain value.
            scratch_.push_back(Argument());
            return com::Variant::ByRef(scratch_.back());
    }
}

void HostSession::Keep(com::Variant object) {
    if (pool_.size() < kMaxPool)
        pool_.push_back(std::move(object));
    else
        PoolSlot() = std::move(object);
}

void HostSession::MakePicture() {
    const std::int32_t w = in_.ConsumeIntegralInRange(0, 40);
    const std::int32_t h = in_.ConsumeIntegralInRange(0, 40);
    backend::Pixels pixels(w, h, in_.ConsumeIntegral<std::uint32_t>() & 0xFFFFFF);
    // Flips the middle colour byte of every seventh pixel, so the picture is not uniform: 0x336699
    // becomes 0x339999. Nothing happens when a side is 0 and there are no pixels.
    for (std::size_t i = 0; i < pixels.data.size(); i += 7) pixels.data[i] ^= 0x00FF00;
    try {
        switch (in_.ConsumeIntegralInRange(0, 3)) {
            case 0:
            case 1: {
                const auto box =
                    hosting::CreatePictureBox(hostWindow_, 0, 0, hosting::PixelSizeInTwipsX(w),
                                              hosting::PixelSizeInTwipsY(h));
                // Half of the boxes stay without a picture, a case the viewer has to cope with
                // when it is told to load from one.
                if (in_.ConsumeBool()) box->SetPicture(hosting::CreatePicture(pixels));
                Keep(hosting::AsVariant(box));
                break;
            }
            case 2:
                Keep(hosting::AsVariant(hosting::CreatePicture(pixels)));
                break;
            case 3:
                Keep(hosting::AsVariant(hosting::CreatePicture(pixels, /*transparent=*/true)));
                break;
        }
    } catch (const com::Error&) {
        // A picture the platform refuses: the host has nothing new.
    }
}

float HostSession::Twips(int low, int high) {
    return static_cast<float>(in_.ConsumeIntegralInRange(low, high));
}

void HostSession::MakeHostObject() {
    try {
        switch (in_.ConsumeIntegralInRange(0, 3)) {
            case 0: {  // hotspot images
                const auto array = hosting::CreateControlArray();
                const int n = in_.ConsumeIntegralInRange(0, 4);
                for (int i = 0; i < n; ++i) {
                    const auto image = hosting::CreateImageControl(hostWindow_, Twips(-2000, 8000),
                                                                   Twips(-2000, 8000),
                                                                   Twips(0, 8000), Twips(0, 8000));
                    image->SetVisible(in_.ConsumeBool());
                    image->SetMousePointer(in_.ConsumeIntegralInRange(0, 100));
                    if (in_.ConsumeBool())
                        image->SetMouseIcon(
                            hosting::CreatePicture(backend::Pixels(8, 8, 0xFF), true));
                    // Up to four images share six indexes, so the same index can come up twice.
                    array->Add(com::ComPtr<com::IDispatch>(image),
                               in_.ConsumeIntegralInRange<std::int16_t>(0, 5));
                }
                // Reached only if every image was accepted; after an error the array is dropped
                // together with the images already in it.
                Keep(hosting::AsVariant(array));
                break;
            }
            case 1: {  // a timer of the host's
                const auto timer =
                    hosting::CreateTimer(in_.ConsumeIntegralInRange(0, 50), in_.ConsumeBool());
                Keep(hosting::AsVariant(timer));
                break;
            }
            default: {  // an object that lacks members, fails them or answers oddly
                // The outer object can be of any kind, Last included, while the items made below
                // stop one short of it.
                const auto oddity = static_cast<Oddity>(
                    in_.ConsumeIntegralInRange<int>(0, static_cast<int>(Oddity::Last)));
                std::vector<com::Variant> items;
                for (int n = in_.ConsumeIntegralInRange(0, 3); n > 0; --n)
                    items.push_back(com::Variant(
                        MakeOddObject(static_cast<Oddity>(in_.ConsumeIntegralInRange<int>(
                                          0, static_cast<int>(Oddity::Last) - 1)),
                                      in_.ConsumeIntegralInRange(-2, 3))));
                if (in_.ConsumeBool()) items.push_back(PoolSlot());
                // A host object that holds the viewer or the companion: a cycle once the
                // control holds it, which the control's teardown must break.
                if (in_.ConsumeBool()) items.push_back(in_.ConsumeBool() ? viewer_ : companion_);
                Keep(com::Variant(
                    MakeOddObject(oddity, in_.ConsumeIntegralInRange(-5, 5), std::move(items))));
                break;
            }
        }
    } catch (const com::Error&) {
        // Refused by the platform (an index used twice, ...): the host has nothing new.
    }
}

void HostSession::InjectInput() {
    // Zero when there is no render window, so both choices below then send the event to window 0.
    const HWND render = picMain_ ? picMain_->hWnd() : 0;
    backend::InputEvent e;
    e.window = in_.ConsumeBool() ? render : 0;
    switch (in_.ConsumeIntegralInRange(0, 6)) {
        case 0:
        case 1:
            // Motion goes through a call of its own and returns early, leaving the event record
            // unused.
            headless_->InjectMouseMotion(in_.ConsumeIntegral<std::int16_t>(),
                                         in_.ConsumeIntegral<std::int16_t>(),
                                         in_.ConsumeIntegralInRange(-1, 1));
            return;
        case 2:
            e.kind = backend::InputEvent::Kind::MouseDown;
            break;
        case 3:
            e.kind = backend::InputEvent::Kind::MouseUp;
            break;
        case 4:
            e.kind = backend::InputEvent::Kind::KeyDown;
            break;
        case 5:
            e.kind = backend::InputEvent::Kind::MouseMove;
            break;
        case 6:
            e.kind = backend::InputEvent::Kind::Wheel;
            break;
    }
    static constexpr std::int32_t kButtons[] = {1, 2, 4, 0, 7};
    static constexpr std::int32_t kKeys[] = {27, 13, 32, 37, 0, 255};
    // All fields are filled whatever the kind, so a key event also carries a position and a
    // button. The positions reach beyond the 64 by 48 form on every side.
    e.button = kButtons[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kButtons) - 1)];
    e.keyCode = kKeys[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kKeys) - 1)];
    e.shift = in_.ConsumeIntegralInRange(0, 7);
    e.x = in_.ConsumeIntegralInRange(-10, 700);
    e.y = in_.ConsumeIntegralInRange(-10, 500);
    e.wheel = in_.ConsumeIntegralInRange(-240, 240);
    headless_->InjectInput(e);
}

void HostSession::MoveForm() {
    if (!viewerForm_) return;
    // Sizes beyond what the platform takes (2^28 pixels, sides in twips within 32 bits), at
    // its edges, and empty ones. A site it takes is drawn in every frame: one of more than a
    // few hundred thousand pixels is made lower, so that frames under the sanitizers stay fast.
    static constexpr std::int32_t kSizes[] = {0,
                                              1,
                                              2,
                                              17,
                                              64,
                                              320,
                                              641,
                                              4096,
                                              16384,
                                              1 << 20,
                                              std::numeric_limits<std::int32_t>::max() / 15,
                                              std::numeric_limits<std::int32_t>::max() / 15 + 1,
                                              std::numeric_limits<std::int32_t>::max(),
                                              -1};
    // 2^18 is 262144 pixels, the most a frame should cost; 2^28 is the largest area the platform
    // takes. Larger areas are passed on unchanged, because their refusal is what is being tried.
    constexpr std::int64_t kMaxDrawn = std::int64_t{1} << 18, kMaxSite = std::int64_t{1} << 28;
    const auto size = [&] {
        return kSizes[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kSizes) - 1)];
    };
    const std::int32_t x = in_.ConsumeIntegral<std::int16_t>(),
                       y = in_.ConsumeIntegral<std::int16_t>();
    const bool resize = in_.ConsumeBool();
    const std::int32_t w = resize ? size() : viewerForm_->ClientWidth();
    std::int32_t h = resize ? size() : viewerForm_->ClientHeight();
    // Computed in 64 bits, since two sides near the 32-bit limit would overflow a 32-bit product.
    const std::int64_t area = std::int64_t{w} * h;
    // 4096 x 4096 becomes 4096 x 64, and a width of 1 << 20 ends with height 0. The width cannot
    // be 0 here, as the area would then be 0 too.
    if (area > kMaxDrawn && area <= kMaxSite) h = static_cast<std::int32_t>(kMaxDrawn / w);
    // The window gets no negative side, but Resize below receives the raw values, so -1 reaches
    // the form.
    user32::MoveWindow(viewerForm_->hWnd(), x, y, std::max(w, 0), std::max(h, 0));
    if (!resize) return;
    try {
        Trace("form " + std::to_string(w) + " x " + std::to_string(h));
        viewerForm_->Resize(w, h);
    } catch (const com::Error&) {
        // A size the platform or the control refuses.
    }
}

void HostSession::ToggleFault() {
    // Drawn even when all faults are about to be cleared. An injected fault stays in force over
    // the following steps until one of them clears it or the steps end.
    const auto fault = static_cast<faults::Fault>(
        in_.ConsumeIntegralInRange<std::size_t>(0, faults::kFaultCount - 1));
    switch (in_.ConsumeIntegralInRange(0, 2)) {
        case 0:
            faults::Inject(fault);
            break;
        case 1:
            faults::Clear(fault);
            break;
        case 2:
            faults::ClearAll();
            break;
    }
}

void HostSession::Teardown() {
    // Also inside a frame loop's yield: the run ends and lets its objects go as it unwinds.
    if (teardowns_ >= 3) return;
    Trace("teardown");
    // Counted before a control is replaced, so that a step nested in the closing or creating
    // already sees the new count.
    ++teardowns_;
    // The host lets a control go and makes a new one, as a page reload would.
    if (in_.ConsumeBool()) {
        // The old viewer is closed before the new one exists. A call to the old one further up the
        // stack still holds its own reference, so that object goes only when the call unwinds.
        CloseViewer();
        CreateViewer();
    } else {
        CloseCompanion();
        CreateCompanion();
    }
}

}  // namespace orvo::fuzz
