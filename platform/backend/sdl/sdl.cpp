#include "backend/sdl/sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

#include "backend/sdl/cursors.h"
#include "backend/sdl/frame_pacer.h"
#include "backend/sdl/keys.h"
#include "backend/sdl/message_box.h"
#include "backend/sdl/work_area.h"
#include "backend/sdl/x11_pointer.h"

namespace backend {

namespace {

// Input kept for a host that does not take it: beyond this the newest is dropped.
constexpr std::size_t kMaxQueued = 4096;
// X keeps window sizes and positions in 16 bits.
constexpr std::int32_t kLargestWindow = 16384;
constexpr std::int32_t kFarthest = 30000;

bool Inside(const RECT& r, POINT p) {
    return p.x >= r.Left && p.x < r.Right && p.y >= r.Top && p.y < r.Bottom;
}

// SDL measures in int: a length or offset past that range is held at its end.
int SdlLength(std::int64_t n) {
    return static_cast<int>(std::clamp<std::int64_t>(n, 0, std::numeric_limits<int>::max()));
}

// A rectangle of the screen as SDL's rectangle inside a window whose top left is at origin.
SDL_Rect SdlRect(const RECT& r, POINT origin) {
    return SDL_Rect{SdlLength(std::int64_t{r.Left} - origin.x),
                    SdlLength(std::int64_t{r.Top} - origin.y), SdlLength(Width(r)),
                    SdlLength(Height(r))};
}

// A window's side as X can keep it.
std::int32_t WindowLength(std::int64_t n) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 1, kLargestWindow));
}

std::int32_t ButtonBit(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 4;
        default:
            return 0;
    }
}

std::int32_t HeldButtons(Uint32 state) {
    std::int32_t bits = 0;
    if (state & SDL_BUTTON_LMASK) bits |= 1;
    if (state & SDL_BUTTON_RMASK) bits |= 2;
    if (state & SDL_BUTTON_MMASK) bits |= 4;
    return bits;
}

std::string DisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

}  // namespace

// A top-level window of the host and the SDL window showing it.
struct Top {
    SDL_Window* window = nullptr;
    WindowSnapshot snap;  // as the host last described it
    POINT offset{};       // where X shows the client area minus where the host put it
    RECT painted{};       // the client area's place on the screen when it was last painted
    std::optional<SDL_Rect> windowed;  // while on the whole screen: its place before
};

struct Sdl::Impl {
    std::unique_ptr<sdl::X11Pointer> x;
    Pixels screen;
    std::map<std::int32_t, WindowSnapshot> windows;  // every window the host described
    std::map<std::int32_t, Top> tops;                // the top-level ones that are shown
    std::optional<RECT> clip;
    SDL_Window* confined = nullptr;  // the window SDL holds the pointer in
    std::deque<InputEvent> input;
    std::int64_t countX = 0, countY = 0, countZ = 0;
    std::unique_ptr<sdl::Cursors> cursors;
    std::uint64_t presents = 0;
    sdl::FramePacer pacer;

    RECT ScreenBounds() const { return RECT{0, 0, screen.width, screen.height}; }

    Top* TopOf(SDL_Window* w) {
        for (auto& [hwnd, t] : tops)
            if (t.window == w) return &t;
        return nullptr;
    }

    bool Focused(const Top& t) const {
        return t.window && (SDL_GetWindowFlags(t.window) & SDL_WINDOW_INPUT_FOCUS);
    }
    bool AnyFocused() const {
        for (const auto& [hwnd, t] : tops)
            if (Focused(t)) return true;
        return false;
    }

    // The offset between the host's screen and the X root: the focused window's, else the
    // first shown one's. One offset for both ways keeps the two conversions inverse.
    POINT Offset() const {
        const Top* chosen = nullptr;
        for (const auto& [hwnd, t] : tops) {
            if (!t.window) continue;
            if (Focused(t)) return t.offset;
            if (!chosen) chosen = &t;
        }
        return chosen ? chosen->offset : POINT{};
    }
    POINT ToRoot(POINT p) const {
        const POINT o = Offset();
        return POINT{p.x + o.x, p.y + o.y};
    }
    POINT FromRoot(POINT p) const {
        const POINT o = Offset();
        return POINT{p.x - o.x, p.y - o.y};
    }

