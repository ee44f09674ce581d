#include "view/viewer_host.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "backend/create.h"
#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "com/server/activation.h"
#include "common/action_object.h"
#include "common/cli_options.h"
#include "common/exit_status.h"
#include "common/host_start.h"
#include "common/registration.h"
#include "hosting/image_control.h"
#include "hosting/message_loop.h"
#include "hosting/msgbox.h"
#include "hosting/units.h"
#include "hosting/user_control.h"
#include "imaging/picture_file.h"
#include "panorama/viewer_picture.h"
#include "user32/user32.h"

namespace orvo {

namespace fs = std::filesystem;

namespace {

// The host's timed-event timer polls at this interval; the control shortens it to 1 ms
// when a hotspot is clicked, and the host puts it back.
constexpr std::int32_t kTimedEventInterval = 200;
constexpr std::int16_t kPointerCustom = 99;
constexpr std::int32_t kLargestIcon = 256;

std::int32_t NormalHeading(std::int32_t degrees) { return ((degrees % 360) + 360) % 360; }

// The pointer of the panorama away from the hotspots: a white cross with a dark rim, its
// hot spot in the middle, so the view centre stays easy to see on any picture.
com::ComPtr<hosting::StdPicture> LookPointer() {
    backend::CursorImage c;
    c.argb = backend::Pixels(21, 21, 0);
    c.hotX = c.hotY = 10;
    for (int i = 0; i < 21; ++i)
        for (int w = -2; w <= 2; ++w) {
            if (i >= 8 && i <= 12) continue;  // a gap at the centre
            const std::uint32_t color = (w == -2 || w == 2) ? 0xFF202020 : 0xFFFFFFFF;
            if (10 + w >= 0 && 10 + w < 21) {
                c.argb.at(i, 10 + w) = color;
                c.argb.at(10 + w, i) = color;
            }
        }
    c.argb.at(10, 10) = 0xFFFFFFFF;
    return hosting::CreateIconPicture(std::move(c));
}

// A hotspot's pointer from its icon file: its alpha kept, the hot spot a cursor file's own or
// else the picture's centre.
com::ComPtr<hosting::StdPicture> LoadPointer(const std::string& file, const std::string& tour,
                                             const std::string& place) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    imaging::Image image;
    if (!imaging::ReadFile(file, bytes, error)) throw TourError(tour, place, file + ": " + error);
    if (!imaging::LoadImage(file, image, error)) throw TourError(tour, place, error);
    if (image.width > kLargestIcon || image.height > kLargestIcon)
        throw TourError(tour, place,
                        file + ": a pointer may be up to " + std::to_string(kLargestIcon) + " x " +
                            std::to_string(kLargestIcon) + " pixels, not " +
                            std::to_string(image.width) + " x " + std::to_string(image.height));
    backend::CursorImage c;
    c.argb.width = image.width;
    c.argb.height = image.height;
    c.argb.data = std::move(image.argb);
    const bool cursorFile = imaging::Sniff(bytes) == imaging::Format::Cur;
    c.hotX = cursorFile ? image.hotX : image.width / 2;
    c.hotY = cursorFile ? image.hotY : image.height / 2;
    return hosting::CreateIconPicture(std::move(c));
}

}  // namespace

std::string ComposeTitle(const std::string& panorama, const std::string& hotspot) {
    return hotspot.empty() ? panorama + " - orvo" : panorama + " - " + hotspot + " - orvo";
}

std::int32_t NaturalCylinderHeight(std::int32_t pictureWidth, std::int32_t pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return 700;
    return LayOut(PanoramaGeometry{}, pictureWidth, pictureHeight).cylinderHeight;
}

std::string DemoTourFile() {
    std::string folder;
    try {
        folder = ExecutableFolder();
    } catch (const com::Error&) {
        return {};
    }
    std::error_code ec;
    for (const fs::path& candidate :
         {fs::path(folder) / "tour" / "demo.json",
          fs::path(folder).parent_path() / "share" / "orvo" / "tour" / "demo.json"})
        if (fs::is_regular_file(candidate, ec)) return candidate.lexically_normal().string();
    return {};
}

