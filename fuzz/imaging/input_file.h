#pragma once
// The fuzzer's input as a regular file with a path, for entry points that take a file name:
// an anonymous in-memory file, rewritten for each input.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// The path of a regular file holding exactly these bytes until the next call.
const std::string& InputFile(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzing
