// The script's state machine against a loop whose depth, clock and timers the test sets.
#include <gtest/gtest.h>

#include "script/parser.h"
#include "script/script_runner.h"

namespace orvo {
namespace {

struct FakeLoop final : LoopView {
    int depth = 1;
    double now = 100.0;
    bool canStart = false;
    std::uint64_t frames = 0;
    int PassDepth() const override { return depth; }
    int TopLevelDepth() const override { return 1; }
    double Now() const override { return now; }
    bool FrameLoopCanStart() const override { return canStart; }
    std::uint64_t PresentedFrames() const override { return frames; }
};

// Runs the script's commands by kind; `echo` records its text, `call` runs `onCall`.
struct Fixture {
    FakeLoop loop;
    std::vector<std::string> ran;
    int stops = 0;
    std::function<void()> onCall;
    std::unique_ptr<ScriptRunner> runner;

    explicit Fixture(const char* script) {
        runner = std::make_unique<ScriptRunner>(
            ParseScript(script), loop,
            [this](const Command& c) -> Block {
                if (auto* e = std::get_if<cmd::Echo>(&c.what)) ran.push_back(e->text);
                if (auto* p = std::get_if<cmd::Pump>(&c.what)) return block::Passes{p->passes};
                if (auto* w = std::get_if<cmd::Wait>(&c.what))
                    return block::Milliseconds{w->milliseconds};
                if (auto* f = std::get_if<cmd::Frames>(&c.what)) return block::Frames{f->count};
                if (std::holds_alternative<cmd::Release>(c.what))
                    throw ScriptError(c.line, "no object named x");
                if (std::holds_alternative<cmd::Call>(c.what) && onCall) onCall();
                return block::None{};
            },
            [this] { ++stops; });
    }
    void Pass(int n = 1) {
        for (int i = 0; i < n; ++i) runner->OnPass();
    }
    void Frames(int n) { loop.frames += static_cast<std::uint64_t>(n); }
};

TEST(ScriptRunner, RunsOneLinePerPassThenStopsTheEnginesOnce) {
    Fixture f("echo a\necho b");
    f.Pass();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"a"}));
    f.Pass();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(f.runner->ended());
    f.Pass();
    EXPECT_TRUE(f.runner->ended());
    f.Pass(3);
    EXPECT_EQ(f.stops, 1);
    EXPECT_FALSE(f.runner->error());
}

TEST(ScriptRunner, PumpHoldsTheScriptForExactlyNPasses) {
    Fixture f("pump 2\necho after\npump 0\necho next");
    f.Pass(3);  // the pump line, then two held passes
    EXPECT_TRUE(f.ran.empty());
    f.Pass();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"after"}));
    f.Pass(2);  // pump 0 holds nothing: the next pass runs the next line
    EXPECT_EQ(f.ran, (std::vector<std::string>{"after", "next"}));
}

TEST(ScriptRunner, WaitHoldsUntilTheClockPassesAndThatPassRunsTheNextLine) {
    Fixture f("wait 250\necho done");
    f.Pass();
    EXPECT_TRUE(f.runner->waitingOnTime());
    f.loop.now += 0.249;
    f.Pass(5);
    EXPECT_TRUE(f.ran.empty());
    f.loop.now += 0.002;
    f.Pass();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"done"}));
    EXPECT_FALSE(f.runner->waitingOnTime());
}

TEST(ScriptRunner, FramesWaitsForNMoreFrames) {
    Fixture f("frames 3\necho done");
    f.Frames(5);  // before the wait: not counted
    f.loop.depth = 2;
    f.Pass();
    f.Frames(2);
    f.Pass();
    EXPECT_TRUE(f.ran.empty());
    f.Frames(1);
    f.Pass();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"done"}));
}

TEST(ScriptRunner, FramesEndsEarlyWhenTheLoopThatPresentedReturns) {
    Fixture f("frames 100\necho early");
    f.loop.depth = 3;  // a loop yielding inside a call of a loop
    f.Pass();
    f.Frames(1);
    f.Pass();
    f.Frames(1);
    f.Pass();
    EXPECT_TRUE(f.ran.empty());
    f.loop.depth = 2;  // that loop has returned; its caller pumps on
    f.Pass();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"early"}));
}

