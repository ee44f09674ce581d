// The pool runs every piece of a job exactly once, whatever the thread count, with jobs from
// several threads at once, and its threads rest when no job runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <time.h>

#include "workers/pool.h"

namespace {

class CountingJob final : public workers::PieceJob {
public:
    explicit CountingJob(std::int32_t count) : runs_(std::size_t(count)) {}
    void Piece(std::int32_t index) noexcept override {
        runs_[std::size_t(index)].fetch_add(1, std::memory_order_relaxed);
    }
    // Pieces that ran other than exactly once.
    int Wrong() const {
        int wrong = 0;
        for (const auto& r : runs_) wrong += r.load() != 1;
        return wrong;
    }

private:
    std::vector<std::atomic<int>> runs_;
};

TEST(WorkersPool, RunsEveryPieceOnceForAnyThreadCount) {
    const int all = workers::DefaultRenderThreads();
    for (const int threads : {0, 1, 2, 4, all, 64})
        for (const std::int32_t count : {0, 1, 2, 3, 17, 240, 5000}) {
            CountingJob job(count);
            workers::RunPieces(job, count, threads);
            EXPECT_EQ(job.Wrong(), 0) << threads << " threads, " << count << " pieces";
        }
}

TEST(WorkersPool, JobsFromSeveralThreadsEachRunWhole) {
    constexpr int kSubmitters = 4, kJobs = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> submitters;
    submitters.reserve(kSubmitters);
    for (int s = 0; s < kSubmitters; ++s)
        submitters.emplace_back([&, s] {
            for (int j = 0; j < kJobs; ++j) {
                const std::int32_t count = 1 + (j * 7 + s) % 97;
                CountingJob job(count);
                if (j % 5 == 0) workers::WakeWorkers(8);
                workers::RunPieces(job, count, 8);
                wrong += job.Wrong();
            }
        });
    for (std::thread& t : submitters) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The pieces' writes are seen by the caller after RunPieces, and a job's memory is free for
// the next job at once (here each job lives on the stack of one loop turn).
TEST(WorkersPool, CallerSeesEveryPiecesWrites) {
    struct Fill final : workers::PieceJob {
        std::vector<std::int32_t> out = std::vector<std::int32_t>(1000, -1);
        std::int32_t turn = 0;
        void Piece(std::int32_t i) noexcept override { out[std::size_t(i)] = i + turn; }
    };
    for (std::int32_t turn = 0; turn < 300; ++turn) {
        Fill job;
        job.turn = turn;
        workers::RunPieces(job, 1000, workers::DefaultRenderThreads());
        for (std::int32_t i = 0; i < 1000; ++i)
            ASSERT_EQ(job.out[std::size_t(i)], i + turn) << "turn " << turn;
    }
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Pool threads that kept spinning while no job comes would burn a processor each: over an
// idle spell, every thread of the process together uses less than a tenth of one. So after
// a single job, after a wake-up for a job that never comes, and after a run of jobs that
// followed one another at once (after which the threads spin a while between jobs).
TEST(WorkersPool, IdleThreadsSleep) {
    const int threads = std::max(2, workers::DefaultRenderThreads());
    struct Case {
        const char* name;
        int jobs;
        bool announced;
    };
    for (const Case& c : {Case{"one job", 1, false}, Case{"a wake-up without a job", 1, true},
                          Case{"jobs back to back", 50, false}}) {
        for (int j = 0; j < c.jobs; ++j) {
            CountingJob job(64);
            workers::RunPieces(job, 64, threads);
        }
        if (c.announced) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            workers::WakeWorkers(threads);  // the sleepers wake for a job that never comes
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double before = ProcessCpuMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_LT(ProcessCpuMs() - before, 20.0) << c.name << ", " << threads << " threads";
    }
}

}  // namespace
