// One pass of the message loop: input, due timers, posted tasks, the pass hook; nesting;
// keeping objects alive while their handlers run; errors leaving handlers.
#include <string>
#include <vector>

#include "com/core/dispatch.h"
#include "hosting/msgbox.h"
#include "hosting/picture_box.h"
#include "hosting/timer.h"
#include "hosting_fixture.h"
#include "user32/user32.h"

namespace hosting::testing {
namespace {

using MessageLoopTest = HostingTest;

TEST_F(MessageLoopTest, TimerFiresOnceItsIntervalHasPassedAndAtMostOncePerPass) {
    int ticks = 0;
    auto t = CreateTimer(50, true);
    t->onTimer = [&] { ++ticks; };

    Advance(49);
    DoEvents();
    EXPECT_EQ(ticks, 0);
    Advance(1);
    DoEvents();
    EXPECT_EQ(ticks, 1);
    DoEvents();
    EXPECT_EQ(ticks, 1);  // the countdown starts again at the tick

    Advance(500);  // ten intervals late: one tick, no catching up
    DoEvents();
    DoEvents();
    EXPECT_EQ(ticks, 2);
}

TEST_F(MessageLoopTest, TimerCountdownRestartsWhenEnabledOrIntervalWritten) {
    struct Case {
        const char* what;
        std::function<void(Timer&)> change;  // made 40 ms after the start
        int ticksAt60;                       // 60 ms after the start
        int ticksAt100;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Timer&) {}, 1, 1},
        {"enabled again", [](Timer& t) { t.SetEnabled(true); }, 0, 1},
        {"interval written", [](Timer& t) { t.SetInterval(50); }, 0, 1},
        {"disabled", [](Timer& t) { t.SetEnabled(false); }, 0, 0},
        {"interval 0 never fires", [](Timer& t) { t.SetInterval(0); }, 0, 0},
    };
    for (const Case& c : cases) {
        int ticks = 0;
        auto t = CreateTimer(50, true);
        t->onTimer = [&] { ++ticks; };
        Advance(40);
        c.change(*t);
        Advance(20);
        DoEvents();
        EXPECT_EQ(ticks, c.ticksAt60) << c.what;
        Advance(40);
        DoEvents();
        EXPECT_EQ(ticks, c.ticksAt100) << c.what;
    }
}

TEST_F(MessageLoopTest, NestedPassSkipsTheRunningTimerButFiresOthers) {
    auto outer = CreateTimer(1, true);
    auto other = CreateTimer(1, true);
    std::vector<std::string> log;
    other->onTimer = [&] { log.push_back("other@" + std::to_string(PassDepth())); };
    outer->onTimer = [&] {
        log.push_back("outer@" + std::to_string(PassDepth()));
        for (int frame = 0; frame < 3; ++frame) {
            Advance(5);
            DoEvents();  // the frame loop's yield
        }
        outer->SetEnabled(false);
    };
    Advance(5);
    DoEvents();
    // "other" ticks in each nested pass; "outer" is never re-entered, and "other", which has
    // just ticked, is no longer due when the outer pass comes back to it.
    EXPECT_EQ(log, (std::vector<std::string>{"outer@1", "other@2", "other@2", "other@2"}));
    Advance(5);
    DoEvents();
    EXPECT_EQ(log.back(), "other@1");
    EXPECT_EQ(PassDepth(), 0);
}

TEST_F(MessageLoopTest, PostedTasksRunInOrderInTheFirstPassThatBeganAfterThem) {
    std::vector<int> ran;
    PostTask([&] {
        ran.push_back(1);
        PostTask([&] { ran.push_back(3); });  // not for this pass
    });
    PostTask([&] {
        ran.push_back(2);
        DoEvents();  // began after tasks 4 and 3 were queued: runs them, oldest first
        ran.push_back(5);
    });
    PostTask([&] { ran.push_back(4); });
    const auto before = PassCount();
    DoEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 4, 3, 5}));
    EXPECT_EQ(PassCount(), before + 2);

    // Without a nested pass, a task posted by a task waits for the next pass.
    ran.clear();
    PostTask([&] {
        ran.push_back(6);
        PostTask([&] { ran.push_back(7); });
    });
    DoEvents();
    EXPECT_EQ(ran, (std::vector<int>{6}));
    DoEvents();
    EXPECT_EQ(ran, (std::vector<int>{6, 7}));

    PostTask([&] { ran.push_back(8); });
    EXPECT_EQ(DiscardPostedTasks(), 1u);
    DoEvents();
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(MessageLoopTest, PassHookRunsOncePerPassAndIsNotReentered) {
    int calls = 0;
    SetPassHook([&] {
        ++calls;
        DoEvents();  // a script line that yields
    });
    DoEvents();
    EXPECT_EQ(calls, 1);
    DoEvents();
    EXPECT_EQ(calls, 2);
    SetPassHook(nullptr);
    DoEvents();
    EXPECT_EQ(calls, 2);
}