void AddViewOptions(CLI::App& app, ViewOptions& o) {
    app.add_option("FILE", o.file,
                   "a tour file (.json) or a single picture; without it, the demo tour");
    AddSizeOption(app, o.width, o.height, "the window's client area");
    AddAngleOption(
        app, [&o](std::int32_t v) { o.angle = v; }, "the first heading, instead of the tour's");
    AddHeightOption(
        app, [&o](std::int32_t v) { o.cylinderHeight = v; },
        "the cylinder height for every panorama (10 to 12000), instead of the tour's");
    app.add_flag("--stats", o.stats,
                 "print the frame rate and the time of render, present and wait once a second");
    std::string names;
    for (std::string_view n : backend::Names())
        names += (names.empty() ? "" : ", ") + std::string(n);
    app.add_option("--backend", o.backend, "where the window goes: " + names + " (default sdl)")
        ->type_name("NAME");
    app.add_option("--frames", o.frames, "quit after this many frames (0: when the user quits)")
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{1000000000}))
        ->type_name("N");
}

// ---- A panorama on show.

struct ViewerHost::Loaded {
    com::ComPtr<hosting::PictureBox> box;
    com::ComPtr<hosting::ControlArray> images;
    std::vector<com::Variant> icons;  // the hotspots' pointers, as the control sees them
};

ViewerHost::ViewerHost(Tour tour, const ViewOptions& options, ViewerBackend& backend,
                       std::ostream& out)
    : tour_(std::move(tour)), options_(options), backend_(backend), out_(out) {
    const std::string& file = tour_.file.empty() ? tour_.panoramas.front().picture : tour_.file;
    for (std::size_t i = 0; i < tour_.panoramas.size(); ++i) {
        const TourPanorama& p = tour_.panoramas[i];
        Checked c;
        c.plan = InspectAndPlan(tour_, i, options_.cylinderHeight);
        for (const TourHotspot& h : p.hotspots)
            c.icons.push_back(h.icon.empty() ? nullptr
                                             : LoadPointer(h.icon, file, h.place + ".icon"));
        checked_.push_back(std::move(c));
    }
}

ViewerHost::~ViewerHost() { Teardown(); }

void ViewerHost::CreateControls() {
    const std::int32_t w = options_.width, h = options_.height;
    viewHeight_ = std::max(1, h - kMenuStripHeight);
    window_ = user32::CreateWindow(0, 0, 0, w, h, /*visible=*/true);
    if (!window_) com::Raise(com::E_FAIL, "the window could not be created");
    hosting::SetApplicationTitle("orvo");

    strip_ = hosting::CreatePictureBox(window_, 0, 0, hosting::PixelSizeInTwipsX(w),
                                       hosting::PixelSizeInTwipsY(kMenuStripHeight));
    strip_->onMouseDown = [this](std::int16_t button, std::int16_t, float x, float) {
        OnStripPress(button, x);
    };

    com::ComPtr<com::IDispatch> viewer, monitor;
    std::string why;
    if (com::Failed(com::CreateObject(ControlProgIds()[0], &viewer, &why)))
        com::Raise(com::REGDB_E_CLASSNOTREG, "cannot create the viewer: " + why);
    if (com::Failed(com::CreateObject(ControlProgIds()[1], &monitor, &why)))
        com::Raise(com::REGDB_E_CLASSNOTREG, "cannot create the event monitor: " + why);
    viewer_ = com::Variant(viewer);
    monitor_ = com::Variant(monitor);
    for (const auto& [object, rect] :
         {std::pair{viewer, RECT{0, kMenuStripHeight, w, kMenuStripHeight + viewHeight_}},
          std::pair{monitor, RECT{0, 0, 0, 0}}}) {
        auto hosted = com::ComPtr<com::IUnknown>(static_cast<com::IUnknown*>(object.get()))
                          .As<hosting::IHostedControl>();
        if (!hosted) com::Raise(com::E_NOINTERFACE, "the object is not a control");
        com::HRESULT hr = hosted->SetSite(window_, rect);
        if (com::Succeeded(hr)) hr = hosted->ShowSite();
        if (com::Failed(hr)) com::Raise(hr, com::TakeErrorInfo(hr));
        if (object == viewer) viewerSite_ = hosted;
    }
    com::late::Call(monitor_, "SetMainControlRef", {com::Variant::ByRef(viewer_)});

    timer_ = hosting::CreateTimer(kTimedEventInterval, true);
    timer_->onTimer = [this] { OnTimedEvent(); };
    actions_ = com::ComPtr<ActionObject>(new ActionObject(
        "host", [this](const std::string& call) { SetMenuActive(call == "host.ShowMenu"); }));
    com::Variant timer{com::ComPtr<com::IDispatch>(timer_)};
    com::Variant actions{com::ComPtr<com::IDispatch>(actions_)};
    com::late::Call(viewer_, "PassTimedEventReference", {com::Variant::ByRef(timer)});
    com::late::Call(viewer_, "PassActionObjectReference", {com::Variant::ByRef(actions)});
    lookPointer_ = LookPointer();

    // Escape reaches the control through the keyboard focus, which starts on its view.
    const com::Variant picMain = com::late::Call(viewer_, "GetPictureBoxRef");
    user32::SetFocus(com::late::Get(picMain, "hWnd").ToI4());
    DrawStrip();
}