TEST(ScriptRunner, FramesWaitThatSeesNoFrameForSecondsIsAScriptError) {
    Fixture f("echo a\nframes 3\necho never");
    f.loop.depth = 2;  // inside a loop that yields but presents nothing
    f.Pass(2);
    f.loop.now += 4.0;
    f.Frames(1);  // a frame keeps the wait alive
    f.Pass();
    f.loop.now += kLongestFrameGap - 0.5;
    f.Pass();
    EXPECT_FALSE(f.runner->ended());
    f.loop.now += 1.0;
    f.Pass();
    EXPECT_TRUE(f.runner->ended());
    ASSERT_TRUE(f.runner->error().has_value());
    EXPECT_EQ(f.runner->error()->line(), 2);
    EXPECT_EQ(f.stops, 1);
    f.Pass(3);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"a"}));
}

TEST(ScriptRunner, FramesAtTopLevelWaitsOnlyWhileALoopCanStart) {
    Fixture f("frames 5\necho a\nframes 5\necho b\nframes 5\necho c");
    f.Pass();                // frames 5
    f.loop.canStart = true;  // a control's start timer is armed meanwhile
    f.Pass(4);
    EXPECT_TRUE(f.ran.empty());
    f.loop.canStart = false;  // its tick found nothing to run
    f.Pass();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"a"}));

    // A loop starts inside a top-level pass, presents two frames at depth 2, and ends.
    f.Pass();  // frames 5
    f.loop.depth = 2;
    f.Frames(1);
    f.Pass();
    f.Frames(1);
    f.Pass();
    f.loop.depth = 1;
    f.Pass();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"a", "b"}));

    // Frames seen at the top level itself (a loop that never yielded) end the wait there.
    f.Pass();  // frames 5
    f.Frames(1);
    f.Pass();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ScriptRunner, LinesRunInsidePassesThatALineCallPumps) {
    // `call` stands for a member that yields (Pause): the passes it pumps run later lines,
    // and a wait begun there still holds after the call returns.
    Fixture f("call v.Pause 1\necho inside\nwait 10\necho after");
    f.onCall = [&] {
        f.loop.depth = 2;
        f.Pass(3);
        f.loop.depth = 1;
    };
    f.Pass();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"inside"}));
    EXPECT_TRUE(f.runner->waitingOnTime());
    f.Pass();
    EXPECT_EQ(f.ran.size(), 1u);
    f.loop.now += 0.011;
    f.Pass();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"inside", "after"}));
}

TEST(ScriptRunner, AtTopLevelLinesWaitForAnArmedStartTimer) {
    Fixture f("echo a\necho b");
    f.loop.canStart = true;
    f.Pass(3);
    EXPECT_TRUE(f.ran.empty());
    EXPECT_TRUE(f.runner->waitingOnTime());
    // The tick starts a run: inside its frame loop's yield the lines go on.
    f.loop.depth = 2;
    f.Pass();
    EXPECT_EQ(f.ran, (std::vector<std::string>{"a"}));
}

TEST(ScriptRunner, ATimerThatNeverTicksHoldsTheScriptForASecondOnly) {
    Fixture f("echo a\necho b");
    f.loop.canStart = true;
    f.Pass();
    f.loop.now += 0.999;
    f.Pass();
    EXPECT_TRUE(f.ran.empty());
    f.loop.now += 0.002;
    f.Pass(2);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(f.runner->waitingOnTime());
}

TEST(ScriptRunner, TheEndWaitsForAnArmedStartTimerToo) {
    Fixture f("echo a");
    f.Pass();
    f.loop.canStart = true;  // the last line started an engine
    f.Pass(3);
    EXPECT_FALSE(f.runner->ended());
    EXPECT_EQ(f.stops, 0);
    f.loop.canStart = false;  // it ticked
    f.Pass();
    EXPECT_TRUE(f.runner->ended());
    EXPECT_EQ(f.stops, 1);
}

TEST(ScriptRunner, ABadLineEndsTheScriptWithItsLineNumber) {
    Fixture f("echo a\nrelease x\necho never");
    f.Pass(5);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"a"}));
    ASSERT_TRUE(f.runner->error());
    EXPECT_EQ(f.runner->error()->line(), 2);
    EXPECT_TRUE(f.runner->ended());
    EXPECT_EQ(f.stops, 1);
}

}  // namespace
}  // namespace orvo
