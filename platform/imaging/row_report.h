#pragma once
// How a decoder tells the thread's row-progress observer of its rows; not part of the
// library's interface. One report is made per decode; with no observer it costs one compare
// per call.
#include <cstdint>

#include "imaging/row_progress.h"

namespace imaging::detail {

class RowReport {
public:
    // Looks up the observer once and tells it the decode has started.
    explicit RowReport(std::int64_t total);
    RowReport(const RowReport&) = delete;
    RowReport& operator=(const RowReport&) = delete;

    // `done` of the total rows are decoded. Passed on when enough new rows have come since
    // the last report; smaller or equal counts are dropped.
    void Rows(std::int64_t done) {
        if (observer_ != nullptr && done >= next_) Tell(done);
    }
    // A share (0 to 1) of the work done, for decoders that count something other than rows
    // (passes, scans); reported as the same share of the rows.
    void Share(double done) {
        if (observer_ != nullptr)
            Rows(static_cast<std::int64_t>(static_cast<double>(total_) * done));
    }
    // The decode has succeeded: the observer hears the total if it has not yet.
    void Finish() {
        if (observer_ != nullptr && told_ < total_) Tell(total_);
    }

private:
    void Tell(std::int64_t done);

    const RowProgress* observer_;
    std::int64_t total_;
    std::int64_t step_;
    std::int64_t next_;
    std::int64_t told_ = -1;
};

}  // namespace imaging::detail
