#include "view/viewer_host.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <tuple>

#include <sys/resource.h>

#include "backend/create.h"
#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "com/server/activation.h"
#include "common/action_object.h"
#include "common/cli_options.h"
#include "common/exit_status.h"
#include "common/host_start.h"
#include "common/registration.h"
#include "common/view_geometry.h"
#include "hosting/image_control.h"
#include "hosting/message_loop.h"
#include "hosting/msgbox.h"
#include "hosting/units.h"
#include "hosting/user_control.h"
#include "imaging/picture_file.h"
#include "imaging/row_progress.h"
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

// A picture the viewer cannot show: its file and what is wrong with it.
struct LoadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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
    AddSizeOption(app, o.width, o.height,
                  "the view's area; the window is taller by the menu strip and the status line "
                  "(without it, the default shrinks to fit the screen)")
        ->each([&o](const std::string&) { o.sizeGiven = true; });
    app.add_flag("--fullscreen", o.fullScreen, "start on the whole screen (F11 toggles it)");
    AddAngleOption(
        app, [&o](std::int32_t v) { o.angle = v; }, "the first heading, instead of the tour's");
    AddHeightOption(
        app, [&o](std::int32_t v) { o.cylinderHeight = v; },
        "the cylinder height for every panorama (10 to 12000), instead of the tour's");
    app.add_flag("--stats", o.stats,
                 "print the frame rate, the time of render, present and wait, the processor use "
                 "and the frames presented once a second");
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
    // The window opens at the work area's top left, wholly on screen unless its size was asked
    // for.
    const RECT work = backend_.WorkArea();
    const SIZE area = options_.sizeGiven ? SIZE{options_.width, options_.height}
                                         : FitArea(options_.width, options_.height,
                                                   kMenuStripHeight + kStatusLineHeight, work);
    areaWidth_ = std::max(1, area.cx);
    areaHeight_ = std::max(1, area.cy);
    window_ = user32::CreateWindow(0, work.Left, work.Top, areaWidth_,
                                   kMenuStripHeight + areaHeight_ + kStatusLineHeight,
                                   /*visible=*/true);
    if (!window_) com::Raise(com::E_FAIL, "the window could not be created");
    hosting::SetApplicationTitle("orvo");

    // Back to front: the bars, the view's window, the strip and the status line. A press on
    // any of the host's parts leaves the keyboard with the view, so Escape still works.
    bars_ = hosting::CreatePictureBox(window_, 0, 0, 15, 15);
    bars_->onMouseDown = [this](std::int16_t, std::int16_t, float, float) { FocusView(); };
    port_ = user32::CreateWindow(window_, 0, kMenuStripHeight, 1, 1, /*visible=*/true);
    if (!port_) com::Raise(com::E_FAIL, "the view's window could not be created");
    strip_ = hosting::CreatePictureBox(window_, 0, 0, hosting::PixelSizeInTwipsX(areaWidth_),
                                       hosting::PixelSizeInTwipsY(kMenuStripHeight));
    strip_->onMouseDown = [this](std::int16_t button, std::int16_t, float x, float) {
        OnStripPress(button, x);
    };
    statusBox_ = hosting::CreatePictureBox(window_, 0, 0, 15, 15);
    statusBox_->onMouseDown = [this](std::int16_t, std::int16_t, float, float) { FocusView(); };
    Layout();

    com::ComPtr<com::IDispatch> viewer, monitor;
    std::string why;
    if (com::Failed(com::CreateObject(ControlProgIds()[0], &viewer, &why)))
        com::Raise(com::REGDB_E_CLASSNOTREG, "cannot create the viewer: " + why);
    if (com::Failed(com::CreateObject(ControlProgIds()[1], &monitor, &why)))
        com::Raise(com::REGDB_E_CLASSNOTREG, "cannot create the event monitor: " + why);
    viewer_ = com::Variant(viewer);
    monitor_ = com::Variant(monitor);
    const RECT site = SiteRect();
    for (const auto& [object, parent, rect] :
         {std::tuple{viewer, port_,
                     RECT{site.Left - view_.Left, site.Top - view_.Top, site.Right - view_.Left,
                          site.Bottom - view_.Top}},
          std::tuple{monitor, window_, RECT{0, 0, 0, 0}}}) {
        auto hosted = com::ComPtr<com::IUnknown>(static_cast<com::IUnknown*>(object.get()))
                          .As<hosting::IHostedControl>();
        if (!hosted) com::Raise(com::E_NOINTERFACE, "the object is not a control");
        com::HRESULT hr = hosted->SetSite(parent, rect);
        if (com::Succeeded(hr)) hr = hosted->ShowSite();
        if (com::Failed(hr)) com::Raise(hr, com::TakeErrorInfo(hr));
        if (object == viewer) {
            viewerSite_ = hosted;
            siteShown_ = site;
        }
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

    FocusView();
    DrawStrip();
    DrawStatus();
    backend_.SetArrowTurning(true);
}

