/*
 * Runs checked script commands one at a time against live COM objects and reports what happens as
 * lines of output. Execute sends each command to its handler, which finds or makes named objects
 * in objects_; pump, wait and frames hand a Block back to the caller instead of waiting here. A
 * misuse of names throws ScriptError, while a COM error caught in a handler becomes an output line
 * and the handler returns normally. Callbacks hooked up in the constructor print message boxes,
 * pointer changes, clipping and frames as they occur. StopEngines has work to do only before
 * Teardown, which releases the objects, empties the list of sites and unhooks the callbacks.
 */
#include "script/script_host.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "backend/backend.h"
#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "com/server/activation.h"
#include "common/action_object.h"
#include "dx7/d3d/texture_formats.h"
#include "dx7/ddraw/pixel_format.h"
#include "hosting/control_array.h"
#include "hosting/debug_output.h"
#include "hosting/dispatch_object.h"
#include "hosting/image_control.h"
#include "hosting/message_loop.h"
#include "hosting/msgbox.h"
#include "hosting/object_registry.h"
#include "hosting/screen.h"
#include "hosting/units.h"
#include "imaging/picture_file.h"
#include "script/image_list.h"
#include "testing/faults/injection.h"
#include "user32/user32.h"

namespace orvo {

namespace {

constexpr com::HRESULT kPathFileAccessError = com::AutomationError(75);

// Runs from the constructor's initializer list, so without a headless back end the host fails
// before it has created a window or set a callback.
backend::Headless& RequireHeadless() {
    backend::Headless* h = backend::CurrentHeadless();
    if (!h) throw std::runtime_error("orvo script needs the headless back end");
    return *h;
}

// Marks the host's own work (making, siting and dropping objects): what reaches the screen
// meanwhile is the controls' and boxes' first paint, not a presented frame.
class SettingUp {
public:
    // A depth count rather than a flag, so nested scopes work: the inner one ending leaves the
    // outer still in force. The destructor also lowers it when an exception leaves the scope.
    explicit SettingUp(int& depth) : depth_(depth) { ++depth_; }
    ~SettingUp() { --depth_; }
    SettingUp(const SettingUp&) = delete;
    SettingUp& operator=(const SettingUp&) = delete;

private:
    int& depth_;
};

// The member a call reaches, by name or by id: a method or a property get.
const com::MemberInfo* Callable(const com::Variant& object, const std::string* name,
                                com::DISPID id) {
    // Looks in the object's type information without calling it. A null name means the search goes
    // by id. Null comes back for a value that is no object, for one without type information, and
    // for an unlisted member.
    const com::ComPtr<com::IDispatch> d = object.Deref().AsDispatch();
    const com::InterfaceInfo* info = d ? d->GetTypeInfo() : nullptr;
    if (!info) return nullptr;
    for (const com::MemberInfo& m : info->members) {
        // A property's put can share its name and id with the get, and its entry would give the
        // wrong result type for a call.
        if (m.kind == com::MemberKind::PropertyPut) continue;
        if (name ? com::NamesEqual(m.name, *name) : m.dispid == id) return &m;
    }
    return nullptr;
}

// Answers false, without raising, for a value that holds no object.
bool HasMember(const com::Variant& object, std::string_view name) {
    const com::ComPtr<com::IDispatch> d = object.Deref().AsDispatch();
    com::DISPID id = com::DISPID_UNKNOWN;
    return d && com::Succeeded(d->GetIDsOfNames(name, &id));
}

// Message box texts may hold line breaks; the output keeps one line per event.
std::string OneLine(const std::string& text) {
    // Each line break becomes a backslash and an n. In a CR LF pair the CR is dropped and the LF
    // writes the mark, so the pair gives one mark, not two; a lone CR gives one as well.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\r' || text[i] == '\n')
            out += "\\n";
        else
            out += text[i];
    }
    return out;
}

std::string ReadTextFile(const std::string& file) {
    std::error_code ec;
    // Tested first so that a missing file gets its own error, apart from a file that exists but
    // cannot be read. The error_code overload keeps the file system from throwing its own
    // exception type, which the callers don't catch.
    if (!std::filesystem::exists(file, ec)) com::Raise(com::CTL_E_FILENOTFOUND, "File not found");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // On some platforms a directory opens as a stream without complaint, hence the separate test.
    if (!in || std::filesystem::is_directory(file, ec) || !(text << in.rdbuf()))
        com::Raise(kPathFileAccessError, "Path/File access error");
    return text.str();
}

}  // namespace