std::unique_ptr<ViewerHost::Loaded> ViewerHost::Load(std::size_t index) {
    const TourPanorama& p = tour_.panoramas[index];
    const PanoramaPlan& plan = checked_[index].plan;
    imaging::Image picture;
    std::string error;
    if (!MakeViewerPicture(p.picture, plan.layout, picture, error))
        com::Raise(com::CTL_E_FILENOTFOUND, error);
    auto loaded = std::make_unique<Loaded>();
    loaded->box =
        hosting::CreatePictureBox(window_, 0, 0, hosting::PixelSizeInTwipsX(picture.width),
                                  hosting::PixelSizeInTwipsY(picture.height));
    loaded->box->SetVisible(false);
    {
        backend::Pixels pixels(picture.width, picture.height);
        for (std::size_t i = 0; i < pixels.data.size(); ++i)
            pixels.data[i] = picture.argb[i] & 0x00FFFFFF;
        picture = imaging::Image{};
        loaded->box->SetImagePixels(pixels);
    }

    // Element 0 gives the pointer away from the hotspots; each hotspot has its own pointer
    // picture object (an invisible one when its file gives none), so that the pointer the
    // control chose tells which hotspot is under the view centre.
    loaded->images = hosting::CreateControlArray();
    auto base = hosting::CreateImageControl(window_, 0, 0, 0, 0);
    base->SetMousePointer(kPointerCustom);
    base->SetMouseIcon(lookPointer_);
    loaded->images->Add(com::ComPtr<com::IDispatch>(base), 0);
    const double tx = hosting::PixelSizeInTwipsX(1), ty = hosting::PixelSizeInTwipsY(1);
    for (std::size_t k = 0; k < p.hotspots.size(); ++k) {
        const TourHotspot& h = p.hotspots[k];
        const HotspotRect& r = plan.hotspots[k];  // in the picture the viewer gets
        auto image = hosting::CreateImageControl(
            window_, static_cast<float>(r.left * tx), static_cast<float>(r.top * ty),
            static_cast<float>(r.width * tx), static_cast<float>(r.height * ty));
        image->SetMousePointer(h.pointer);
        com::ComPtr<hosting::StdPicture> icon = checked_[index].icons[k];
        if (!icon) icon = hosting::CreatePicture(backend::Pixels(1, 1), /*transparent=*/true);
        image->SetMouseIcon(icon);
        loaded->icons.emplace_back(com::ComPtr<com::IDispatch>(icon));
        loaded->images->Add(com::ComPtr<com::IDispatch>(image), h.index);
    }
    return loaded;
}