// Escape reaches the control through the keyboard focus, which starts on its view and goes
// back there whenever the host's own parts took it.
void ViewerHost::FocusView() {
    if (viewer_.IsEmpty()) return;
    const com::Variant picMain = com::late::Call(viewer_, "GetPictureBoxRef");
    user32::SetFocus(com::late::Get(picMain, "hWnd").ToI4());
}

std::unique_ptr<ViewerHost::Loaded> ViewerHost::Load(std::size_t index) {
    const TourPanorama& p = tour_.panoramas[index];
    const PanoramaPlan& plan = checked_[index].plan;
    imaging::Image picture;
    std::string error;
    {
        const double started = backend_.Now();
        const std::string what = fs::path(p.picture).filename().string();
        imaging::ScopedRowProgress progress(
            [this, what, started](std::int64_t done, std::int64_t total) {
                OnLoadRows(what, started, done, total);
            });
        const bool read = MakeViewerPicture(p.picture, plan.layout, picture, error);
        if (status_.SetProgress(std::nullopt, 0, "")) DrawStatus();
        // The message names the file and what is wrong with it.
        if (!read) throw LoadFailure(error);
    }
    auto loaded = std::make_unique<Loaded>();
    loaded->box =
        hosting::CreatePictureBox(window_, 0, 0, hosting::PixelSizeInTwipsX(picture.width),
                                  hosting::PixelSizeInTwipsY(picture.height));
    loaded->box->SetVisible(false);
    {
        // The box takes the decoded pixels themselves: the picture is held once.
        backend::Pixels pixels;
        pixels.width = picture.width;
        pixels.height = picture.height;
        for (std::uint32_t& pixel : picture.argb) pixel &= 0x00FFFFFF;
        pixels.data = std::move(picture.argb);
        picture = imaging::Image{};
        loaded->box->SetImagePixels(std::move(pixels));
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
    if (height != meshHeight_) RestartEngine();
    meshHeight_ = height;
    UpdateTitle();
}

// Stops the run for a new one, which the run loop starts when this one has ended.
void ViewerHost::RestartEngine() {
    if (meshHeight_ == 0 || restartPending_) return;  // no run yet, or one is coming
    // The new run's device takes its texture from a pending reload of the picture shown.
    if (shown_) {
        com::Variant box{com::ComPtr<com::IDispatch>(shown_->box)};
        com::late::Call(viewer_, "LoadPictureFromPictureBox", {com::Variant::ByRef(box)});
    }
    // Between two runs (a start on its way) the next run takes the new state as it is.
    if (com::late::Call(viewer_, "IsEngineRunning").ToBool() != com::VARIANT_TRUE) return;
    restartPending_ = true;
    com::late::Call(viewer_, "StopEngine");
}

// ---- The message loop's passes.

void ViewerHost::OnPass() {
    if (hosting::PassDepth() > 1) frameLoopSeen_ = true;
    if (const auto size = backend_.TakeResize(window_)) Resize(size->first, size->second);
    for (const backend::InputEvent& e : backend_.TakeHostInput()) OnHostInput(e);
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
    const bool titleChanged = status_.SetHotspot(hotspotTitle_);
    if (status_.Tick(backend_.Now()) || titleChanged) DrawStatus();
    if (options_.stats) PrintStats();
    if (onPass) onPass(*this);
    backend_.PassEnded();
}

// The strip and the status line keep their heights and the view's area takes the rest.
void ViewerHost::Resize(std::int32_t width, std::int32_t height) {
    areaWidth_ = std::max(1, width);
    areaHeight_ = std::max(1, height - kMenuStripHeight - kStatusLineHeight);
    RECT r{};
    GetWindowRect(window_, &r);
    user32::MoveWindow(window_, r.Left, r.Top, areaWidth_,
                       kMenuStripHeight + areaHeight_ + kStatusLineHeight);
    Layout();
    DrawStrip();
    DrawStatus();
}

void ViewerHost::OnTimedEvent() {
    const std::int16_t clicked = com::late::Call(viewer_, "GetClickedHotspot").ToI2();
    if (timer_->Interval() != kTimedEventInterval) timer_->SetInterval(kTimedEventInterval);
    if (clicked <= 0) return;
    com::late::Call(viewer_, "ResetClickedHotspot");
    for (const TourHotspot& h : tour_.panoramas[current_].hotspots) {
        if (h.index != clicked || !h.leadsTo) continue;
        const std::size_t to = *h.leadsTo;
        // The panorama shown stays when the next cannot be: the user is told why.
        try {
            Show(to, h.arriveHeading);
        } catch (const LoadFailure& e) {
            Tell("cannot go to " + tour_.panoramas[to].name + ": " + e.what());
        } catch (const com::Error& e) {
            Tell("cannot go to " + tour_.panoramas[to].name + ": " + DescribeFailure(e));
        }
        return;
    }
}

void ViewerHost::OnStripPress(std::int16_t button, float xTwips) {
    FocusView();
    if (!menuActive_ || button != 1) return;
    const auto x =
        static_cast<std::int32_t>(xTwips / static_cast<float>(hosting::PixelSizeInTwipsX(1)));
    if (const auto item = MenuStrip().ItemAt(x)) Choose(*item);
}

void ViewerHost::Choose(MenuItem item) {
    switch (item) {
        case MenuItem::Resume:
            // As a press on the view does: capture the mouse, take the device back, and the
            // keyboard goes back to the view so that Escape reaches the control again.
            com::late::Call(viewer_, "LockMouse");
            com::late::Call(viewer_, "ResumeComponent");
            FocusView();
            SetMenuActive(false);
            break;
        case MenuItem::FullScreen:
            ToggleFullScreen();
            break;
        case MenuItem::SaveView: {
            if (saveBox_) break;  // one at a time
            // The copy is of the whole site; what the window shows of it is saved.
            const RECT site = SiteRect();
            saveBox_ = hosting::CreatePictureBox(
                window_, 0, 0, hosting::PixelSizeInTwipsX(site.Right - site.Left),
                hosting::PixelSizeInTwipsY(site.Bottom - site.Top));
            saveBox_->SetVisible(false);
            saveTarget_ = com::Variant(com::ComPtr<com::IDispatch>(saveBox_));
            savePass_ = hosting::PassCount();
            com::late::Call(viewer_, "BltToPicBox", {com::Variant::ByRef(saveTarget_)});
            break;
        }
        case MenuItem::Quit:
            Quit();
            break;
    }
}

void ViewerHost::ServeSave() {
    // The copy is made by the frame after the request, before it presents; the frame loop's
    // next pass comes after that. (The host's own presents, of the strip or the status line,
    // say nothing of it.)
    if (!saveBox_ || hosting::PassDepth() < 2 || hosting::PassCount() <= savePass_) return;
    std::string path;
    for (int n = 1;; ++n) {
        path = "orvo-view-" + std::to_string(n) + ".png";
        std::error_code ec;
        if (!fs::exists(path, ec)) break;
    }
    const backend::Pixels& shot = saveBox_->ImagePixels();
    const RECT site = SiteRect();
    const std::int32_t left = view_.Left - site.Left, top = view_.Top - site.Top;
    const std::int32_t w = std::min(view_.Right - view_.Left, shot.width - left);
    const std::int32_t h = std::min(view_.Bottom - view_.Top, shot.height - top);
    imaging::Image image{std::max(0, w), std::max(0, h), {}};
    image.argb.reserve(std::size_t(image.width) * std::size_t(image.height));
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x)
            image.argb.push_back(shot.at(x + left, y + top) | 0xFF000000u);
    std::string error;
    if (image.argb.empty()) error = "the view changed size while it was being saved";
    if (error.empty() && imaging::WritePng(path, image, error)) {
        saved_.push_back(path);
        out_ << "saved the view as " << path << "\n" << std::flush;
        if (status_.Say("saved " + path, backend_.Now())) DrawStatus();
    } else {
        Tell("the view was not saved: " + error);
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
    // Enter on a fresh menu resumes; the arrows move the highlight instead of the view.
    highlighted_ = active ? std::optional(MenuItem::Resume) : std::nullopt;
    backend_.SetArrowTurning(!active);
    DrawStrip();
}

void ViewerHost::DrawStrip() {
    if (!strip_) return;
    const std::string note = menuActive_ ? "Click the view to go on" : "Esc: menu   Ctrl+Q: quit";
    strip_->SetImagePixels(MenuStrip().Draw(areaWidth_, menuActive_, note, highlighted_));
}

void ViewerHost::DrawStatus() {
    if (statusBox_) statusBox_->SetImagePixels(status_.Draw(areaWidth_));
}

// A failure the user should know of while the viewer goes on: in the status line, and on
// standard error at once.
void ViewerHost::Tell(const std::string& message) {
    if (err_) *err_ << "orvo: " << message << "\n" << std::flush;
    if (status_.Say(message, backend_.Now())) DrawStatus();
}

// Called by the decoders as rows come: a load that takes a while shows how far it has got.
void ViewerHost::OnLoadRows(const std::string& what, double started, std::int64_t done,
                            std::int64_t total) noexcept {
    try {
        const double now = backend_.Now();
        if (now - started < options_.progressAfter || total <= 0) return;
        // A tenth of a second between bars: each is a present, which waits for the display.
        if (done < total && now - lastProgressDraw_ < 0.1) return;
        lastProgressDraw_ = now;
        if (status_.SetProgress(done, total, what)) {
            progressShown_.emplace_back(done, total);
            DrawStatus();
        }
    } catch (...) {
        // A bar that cannot be drawn leaves the load to go on.
    }
}

void ViewerHost::UpdateTitle() {
    const TourPanorama& p = tour_.panoramas[current_];
    const std::string title = ComposeTitle(p.title.empty() ? p.name : p.title, hotspotTitle_);
    if (title == title_) return;
    title_ = title;
    if (window_) user32::SetWindowText(window_, title_);
}

namespace {
// Seconds of processor time the whole process (all its threads) has used.
double ProcessCpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
    };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}
}  // namespace

