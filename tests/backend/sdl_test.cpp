// The desktop back end on a real X display: the held pointer, raw motion, presents read back
// from the X window, cursors as the server shows them, the message box, and the window
// manager's resizes and closes. Without a display each test skips, except the one that
// checks what happens without a display.
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <time.h>

#include "backend/create.h"
#include "backend/sdl/cursors.h"
#include "backend/sdl/frame_pacer.h"
#include "backend/sdl/work_area.h"
#include "sdl_desktop.h"

// Last: Xlib's macros (None, Bool) would clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace backend {
namespace {

using namespace sdltest;

class SdlDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        SkipWithoutDisplay();
        if (!HaveDisplay()) return;
        b_ = std::make_unique<Sdl>();
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr);
    }
    void TearDown() override {
        if (b_) b_->SetCursorClip(std::nullopt);
        b_.reset();
        if (x_) XCloseDisplay(x_);
    }

    // Relative motion read until it reaches (dx, dy) or time is up.
    POINT CountsUntil(std::int64_t dx, std::int64_t dy, double seconds = 3.0) {
        std::int64_t sx = 0, sy = 0;
        PumpUntil(
            *b_,
            [&] {
                const MouseCounts c = b_->ReadMouseCounts();
                sx += c.dx;
                sy += c.dy;
                return sx == dx && sy == dy;
            },
            seconds);
        return POINT{std::int32_t(sx), std::int32_t(sy)};
    }
    bool PointerComesTo(POINT root) {
        return PumpUntil(*b_, [&] { return PointerLocation() == root; });
    }
    std::vector<InputEvent> InputUntil(InputEvent::Kind kind, double seconds = 3.0) {
        std::vector<InputEvent> all;
        PumpUntil(
            *b_,
            [&] {
                for (const InputEvent& e : b_->TakeInput()) all.push_back(e);
                for (const InputEvent& e : all)
                    if (e.kind == kind) return true;
                return false;
            },
            seconds);
        return all;
    }
    static const InputEvent* Find(const std::vector<InputEvent>& events, InputEvent::Kind kind) {
        for (const InputEvent& e : events)
            if (e.kind == kind) return &e;
        return nullptr;
    }
    void SendDeleteWindow(unsigned long window) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = window;
        ev.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = long(XInternAtom(x_, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(x_, window, False, NoEventMask, &ev);
        XSync(x_, False);
    }

    std::unique_ptr<Sdl> b_;
    Display* x_ = nullptr;
};

