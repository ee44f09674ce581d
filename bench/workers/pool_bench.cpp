// The pool's own cost: a job of one piece per thread, each piece a fixed spell of work, back
// to back and paced as a window's frames are (a sleep between jobs, so that the helpers have
// gone to sleep). A job's time beyond its piece's spell is what waking, joining and finishing
// cost; cpu_us_per_job is the process's processor time per job, the pauses included, so that
// helpers that spin instead of sleeping show.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include <time.h>

#include "workers/pool.h"

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class Spell final : public workers::PieceJob {
public:
    explicit Spell(std::chrono::microseconds length) : length_(length) {}
    void Piece(std::int32_t) noexcept override {
        const auto until = std::chrono::steady_clock::now() + length_;
        while (std::chrono::steady_clock::now() < until) {
        }
    }

private:
    std::chrono::microseconds length_;
};

// Arguments: threads (0: all), microseconds of work a piece, microseconds between jobs
// (0: back to back), whether the job is announced (WakeWorkers) that long before it comes.
void BM_Job(benchmark::State& state) {
    const int threads = state.range(0) ? int(state.range(0)) : workers::DefaultRenderThreads();
    Spell job(std::chrono::microseconds(state.range(1)));
    const auto pause = std::chrono::microseconds(state.range(2));
    const auto announce = std::chrono::microseconds(state.range(3));
    workers::RunPieces(job, threads, threads);
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        if (pause.count()) std::this_thread::sleep_for(pause);
        if (announce.count()) {
            workers::WakeWorkers(threads);
            Spell(announce).Piece(0);  // the caller records the frame meanwhile
        }
        const auto start = std::chrono::steady_clock::now();
        workers::RunPieces(job, threads, threads);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["threads"] = threads;
    state.counters["cpu_us_per_job"] =
        state.iterations() ? (ProcessCpuSeconds() - cpuStart) * 1e6 / double(state.iterations())
                           : 0.0;
}
BENCHMARK(BM_Job)
    ->ArgsProduct({{0}, {100}, {0, 16000}, {0, 30}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

}  // namespace