void ViewerHost::Show(std::size_t index, std::optional<std::int32_t> heading) {
    std::unique_ptr<Loaded> loaded = Load(index);
    const PanoramaPlan& plan = checked_[index].plan;
    const std::int32_t height = plan.cylinderHeight;

    com::Variant box{com::ComPtr<com::IDispatch>(loaded->box)};
    com::Variant images{com::ComPtr<com::IDispatch>(loaded->images)};
    com::late::Call(viewer_, "LoadPictureFromPictureBox", {com::Variant::ByRef(box)});
    com::late::Call(viewer_, "SetCylinderHeight", {com::Variant(height)});
    com::late::Call(viewer_, "PassHotspotsReference", {com::Variant::ByRef(images)});
    com::late::Call(viewer_, "SetAngle",
                    {com::Variant(NormalHeading(heading.value_or(plan.heading)))});
    shown_ = std::move(loaded);
    current_ = index;
    hotspotTitle_.clear();
    // The mesh takes a new height only when a run starts.
    if (meshHeight_ != 0 && height != meshHeight_) {
        restartPending_ = true;
        com::late::Call(viewer_, "StopEngine");
    }
    meshHeight_ = height;
    UpdateTitle();
}

// ---- The message loop's passes.

void ViewerHost::OnPass() {
    if (hosting::PassDepth() > 1) frameLoopSeen_ = true;
    if (const auto size = backend_.TakeResize(window_)) Resize(size->first, size->second);
    if (!quitting_ && (backend_.QuitKeyPressed() || hosting::QuitRequested())) Quit();
    if (options_.frames > 0 && backend_.Presents() >= static_cast<std::uint64_t>(options_.frames))
        Quit();
    ServeSave();

    // The hover step hands picMain the pointer picture of the hotspot under the view centre,
    // or element 0's away from them; each hotspot has a picture object of its own, so the
    // picture says which one it is. Still frames change only the pointer code, and the last
    // answer holds while the view stands still.
    if (shown_) {
        const com::Variant picMain = com::late::Call(viewer_, "GetPictureBoxRef");
        const com::Variant icon = com::late::Get(picMain, "MouseIcon");
        std::string title;
        for (std::size_t k = 0; k < shown_->icons.size(); ++k)
            if (shown_->icons[k] == icon) title = tour_.panoramas[current_].hotspots[k].title;
        if (title != hotspotTitle_) {
            hotspotTitle_ = title;
            UpdateTitle();
        }
    }
    if (options_.stats) PrintStats();
    if (onPass) onPass(*this);
    backend_.PassEnded();
}

// The strip keeps its height and the viewer takes the rest; the control's Resize event fits
// picMain to it.
void ViewerHost::Resize(std::int32_t width, std::int32_t height) {
    options_.width = std::max(1, width);
    options_.height = std::max(kMenuStripHeight + 1, height);
    viewHeight_ = options_.height - kMenuStripHeight;
    RECT r{};
    GetWindowRect(window_, &r);
    user32::MoveWindow(window_, r.Left, r.Top, options_.width, options_.height);
    strip_->Move(0, 0, hosting::PixelSizeInTwipsX(options_.width),
                 hosting::PixelSizeInTwipsY(kMenuStripHeight));
    DrawStrip();
    if (viewerSite_) {
        const com::HRESULT hr = viewerSite_->MoveSite(
            RECT{0, kMenuStripHeight, options_.width, kMenuStripHeight + viewHeight_});
        if (com::Failed(hr)) com::Raise(hr, com::TakeErrorInfo(hr));
    }
    // The clip was made for the view's old place: hold the pointer on the new centre.
    if (!menuActive_) com::late::Call(viewer_, "LockMouse");
}

void ViewerHost::OnTimedEvent() {
    const std::int16_t clicked = com::late::Call(viewer_, "GetClickedHotspot").ToI2();
    if (timer_->Interval() != kTimedEventInterval) timer_->SetInterval(kTimedEventInterval);
    if (clicked <= 0) return;
    com::late::Call(viewer_, "ResetClickedHotspot");
    for (const TourHotspot& h : tour_.panoramas[current_].hotspots) {
        if (h.index != clicked || !h.leadsTo) continue;
        const std::size_t to = *h.leadsTo;
        try {
            Show(to, h.arriveHeading);
        } catch (const com::Error& e) {
            out_ << "orvo: cannot go to " << tour_.panoramas[to].name << ": " << e.description()
                 << "\n";
        }
        return;
    }
}

void ViewerHost::OnStripPress(std::int16_t button, float xTwips) {
    if (!menuActive_ || button != 1) return;
    const auto x =
        static_cast<std::int32_t>(xTwips / static_cast<float>(hosting::PixelSizeInTwipsX(1)));
    if (const auto item = MenuStrip().ItemAt(x)) Choose(*item);
}