void ViewerHost::PrintStats() {
    const double now = backend_.Now();
    if (nextStats_ == 0) {
        nextStats_ = now + 1;
        backend_.TakeFrameTimes();
        statsCpu_ = ProcessCpuSeconds();
        statsPresents_ = backend_.Presents();
        return;
    }
    if (now < nextStats_) return;
    nextStats_ = now + 1;
    const FrameTimes t = backend_.TakeFrameTimes();
    const double cpu = ProcessCpuSeconds();
    const std::uint64_t presents = backend_.Presents();
    const double cpuUsed = cpu - std::exchange(statsCpu_, cpu);
    const std::uint64_t presented = presents - std::exchange(statsPresents_, presents);
    if (t.frames == 0 || t.elapsed <= 0) return;
    char line[160];
    const double n = static_cast<double>(t.frames);
    std::snprintf(line, sizeof line,
                  "fps %.1f  render %.1f ms  present %.1f ms  wait %.1f ms  cpu %.1f %%  "
                  "presented %llu",
                  n / t.elapsed, 1000 * t.render / n, 1000 * t.present / n, 1000 * t.wait / n,
                  100 * cpuUsed / t.elapsed, static_cast<unsigned long long>(presented));
    out_ << line << "\n" << std::flush;
}

// ---- The run.

