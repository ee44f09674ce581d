#pragma once
// Load progress: a host that shows a progress bar while a big picture loads installs an
// observer around the load, and every decoder tells it of the rows it has decoded so far.
//
// The observer is called on the decoding thread, from inside the decoders (and so from inside
// the C libraries they use): it must not throw, and should be quick. It is told the total at
// the start (0 of the total), then at most about a hundred times as rows come, and the total
// once more when the decode succeeds; a decode that fails stops short of it. Counts only grow.
// Formats that fill the picture in several passes (interlaced PNG, progressive JPEG) report
// the passes scaled to rows, so that the count still ends at the picture's height.
#include <cstdint>
#include <functional>

#include "imaging/export.h"

namespace imaging {

// Told of the rows of a picture as they are decoded: rows done of rows in all.
using RowProgress = std::function<void(std::int64_t rowsDone, std::int64_t rowsTotal)>;

// Installs an observer for the decodes of the calling thread while it lives. Scopes nest: the
// innermost one is told, and the one outside it is back once it ends. An empty observer keeps
// the decodes in its scope quiet.
class ORVO_IMAGING_API ScopedRowProgress {
public:
    explicit ScopedRowProgress(RowProgress observer);
    ~ScopedRowProgress();
    ScopedRowProgress(const ScopedRowProgress&) = delete;
    ScopedRowProgress& operator=(const ScopedRowProgress&) = delete;

private:
    RowProgress observer_;
    const ScopedRowProgress* outer_;
    friend const RowProgress* CurrentRowProgress();
};

// The calling thread's observer, or nullptr when none is installed (or the innermost is empty).
ORVO_IMAGING_API const RowProgress* CurrentRowProgress();

}  // namespace imaging