TEST_F(SdlDesktop, TheHeldPointerStaysOnItsPixelThroughMovesFocusChangesAndWindowMoves) {
    const WindowSnapshot form = ShowFocused(*b_, 0x10010, RECT{100, 100, 420, 340}, "held");
    b_->SetCursorClip(RECT{260, 220, 261, 221});
    EXPECT_EQ(PointerLocation(), (POINT{260, 220}));
    (void)b_->ReadMouseCounts();

    // Relative moves are counted, raw, and the pointer does not move.
    for (int i = 0; i < 3; ++i) Shell("xdotool mousemove_relative -- 40 -25");
    EXPECT_EQ(CountsUntil(120, -75), (POINT{120, -75}));
    EXPECT_EQ(PointerLocation(), (POINT{260, 220}));
    // An absolute move passes SDL's confinement: the back end puts the pointer back.
    Shell("xdotool mousemove 10 10");
    EXPECT_TRUE(PointerComesTo(POINT{260, 220}));
    EXPECT_EQ(b_->CursorPos(), (POINT{260, 220}));

    // Another program's window takes the keyboard: nothing is counted, and the pointer is the
    // user's: it goes where it is moved and is not put back while the back end pumps.
    const Window other =
        XCreateSimpleWindow(x_, DefaultRootWindow(x_), 700, 100, 200, 200, 0, 0, 0);
    XMapRaised(x_, other);
    XSync(x_, False);
    Shell("xdotool windowfocus --sync " + Hex(other));
    EXPECT_TRUE(PumpUntil(*b_, [&] { return !b_->HasFocus(form.hwnd); }));
    (void)b_->ReadMouseCounts();
    Shell("xdotool mousemove 760 150");
    Shell("xdotool mousemove_relative -- 30 30");
    PumpUntil(
        *b_, [] { return false; }, 0.3);
    EXPECT_EQ(PointerLocation(), (POINT{790, 180}));
    const MouseCounts away = b_->ReadMouseCounts();
    EXPECT_EQ((POINT{away.dx, away.dy}), (POINT{0, 0}));

    // Back in the window: held on its pixel and counted again.
    Shell("xdotool windowfocus --sync " + Hex(b_->XWindowOf(form.hwnd)));
    EXPECT_TRUE(PumpUntil(*b_, [&] { return b_->HasFocus(form.hwnd); }));
    EXPECT_TRUE(PointerComesTo(POINT{260, 220}));
    (void)b_->ReadMouseCounts();
    Shell("xdotool mousemove_relative -- -7 9");
    EXPECT_EQ(CountsUntil(-7, 9), (POINT{-7, 9}));
    EXPECT_EQ(PointerLocation(), (POINT{260, 220}));

    // The window manager moves the window: the pointer follows the picture's pixel, and the
    // host's coordinates stay the same.
    Shell("xdotool windowmove --sync " + Hex(b_->XWindowOf(form.hwnd)) + " 300 200");
    EXPECT_TRUE(PointerComesTo(POINT{460, 320}));
    Shell("xdotool mousemove_relative -- 25 25");
    EXPECT_EQ(CountsUntil(25, 25), (POINT{25, 25}));
    EXPECT_EQ(PointerLocation(), (POINT{460, 320}));
    EXPECT_EQ(b_->CursorPos(), (POINT{260, 220}));

    // Freed: the pointer moves again.
    b_->SetCursorClip(std::nullopt);
    Shell("xdotool mousemove_relative -- 15 0");
    EXPECT_TRUE(PointerComesTo(POINT{475, 320}));
    XDestroyWindow(x_, other);
    XSync(x_, False);
}

TEST_F(SdlDesktop, APresentShowsTheScreenRegionInTheWindow) {
    const WindowSnapshot form = ShowFocused(*b_, 0x10010, RECT{50, 60, 370, 300}, "present");
    Pixels& screen = b_->Screen();
    auto pattern = [](std::int32_t x, std::int32_t y) {
        return std::uint32_t(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | 0x40);
    };
    for (std::int32_t y = 60; y < 300; ++y)
        for (std::int32_t x = 50; x < 370; ++x) screen.at(x, y) = pattern(x, y);
    b_->Presented(form.screen);
    const unsigned long id = b_->XWindowOf(form.hwnd);
    auto shown = [&](std::int32_t wx, std::int32_t wy) {
        XImage* image = XGetImage(x_, id, wx, wy, 1, 1, AllPlanes, ZPixmap);
        if (!image) return ~0u;
        const auto pixel = std::uint32_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
        return pixel;
    };
    XImage* all = XGetImage(x_, id, 0, 0, 320, 240, AllPlanes, ZPixmap);
    ASSERT_NE(all, nullptr);
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if ((XGetPixel(all, x, y) & 0xFFFFFF) != pattern(x + 50, y + 60)) ++wrong;
    XDestroyImage(all);
    EXPECT_EQ(wrong, 0);

    // Only the region presented changes; a region outside the window changes nothing.
    for (std::int32_t y = 70; y < 100; ++y)
        for (std::int32_t x = 60; x < 110; ++x) screen.at(x, y) = 0xFF0000;
    screen.at(200, 200) = 0x00FF00;
    screen.at(600, 600) = 0x0000FF;
    b_->Presented(RECT{60, 70, 110, 100});
    b_->Presented(RECT{500, 500, 700, 700});
    EXPECT_EQ(shown(10, 10), 0xFF0000u);
    EXPECT_EQ(shown(59, 39), 0xFF0000u);
    EXPECT_EQ(shown(60, 40), pattern(110, 100));
    EXPECT_EQ(shown(150, 140), pattern(200, 200));

    // Presented again whole with one pixel changed far inside: the change shows, and the
    // rest stays as it was.
    screen.at(300, 250) = 0x123456;
    b_->Presented(form.screen);
    EXPECT_EQ(shown(250, 190), 0x123456u);
    EXPECT_EQ(shown(249, 190), pattern(299, 250));
    EXPECT_EQ(shown(10, 10), 0xFF0000u);

    // A present again of what was shown last leaves the window as it is; once the window has
    // moved on the screen it shows the part where it is now.
    screen.at(300, 250) = 0x00FF00;
    b_->PresentedAgain(form.screen);
    EXPECT_EQ(shown(250, 190), 0x123456u);
    WindowSnapshot moved = form;
    moved.screen = RECT{51, 60, 371, 300};
    b_->WindowChanged(moved);
    b_->PresentedAgain(moved.screen);
    EXPECT_EQ(shown(249, 190), 0x00FF00u);
}