    RECT Bounds() const { return clip ? Intersect(*clip, ScreenBounds()) : ScreenBounds(); }
    POINT Hold(POINT p) const {
        // A clip off the screen still holds the pointer, on its nearest pixel.
        const RECT b = Bounds();
        return ClampInto(p, IsEmpty(b) && clip ? *clip : b);
    }

    // Puts the pointer back inside the clip when something moved it out: absolute devices
    // and other programs' warps pass SDL's confinement. The hold follows the keyboard focus,
    // as the raw motion does: while another program's window is active the pointer is the
    // user's, and it is put back on the pixel when one of ours has the focus again.
    void HoldPointer() {
        if (!clip || !AnyFocused()) return;
        const POINT at = FromRoot(x->Query());
        const POINT held = Hold(at);
        if (!(held == at)) x->Warp(ToRoot(held));
    }

    // Applies the clip to the real pointer: on the pixel(s) first, then SDL's confinement
    // while a shown window holding the clip has the focus. SDL drops the confinement when
    // the window loses the focus, so this runs again on focus and on moves.
    void ApplyClip() {
        SDL_Window* want = nullptr;
        SDL_Rect rect{};
        if (clip) {
            HoldPointer();
            for (auto& [hwnd, t] : tops) {
                const RECT& r = t.snap.screen;
                if (!t.window || !Focused(t) || IsEmpty(*clip)) continue;
                if (clip->Left < r.Left || clip->Top < r.Top || clip->Right > r.Right ||
                    clip->Bottom > r.Bottom)
                    continue;
                want = t.window;
                rect = SdlRect(*clip, POINT{r.Left, r.Top});
                break;
            }
        }
        if (confined && confined != want) SDL_SetWindowMouseRect(confined, nullptr);
        confined = want;
        if (want) SDL_SetWindowMouseRect(want, &rect);
    }

    // Copies a region of the screen into the window showing it. onlyChanged: rows whose
    // pixels the window's surface already holds are not sent to the X server again (a
    // present of an unchanged frame costs a compare); expose, show and resize paint all.
    void Paint(Top& t, const RECT& region, bool onlyChanged = false) {
        if (!t.window || !t.snap.visible) return;
        t.painted = t.snap.screen;
        const RECT r = Intersect(Intersect(region, t.snap.screen), ScreenBounds());
        if (IsEmpty(r)) return;
        SDL_Surface* surface = SDL_GetWindowSurface(t.window);
        if (!surface) return;
        SDL_Rect to = SdlRect(r, POINT{t.snap.screen.Left, t.snap.screen.Top});
        to.w = std::min(to.w, surface->w - to.x);
        to.h = std::min(to.h, surface->h - to.y);
        if (to.w <= 0 || to.h <= 0) return;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        const std::uint32_t* from = &screen.at(r.Left, r.Top);
        auto* into = static_cast<std::uint8_t*>(surface->pixels) +
                     std::ptrdiff_t(to.y) * surface->pitch +
                     std::ptrdiff_t(to.x) * surface->format->BytesPerPixel;
        if (onlyChanged && surface->format->format == SDL_PIXELFORMAT_RGB888 &&
            !KeepChangedRows(to, from, into, surface->pitch)) {
            if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
            return;
        }
        // The same format is a row copy; any other is converted.
        SDL_ConvertPixels(to.w, to.h, SDL_PIXELFORMAT_RGB888, from, screen.width * 4,
                          surface->format->format, into, surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurfaceRects(t.window, &to, 1);
    }

    // Narrows `to` (and the rows it starts at) to the rows from the first to the last that
    // differ between the screen and the window's surface, both 32-bit pixels alike; false
    // when none does.
    bool KeepChangedRows(SDL_Rect& to, const std::uint32_t*& from, std::uint8_t*& into,
                         int pitch) const {
        const std::size_t rowBytes = std::size_t(to.w) * 4;
        auto same = [&](int row) {
            return std::memcmp(from + std::ptrdiff_t(row) * screen.width,
                               into + std::ptrdiff_t(row) * pitch, rowBytes) == 0;
        };
        int first = 0, last = to.h - 1;
        while (first <= last && same(first)) ++first;
        if (first > last) return false;
        while (same(last)) --last;
        from += std::ptrdiff_t(first) * screen.width;
        into += std::ptrdiff_t(first) * pitch;
        to.y += first;
        to.h = last - first + 1;
        return true;
    }

    // One present a refresh: the caller (the frame loop) sleeps here until its slot.
    void WaitForSlot() {
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        const double slot = pacer.TakeSlot(now);
        if (slot > now) std::this_thread::sleep_for(std::chrono::duration<double>(slot - now));
        ++presents;
    }

    // The refresh rate of the display showing a window paces the presents.
    void TakeRefreshFrom(SDL_Window* w) {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(w);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0)
            pacer.SetRefresh(mode.refresh_rate);
    }