ScriptHost::ScriptHost(Output& out) : out_(out), headless_(RequireHeadless()) {
    // A hidden window that serves as the parent of the picture boxes and image controls the script
    // makes outside any form.
    hostWindow_ = user32::CreateWindow(0, 0, 0, 1, 1, /*visible=*/false);
    hosting::SetApplicationTitle("orvo");
    headless_.onPresent = [this](const RECT&) { OnPresent(); };
    headless_.onMessageBox = [this](const backend::MessageBoxRecord& box) {
        out_.Line("msgbox " + OneLine(box.caption) + " | " + OneLine(box.text) + " | " +
                  std::to_string(box.style));
    };
    // Reports changes only: writing the same pointer twice prints one line.
    hosting::Screen::SetMousePointerObserver([this](std::int16_t pointer) {
        if (pointer == shownScreenPointer_) return;
        shownScreenPointer_ = pointer;
        out_.Line("screen pointer " + std::to_string(pointer));
    });
    // The pointer in force at the start counts as already shown, so the first line printed is a
    // real change.
    shownScreenPointer_ = hosting::Screen::MousePointer();
    headless_.onClipChanged = [this](const std::optional<RECT>& clip) {
        if (!clip) {
            out_.Line("clip none");
            return;
        }
        out_.Line("clip " + std::to_string(clip->Left) + " " + std::to_string(clip->Top) + " " +
                  std::to_string(clip->Right) + " " + std::to_string(clip->Bottom));
    };
}

// Teardown does nothing the second time, so an explicit call before destruction is fine.
ScriptHost::~ScriptHost() { Teardown(); }

// ---- The loop as the runner sees it.

int ScriptHost::PassDepth() const { return hosting::PassDepth(); }
double ScriptHost::Now() const { return hosting::Now(); }

// Looks for a running timer that the script did not make itself. With just a script timer at
// interval 50 the answer is false; one enabled control timer with a positive interval makes it
// true.
bool ScriptHost::FrameLoopCanStart() const {
    for (const hosting::Timer* t : hosting::registry::Timers())
        if (t->Enabled() && t->Interval() > 0 && !scriptTimers_.count(t)) return true;
    return false;
}

// ---- Observers.

void ScriptHost::OnPresent() {
    // Paints during setup are neither numbered nor traced, so frame 1 is the first one presented
    // outside a SettingUp scope.
    if (settingUp_) return;
    ++frames_;
    CheckPointers();  // the frame chose its pointer before it presented
    if (traceFrames_) out_.Line("frame " + std::to_string(frames_));
}

// Catches a pointer change in a pass that presented no frame.
void ScriptHost::OnPass() { CheckPointers(); }

void ScriptHost::CheckPointers() {
    for (Site& s : sites_)
        if (s.picMain) ShowPointer(s);
}

void ScriptHost::ShowPointer(Site& site) {
    const std::int16_t pointer = site.picMain->MousePointer();
    // The icon counts only while the pointer is 99, the custom one. Swapping icons at 99 therefore
    // prints a new line, while swapping them at pointer 0 prints nothing.
    hosting::StdPicture* icon = pointer == 99 ? site.picMain->MouseIcon().get() : nullptr;
    if (pointer == site.shownPointer && icon == site.shownIcon) return;
    site.shownPointer = pointer;
    site.shownIcon = icon;
    std::string line = "pointer " + std::to_string(pointer);
    if (icon) {
        // The icon's file name is known only if the script loaded it through LoadNamedPicture;
        // other icons print as a bare 99.
        const auto it = pictureFiles_.find(icon);
        if (it != pictureFiles_.end()) line += " " + it->second.first;
    }
    out_.Line(line);
}

// ---- Helpers.

std::shared_ptr<HostObject> ScriptHost::Require(int line, const std::string& name) const {
    std::shared_ptr<HostObject> o = objects_.Find(name);
    if (!o) throw ScriptError(line, "no object named '" + name + "'");
    return o;
}