int ViewerHost::Run(std::ostream& err) {
    err_ = &err;
    hosting::ClearQuitRequest();
    try {
        CreateControls();
        hosting::SetPassHook([this] { OnPass(); });
        if (options_.fullScreen) ToggleFullScreen();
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
                    // A run starts holding the pointer on the view: the menu goes with it.
                    SetMenuActive(false);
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
    } catch (const LoadFailure& e) {
        failure_ = std::string("cannot show ") + e.what();
    } catch (const com::Error& e) {
        failure_ = DescribeFailure(e);
    } catch (const std::exception& e) {
        failure_ = e.what();
    }
    Teardown();
    err_ = nullptr;
    if (!failure_.empty()) {
        err << "orvo: " << failure_ << "\n" << std::flush;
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
    for (const auto* box : {&strip_, &bars_, &statusBox_})
        if (*box) (*box)->onMouseDown = nullptr;
    strip_ = nullptr;
    bars_ = nullptr;
    statusBox_ = nullptr;
    if (port_) user32::DestroyWindow(port_);
    port_ = 0;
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
    const auto names = backend::Names();
    if (std::find(names.begin(), names.end(), options.backend) == names.end()) {
        std::string known;
        for (std::string_view n : names) known += (known.empty() ? "" : ", ") + std::string(n);
        err << "orvo view: --backend: unknown back end '" << options.backend
            << "' (known: " << known << ")\n";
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
