/*
 * Holds the process's one word of armed faults, which starts at zero with none armed.
 */
#include "faults/fault.h"

namespace faults::detail {

std::atomic<std::uint64_t>& ArmedBits() {
    static std::atomic<std::uint64_t> bits{0};
    return bits;
}

}  // namespace faults::detail