void ScriptHost::RequireFree(int line, const std::string& name) const {
    // Handlers call this before they make anything, so a duplicate name stops the command with no
    // half-made object to undo.
    if (objects_.Find(name))
        throw ScriptError(line, "'" + name + "' already names an object (release it first)");
}

std::shared_ptr<HostObject> ScriptHost::Add(const std::string& name, ObjectKind kind,
                                            com::Variant value) {
    auto o = std::make_shared<HostObject>();
    o->name = name;
    o->kind = kind;
    o->value = std::move(value);
    objects_.Add(o);
    return o;
}

std::vector<com::Variant> ScriptHost::Arguments(
    int line, const std::vector<Arg>& args, std::vector<std::shared_ptr<HostObject>>& keep) const {
    // Literals are copied. A named object is passed as a reference to the Variant inside its
    // HostObject, so keep must outlive the call: it holds those HostObjects even if the call leads
    // to their release.
    std::vector<com::Variant> values;
    for (const Arg& a : args) {
        if (a.literal) {
            values.push_back(*a.literal);
            continue;
        }
        std::shared_ptr<HostObject> o = Require(line, a.name);
        values.push_back(com::Variant::ByRef(o->value));
        keep.push_back(std::move(o));
    }
    return values;
}

void ScriptHost::ShowResult(const com::Variant& result, bool hasResult) {
    CheckPointers();  // what the call did to the pointer comes before its result
    // hasResult, not the value, picks the form: a member that returns Empty still prints a value
    // line, while one with no result prints ok.
    out_.Line(hasResult ? "= " + FormatValue(result, numbers_) : "ok");
}

void ScriptHost::ShowFailure(const com::Error& e) {
    CheckPointers();
    out_.Line(FormatFailure(e.hr(), e.description()));
}

// Matches by object identity. Boxes, timers and plain automation objects have names but no site,
// so naming one here is a script error.
ScriptHost::Site& ScriptHost::SiteOf(int line, const std::string& name) {
    const std::shared_ptr<HostObject> o = Require(line, name);
    for (Site& s : sites_)
        if (s.object == o.get()) return s;
    throw ScriptError(line, "'" + name + "' is not a control on a form");
}

