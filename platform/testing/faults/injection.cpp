/*
 * Arms and clears faults as bits of one shared mask, so changing one leaves the others as they
 * were.
 */
#include "testing/faults/injection.h"

namespace faults {

namespace {
// The fault's value is the shift, so it must stay below 64.
std::uint64_t Bit(Fault f) { return std::uint64_t{1} << static_cast<unsigned>(f); }
}  // namespace

void Inject(Fault fault) { detail::ArmedBits().fetch_or(Bit(fault)); }
void Clear(Fault fault) { detail::ArmedBits().fetch_and(~Bit(fault)); }
void ClearAll() { detail::ArmedBits().store(0); }

}  // namespace faults
