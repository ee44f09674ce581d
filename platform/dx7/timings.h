#pragma once
// Where the stand-in's frame time goes, for benchmarks and `orvo bench`: running totals since
// the process started of the 3D devices' drawing (recording, set-up and rasterization, to the
// last pixel) and of presents (blits onto the primary surface, without the drawing they
// finish first).
#include <chrono>
#include <cstdint>

#include "dx7/export.h"

namespace dx7 {

struct Timings {
    std::int64_t drawingNs = 0;
    std::int64_t presentingNs = 0;
};

ORVO_DX7_API Timings TimingsSoFar();

enum class TimedWork : std::uint8_t { Drawing, Presenting };

// Adds the time from its making to its end to the work's total; a scope inside another of
// the same work on the same thread adds nothing more.
class TimedScope {
public:
    explicit TimedScope(TimedWork work);
    ~TimedScope();
    TimedScope(const TimedScope&) = delete;
    TimedScope& operator=(const TimedScope&) = delete;

private:
    TimedWork work_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace dx7