TEST_F(SdlDesktop, PresentsArePacedToTheDisplayAndWaitAsleep) {
    const WindowSnapshot form = ShowFocused(*b_, 0x10010, RECT{50, 60, 370, 300}, "paced");
    const double period = b_->FramePeriod();
    EXPECT_GE(period, 1.0 / 360);
    EXPECT_LE(period, 1.0 / 24);
    b_->Presented(form.screen);
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    constexpr int kFrames = 30;
    const double wallStart = b_->Now(), cpuStart = cpu();
    for (int i = 0; i < kFrames; ++i) b_->Presented(form.screen);
    const double wall = b_->Now() - wallStart, used = cpu() - cpuStart;
    // Never more than one present a refresh, and the wait for it is spent asleep.
    EXPECT_GE(wall, (kFrames - 0.5) * period);
    EXPECT_LT(used, 0.5 * wall);
}

// Without a window manager nobody but the back end moves the X window: the server must show
// it on the whole screen, and back where it was.
TEST_F(SdlDesktop, FullScreenCoversTheScreenOnTheServerAndGoesBack) {
    const WindowSnapshot form = ShowFocused(*b_, 0x10010, RECT{100, 80, 420, 320}, "whole");
    const unsigned long id = b_->XWindowOf(form.hwnd);
    const auto geometry = [&] {
        XWindowAttributes a{};
        Window child = 0;
        int x = 0, y = 0;
        XGetWindowAttributes(x_, id, &a);
        XTranslateCoordinates(x_, id, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
        return RECT{x, y, x + a.width, y + a.height};
    };
    const RECT before = geometry();
    const RECT screen{0, 0, b_->Screen().width, b_->Screen().height};
    ASSERT_TRUE(b_->SetFullScreen(form.hwnd, true));
    EXPECT_TRUE(PumpUntil(*b_, [&] { return geometry() == screen; }));
    ASSERT_TRUE(b_->SetFullScreen(form.hwnd, false));
    EXPECT_TRUE(PumpUntil(*b_, [&] { return geometry() == before; }));
}

// A bare X server draws no frame: the work area is the usable screen. Once something holds
// the screen's window-manager selection, as a window manager does, a frame's margin is kept.
TEST_F(SdlDesktop, TheWorkAreaKeepsAMarginForTheFrameWhileAWindowManagerRuns) {
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(x_));
    const Atom wm = XInternAtom(x_, selection.c_str(), False);
    if (XGetSelectionOwner(x_, wm) != 0) GTEST_SKIP() << "a window manager runs here";
    const RECT bare = b_->WorkArea();
    EXPECT_EQ(bare, (RECT{0, 0, b_->Screen().width, b_->Screen().height}));

    const Window owner = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x_, wm, owner, CurrentTime);
    XSync(x_, False);
    EXPECT_EQ(b_->WorkArea(), (RECT{bare.Left, bare.Top, bare.Right - 2 * sdl::kFrameSide,
                                    bare.Bottom - sdl::kFrameTop - sdl::kFrameSide}));
    XDestroyWindow(x_, owner);  // which gives the selection up
    XSync(x_, False);
    EXPECT_EQ(b_->WorkArea(), bare);
}

