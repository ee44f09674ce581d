// Open + DecodeInto on arbitrary bytes of one format. Beyond the sanitizers it checks that a
// failure always has a message, that Info is sane, and that nothing is written past a row.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/picture_file.h"

namespace {

#if defined(ORVO_FUZZ_BMP)
bool Wanted(imaging::Format f) { return f == imaging::Format::Bmp; }
#elif defined(ORVO_FUZZ_ICO)
bool Wanted(imaging::Format f) { return f == imaging::Format::Ico || f == imaging::Format::Cur; }
#elif defined(ORVO_FUZZ_JPEG)
bool Wanted(imaging::Format f) { return f == imaging::Format::Jpeg; }
#elif defined(ORVO_FUZZ_PNG)
bool Wanted(imaging::Format f) { return f == imaging::Format::Png; }
#elif defined(ORVO_FUZZ_GIF)
bool Wanted(imaging::Format f) { return f == imaging::Format::Gif; }
#elif defined(ORVO_FUZZ_TIFF)
bool Wanted(imaging::Format f) { return f == imaging::Format::Tiff; }
#elif defined(ORVO_FUZZ_WEBP)
bool Wanted(imaging::Format f) { return f == imaging::Format::Webp; }
#else
#error "define the format to fuzz"
#endif

// Decoding is skipped above this, so that one claimed size cannot exhaust the fuzzer's memory.
constexpr std::int64_t kMaxFuzzPixels = std::int64_t{1} << 20;
constexpr std::uint32_t kCanary = 0xDEADBEEF;

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (!Wanted(imaging::Sniff(bytes))) return 0;
    std::string error;
    const auto decoder = imaging::Decoder::Open(bytes, error);
    if (!decoder) {
        Check(!error.empty());
        return 0;
    }
    const imaging::Info& info = decoder->info();
    Check(info.width >= 1 && info.height >= 1);
    Check(static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height) <= imaging::kMaxPixels);
    Check(info.hotX >= 0 && info.hotX < info.width && info.hotY >= 0 && info.hotY < info.height);
    if (std::int64_t{info.width} * info.height > kMaxFuzzPixels) return 0;

    // One spare word after each row must survive the decode.
    const std::ptrdiff_t pitch = info.width + 1;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(pitch * info.height), kCanary);
    if (!decoder->DecodeInto(rows.data(), pitch, error)) Check(!error.empty());
    for (std::int32_t y = 0; y < info.height; ++y) Check(rows[static_cast<std::size_t>(y * pitch + info.width)] == kCanary);
    return 0;
}
