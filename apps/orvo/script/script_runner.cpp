/*
 * Advances a script from the message loop's pass hook. A pass first settles the current wait, then
 * the hold for a start timer, and only then executes the next line, whose returned Block becomes
 * the new wait. Running out of lines and failing both lead to End, which asks the engines to stop
 * once. Executing a line can reenter OnPass, so the position and end state are updated before
 * outside code is called.
 */
#include "script/script_runner.h"

#include <string>

namespace orvo {

ScriptRunner::ScriptRunner(std::vector<Command> commands, const LoopView& loop, ExecuteFn execute,
                           std::function<void()> stopEngines)
    : commands_(std::move(commands)),
      loop_(loop),
      execute_(std::move(execute)),
      stopEngines_(std::move(stopEngines)) {}

bool ScriptRunner::waitingOnTime() const {
    return std::holds_alternative<block::Milliseconds>(block_) ||
           std::holds_alternative<block::Frames>(block_) || (holding_ && !holdExpired_);
}

// A nested pass, or one with no other timer enabled, clears the hold, so the next hold gets a full
// second of its own. Once expired, the hold stays expired until that reset, and later lines are
// not delayed again.
bool ScriptRunner::HeldForStartTimer() {
    constexpr double kLongestHold = 1.0;  // seconds
    if (loop_.PassDepth() > loop_.TopLevelDepth() || !loop_.FrameLoopCanStart()) {
        holding_ = holdExpired_ = false;
        return false;
    }
    if (!holding_) {
        holding_ = true;
        holdSince_ = loop_.Now();
    }
    if (loop_.Now() - holdSince_ >= kLongestHold) holdExpired_ = true;
    return !holdExpired_;
}

bool ScriptRunner::StillBlocked() {
    if (std::holds_alternative<block::None>(block_)) return false;
    bool held = true;
    if (std::holds_alternative<block::Passes>(block_)) {
        // With a count of 2, two passes find 2 and 1 and stay held; the third finds 0 and runs the
        // next line.
        held = passesLeft_ > 0;
        if (held) --passesLeft_;
    } else if (std::holds_alternative<block::Milliseconds>(block_)) {
        held = loop_.Now() < deadline_;
    } else {
        const std::uint64_t presented = loop_.PresentedFrames();
        const int depth = loop_.PassDepth();
        const bool top = depth <= loop_.TopLevelDepth();
        const bool seen = presented > framesAtStart_;
        if (presented >= framesTarget_)
            held = false;
        else if (seen && (depth < frameDepth_ || top))
            held = false;  // the loop that presented them has returned
        else if (!seen && top && !loop_.FrameLoopCanStart())
            held = false;  // no loop runs and none can start
        // Recorded after the tests above, which need the depth of an earlier pass: frames seen at
        // depth 3 and then a pass at depth 2 end the wait.
        if (presented > framesAtLastPass_) {
            frameDepth_ = depth;
            framesAtLastPass_ = presented;
            lastFrameAt_ = loop_.Now();
        }
        if (held && loop_.Now() - lastFrameAt_ >= kLongestFrameGap) {
            block_ = block::None{};
            if (!error_ && fatal_.empty())
                error_ =
                    ScriptError(blockLine_, "frames: no frame was presented for " +
                                                std::to_string(int(kLongestFrameGap)) + " seconds");
            End();
            return true;
        }
    }
    if (!held) block_ = block::None{};
    return held;
}

void ScriptRunner::OnPass() {
    if (ended_ || StillBlocked() || HeldForStartTimer()) return;
    if (next_ >= commands_.size()) {
        End();
        return;
    }
    // Advanced before the call, so a nested pass takes the following line instead of repeating
    // this one.
    const std::size_t index = next_++;
    try {
        const Block b = execute_(commands_[index]);
        // A call may pump passes that run later lines (a wait among them) or end the script;
        // only the latest line sets what the script waits for.
        if (ended_ || next_ != index + 1) return;
        block_ = b;
        if (const auto* p = std::get_if<block::Passes>(&b)) {
            passesLeft_ = p->count;
        } else if (const auto* m = std::get_if<block::Milliseconds>(&b)) {
            deadline_ = loop_.Now() + static_cast<double>(m->count) / 1000.0;
        } else if (const auto* f = std::get_if<block::Frames>(&b)) {
            const std::uint64_t presented = loop_.PresentedFrames();
            framesAtStart_ = framesAtLastPass_ = presented;
            framesTarget_ = presented + static_cast<std::uint64_t>(f->count);
            frameDepth_ = 0;
            lastFrameAt_ = loop_.Now();
            blockLine_ = commands_[index].line;
        }
    } catch (const ScriptError& e) {
        // The first failure is kept, because a nested pass may already have recorded one.
        if (!error_ && fatal_.empty()) error_ = e;
        End();
    } catch (const std::exception& e) {
        if (!error_ && fatal_.empty()) fatal_ = e.what();
        End();
    }
}

void ScriptRunner::End() {
    if (ended_) return;
    // Set before the callback, so an OnPass reached while the engines stop returns at once.
    ended_ = true;
    block_ = block::None{};
    if (stopEngines_) stopEngines_();
}

}  // namespace orvo