void ViewerHost::Choose(MenuItem item) {
    switch (item) {
        case MenuItem::Resume:
            // As a press on the view does: capture the mouse, take the device back.
            com::late::Call(viewer_, "LockMouse");
            com::late::Call(viewer_, "ResumeComponent");
            SetMenuActive(false);
            break;
        case MenuItem::SaveView: {
            if (saveBox_) break;  // one at a time
            saveBox_ =
                hosting::CreatePictureBox(window_, 0, 0, hosting::PixelSizeInTwipsX(options_.width),
                                          hosting::PixelSizeInTwipsY(viewHeight_));
            saveBox_->SetVisible(false);
            saveTarget_ = com::Variant(com::ComPtr<com::IDispatch>(saveBox_));
            savePresents_ = backend_.Presents();
            com::late::Call(viewer_, "BltToPicBox", {com::Variant::ByRef(saveTarget_)});
            break;
        }
        case MenuItem::Quit:
            Quit();
            break;
    }
}

void ViewerHost::ServeSave() {
    // The copy is made by the frame after the request, before it presents.
    if (!saveBox_ || backend_.Presents() <= savePresents_) return;
    std::string path;
    for (int n = 1;; ++n) {
        path = "orvo-view-" + std::to_string(n) + ".png";
        std::error_code ec;
        if (!fs::exists(path, ec)) break;
    }
    const backend::Pixels& shot = saveBox_->ImagePixels();
    imaging::Image image{shot.width, shot.height, std::vector<std::uint32_t>(shot.data)};
    for (std::uint32_t& px : image.argb) px |= 0xFF000000u;
    std::string error;
    if (imaging::WritePng(path, image, error)) {
        saved_.push_back(path);
        out_ << "saved the view as " << path << "\n" << std::flush;
    } else {
        out_ << "orvo: " << error << "\n" << std::flush;
    }
    saveTarget_ = com::Variant();
    saveBox_ = nullptr;
}

void ViewerHost::Quit() {
    if (quitting_) return;
    quitting_ = true;
    com::late::Call(viewer_, "StopEngine");
}

void ViewerHost::SetMenuActive(bool active) {
    if (menuActive_ == active) return;
    menuActive_ = active;
    DrawStrip();
}

void ViewerHost::DrawStrip() {
    if (!strip_) return;
    const std::string note = menuActive_ ? "Click the view to go on" : "Esc: menu   Ctrl+Q: quit";
    strip_->SetImagePixels(MenuStrip().Draw(options_.width, menuActive_, note));
}

void ViewerHost::UpdateTitle() {
    const TourPanorama& p = tour_.panoramas[current_];
    const std::string title = ComposeTitle(p.title.empty() ? p.name : p.title, hotspotTitle_);
    if (title == title_) return;
    title_ = title;
    if (window_) user32::SetWindowText(window_, title_);
}

void ViewerHost::PrintStats() {
    const double now = backend_.Now();
    if (nextStats_ == 0) {
        nextStats_ = now + 1;
        backend_.TakeFrameTimes();
        return;
    }
    if (now < nextStats_) return;
    nextStats_ = now + 1;
    const FrameTimes t = backend_.TakeFrameTimes();
    if (t.frames == 0 || t.elapsed <= 0) return;
    char line[128];
    const double n = static_cast<double>(t.frames);
    std::snprintf(line, sizeof line, "fps %.1f  render %.1f ms  present %.1f ms  wait %.1f ms",
                  n / t.elapsed, 1000 * t.render / n, 1000 * t.present / n, 1000 * t.wait / n);
    out_ << line << "\n" << std::flush;
}

// ---- The run.

