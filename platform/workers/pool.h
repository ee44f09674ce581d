#pragma once
// A persistent pool of threads shared by every user in the process (the device's set-up and
// tiles, the large blits).
//
// The contract:
// - A job is a count of independent pieces. The pool's threads and the calling thread take
//   pieces until none are left; RunPieces returns when every piece is done and no pool thread
//   looks at the job any more, so the job may live on the caller's stack.
// - Pieces of one job run concurrently, each exactly once, in no fixed order and on no fixed
//   thread: a piece writes only what no other piece of the job reads or writes.
// - A piece never throws (Piece is noexcept): a throw on a pool thread would end the process,
//   and on the caller it would unwind the job while pool threads still use it. A piece that
//   can fail records its failure for the caller to look at after RunPieces.
// - Jobs from several threads queue: one runs at a time. A piece must not start a job itself.
// - A pool thread out of work sleeps at once, or within tens of microseconds while jobs
//   follow one another at once, and a job wakes every sleeper at once: an idle pool costs
//   no processor time.
#include <cstdint>

#include "workers/export.h"

namespace workers {

class PieceJob {
public:
    virtual void Piece(std::int32_t index) noexcept = 0;

protected:
    ~PieceJob() = default;
};

// Runs job.Piece(i) for every i in [0, count) on up to `threads` threads, the caller's among
// them (threads <= 1: the caller alone). The threads are made on first need and kept.
ORVO_WORKERS_API void RunPieces(PieceJob& job, std::int32_t count, int threads);

// Tells the pool that a job for up to `threads` threads will come soon: its sleeping threads
// wake, all at once, and wait spinning a while, so that the job need not wait for them.
ORVO_WORKERS_API void WakeWorkers(int threads);

// The worker count a device starts with: ORVO_RENDER_THREADS when it is a whole number from
// 1 to 1024, else the number of processors.
ORVO_WORKERS_API int DefaultRenderThreads();

}  // namespace workers
