/*
 * Adds up drawing and presenting time from all threads in two atomic totals; a depth count per
 * thread and kind lets only the outermost TimedScope read the clock and add.
 */
#include "dx7/timings.h"

#include <atomic>

namespace dx7 {

namespace {
std::atomic<std::int64_t> drawing{0}, presenting{0};
// Indexed by the value of TimedWork, so another kind of work needs another element.
thread_local int depth[2] = {0, 0};
}  // namespace

Timings TimingsSoFar() {
    // The totals are loaded one after the other, so the pair is not a snapshot of one instant.
    return Timings{drawing.load(std::memory_order_relaxed),
                   presenting.load(std::memory_order_relaxed)};
}

TimedScope::TimedScope(TimedWork work) : work_(work) {
    if (depth[int(work_)]++ == 0) start_ = std::chrono::steady_clock::now();
}

TimedScope::~TimedScope() {
    if (--depth[int(work_)] != 0) return;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - start_);
    (work_ == TimedWork::Drawing ? drawing : presenting)
        .fetch_add(ns.count(), std::memory_order_relaxed);
}

}  // namespace dx7