HWND ScriptHost::RenderWindow(const Site& site) const {
    // The render window may have been destroyed since the control was sited, so it is tested
    // before use.
    if (site.picMain && user32::IsWindow(site.picMain->hWnd())) return site.picMain->hWnd();
    // Another control: the deepest window of its form at the form's centre.
    const HWND form = site.form->hWnd();
    RECT r{};
    // Window rectangles and WindowFromPoint both use screen coordinates. A form spanning 100 to
    // 500 across and 50 to 350 down is probed at (300, 200).
    GetWindowRect(form, &r);
    HWND w = user32::WindowFromPoint(POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    // Another form may lie on top at that point. The window found is accepted only if this form is
    // among its parents or is the window itself; otherwise input goes to the form.
    for (HWND up = w; up; up = user32::GetParent(up))
        if (up == form) return w;
    return form;
}

com::ComPtr<hosting::StdPicture> ScriptHost::LoadNamedPicture(const std::string& file) {
    com::ComPtr<hosting::StdPicture> picture = hosting::LoadPicture(file);
    // The map is keyed by address and also holds a reference, so a picture's address cannot be
    // reused by another while its file name is on record.
    pictureFiles_[picture.get()] = {file, picture};
    return picture;
}

// ---- Commands.

Block ScriptHost::Execute(const Command& command) {
    const int line = command.line;
    return std::visit(
        [&](const auto& c) -> Block {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, cmd::Form>) {
                DoForm(c);
            } else if constexpr (std::is_same_v<C, cmd::New>) {
                DoNew(line, c);
            } else if constexpr (std::is_same_v<C, cmd::Picture>) {
                DoPicture(line, c);
            } else if constexpr (std::is_same_v<C, cmd::Box>) {
                DoBox(line, c);
            } else if constexpr (std::is_same_v<C, cmd::StdPicture>) {
                DoStdPicture(line, c);
            } else if constexpr (std::is_same_v<C, cmd::Images>) {
                DoImages(line, c);
            } else if constexpr (std::is_same_v<C, cmd::Timer>) {
                DoTimer(line, c);
            } else if constexpr (std::is_same_v<C, cmd::Actions>) {
                DoActions(line, c);
            } else if constexpr (std::is_same_v<C, cmd::Call>) {
                DoCall(line, c.target, c.args);
            } else if constexpr (std::is_same_v<C, cmd::Get>) {
                DoGet(line, c.target);
            } else if constexpr (std::is_same_v<C, cmd::Put>) {
                DoPut(line, c.target, c.value);
            } else if constexpr (std::is_same_v<C, cmd::Invoke>) {
                DoInvoke(line, c);
            } else if constexpr (std::is_same_v<C, cmd::Pump>) {
                // The three waiting commands only describe their wait; the caller does the pumping
                // and decides when the next command runs.
                return block::Passes{c.passes};
            } else if constexpr (std::is_same_v<C, cmd::Wait>) {
                return block::Milliseconds{c.milliseconds};
            } else if constexpr (std::is_same_v<C, cmd::Frames>) {
                return block::Frames{c.count};
            } else if constexpr (std::is_same_v<C, cmd::TraceFrames>) {
                // Stays on for the rest of the script. Frames were counted before this too, so the
                // first traced number need not be 1.
                traceFrames_ = true;
            } else if constexpr (std::is_same_v<C, cmd::TraceDebug>) {
                hosting::SetDebugOutputObserver(
                    [this](std::string_view marker) { out_.Line("debug " + std::string(marker)); });
            } else if constexpr (std::is_same_v<C, cmd::Formats>) {
                DoFormats(c);
            } else if constexpr (std::is_same_v<C, cmd::Echo>) {
                out_.Line(c.text);
            } else if constexpr (std::is_same_v<C, cmd::Mouse>) {
                headless_.InjectMouseMotion(c.dx, c.dy);
            } else if constexpr (std::is_same_v<C, cmd::Press>) {
                DoPress(line, c);
            } else if constexpr (std::is_same_v<C, cmd::Key>) {
                DoKey(line, c);
            } else if constexpr (std::is_same_v<C, cmd::Fail>) {
                faults::Inject(c.fault);
            } else if constexpr (std::is_same_v<C, cmd::Save>) {
                DoSave(line, c);
            } else if constexpr (std::is_same_v<C, cmd::Release>) {
                DoRelease(line, c);
            }
            return block::None{};
        },
        command.what);
}

void ScriptHost::DoForm(const cmd::Form& c) {
    // Kept for forms made later by DoNew, as well as applied to those already open.
    geometry_ = Geometry{c.width, c.height, c.x, c.y};
    SettingUp busy(settingUp_);
    for (Site& s : sites_) {
        // Caught per form, so one that fails to resize does not keep the rest from moving.
        try {
            user32::MoveWindow(s.form->hWnd(), c.x, c.y, c.width, c.height);
            s.form->Resize(c.width, c.height);
        } catch (const com::Error& e) {
            ShowFailure(e);
        }
    }
}

void ScriptHost::DoNew(int line, const cmd::New& c) {
    RequireFree(line, c.name);
    SettingUp busy(settingUp_);
    com::ComPtr<com::IDispatch> object;
    std::string why;
    const com::HRESULT hr = com::CreateObject(c.progId, &object, &why);
    // A failed creation is a result to print, not a script error. The status text stands in when
    // the server gave no reason.
    if (com::Failed(hr)) {
        ShowFailure(com::Error(hr, why.empty() ? com::DescribeStatus(hr) : why));
        return;
    }
    const com::Variant value{object};
    // An object that is not a hosted control needs no form, so it gets a name but no site, and
    // press and key cannot address it.
    if (!object.As<hosting::IHostedControl>()) {
        Add(c.name, ObjectKind::Automation, value);
        return;
    }
    Site site;
    try {
        site.form = std::make_unique<hosting::Form>(geometry_.x, geometry_.y, geometry_.width,
                                                    geometry_.height);
        site.form->SiteControl(object.get());
    } catch (const com::Error& e) {
        ShowFailure(e);
        return;  // the form closes whatever it sited
    }
    // Optional: a control without this member is still sited, and RenderWindow then finds its
    // window by position.
    if (HasMember(value, "GetPictureBoxRef")) {
        try {
            site.picMain =
                hosting::ObjectAs<hosting::PictureBox>(com::late::Call(value, "GetPictureBoxRef"));
        } catch (const com::Error&) {
            // A control without a readable render window: no pointer lines for it.
        }
    }
    const std::shared_ptr<HostObject> o = Add(c.name, ObjectKind::Control, value);
    sites_.push_back(std::move(site));
    const auto it = std::prev(sites_.end());
    // The site refers to its HostObject by plain pointer, which is sound because the teardown
    // below removes the site when the object is released.
    it->object = o.get();
    if (it->picMain) it->shownPointer = it->picMain->MousePointer();
    // The closure keeps an iterator, so sites_ must be a container whose iterators survive adding
    // and erasing other sites.
    o->teardown = [this, it] {
        // Destroying the form closes the control's site: its Terminate runs.
        std::unique_ptr<hosting::Form> form = std::move(it->form);
        sites_.erase(it);
        form.reset();
    };
}