int ViewerHost::Run(std::ostream& err) {
    hosting::ClearQuitRequest();
    try {
        CreateControls();
        hosting::SetPassHook([this] { OnPass(); });
        Show(0, options_.angle);
        com::late::Call(viewer_, "StartEngine");
        const double started = backend_.Now();
        for (;;) {
            frameLoopSeen_ = false;
            hosting::DoEvents();  // a whole run of the engine happens inside one pass
            if (quitting_) break;
            if (frameLoopSeen_ || backend_.MessageBoxesShown() > 0) {
                if (restartPending_ && backend_.MessageBoxesShown() == 0) {
                    restartPending_ = false;
                    com::late::Call(viewer_, "StartEngine");
                    continue;
                }
                failure_ = "the viewer's engine stopped";
                break;
            }
            if (backend_.Presents() == 0 && backend_.Now() - started > 20) {
                failure_ = "the viewer's engine did not start";
                break;
            }
            backend_.WaitForEvents(backend_.Now() + 0.001);
        }
    } catch (const com::Error& e) {
        failure_ = DescribeFailure(e);
    } catch (const std::exception& e) {
        failure_ = e.what();
    }
    Teardown();
    if (!failure_.empty()) {
        err << "orvo: " << failure_ << "\n";
        return kExitFatal;
    }
    return kExitOk;
}

void ViewerHost::Teardown() {
    hosting::SetPassHook(nullptr);
    if (!viewer_.IsEmpty()) {
        // The engine has stopped (or never ran); hand the pointer back before anything goes.
        try {
            com::late::Call(viewer_, "UnlockMouse");
        } catch (const com::Error&) {
        }
    }
    ClipCursor(nullptr);
    if (timer_) {
        timer_->SetEnabled(false);
        timer_->onTimer = nullptr;
    }
    viewerSite_ = nullptr;
    for (com::Variant* v : {&monitor_, &viewer_}) {
        if (v->IsEmpty()) continue;
        if (auto hosted = v->AsUnknown().As<hosting::IHostedControl>()) hosted->CloseSite();
        *v = com::Variant();
    }
    shown_.reset();
    saveBox_ = nullptr;
    saveTarget_ = com::Variant();
    if (strip_) strip_->onMouseDown = nullptr;
    strip_ = nullptr;
    timer_ = nullptr;
    actions_ = nullptr;
    if (window_) user32::DestroyWindow(window_);
    window_ = 0;
}

// ---- orvo view.

int RunView(const ViewOptions& options, std::ostream& out, std::ostream& err) {
    // Beyond the control's limits it would clamp the height quietly; say so instead.
    if (options.cylinderHeight &&
        (*options.cylinderHeight < 10 || *options.cylinderHeight > 12000)) {
        err << "orvo view: --height: must be from 10 to 12000, not " << *options.cylinderHeight
            << "\n";
        return kExitScriptError;
    }
    if (options.backend == "sdl") {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            err << "orvo: no display: DISPLAY is not set (orvo snapshot makes a view without "
                   "one)\n";
            return kExitFatal;
        }
    }
    Tour tour;
    try {
        if (options.file.empty()) {
            const std::string demo = DemoTourFile();
            if (demo.empty()) {
                err << "orvo: the demo tour is missing (tour/demo.json beside orvo)\n";
                return kExitFatal;
            }
            tour = LoadTour(demo);
        } else if (IsTourFile(options.file)) {
            tour = LoadTour(options.file);
        } else {
            tour = SinglePictureTour(options.file);
        }
    } catch (const TourError& e) {
        err << "orvo: " << e.what() << "\n";
        return kExitScriptError;
    }
    if (const std::string note = IgnoredMembersNote(tour); !note.empty())
        err << "orvo: " << note << "\n";

    if (!KeepControlLibraryRegistered(err)) return kExitFatal;
    std::unique_ptr<backend::Backend> real;
    try {
        real = backend::Create(options.backend);
    } catch (const std::exception& e) {
        err << "orvo: " << e.what() << "\n";
        return kExitFatal;
    }
    auto wrapped = std::make_unique<ViewerBackend>(std::move(real));
    ViewerBackend& backend = *wrapped;
    backend::Install(std::move(wrapped));
    int status = kExitOk;
    // A single picture that cannot be read is a failure to show it; a tour that names one
    // is a bad tour.
    const bool isTour = !tour.file.empty();
    try {
        ViewerHost host(std::move(tour), options, backend, out);
        status = host.Run(err);
    } catch (const TourError& e) {
        err << "orvo: " << e.what() << "\n";
        status = isTour ? kExitScriptError : kExitFatal;
    }
    hosting::DiscardPostedTasks();
    backend::Install(nullptr);
    return status;
}

}  // namespace orvo
