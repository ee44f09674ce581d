#pragma once
// The state machine that runs a script as host code: one line per pass of whatever message
// loop is pumping (the top-level driver's, or the frame loop's yield once an engine runs).
//
// A line that blocks (`pump`, `wait`, `frames`) holds the script while the passes go on:
//  - pump N: the next N passes run no line;
//  - wait MS: passes run no line until MS milliseconds have passed on the steady clock;
//  - frames N: passes run no line until N more frames have been presented, or until the
//    frame loop ends. The loop has ended when frames were presented during the wait and a
//    pass then arrives at a smaller depth than the passes that saw them (the loop that
//    yielded there has returned), or at a top-level pass; and, if no frame came at all, at a
//    top-level pass when no frame loop can start any more: no timer is enabled but the
//    script's own host timers (a control's start timer is what starts a run).
//    A frames wait that sees no new frame for kLongestFrameGap seconds (a frame loop that
//    presents nothing, or one that never starts) ends the script with a script error.
// The pass that ends a wait runs the next line.
//
// A control's start timer ticks before the script's next line: at a top-level pass, while a
// timer other than the script's own is enabled, the next line (and the end of the script)
// waits for it, for a second at most. So `call v.StartEngine` is always followed by the
// run's first frame, and the next line runs in that frame's yield, however busy the machine
// is; without this rule the line would race the timer's millisecond.
//
// The script ends when every line has run and no wait holds it: the runner then asks the
// host to stop the engines (StopEngine on every control it made), and runs nothing more; the
// driver lets the loops unwind and tears the objects down.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "script/parser.h"

namespace orvo {

// What a line asks the runner to wait for after it has run.
namespace block {
struct None {};
struct Passes {
    std::int64_t count;
};
struct Milliseconds {
    std::int64_t count;
};
struct Frames {
    std::int64_t count;
};
}  // namespace block
using Block = std::variant<block::None, block::Passes, block::Milliseconds, block::Frames>;

// What the runner needs to know of the loop it runs in.
class LoopView {
public:
    virtual ~LoopView() = default;
    // The nesting depth of the pass under way; a pass started by the top-level driver has
    // the depth TopLevelDepth().
    virtual int PassDepth() const = 0;
    virtual int TopLevelDepth() const = 0;
    // Seconds of the steady clock.
    virtual double Now() const = 0;
    // Whether a frame loop may still start: a timer other than the script's own is enabled.
    virtual bool FrameLoopCanStart() const = 0;
    // Frames presented since the script began.
    virtual std::uint64_t PresentedFrames() const = 0;
};

// Runs one command (printing what it prints) and says what it blocks on. Throws ScriptError
// for a bad line found only when it runs (an unknown object name, ...).
using ExecuteFn = std::function<Block(const Command&)>;

// How long a `frames` wait goes on without seeing a frame before it is a script error.
inline constexpr double kLongestFrameGap = 5.0;  // seconds

class ScriptRunner {
public:
    ScriptRunner(std::vector<Command> commands, const LoopView& loop, ExecuteFn execute,
                 std::function<void()> stopEngines);

    // The pass hook: runs the next line unless a wait holds the script.
    void OnPass();
    // Every line has run (or a line failed) and the engines were asked to stop.
    bool ended() const { return ended_; }
    // The script is held by `wait` or `frames`: the top-level driver may sleep a little.
    bool waitingOnTime() const;
    // The bad line that ended the script, if any.
    const std::optional<ScriptError>& error() const { return error_; }
    // Any other failure that ended it (the host could not go on), or "".
    const std::string& fatal() const { return fatal_; }

private:
    bool StillBlocked();
    bool HeldForStartTimer();
    void End();

    std::vector<Command> commands_;
    std::size_t next_ = 0;
    const LoopView& loop_;
    ExecuteFn execute_;
    std::function<void()> stopEngines_;

    Block block_ = block::None{};
    std::int64_t passesLeft_ = 0;
    double deadline_ = 0;
    std::uint64_t framesTarget_ = 0;
    std::uint64_t framesAtStart_ = 0;
    std::uint64_t framesAtLastPass_ = 0;
    int frameDepth_ = 0;        // depth of the latest pass that saw new frames during the wait
    double lastFrameAt_ = 0;    // when the wait began or last saw a new frame
    int blockLine_ = 0;         // the line that set the wait
    bool holding_ = false;      // waiting at the top level for a start timer's tick
    bool holdExpired_ = false;  // the timer did not tick within the second: go on
    double holdSince_ = 0;

    bool ended_ = false;
    std::optional<ScriptError> error_;
    std::string fatal_;
};

}  // namespace orvo
