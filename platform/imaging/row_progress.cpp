// The thread's row-progress observers, and the reports the decoders make to them.
#include "imaging/row_progress.h"

#include <algorithm>

#include "imaging/row_report.h"

namespace imaging {

namespace {

// Reports per picture, besides the first and the last: enough for a smooth progress bar,
// few enough that a small picture's observer is not called for every row.
constexpr std::int64_t kReportsPerPicture = 100;

thread_local const ScopedRowProgress* innermost = nullptr;

}  // namespace

ScopedRowProgress::ScopedRowProgress(RowProgress observer)
    : observer_(std::move(observer)), outer_(innermost) {
    innermost = this;
}

ScopedRowProgress::~ScopedRowProgress() { innermost = outer_; }

const RowProgress* CurrentRowProgress() {
    if (innermost == nullptr || !innermost->observer_) return nullptr;
    return &innermost->observer_;
}

namespace detail {

RowReport::RowReport(std::int64_t total)
    : observer_(CurrentRowProgress()),
      total_(std::max<std::int64_t>(total, 0)),
      step_(std::max<std::int64_t>(total_ / kReportsPerPicture, 1)),
      next_(0) {
    Rows(0);
}

void RowReport::Tell(std::int64_t done) {
    done = std::min(done, total_);
    if (done <= told_) return;
    told_ = done;
    next_ = done + step_;
    (*observer_)(done, total_);
}

}  // namespace detail
}  // namespace imaging
