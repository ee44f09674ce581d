#include "workers/pool.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ORVO_PAUSE() _mm_pause()
#else
#define ORVO_PAUSE() ((void)0)
#endif

namespace workers {

namespace {

// A thread out of work spins this long before it sleeps, while jobs have lately followed one
// another at once (a frame's batches, a blit after a frame): long enough to catch the next,
// short enough that an idle pool costs nothing. When they have not (a paced frame's single
// job, or frames whose draws take longer to record than the spin), it sleeps at once. After a
// wake-up that announces a job (at a frame's first draw; recording its draws takes 50 to 150
// microseconds) they spin longer: the job is coming.
constexpr std::chrono::microseconds kSpinAfterJob{30}, kSpinAfterWake{200};
// Jobs that followed within kSpinAfterJob keep the spin for this many jobs after.
constexpr int kFollowMemory = 8;

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

// The futex calls themselves: std::atomic::wait spins and yields before it sleeps, a cost
// each sleeper pays on every wait, and a job's helpers are woken with one system call.
void FutexWait(const std::atomic<std::uint32_t>& word, std::uint32_t seen) {
    syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void FutexWakeAll(const std::atomic<std::uint32_t>& word) {
    syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// Spins until changed() or for budget; returns whether changed.
template <class Changed>
bool SpinUntil(Changed changed, std::chrono::microseconds budget) {
    const auto until = std::chrono::steady_clock::now() + budget;
    for (;;) {
        for (int k = 0; k < 16; ++k) {
            if (changed()) return true;
            ORVO_PAUSE();
        }
        if (std::chrono::steady_clock::now() >= until) return false;
    }
}

template <class T>
bool SpinUntil(const std::atomic<T>& value, T seen, std::chrono::microseconds budget) {
    return SpinUntil([&] { return value.load(std::memory_order_acquire) != seen; }, budget);
}

// The submitter's wait for the last helpers of its job: they are at their last pieces, unless
// the system has stopped one of them.
void WaitWhile(const std::atomic<std::uint32_t>& value, std::uint32_t seen) {
    if (SpinUntil(value, seen, kSpinAfterJob)) return;
    while (value.load(std::memory_order_acquire) == seen)
        value.wait(seen, std::memory_order_acquire);
}

class Pool {
public:
    ~Pool() {
        {
            std::lock_guard lock(submit_);
            Publish(kStop);
        }
        for (std::thread& t : threads_) t.join();
    }

    // Sleeping threads wake, all at once, and wait spinning (those a job of `threads` threads
    // would not use go back to sleep).
    void Wake(int threads) {
        wanted_.store(threads - 1, std::memory_order_relaxed);
        announcedAt_.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                           std::memory_order_relaxed);
        WakeSleepers();
    }

    void Run(PieceJob& job, std::int32_t count, int threads) {
        std::lock_guard lock(submit_);
        const int helpers = Grow(std::min(threads, int(count)) - 1);
        if (helpers <= 0) {
            for (std::int32_t i = 0; i < count; ++i) job.Piece(i);
            return;
        }
        job_ = &job;
        Share(count, helpers + 1);
        NoteGap();
        left_.store(0, std::memory_order_relaxed);
        entry_.store(0, std::memory_order_release);
        Publish(std::uint32_t(helpers));
        Work(0);
        // Every piece is taken. Helpers that have not come yet stay out; the job must outlive
        // the last look of each one that came, not only its last piece.
        const std::uint32_t joined = entry_.fetch_or(kClosed, std::memory_order_acq_rel) & ~kClosed;
        for (std::uint32_t done = left_.load(std::memory_order_acquire); done != joined;
             done = left_.load(std::memory_order_acquire))
            WaitWhile(left_, done);
        job_ = nullptr;
        lastEnd_ = std::chrono::steady_clock::now();
    }

private:
    static constexpr std::uint32_t kStop = 0xFFFFFFFFu;
    static constexpr std::uint32_t kClosed = 1u << 31;

    // A new generation and its helper count in one word, so that a helper reads both together.
    void Publish(std::uint32_t helpers) {
        const std::uint64_t generation = (state_.load(std::memory_order_relaxed) >> 32) + 1;
        state_.store(generation << 32 | helpers, std::memory_order_seq_cst);
        WakeSleepers();
    }

    // One broadcast: every sleeper wakes at once instead of one after another. The count
    // moves on whether or not any sleeps, so that a thread about to sleep sees a wake-up that
    // came after its last job.
    void WakeSleepers() {
        wake_.fetch_add(1, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) > 0) FutexWakeAll(wake_);
    }

    // Whether this job, or the wake-up that announced it, followed the last job within the
    // spin after a job (back to back frames announce the next at once).
    void NoteGap() {
        using std::chrono::steady_clock;
        steady_clock::time_point next = steady_clock::now();
        const steady_clock::time_point announced{
            steady_clock::duration(announcedAt_.load(std::memory_order_relaxed))};
        if (announced > lastEnd_) next = std::min(next, announced);
        const int follows = next - lastEnd_ < kSpinAfterJob
                                ? kFollowMemory
                                : std::max(0, follows_.load(std::memory_order_relaxed) - 1);
        follows_.store(follows, std::memory_order_relaxed);
    }

    // Returns once state_ differs from seen: spinning for a while, then asleep; woken is
    // wake_ as at the end of the thread's last job. A wake-up since then means a job is
    // coming: the thread spins longer. A sleeper counts itself before it looks at state_ a
    // last time, and a publisher looks at the count after it changed state_ (both in the
    // single order of seq_cst operations): so either the sleeper sees the change or the
    // publisher sees the sleeper and wakes it; the futex itself sleeps only while wake_ is
    // still what the sleeper saw.
    void AwaitPublish(int id, std::uint64_t seen, std::uint32_t woken) {
        std::chrono::microseconds budget = follows_.load(std::memory_order_relaxed) > 0
                                               ? kSpinAfterJob
                                               : std::chrono::microseconds{0};
        for (;;) {
            if (SpinUntil(
                    [&] {
                        return state_.load(std::memory_order_acquire) != seen ||
                               wake_.load(std::memory_order_relaxed) != woken;
                    },
                    budget) &&
                state_.load(std::memory_order_acquire) != seen)
                return;
            const std::uint32_t w = wake_.load(std::memory_order_seq_cst);
            if (w != woken) {
                // A wake-up for a job this thread is not wanted in sends it back to sleep.
                woken = w;
                budget = id < wanted_.load(std::memory_order_relaxed)
                             ? kSpinAfterWake
                             : std::chrono::microseconds{0};
                if (budget.count() > 0) continue;
            }
            sleepers_.fetch_add(1, std::memory_order_seq_cst);
            if (state_.load(std::memory_order_seq_cst) != seen) {
                sleepers_.fetch_sub(1, std::memory_order_relaxed);
                return;
            }
            FutexWait(wake_, w);
            sleepers_.fetch_sub(1, std::memory_order_relaxed);
            budget = std::chrono::microseconds{0};
        }
    }

    // Makes threads up to `wanted`; returns how many there are (fewer if the system refuses).
    int Grow(int wanted) {
        while (int(threads_.size()) < wanted) {
            try {
                const int id = int(threads_.size());
                threads_.emplace_back([this, id, start = state_.load(std::memory_order_relaxed)] {
                    Loop(id, start);
                });
            } catch (const std::system_error&) {
                break;
            }
        }
        return std::min(wanted, int(threads_.size()));
    }

    // Each taker (the submitter 0, helper k as k + 1) owns a range of consecutive pieces,
    // the same range from job to job of one size: a frame's tile then mostly goes to the
    // thread whose caches hold its texels and pixels from the frame before. A taker whose
    // range is done takes the last piece of the range with most left, one at a time, so that
    // owners keep the fronts they are at.
    void Share(std::int32_t count, int takers) {
        if (ranges_.size() < std::size_t(takers)) ranges_ = std::vector<Range>(std::size_t(takers));
        takers_ = takers;
        for (int k = 0; k < takers; ++k)
            ranges_[std::size_t(k)].Set(std::int32_t(std::int64_t{count} * k / takers),
                                        std::int32_t(std::int64_t{count} * (k + 1) / takers));
    }

    void Work(int taker) {
        Range& own = ranges_[std::size_t(taker)];
        for (std::int32_t i = own.TakeFirst(); i >= 0; i = own.TakeFirst()) job_->Piece(i);
        for (;;) {
            Range* most = nullptr;
            std::int32_t left = 0;
            for (int k = 0; k < takers_; ++k) {
                const std::int32_t n = ranges_[std::size_t(k)].Left();
                if (n > left) {
                    left = n;
                    most = &ranges_[std::size_t(k)];
                }
            }
            if (!most) return;
            if (const std::int32_t i = most->TakeLast(); i >= 0) job_->Piece(i);
        }
    }

    // A helper whose id is below a generation's helper count joins its job while the job is
    // open; the submitter waits for every helper that joined, so job_ stays meanwhile. (A
    // helper late for one generation may join the next one's job: it is that job it reads.)
    void Loop(int id, std::uint64_t seen) {
        std::uint32_t woken = wake_.load(std::memory_order_relaxed);
        for (;;) {
            AwaitPublish(id, seen, woken);
            seen = state_.load(std::memory_order_acquire);
            woken = wake_.load(std::memory_order_seq_cst);  // the wake-ups up to this job
            const auto helpers = static_cast<std::uint32_t>(seen);
            if (helpers == kStop) return;
            if (std::uint32_t(id) >= helpers) continue;
            std::uint32_t entry = entry_.load(std::memory_order_acquire);
            while (!(entry & kClosed) &&
                   !entry_.compare_exchange_weak(entry, entry + 1, std::memory_order_acq_rel,
                                                 std::memory_order_acquire)) {
            }
            if (entry & kClosed) continue;
            Work(id + 1);
            woken = wake_.load(std::memory_order_seq_cst);
            left_.fetch_add(1, std::memory_order_acq_rel);
            left_.notify_one();
        }
    }

    // Apart by what writes them: the submitter, every piece taken, every helper's coming and
    // going, and the waiting threads' words, each in a cache line of its own.
    std::mutex submit_;
    std::vector<std::thread> threads_;
    PieceJob* job_ = nullptr;  // written before state_ is published
    // Pieces [first, end) not taken yet, both ends in one word.
    class alignas(64) Range {
    public:
        void Set(std::int32_t first, std::int32_t end) {
            word_.store(Pack(first, end), std::memory_order_relaxed);
        }
        std::int32_t Left() const {
            const std::uint64_t w = word_.load(std::memory_order_relaxed);
            return End(w) - First(w);
        }
        // -1 when none is left.
        std::int32_t TakeFirst() {
            std::uint64_t w = word_.load(std::memory_order_relaxed);
            while (First(w) < End(w))
                if (word_.compare_exchange_weak(w, Pack(First(w) + 1, End(w)),
                                                std::memory_order_relaxed))
                    return First(w);
            return -1;
        }
        std::int32_t TakeLast() {
            std::uint64_t w = word_.load(std::memory_order_relaxed);
            while (First(w) < End(w))
                if (word_.compare_exchange_weak(w, Pack(First(w), End(w) - 1),
                                                std::memory_order_relaxed))
                    return End(w) - 1;
            return -1;
        }

    private:
        static std::uint64_t Pack(std::int32_t first, std::int32_t end) {
            return std::uint64_t(std::uint32_t(end)) << 32 | std::uint32_t(first);
        }
        static std::int32_t First(std::uint64_t w) { return std::int32_t(std::uint32_t(w)); }
        static std::int32_t End(std::uint64_t w) { return std::int32_t(w >> 32); }
        std::atomic<std::uint64_t> word_{0};
    };
    std::vector<Range> ranges_;  // set before state_ is published
    int takers_ = 0;
    alignas(64) std::atomic<std::uint32_t> left_{0};
    std::atomic<std::uint32_t> entry_{kClosed};  // helpers that joined the job; kClosed when shut
    alignas(64) std::atomic<std::uint64_t> state_{0};
    std::atomic<std::uint32_t> wake_{0};        // bumped to wake sleepers
    std::atomic<std::uint32_t> sleepers_{0};    // threads asleep on wake_, or about to be
    std::atomic<int> wanted_{0};                // helpers the last wake-up is for
    std::atomic<std::int64_t> announcedAt_{0};  // the last wake-up's time, steady_clock ticks
    std::atomic<int> follows_{0};  // jobs left to spin after since one followed the one before
    std::chrono::steady_clock::time_point lastEnd_;  // the submitter's: the last job's end
};

Pool& SharedPool() {
    static Pool pool;
    return pool;
}

}  // namespace

void WakeWorkers(int threads) {
    if (threads > 1) SharedPool().Wake(threads);
}

void RunPieces(PieceJob& job, std::int32_t count, int threads) {
    if (count <= 0) return;
    if (threads <= 1 || count == 1) {
        for (std::int32_t i = 0; i < count; ++i) job.Piece(i);
        return;
    }
    SharedPool().Run(job, count, threads);
}

int DefaultRenderThreads() {
    if (const char* text = std::getenv("ORVO_RENDER_THREADS")) {
        int n = 0;
        const char* end = text + std::strlen(text);
        const auto [ptr, ec] = std::from_chars(text, end, n);
        if (ec == std::errc() && ptr == end && n >= 1 && n <= 1024) return n;
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores ? int(cores) : 1;
}

}  // namespace workers