    void Queue(const InputEvent& e) {
        // Motion comes in floods: a move replaces the move before it.
        if (e.kind == InputEvent::Kind::MouseMove && !input.empty() &&
            input.back().kind == InputEvent::Kind::MouseMove && input.back().window == e.window) {
            input.back() = e;
            return;
        }
        if (input.size() < kMaxQueued) input.push_back(e);
    }

    // The deepest shown window under a point of a top-level window's client area, and the
    // point in its client area: later windows lie on top of earlier siblings.
    void Target(const Top& t, std::int32_t wx, std::int32_t wy, InputEvent& e) const {
        const POINT p{t.snap.screen.Left + wx, t.snap.screen.Top + wy};
        std::int32_t found = t.snap.hwnd;
        RECT foundRect = t.snap.screen;
        for (;;) {
            std::int32_t hit = 0;
            for (auto it = windows.rbegin(); it != windows.rend(); ++it)
                if (it->second.parent == found && it->second.visible &&
                    Inside(it->second.screen, p)) {
                    hit = it->first;
                    foundRect = it->second.screen;
                    break;
                }
            if (!hit) break;
            found = hit;
        }
        e.window = found;
        e.x = p.x - foundRect.Left;
        e.y = p.y - foundRect.Top;
    }

    void Translate(const SDL_Event& ev) {
        InputEvent e;
        switch (ev.type) {
            case SDL_QUIT:
                e.kind = InputEvent::Kind::Quit;
                Queue(e);
                return;
            case SDL_WINDOWEVENT:
                OnWindowEvent(ev.window);
                return;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                Top* t = TopOf(SDL_GetWindowFromID(ev.button.windowID));
                e.button = ButtonBit(ev.button.button);
                if (!t || e.button == 0) return;
                e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown
                                                        : InputEvent::Kind::MouseUp;
                e.shift = sdl::ShiftBits(SDL_GetModState());
                Target(*t, ev.button.x, ev.button.y, e);
                Queue(e);
                return;
            }
            case SDL_MOUSEMOTION: {
                Top* t = TopOf(SDL_GetWindowFromID(ev.motion.windowID));
                if (!t) return;
                e.kind = InputEvent::Kind::MouseMove;
                e.button = HeldButtons(ev.motion.state);
                e.shift = sdl::ShiftBits(SDL_GetModState());
                Target(*t, ev.motion.x, ev.motion.y, e);
                Queue(e);
                return;
            }
            case SDL_MOUSEWHEEL: {
                Top* t = TopOf(SDL_GetWindowFromID(ev.wheel.windowID));
                if (!t) return;
                std::int32_t notches = ev.wheel.y;
                if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                if (notches == 0) return;
                e.kind = InputEvent::Kind::Wheel;
                e.wheel = std::clamp(notches, -10000, 10000) * 120;
                e.shift = sdl::ShiftBits(SDL_GetModState());
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                Target(*t, mx, my, e);
                if (Focused(*t)) countZ += e.wheel;
                Queue(e);
                return;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                e.keyCode = sdl::VirtualKey(ev.key.keysym.sym);
                if (e.keyCode == 0) return;
                e.kind =
                    ev.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
                e.shift = sdl::ShiftBits(ev.key.keysym.mod);
                e.window = 0;  // the window with the host's focus
                Queue(e);
                return;
            }
            default:
                return;
        }
    }

    void OnWindowEvent(const SDL_WindowEvent& we) {
        Top* t = TopOf(SDL_GetWindowFromID(we.windowID));
        if (!t) return;
        switch (we.event) {
            case SDL_WINDOWEVENT_CLOSE: {
                InputEvent e;
                e.kind = InputEvent::Kind::Quit;
                e.window = t->snap.hwnd;
                Queue(e);
                return;
            }
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                // The surface is made anew for the new size: all of it is painted again.
                Paint(*t, t->snap.screen);
                if (we.data1 == Width(t->snap.screen) && we.data2 == Height(t->snap.screen)) return;
                InputEvent e;
                e.kind = InputEvent::Kind::Resize;
                e.window = t->snap.hwnd;
                e.x = we.data1;
                e.y = we.data2;
                Queue(e);
                return;
            }
            case SDL_WINDOWEVENT_MOVED:
                t->offset = POINT{we.data1 - t->snap.screen.Left, we.data2 - t->snap.screen.Top};
                TakeRefreshFrom(t->window);
                ApplyClip();
                return;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                ApplyClip();
                return;
            case SDL_WINDOWEVENT_EXPOSED:
                Paint(*t, t->snap.screen);
                return;
            default:
                return;
        }
    }

    void Pump() {
        SDL_PumpEvents();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) Translate(ev);
        HoldPointer();
        const sdl::X11Pointer::Counts raw = x->TakeRawMotion(AnyFocused());
        countX += raw.dx;
        countY += raw.dy;
    }

    void DestroyTop(std::int32_t hwnd) {
        auto it = tops.find(hwnd);
        if (it == tops.end()) return;
        if (it->second.window) {
            if (confined == it->second.window) confined = nullptr;
            SDL_DestroyWindow(it->second.window);
        }
        tops.erase(it);
    }

    void UpdateTop(const WindowSnapshot& snap) {
        auto found = tops.find(snap.hwnd);
        if (found == tops.end()) {
            // A window nobody sees needs no X window yet.
            if (!snap.visible) return;
            found = tops.emplace(snap.hwnd, Top{}).first;
        }
        Top& t = found->second;
        const WindowSnapshot before = t.snap;
        t.snap = snap;
        const std::int32_t w = WindowLength(Width(snap.screen));
        const std::int32_t h = WindowLength(Height(snap.screen));
        const std::int32_t x0 = std::clamp(snap.screen.Left + t.offset.x, -kFarthest, kFarthest);
        const std::int32_t y0 = std::clamp(snap.screen.Top + t.offset.y, -kFarthest, kFarthest);
        if (!t.window) {
            t.window = SDL_CreateWindow(snap.title.c_str(), x0, y0, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
            if (!t.window) {
                std::fprintf(stderr, "orvo: the window '%s' could not be made: %s\n",
                             snap.title.c_str(), SDL_GetError());
                tops.erase(found);
                return;
            }
            ShowTop(t);
            return;
        }
        if (snap.title != before.title) SDL_SetWindowTitle(t.window, snap.title.c_str());
        int cw = 0, ch = 0;
        SDL_GetWindowSize(t.window, &cw, &ch);
        if (cw != w || ch != h) SDL_SetWindowSize(t.window, w, h);
        if (snap.screen.Left != before.screen.Left || snap.screen.Top != before.screen.Top)
            SDL_SetWindowPosition(t.window, x0, y0);
        if (snap.visible && !before.visible) {
            ShowTop(t);
        } else if (!snap.visible && before.visible) {
            if (confined == t.window) {
                SDL_SetWindowMouseRect(confined, nullptr);
                confined = nullptr;
            }
            SDL_HideWindow(t.window);
        }
        if (clip) ApplyClip();
    }

    void ShowTop(Top& t) {
        SDL_ShowWindow(t.window);
        SDL_RaiseWindow(t.window);
        // Without a window manager nobody else gives the window the keyboard.
        SDL_SetWindowInputFocus(t.window);
        int ax = 0, ay = 0;
        SDL_GetWindowPosition(t.window, &ax, &ay);
        t.offset = POINT{ax - t.snap.screen.Left, ay - t.snap.screen.Top};
        TakeRefreshFrom(t.window);
        Paint(t, t.snap.screen);
        if (clip) ApplyClip();
    }
};