TEST(FramePacer, PresentsGoOneARefreshAndALateOneStartsTheSlotsAgain) {
    EXPECT_DOUBLE_EQ(sdl::FramePacer(0).Period(), 1.0 / 60);  // the display reports none
    EXPECT_DOUBLE_EQ(sdl::FramePacer(144).Period(), 1.0 / 144);
    sdl::FramePacer pacer(50);  // 20 ms
    struct Case {
        double asked, goes;
    };
    const Case cases[] = {
        {10.000, 10.000},  // the first goes at once
        {10.005, 10.020},  // early: waits for the next slot
        {10.021, 10.040},  // the slot after that, however soon it is asked for
        {10.100, 10.100},  // late: at once, and the slots start from it
        {10.101, 10.120},
    };
    for (const Case& c : cases) EXPECT_NEAR(pacer.TakeSlot(c.asked), c.goes, 1e-9) << c.asked;
}

TEST_F(SdlDesktop, PointerShapesAreTheOnesTheServerShows) {
    const WindowSnapshot form = ShowFocused(*b_, 0x10010, RECT{40, 40, 360, 280}, "cursors");
    Shell("xdotool mousemove --sync --window " + Hex(b_->XWindowOf(form.hwnd)) + " 100 100");
    struct Shown {
        int width = 0, height = 0, hotX = -1, hotY = -1;
        std::vector<std::uint32_t> argb;
        bool operator==(const Shown&) const = default;
    };
    auto current = [&] {
        Shown s;
        if (XFixesCursorImage* c = XFixesGetCursorImage(x_)) {
            s = Shown{c->width, c->height, c->xhot, c->yhot, {}};
            for (int i = 0; i < c->width * c->height; ++i)
                s.argb.push_back(std::uint32_t(c->pixels[i]));
            XFree(c);
        }
        return s;
    };
    auto show = [&](std::int32_t pointer, const CursorImage* custom) {
        const Shown before = current();
        b_->SetCursorShape(pointer, custom);
        PumpUntil(
            *b_, [&] { return !(current() == before); }, 1.0);
        return current();
    };

    CursorImage custom;
    custom.argb = Pixels(32, 32, 0);
    for (std::int32_t y = 4; y < 20; ++y)
        for (std::int32_t x = 2; x < 12; ++x) custom.argb.at(x, y) = 0xFFFF0000u;
    custom.hotX = 5;
    custom.hotY = 7;
    const Shown mine = show(99, &custom);
    EXPECT_EQ((POINT{mine.width, mine.height}), (POINT{32, 32}));
    EXPECT_EQ((POINT{mine.hotX, mine.hotY}), (POINT{5, 7}));
    EXPECT_EQ(mine.argb, custom.argb.data);

    const Shown cross = show(2, nullptr);
    const Shown arrow = show(1, nullptr);
    EXPECT_FALSE(cross == arrow);
    EXPECT_FALSE(arrow == mine);

    const CursorImage drawn = sdl::Cursors::ArrowWithHourglass();
    const Shown busy = show(13, nullptr);
    EXPECT_EQ(busy.argb, drawn.argb.data);
    EXPECT_EQ((POINT{busy.hotX, busy.hotY}), (POINT{0, 0}));

    // The invisible pointer: every pixel transparent.
    CursorImage invisible;
    invisible.argb = Pixels(32, 32, 0);
    const Shown none = show(99, &invisible);
    ASSERT_EQ(none.argb.size(), 32u * 32u);
    for (std::uint32_t p : none.argb) ASSERT_EQ(p >> 24, 0u);
    // A picture no cursor can be made of shows the default pointer, and nothing breaks.
    CursorImage broken;
    broken.argb.width = 5000;
    broken.argb.height = 1;
    const Shown fallback = show(99, &broken);
    EXPECT_FALSE(fallback == none);
    // The same custom picture again is the same cursor.
    EXPECT_EQ(show(99, &custom), mine);
}

