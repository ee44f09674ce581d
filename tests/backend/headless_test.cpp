// The headless back end: the conformance suite, and what tests and scripts use of it.
#include <stdexcept>
#include <string>

#include "backend/create.h"
#include "backend/headless/headless.h"
#include "conformance.h"

namespace backend {
namespace {

struct HeadlessDriver {
    static std::unique_ptr<Backend> Make() {
        return std::make_unique<Headless>(HeadlessOptions{800, 600, 96});
    }
    // The reference cast throws std::bad_cast for another kind of back end, so a mismatch fails
    // the test at once.
    static Headless& Of(Backend& b) { return dynamic_cast<Headless&>(b); }
    static void Motion(Backend& b, int dx, int dy) { Of(b).InjectMouseMotion(dx, dy); }
    static void Key(Backend& b, const WindowSnapshot& w, int keyCode) {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyDown;
        e.window = w.hwnd;
        e.keyCode = keyCode;
        Of(b).InjectInput(e);
    }
    static void Click(Backend& b, const WindowSnapshot& w, int button, POINT client) {
        InputEvent e;
        e.kind = InputEvent::Kind::MouseDown;
        e.window = w.hwnd;
        e.button = button;
        // Client coordinates pass through unconverted: the suite clicks at (40, 30) and expects
        // those same numbers in the event.
        e.x = client.x;
        e.y = client.y;
        Of(b).InjectInput(e);
    }
    static void AnswerNextMessageBox(Backend&) {}  // answered at once
};

}  // namespace

namespace conformance {
// Instantiated inside the suite's own namespace, because the googletest macro refers to names that
// the registration generated there.
INSTANTIATE_TYPED_TEST_SUITE_P(Headless, BackendConformance, HeadlessDriver);
}  // namespace conformance

namespace {

TEST(HeadlessTest, InjectedMotionIsSummedAndMessageBoxesAreRecorded) {
    Headless h;
    h.InjectMouseMotion(3, -4);
    h.InjectMouseMotion(7, 1, 2);
    const MouseCounts first = h.ReadMouseCounts();
    EXPECT_EQ(first.dz, 2);
    EXPECT_EQ(h.ShowMessageBox({"ERROR!", "text", 16}), 1);
    ASSERT_EQ(h.MessageBoxes().size(), 1u);
    EXPECT_EQ(h.MessageBoxes()[0].style, 16);
    EXPECT_EQ(h.Screen().width, 1280);
    EXPECT_EQ(h.DotsPerInchX(), 96);
    // Motion beyond 32 bits is held and read saturated.
    h.InjectMouseMotion(INT32_MAX, 0);
    // The two motions add up to 4294967294; the read must give 2147483647, where plain 32-bit
    // wrapping would give -2.
    h.InjectMouseMotion(INT32_MAX, 0);
    EXPECT_EQ(h.ReadMouseCounts().dx, INT32_MAX);
}

TEST(HeadlessTest, KeepsTheWindowsAsTheirSnapshotsSay) {
    Headless h;
    WindowSnapshot form;
    form.hwnd = 0x10010;
    form.screen = RECT{0, 0, 320, 240};
    form.visible = true;
    form.title = "Viewer";
    h.WindowChanged(form);
    // A second snapshot with the same hwnd replaces the first, so the count stays at one and the
    // rectangle is the new one.
    form.screen = RECT{10, 10, 330, 250};
    h.WindowChanged(form);
    ASSERT_EQ(h.Windows().count(form.hwnd), 1u);
    EXPECT_EQ(h.Windows().at(form.hwnd).screen, form.screen);
    form.destroyed = true;
    h.WindowChanged(form);
    EXPECT_TRUE(h.Windows().empty());
}

TEST(BackendFactory, MakesTheNamedBackEndAndRefusesOthers) {
    const auto names = Names();
    ASSERT_FALSE(names.empty());
    for (std::string_view name : names) {
        // Only a runtime_error that mentions DISPLAY is accepted. An unknown name raises
        // invalid_argument, a logic_error, so a listed name that Create refuses still fails here.
        try {
            EXPECT_EQ(Create(name)->Name(), name);
        } catch (const std::runtime_error& e) {
            // A desktop back end cannot start without its display, and says so.
            EXPECT_NE(std::string(e.what()).find("DISPLAY"), std::string::npos) << e.what();
        }
    }
    try {
        Create("Headless");
        ADD_FAILURE() << "a name is matched exactly";
    } catch (const std::invalid_argument& e) {
        // The expected text stops right after "headless" with no closing bracket, so further names
        // may follow it, but headless has to come first.
        EXPECT_NE(std::string(e.what()).find("unknown back end 'Headless' (known: headless"),
                  std::string::npos)
            << e.what();
    }
}

TEST(BackendFactory, NothingIsInstalledUntilTheHostChooses) {
    // Install hands back the back end that was in place; it is kept and put back at the end, so
    // later tests in this process find what they had.
    auto previous = Install(nullptr);
    EXPECT_FALSE(Installed());
    EXPECT_THROW(Current(), std::logic_error);
    // With nothing installed, Current throws while CurrentHeadless returns null, so callers can
    // probe with the latter.
    EXPECT_EQ(CurrentHeadless(), nullptr);
    Install(Create("headless"));
    EXPECT_EQ(Current().Name(), "headless");
    EXPECT_NE(CurrentHeadless(), nullptr);
    Install(std::move(previous));
}

}  // namespace
}  // namespace backend