void ScriptHost::DoPicture(int line, const cmd::Picture& c) {
    RequireFree(line, c.name);
    SettingUp busy(settingUp_);
    try {
        // Loaded before the box is made, because the box takes its size from the picture,
        // converted from pixels to twips.
        const auto picture = LoadNamedPicture(c.file);
        const auto box = hosting::CreatePictureBox(
            hostWindow_, 0, 0, hosting::PixelSizeInTwipsX(picture->PixelWidth()),
            hosting::PixelSizeInTwipsY(picture->PixelHeight()));
        box->SetName(c.name);
        box->SetPicture(picture);
        Add(c.name, ObjectKind::PictureBox, hosting::AsVariant(box));
    } catch (const com::Error& e) {
        ShowFailure(e);
    }
}

void ScriptHost::DoBox(int line, const cmd::Box& c) {
    RequireFree(line, c.name);
    SettingUp busy(settingUp_);
    try {
        const auto box =
            hosting::CreatePictureBox(hostWindow_, 0, 0, hosting::PixelSizeInTwipsX(c.width),
                                      hosting::PixelSizeInTwipsY(c.height));
        box->SetName(c.name);
        Add(c.name, ObjectKind::PictureBox, hosting::AsVariant(box));
    } catch (const com::Error& e) {
        ShowFailure(e);
    }
}

void ScriptHost::DoStdPicture(int line, const cmd::StdPicture& c) {
    RequireFree(line, c.name);
    SettingUp busy(settingUp_);
    try {
        Add(c.name, ObjectKind::StdPicture, hosting::AsVariant(LoadNamedPicture(c.file)));
    } catch (const com::Error& e) {
        ShowFailure(e);
    }
}

void ScriptHost::DoImages(int line, const cmd::Images& c) {
    RequireFree(line, c.name);
    SettingUp busy(settingUp_);
    std::string text;
    try {
        text = ReadTextFile(c.file);
    } catch (const com::Error& e) {
        ShowFailure(e);
        return;
    }
    std::vector<ImageEntry> entries;
    try {
        entries = ParseImageList(text);
    } catch (const ScriptError& e) {
        throw ScriptError(line, c.file + ":" + std::to_string(e.line()) + ": " + e.what());
    }
    try {
        const auto array = hosting::CreateControlArray();
        for (const ImageEntry& s : entries) {
            const auto image =
                hosting::CreateImageControl(hostWindow_, s.left, s.top, s.width, s.height);
            // Every image gets the same name, as in a control array; the index given to Add tells
            // them apart.
            image->SetName(c.name);
            image->SetVisible(s.visible);
            image->SetMousePointer(s.pointer);
            if (!s.iconFile.empty()) image->SetMouseIcon(LoadNamedPicture(s.iconFile));
            array->Add(com::ComPtr<com::IDispatch>(image), s.index);
        }
        // Named only once all images exist, so a failure part of the way leaves the name free.
        Add(c.name, ObjectKind::Images, hosting::AsVariant(array));
    } catch (const com::Error& e) {
        ShowFailure(e);
    }
}

