#pragma once
// What the desktop back end's tests do as a user on the X display: xdotool and xwininfo for
// the pointer, keys and windows, and a connection of the test's own to read back what the
// server shows. Every helper needs DISPLAY; SkipWithoutDisplay() skips the test otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "backend/sdl/sdl.h"

namespace backend::sdltest {

inline bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Skips the running test (from a helper too: GoogleTest then skips its body).
inline void SkipWithoutDisplay() {
    if (!HaveDisplay())
        GTEST_SKIP() << "needs an X display (DISPLAY is not set; CI runs these under Xvfb)";
}

// Runs a shell command; its standard output, or nullopt-like "" with ok false on failure.
struct Output {
    bool ok = false;
    std::string text;
};
inline Output Shell(const std::string& command) {
    Output out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"),
                                               pclose);
    if (!pipe) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) out.text += buffer;
    out.ok = pclose(pipe.release()) == 0;
    return out;
}

// Where xdotool sees the pointer on the root window.
inline POINT PointerLocation() {
    const Output o = Shell("xdotool getmouselocation");
    POINT p{-1, -1};
    std::sscanf(o.text.c_str(), "x:%d y:%d", &p.x, &p.y);
    return p;
}

// The X window called `title`, or 0.
inline unsigned long WindowNamed(const std::string& title) {
    const Output o = Shell("xwininfo -name '" + title + "'");
    const std::size_t at = o.text.find("Window id: ");
    if (!o.ok || at == std::string::npos) return 0;
    return std::strtoul(o.text.c_str() + at + 11, nullptr, 16);
}

// Whether the main thread has a child process (SDL forks each message box).
inline bool MainThreadHasChild() {
    std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
    std::string first;
    return bool(children >> first);
}

// Acts on the message box called `title` once it shows, again and again until it is gone: a
// box may be found before it listens for keys. `act` gets the window's id. False when the box
// never showed or would not go within ten seconds. Nothing is run before SDL has forked the
// box: a box forked while a command is being started would hold that command's output pipe
// open, and reading the output would never end.
template <typename Act>
bool UntilGone(const std::string& title, Act act) {
    for (int tries = 0; tries < 200 && !MainThreadHasChild(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool seen = false;
    for (int tries = 0; tries < 100; ++tries) {
        const unsigned long id = WindowNamed(title);
        if (id) {
            seen = true;
            act(id);
        } else if (seen) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

inline std::string Hex(unsigned long id) {
    char s[32];
    std::snprintf(s, sizeof s, "0x%lx", id);
    return s;
}

// Pumps the back end without taking its input, until `done` or `seconds` pass.
template <typename Done>
bool PumpUntil(Backend& b, Done done, double seconds = 3.0) {
    const double deadline = b.Now() + seconds;
    while (!done()) {
        if (b.Now() >= deadline) return false;
        b.WaitForEvents(b.Now() + 0.01);
    }
    return true;
}

// A visible top-level window, as user32 describes one.
inline WindowSnapshot TopLevel(std::int32_t hwnd, RECT screen, const char* title) {
    WindowSnapshot w;
    w.hwnd = hwnd;
    w.screen = screen;
    w.visible = true;
    w.title = title;
    return w;
}

// Shows a window and waits until it has the keyboard.
inline WindowSnapshot ShowFocused(Sdl& b, std::int32_t hwnd, RECT screen, const char* title) {
    const WindowSnapshot w = TopLevel(hwnd, screen, title);
    b.WindowChanged(w);
    EXPECT_TRUE(PumpUntil(b, [&] { return b.HasFocus(hwnd); })) << title << " never got the focus";
    return w;
}

}  // namespace backend::sdltest
