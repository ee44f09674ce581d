#pragma once
// The platform operations that tests can make fail, by one enumeration that the code checking
// them and the script container naming them share. Production code only asks Armed(); the
// faults are armed by the test-support library (testing/faults/injection.h).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace faults {

enum class Fault : std::uint8_t {
#define ORVO_FAULT(id, name) id,
#include "faults/export.h"
#include "faults/fault_list.h"
#undef ORVO_FAULT
};

inline constexpr std::string_view kFaultNames[] = {
#define ORVO_FAULT(id, name) name,
#include "faults/fault_list.h"
#undef ORVO_FAULT
};
inline constexpr std::size_t kFaultCount = std::size(kFaultNames);
static_assert(kFaultCount <= 64, "the armed faults are one 64-bit word");

// "Object.Operation", as error descriptions and scripts write it.
constexpr std::string_view Name(Fault f) { return kFaultNames[static_cast<std::size_t>(f)]; }
// The fault of that exact name, if there is one.
constexpr std::optional<Fault> FromName(std::string_view name) {
    for (std::size_t i = 0; i < kFaultCount; ++i)
        if (kFaultNames[i] == name) return static_cast<Fault>(i);
    return std::nullopt;
}

namespace detail {
// One bit a fault; written only by the test-support library.
ORVO_FAULTS_API std::atomic<std::uint64_t>& ArmedBits();
}  // namespace detail

// Whether a test has made this operation fail: one relaxed load.
inline bool Armed(Fault f) {
    return (detail::ArmedBits().load(std::memory_order_relaxed) >> static_cast<unsigned>(f)) & 1u;
}

}  // namespace faults