TEST_F(SdlDesktop, TheMessageBoxFreesThePointerAndReturnsTheButtonPressed) {
    ShowFocused(*b_, 0x10010, RECT{100, 100, 420, 340}, "owner");
    b_->SetCursorClip(RECT{260, 220, 261, 221});
    POINT duringBox{-1, -1};
    bool answered = false;
    std::jthread user([&] {
        answered = UntilGone("orvo box", [&](unsigned long id) {
            Shell("xdotool mousemove --sync 5 5");
            duringBox = PointerLocation();
            Shell("xdotool key --window " + Hex(id) + " Return");
        });
    });
    // Yes and No with Yes the default: Return answers Yes (6); a box that never showed
    // would answer No.
    EXPECT_EQ(b_->ShowMessageBox({"orvo box", "Go on?", 4 | 32}), 6);
    user.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(duringBox, (POINT{5, 5}));
    EXPECT_TRUE(PointerComesTo(POINT{260, 220}));
    EXPECT_EQ(b_->CursorClip(), (std::optional<RECT>(RECT{260, 220, 261, 221})));

    // Closed by the window manager: OK and Cancel answers Cancel (2).
    bool closed = false;
    // Opened here, not in the thread: SDL forks the box, and a child forked while another
    // thread is inside Xlib inherits its lock held.
    Display* own = XOpenDisplay(nullptr);
    ASSERT_NE(own, nullptr);
    std::jthread closer([&] {
        closed = UntilGone("orvo box", [&](unsigned long id) {
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = id;
            ev.xclient.message_type = XInternAtom(own, "WM_PROTOCOLS", False);
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = long(XInternAtom(own, "WM_DELETE_WINDOW", False));
            XSendEvent(own, id, False, NoEventMask, &ev);
            XSync(own, False);
        });
    });
    EXPECT_EQ(b_->ShowMessageBox({"orvo box", "Close me", 1 | 48}), 2);
    closer.join();
    XCloseDisplay(own);
    EXPECT_TRUE(closed);
}

TEST_F(SdlDesktop, TheWindowManagersResizeAndCloseReachTheHost) {
    const WindowSnapshot form = ShowFocused(*b_, 0x10010, RECT{0, 0, 300, 200}, "resizable");
    const unsigned long id = b_->XWindowOf(form.hwnd);
    Shell("xdotool windowsize --sync " + Hex(id) + " 500 320");
    std::vector<InputEvent> events = InputUntil(InputEvent::Kind::Resize);
    const InputEvent* resized = Find(events, InputEvent::Kind::Resize);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->window, form.hwnd);
    EXPECT_EQ((POINT{resized->x, resized->y}), (POINT{500, 320}));
    // The host takes the size: no further resize is reported for it.
    WindowSnapshot bigger = form;
    bigger.screen = RECT{0, 0, 500, 320};
    b_->WindowChanged(bigger);
    EXPECT_EQ(Find(InputUntil(InputEvent::Kind::Resize, 0.2), InputEvent::Kind::Resize), nullptr);

    // A title change shows in the frame; the close button is the host's Quit for the window.
    bigger.title = "renamed - orvo";
    b_->WindowChanged(bigger);
    EXPECT_EQ(WindowNamed("renamed - orvo"), id);
    // Hidden and shown again: unmapped, then mapped with the keyboard back.
    auto mapState = [&] {
        XWindowAttributes a{};
        XGetWindowAttributes(x_, id, &a);
        return a.map_state;
    };
    bigger.visible = false;
    b_->WindowChanged(bigger);
    EXPECT_TRUE(PumpUntil(*b_, [&] { return mapState() == IsUnmapped; }));
    bigger.visible = true;
    b_->WindowChanged(bigger);
    EXPECT_TRUE(
        PumpUntil(*b_, [&] { return mapState() == IsViewable && b_->HasFocus(form.hwnd); }));
    (void)b_->TakeInput();
    SendDeleteWindow(id);
    events = InputUntil(InputEvent::Kind::Quit);
    const InputEvent* quit = Find(events, InputEvent::Kind::Quit);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->window, form.hwnd);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const InputEvent& e) { return e.kind == InputEvent::Kind::Quit; }),
              1);
}

