// The desktop back end passes the suite every back end passes, driven as a user would drive
// it: xdotool moves the mouse, presses keys and clicks, and answers the message box.
#include <thread>

#include "conformance.h"
#include "sdl_desktop.h"

namespace backend {
namespace {

using namespace sdltest;

// The X key name of a virtual-key code the suite uses.
std::string KeyName(int keyCode) {
    if (keyCode >= 'A' && keyCode <= 'Z') return std::string(1, char(keyCode - 'A' + 'a'));
    if (keyCode >= '0' && keyCode <= '9') return std::string(1, char(keyCode));
    switch (keyCode) {
        case 27:
            return "Escape";
        case 13:
            return "Return";
        case 32:
            return "space";
        default:
            ADD_FAILURE() << "no key name for " << keyCode;
            return "space";
    }
}

struct SdlDriver {
    static std::unique_ptr<Backend> Make() {
        SkipWithoutDisplay();
        if (!HaveDisplay()) return nullptr;
        return std::make_unique<Sdl>();
    }
    static Sdl& Of(Backend& b) { return dynamic_cast<Sdl&>(b); }

    // Raw motion counts only while one of the back end's windows has the keyboard.
    static void Focus(Sdl& b, const WindowSnapshot& w) {
        if (!b.HasFocus(w.hwnd)) Shell("xdotool windowfocus --sync " + Hex(b.XWindowOf(w.hwnd)));
        EXPECT_TRUE(PumpUntil(b, [&] { return b.HasFocus(w.hwnd); }));
    }
    static void Motion(Backend& backend, int dx, int dy) {
        Sdl& b = Of(backend);
        static const WindowSnapshot pad = TopLevel(0x7ff00, RECT{400, 300, 640, 480}, "motion pad");
        if (!b.XWindowOf(pad.hwnd)) b.WindowChanged(pad);
        Focus(b, pad);
        // The pointer is first put where a relative move cannot hit the screen's edge.
        EXPECT_TRUE(
            Shell("xdotool mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy))
                .ok);
    }
    static void Key(Backend& backend, const WindowSnapshot& w, int keyCode) {
        Sdl& b = Of(backend);
        Focus(b, w);
        EXPECT_TRUE(Shell("xdotool key " + KeyName(keyCode)).ok);
    }
    static void Click(Backend& backend, const WindowSnapshot& w, int button, POINT client) {
        Sdl& b = Of(backend);
        Focus(b, w);
        const int xButton = button == 2 ? 3 : button == 4 ? 2 : 1;
        EXPECT_TRUE(Shell("xdotool mousemove --sync --window " + Hex(b.XWindowOf(w.hwnd)) + " " +
                          std::to_string(client.x) + " " + std::to_string(client.y) + " click " +
                          std::to_string(xButton))
                        .ok);
    }
    // The box shows in the back end's call; a helper presses Return in it once it is there.
    static void AnswerNextMessageBox(Backend&) {
        static std::jthread answerer;
        answerer = std::jthread([] {
            EXPECT_TRUE(UntilGone("conformance", [](unsigned long id) {
                Shell("xdotool key --window " + Hex(id) + " Return");
            })) << "the message box never showed, or would not close";
        });
    }
};

}  // namespace

namespace conformance {
INSTANTIATE_TYPED_TEST_SUITE_P(Sdl, BackendConformance, SdlDriver);
}  // namespace conformance
}  // namespace backend