namespace {
// SDL's video is one per process: a second back end would end the first one's at its end.
bool& Alive() {
    static bool alive = false;
    return alive;
}
}  // namespace

Sdl::Sdl() : impl_(std::make_unique<Impl>()) {
    if (Alive()) throw std::logic_error("only one desktop back end can be open at a time");
    const std::string display = DisplayName();
    impl_->x = std::make_unique<sdl::X11Pointer>(display);  // throws when there is no display
    // Holding the pointer and raw motion are done with Xlib: SDL must be on X11 too.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Window surfaces through shared memory, not through OpenGL: presents 4 to 5 times faster.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Closing the last window is the host's Quit, once, not a second SDL_QUIT.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL would grab the pointer while a button is held, which fights the clip.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // Interrupts and terminations end the process as they would any other: SDL's handlers
    // would turn them into a Quit that a host blocked in a message box never reads. The X
    // server frees the pointer with the connection.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error("SDL could not start on the X display '" + display +
                                 "' named by DISPLAY: " + SDL_GetError());
    impl_->cursors = std::make_unique<sdl::Cursors>();
    const SIZE size = impl_->x->ScreenSize();
    impl_->screen = Pixels(size.cx, size.cy, 0);
    Alive() = true;
}

Sdl::~Sdl() {
    impl_->clip.reset();
    impl_->cursors.reset();
    while (!impl_->tops.empty()) impl_->DestroyTop(impl_->tops.begin()->first);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    Alive() = false;
}