TEST_F(SdlDesktop, ClicksKeysAndTheWheelArriveForTheRightWindow) {
    const WindowSnapshot form = ShowFocused(*b_, 0x10010, RECT{100, 100, 500, 400}, "input");
    // A child (the render area) and a grandchild over part of it, newest on top.
    WindowSnapshot child{0x10012, form.hwnd, RECT{100, 120, 500, 400}, true, false, "picMain"};
    WindowSnapshot hidden{0x10014, child.hwnd, RECT{100, 120, 200, 200}, false, false, ""};
    b_->WindowChanged(child);
    b_->WindowChanged(hidden);
    const std::string window = Hex(b_->XWindowOf(form.hwnd));
    (void)b_->TakeInput();

    EXPECT_TRUE(Shell("xdotool mousemove --sync --window " + window + " 30 50 click 3").ok);
    std::vector<InputEvent> events = InputUntil(InputEvent::Kind::MouseDown);
    const InputEvent* down = Find(events, InputEvent::Kind::MouseDown);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->window, child.hwnd);  // the hidden grandchild takes nothing
    EXPECT_EQ(down->button, 2);
    EXPECT_EQ((POINT{down->x, down->y}), (POINT{30, 30}));
    EXPECT_TRUE(Shell("xdotool mousemove --sync --window " + window + " 30 10 click 1").ok);
    events = InputUntil(InputEvent::Kind::MouseDown);
    down = Find(events, InputEvent::Kind::MouseDown);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->window, form.hwnd);
    EXPECT_EQ((POINT{down->x, down->y}), (POINT{30, 10}));

    (void)b_->ReadMouseCounts();
    EXPECT_TRUE(Shell("xdotool mousemove --sync --window " + window + " 40 60 click 4").ok);
    events = InputUntil(InputEvent::Kind::Wheel, 5.0);
    const InputEvent* wheel = Find(events, InputEvent::Kind::Wheel);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->wheel, 120);
    EXPECT_EQ(b_->ReadMouseCounts().dz, 120);

    EXPECT_TRUE(Shell("xdotool key ctrl+q").ok);
    events = InputUntil(InputEvent::Kind::KeyUp);
    std::vector<std::pair<int, int>> keys;
    for (const InputEvent& e : events)
        if (e.kind == InputEvent::Kind::KeyDown) keys.emplace_back(e.keyCode, e.shift);
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{0x11, 2}, {'Q', 2}}));
}

TEST_F(SdlDesktop, OneIsOpenAtATime) {
    EXPECT_THROW({ Sdl second; }, std::logic_error);
    // The first is unharmed.
    const WindowSnapshot form = ShowFocused(*b_, 0x10010, RECT{0, 0, 64, 48}, "still here");
    EXPECT_NE(b_->XWindowOf(form.hwnd), 0u);
}

TEST(SdlWithoutDisplay, CreatingItFailsWithOneLineNamingDISPLAY) {
    const char* had = std::getenv("DISPLAY");
    const std::string saved = had ? had : "";
    auto message = [] {
        try {
            (void)Create("sdl");
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    unsetenv("DISPLAY");
    const std::string unset = message();
    setenv("DISPLAY", ":4711", 1);
    const std::string missing = message();
    if (had)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");

    EXPECT_NE(unset.find("DISPLAY is not set"), std::string::npos) << unset;
    EXPECT_NE(missing.find("':4711' named by DISPLAY"), std::string::npos) << missing;
    for (const std::string& m : {unset, missing}) EXPECT_EQ(m.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace backend
