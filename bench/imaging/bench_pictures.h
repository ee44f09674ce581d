#pragma once
// Panorama-like pictures made in code for the imaging benchmarks: smooth sky over a busier
// lower half, as JPEG (quality 90) and PNG files in memory, and what a load cost in memory.
#include <cstdint>
#include <functional>
#include <vector>

namespace imaging::bench {

std::vector<std::uint8_t> MakeJpeg(int width, int height);
std::vector<std::uint8_t> MakePng(int width, int height);

// The growth of the process's peak resident memory while `work` runs, in bytes (0 where the
// system cannot tell).
std::int64_t PeakResidentGrowth(const std::function<void()>& work);

}  // namespace imaging::bench