TEST_F(MessageLoopTest, TimerKeptAliveWhileItsHandlerDropsTheLastReference) {
    auto t = CreateTimer(1, true);
    Timer* raw = t.get();
    bool stillThere = false;
    t->onTimer = [&] {
        t = nullptr;  // the owner lets go from inside the event
        stillThere = raw->Enabled() && raw->RefCount() > 0;
        raw->SetEnabled(false);
    };
    Advance(2);
    DoEvents();
    EXPECT_TRUE(stillThere);
    EXPECT_FALSE(t);
}

TEST_F(MessageLoopTest, ErrorLeavingAHandlerIsReportedAndThePassGoesOn) {
    std::vector<std::string> reports;
    SetUnhandledErrorHandler([&](std::string_view where, const com::Error& e) {
        reports.push_back(std::string(where) + ": " + e.description());
    });
    auto t = CreateTimer(1, true);
    t->onTimer = [] { com::Raise(com::CTL_E_OVERFLOW); };
    bool taskRan = false;
    PostTask([&] { taskRan = true; });
    Advance(2);
    DoEvents();
    EXPECT_TRUE(taskRan);
    EXPECT_EQ(reports, (std::vector<std::string>{"Timer: Overflow"}));

    // Without a handler the runtime's message box shows the number and the text.
    SetUnhandledErrorHandler(nullptr);
    Advance(2);
    DoEvents();
    ASSERT_EQ(screen().MessageBoxes().size(), 1u);
    EXPECT_EQ(screen().MessageBoxes()[0].text, "Run-time error '6':\n\nOverflow");
    EXPECT_EQ(screen().MessageBoxes()[0].style, vbCritical);
    EXPECT_EQ(RunTimeErrorText(com::Error(com::E_FAIL, "Unspecified error")),
              "Run-time error '-2147467259 (80004005)':\n\nUnspecified error");
}

TEST_F(MessageLoopTest, MousePressGoesToTheBoxUnderItInTwipsAndGivesItTheFocus) {
    HWND form = user32::CreateWindow(0, 100, 100, 300, 200);
    auto box = CreatePictureBox(form, 150, 300, 1500, 1500);  // at (10, 20), 100 x 100 px
    std::vector<std::string> presses;
    box->onMouseDown = [&](std::int16_t b, std::int16_t s, float x, float y) {
        presses.push_back(std::to_string(b) + "," + std::to_string(s) + "," +
                          std::to_string(int(x)) + "," + std::to_string(int(y)));
    };
    using Kind = backend::InputEvent::Kind;
    screen().InjectInput({Kind::MouseDown, box->hWnd(), 1, 2, 3, 4, 0});
    screen().SetCursorPos(POINT{115, 125});  // over the box: a press naming no window
    screen().InjectInput({Kind::MouseDown, 0, 4, 0, 0, 0, 0});
    screen().InjectInput({Kind::MouseDown, form, 1, 0, 0, 0, 0});  // the form: no box
    DoEvents();
    EXPECT_EQ(presses, (std::vector<std::string>{"1,2,45,60", "4,0,75,75"}));
    EXPECT_EQ(user32::GetFocus(), box->hWnd());

    box->SetEnabled(false);
    screen().InjectInput({Kind::MouseDown, box->hWnd(), 1, 0, 0, 0, 0});
    DoEvents();
    EXPECT_EQ(presses.size(), 2u);

    // The box lives until its handler returns, even when the handler drops it.
    box->SetEnabled(true);
    PictureBox* raw = box.get();
    bool alive = false;
    box->onMouseDown = [&](std::int16_t, std::int16_t, float, float) {
        box = nullptr;
        alive = raw->Enabled() && user32::IsWindow(raw->hWnd());
    };
    screen().InjectInput({Kind::MouseDown, raw->hWnd(), 1, 0, 0, 0, 0});
    DoEvents();
    EXPECT_TRUE(alive);
    EXPECT_FALSE(box);
    user32::DestroyWindow(form);
}

TEST_F(MessageLoopTest, QuitFromTheBackEndIsRemembered) {
    ClearQuitRequest();
    screen().InjectInput({backend::InputEvent::Kind::Quit, 0, 0, 0, 0, 0, 0});
    DoEvents();
    EXPECT_TRUE(QuitRequested());
    ClearQuitRequest();
    EXPECT_FALSE(QuitRequested());
}

}  // namespace
}  // namespace hosting::testing
