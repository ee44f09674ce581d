#pragma once
// A persistent pool of rendering threads shared by every device of the process. A job is a
// count of independent pieces; the pool's threads and the calling thread take pieces until
// none are left, and Run returns when every piece is done. Jobs from several threads queue.
#include <cstdint>

#include "dx7/export.h"

namespace dx7::d3d {

class PieceJob {
public:
    virtual void Piece(std::int32_t index) = 0;

protected:
    ~PieceJob() = default;
};

// Runs job.Piece(i) for every i in [0, count) on up to `threads` threads, the caller's among
// them (threads <= 1: the caller alone). The threads are made on first need and kept.
void RunPieces(PieceJob& job, std::int32_t count, int threads);

// Tells the pool that a job for up to `threads` threads will come soon: its sleeping threads
// wake and wait spinning, so that the job need not wait for them to wake.
void WakeWorkers(int threads);

// The worker count a device starts with: ORVO_RENDER_THREADS when it is a whole number from
// 1 to 1024, else the number of processors.
ORVO_DX7_API int DefaultRenderThreads();

}  // namespace dx7::d3d