Pixels& Sdl::Screen() { return impl_->screen; }

void Sdl::Presented(const RECT& region) {
    impl_->WaitForSlot();
    for (auto& [hwnd, t] : impl_->tops) impl_->Paint(t, region, true);
}

void Sdl::PresentedAgain(const RECT& region) {
    impl_->WaitForSlot();
    for (auto& [hwnd, t] : impl_->tops)
        if (!(t.painted == t.snap.screen)) impl_->Paint(t, region, true);
}

std::uint64_t Sdl::ScreenStamp() const { return impl_->presents + 1; }

void Sdl::WindowChanged(const WindowSnapshot& window) {
    Impl& m = *impl_;
    if (window.destroyed) {
        m.windows.erase(window.hwnd);
        m.DestroyTop(window.hwnd);
        return;
    }
    m.windows[window.hwnd] = window;
    if (window.parent == 0)
        m.UpdateTop(window);
    else
        m.DestroyTop(window.hwnd);  // a top-level window put under a parent
}

POINT Sdl::CursorPos() const { return impl_->Hold(impl_->FromRoot(impl_->x->Query())); }

void Sdl::SetCursorPos(POINT p) { impl_->x->Warp(impl_->ToRoot(impl_->Hold(p))); }

void Sdl::SetCursorClip(const std::optional<RECT>& clip) {
    impl_->clip = clip;
    impl_->ApplyClip();
}

std::optional<RECT> Sdl::CursorClip() const { return impl_->clip; }

void Sdl::SetCursorShape(std::int32_t pointer, const CursorImage* custom) {
    impl_->cursors->Show(pointer, custom);
}

MouseCounts Sdl::ReadMouseCounts() {
    Impl& m = *impl_;
    m.Pump();
    auto take = [](std::int64_t& v) {
        const auto out =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
        v = 0;
        return out;
    };
    MouseCounts counts;
    counts.dx = take(m.countX);
    counts.dy = take(m.countY);
    counts.dz = take(m.countZ);
    if (m.AnyFocused()) {
        const Uint32 held = SDL_GetMouseState(nullptr, nullptr);
        const Uint32 masks[4] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK,
                                 SDL_BUTTON_X1MASK};
        for (std::size_t i = 0; i < 4; ++i) counts.buttons[i] = (held & masks[i]) ? 0x80 : 0;
    }
    return counts;
}