void ScriptHost::DoTimer(int line, const cmd::Timer& c) {
    RequireFree(line, c.name);
    com::ComPtr<hosting::Timer> timer;
    try {
        timer = hosting::CreateTimer(c.interval, true);
    } catch (const com::Error& e) {
        ShowFailure(e);
        return;
    }
    timer->SetName(c.name);
    Output& out = out_;
    // The handlers capture the output and a copy of the name, so they do not depend on the command
    // that created them.
    timer->onTimer = [&out, name = c.name] { out.Line(name + ".Timer"); };
    timer->onIntervalWritten = [&out, name = c.name](std::int32_t value) {
        out.Line(name + ".Interval = " + std::to_string(value));
    };
    // Recorded so that FrameLoopCanStart leaves this timer out.
    scriptTimers_.insert(timer.get());
    const std::shared_ptr<HostObject> o = Add(c.name, ObjectKind::Timer, hosting::AsVariant(timer));
    // The host's timer goes with its name: it stops, and what still holds it hears nothing.
    o->teardown = [this, raw = timer.get()] {
        raw->onTimer = nullptr;
        raw->onIntervalWritten = nullptr;
        raw->SetEnabled(false);
        scriptTimers_.erase(raw);
    };
}

void ScriptHost::DoActions(int line, const cmd::Actions& c) {
    RequireFree(line, c.name);
    Output& out = out_;
    const auto actions =
        com::Make<ActionObject>(c.name, [&out](const std::string& text) { out.Line(text); });
    Add(c.name, ObjectKind::Actions, com::Variant(com::ComPtr<com::IDispatch>(actions)));
}

void ScriptHost::DoCall(int line, const Target& target, const std::vector<Arg>& args) {
    // The target goes in first and Arguments appends after it, so keep.front() remains the target.
    std::vector<std::shared_ptr<HostObject>> keep{Require(line, target.name)};
    std::vector<com::Variant> values = Arguments(line, args, keep);
    const com::Variant object = keep.front()->value;  // alive even if released meanwhile
    try {
        const com::Variant result = com::late::Call(object, target.member, std::move(values));
        const com::MemberInfo* m = Callable(object, &target.member, 0);
        // The declared result type decides between a value and ok. Without type information the
        // value itself does: Empty prints ok, anything else prints as a result.
        ShowResult(result, m ? m->result != com::VT_EMPTY : !result.IsEmpty());
    } catch (const com::Error& e) {
        ShowFailure(e);
    }
}

void ScriptHost::DoGet(int line, const Target& target) {
    const com::Variant object = Require(line, target.name)->value;
    try {
        ShowResult(com::late::Get(object, target.member), true);
    } catch (const com::Error& e) {
        ShowFailure(e);
    }
}

void ScriptHost::DoPut(int line, const Target& target, const Arg& value) {
    const com::Variant object = Require(line, target.name)->value;
    // A named object's value is copied here, unlike in Arguments, where the callee gets a
    // reference to it.
    const com::Variant v = value.literal ? *value.literal : Require(line, value.name)->value;
    try {
        com::late::Put(object, target.member, v);
        ShowResult(com::Variant(), false);
    } catch (const com::Error& e) {
        ShowFailure(e);
    }
}

void ScriptHost::DoInvoke(int line, const cmd::Invoke& c) {
    std::vector<std::shared_ptr<HostObject>> keep{Require(line, c.name)};
    std::vector<com::Variant> values = Arguments(line, c.args, keep);
    const com::Variant object = keep.front()->value;
    try {
        // Works as DoCall does, but reaches the member by its id; the null name makes Callable
        // search by id as well.
        const com::Variant result = com::late::GetById(object, c.dispid, std::move(values));
        const com::MemberInfo* m = Callable(object, nullptr, c.dispid);
        ShowResult(result, m ? m->result != com::VT_EMPTY : !result.IsEmpty());
    } catch (const com::Error& e) {
        ShowFailure(e);
    }
}

