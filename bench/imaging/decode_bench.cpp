// Decoding a 4096 x 2048 picture straight into caller rows, as CreateSurfaceFromFile does.
#include <benchmark/benchmark.h>

#include "bench_pictures.h"
#include "imaging/picture_file.h"

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 2048;

// The rows are allocated and zeroed before timing, so iterations reuse memory already touched. The
// stride passed to DecodeInto is in pixels, not bytes.
void Decode(benchmark::State& state, const std::vector<std::uint8_t>& file) {
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(kWidth) * kHeight);
    std::string error;
    for (auto _ : state) {
        auto decoder = imaging::Decoder::Open(file, error);
        if (!decoder || !decoder->DecodeInto(rows.data(), kWidth, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
    // The 64-bit iteration count comes first, so the product is not computed in int.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);  // pixels
    // Bytes are those of the compressed file, so the byte rate measures input consumed, not pixels
    // written.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

void BM_DecodeJpeg4096x2048(benchmark::State& state) {
    // Static, because the library may call this function several times while settling the
    // iteration count; the picture is encoded once, outside the timed loop.
    static const std::vector<std::uint8_t> file = imaging::bench::MakeJpeg(kWidth, kHeight);
    Decode(state, file);
}
BENCHMARK(BM_DecodeJpeg4096x2048)->Unit(benchmark::kMillisecond);

void BM_DecodePng4096x2048(benchmark::State& state) {
    static const std::vector<std::uint8_t> file = imaging::bench::MakePng(kWidth, kHeight);
    Decode(state, file);
}
BENCHMARK(BM_DecodePng4096x2048)->Unit(benchmark::kMillisecond);

}  // namespace