std::vector<InputEvent> Sdl::TakeInput() {
    impl_->Pump();
    std::vector<InputEvent> out(impl_->input.begin(), impl_->input.end());
    impl_->input.clear();
    return out;
}

bool Sdl::WaitForEvents(double deadline) {
    Impl& m = *impl_;
    m.Pump();
    for (;;) {
        if (!m.input.empty()) return true;
        const double left = deadline - Now();
        if (left <= 0) return false;
        // SDL sleeps on the X connection, so any event ends the wait early.
        const int ms = static_cast<int>(std::min(std::ceil(left * 1000.0), 1000.0));
        SDL_Event ev;
        if (SDL_WaitEventTimeout(&ev, std::max(ms, 1))) m.Translate(ev);
        m.Pump();
    }
}

std::int32_t Sdl::ShowMessageBox(const MessageBoxRecord& box) {
    Impl& m = *impl_;
    // The user must be able to reach the box's buttons.
    if (m.confined) {
        SDL_SetWindowMouseRect(m.confined, nullptr);
        m.confined = nullptr;
    }
    const std::optional<RECT> held = m.clip;
    m.clip.reset();
    SDL_Window* parent = nullptr;
    for (auto& [hwnd, t] : m.tops)
        if (t.window && t.snap.visible) {
            parent = t.window;
            break;
        }
    const std::int32_t answer = sdl::ShowBox(parent, box);
    // The clip is the host's until it frees it: held again, and the windows painted anew.
    m.clip = held;
    for (auto& [hwnd, t] : m.tops) {
        if (t.window && t.snap.visible) SDL_SetWindowInputFocus(t.window);
        m.Paint(t, t.snap.screen);
    }
    m.ApplyClip();
    return answer;
}

double Sdl::Now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

unsigned long Sdl::XWindowOf(std::int32_t hwnd) const {
    auto it = impl_->tops.find(hwnd);
    if (it == impl_->tops.end() || !it->second.window) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(it->second.window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

bool Sdl::HasFocus(std::int32_t hwnd) const {
    auto it = impl_->tops.find(hwnd);
    return it != impl_->tops.end() && impl_->Focused(it->second);
}

std::uint64_t Sdl::PresentCount() const { return impl_->presents; }

double Sdl::FramePeriod() const { return impl_->pacer.Period(); }

namespace {
// Moves an SDL window's X window itself. With a window manager this agrees with what the
// manager does for full screen; without one it is the only thing that happens.
void PlaceXWindow(SDL_Window* window, const SDL_Rect& root) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    sdl::MoveResizeWindow(info.info.x11.display, info.info.x11.window,
                          RECT{root.x, root.y, root.x + root.w, root.y + root.h});
}
}  // namespace

RECT Sdl::WorkArea() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return impl_->ScreenBounds();
    const RECT bounds{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    return sdl::LessFrame(Intersect(bounds, impl_->ScreenBounds()),
                          sdl::WindowManagerRuns(DisplayName()));
}

bool Sdl::SetFullScreen(std::int32_t hwnd, bool on) {
    auto it = impl_->tops.find(hwnd);
    if (it == impl_->tops.end() || !it->second.window) return false;
    Top& t = it->second;
    // The desktop's own size, no mode change. The new client size reaches the host as a
    // Resize, as the user's resizes do.
    if (on) {
        if (t.windowed) return true;
        SDL_Rect before{}, screen{};
        SDL_GetWindowPosition(t.window, &before.x, &before.y);
        SDL_GetWindowSize(t.window, &before.w, &before.h);
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(t.window)), &screen) != 0 ||
            SDL_SetWindowFullscreen(t.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return false;
        t.windowed = before;
        PlaceXWindow(t.window, screen);
        return true;
    }
    if (!t.windowed) return true;
    const SDL_Rect before = *std::exchange(t.windowed, std::nullopt);
    if (SDL_SetWindowFullscreen(t.window, 0) != 0) return false;
    PlaceXWindow(t.window, before);
    return true;
}

}  // namespace backend