void ScriptHost::DoPress(int line, const cmd::Press& c) {
    const HWND window = RenderWindow(SiteOf(line, c.name));
    RECT client{};
    GetClientRect(window, &client);
    backend::InputEvent e;
    e.kind = backend::InputEvent::Kind::MouseDown;
    e.window = window;
    e.button = c.button;
    e.shift = c.shift;
    // Each coordinate falls back on its own. In a client area of 640 by 480, a press without a
    // position lands at (320, 240).
    e.x = c.x ? *c.x : (client.Right - client.Left) / 2;
    e.y = c.y ? *c.y : (client.Bottom - client.Top) / 2;
    headless_.InjectInput(e);
}

void ScriptHost::DoFormats(const cmd::Formats& c) {
    if (!c.names) {
        dx7::SetTextureFormatsOverride(std::nullopt);
        return;
    }
    std::vector<DDPIXELFORMAT> list;
    // Goes through the script's names on the outside, so the device lists the formats in the order
    // the script gave, not in the order of the table below.
    for (const std::string& name : *c.names) {
        using enum dx7::PixelFormat;
        for (dx7::PixelFormat f : {X8R8G8B8, A8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4})
            if (dx7::FormatName(f) == name) list.push_back(dx7::Describe(f));
    }
    dx7::SetTextureFormatsOverride(std::move(list));
}

void ScriptHost::DoKey(int line, const cmd::Key& c) {
    backend::InputEvent e;
    e.kind = backend::InputEvent::Kind::KeyDown;
    e.window = RenderWindow(SiteOf(line, c.name));
    e.keyCode = c.code;
    headless_.InjectInput(e);
}

void ScriptHost::DoSave(int line, const cmd::Save& c) {
    const auto box = hosting::ObjectAs<hosting::PictureBox>(Require(line, c.name)->value);
    if (!box) throw ScriptError(line, "'" + c.name + "' is not a picture box");
    const backend::Pixels& pixels = box->ImagePixels();
    imaging::Image image;
    image.width = pixels.width;
    image.height = pixels.height;
    image.argb.reserve(pixels.data.size());
    // Forces every pixel opaque, whatever its top byte held: 0x00336699 is written as 0xFF336699.
    for (std::uint32_t p : pixels.data) image.argb.push_back(0xFF000000u | p);
    std::string error;
    if (!imaging::WritePng(c.file, image, error))
        ShowFailure(com::Error(kPathFileAccessError, "Path/File access error: " + error));
}

void ScriptHost::DoRelease(int line, const cmd::Release& c) {
    // The name is free before the object's teardown runs, and the local pointer keeps the object
    // alive until Release returns.
    const std::shared_ptr<HostObject> o = objects_.Remove(c.name);
    if (!o) throw ScriptError(line, "no object named '" + c.name + "'");
    SettingUp busy(settingUp_);
    o->Release();
}

// ---- The end.

void ScriptHost::StopEngines() {
    for (const Site& s : sites_) {
        // A copy, so the object stays alive through its own StopEngine call. Controls without that
        // member are skipped, and a failure in one does not keep the others from stopping.
        const com::Variant object = s.object->value;
        if (!HasMember(object, "StopEngine")) continue;
        try {
            com::late::Call(object, "StopEngine");
        } catch (const com::Error& e) {
            ShowFailure(e);
        }
    }
}

void ScriptHost::Teardown() {
    if (tornDown_) return;
    // Set before any work, so a second call, even one made while objects are closing, returns at
    // once.
    tornDown_ = true;
    {
        SettingUp busy(settingUp_);
        // Must come before sites_.clear(): the controls' teardowns hold iterators into sites_, and
        // clearing it first would leave them dangling.
        objects_.ReleaseAll();
        sites_.clear();
        numbers_.Clear();
        pictureFiles_.clear();
    }
    // Unhooked after the objects are gone, so message boxes and clip changes from their closing
    // still print. The callbacks capture this host and must not outlive it.
    headless_.onPresent = nullptr;
    headless_.onMessageBox = nullptr;
    headless_.onClipChanged = nullptr;
    hosting::SetDebugOutputObserver(nullptr);
    hosting::Screen::SetMousePointerObserver(nullptr);
    dx7::SetTextureFormatsOverride(std::nullopt);
    // Goes last, since the boxes and image controls released above were created inside it.
    if (hostWindow_) user32::DestroyWindow(hostWindow_);
    hostWindow_ = 0;
}

}  // namespace orvo
