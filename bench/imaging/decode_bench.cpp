// Decoding a 4096 x 2048 picture straight into caller rows, as CreateSurfaceFromFile does.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "imaging/picture_file.h"

namespace {

constexpr int kWidth = 4096;
constexpr int kHeight = 2048;

// A panorama-like picture: smooth sky over a busier lower half.
std::uint32_t Pixel(int x, int y) {
    const auto r = static_cast<std::uint32_t>(x * 255 / kWidth);
    const auto g = static_cast<std::uint32_t>(y < kHeight / 2 ? y * 255 / kHeight : (x * 7 ^ y * 3) & 0xFF);
    const auto b = static_cast<std::uint32_t>(255 - y * 255 / kHeight);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

std::vector<std::uint8_t> MakeJpeg() {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(kWidth * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t p = Pixel(x, y);
            row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(p >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(p);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

std::vector<std::uint8_t> MakePng() {
    imaging::Image image{.width = kWidth, .height = kHeight};
    image.argb.reserve(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) image.argb.push_back(Pixel(x, y));
    const std::string path = "/tmp/imaging-bench-" + std::to_string(::getpid()) + ".png";
    std::string error;
    std::vector<std::uint8_t> bytes;
    const bool ok = imaging::WritePng(path, image, error) && imaging::ReadFile(path, bytes, error);
    std::remove(path.c_str());
    if (!ok) throw std::runtime_error(error);
    return bytes;
}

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
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);  // pixels
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

void BM_DecodeJpeg4096x2048(benchmark::State& state) {
    static const std::vector<std::uint8_t> file = MakeJpeg();
    Decode(state, file);
}
BENCHMARK(BM_DecodeJpeg4096x2048)->Unit(benchmark::kMillisecond);

void BM_DecodePng4096x2048(benchmark::State& state) {
    static const std::vector<std::uint8_t> file = MakePng();
    Decode(state, file);
}
BENCHMARK(BM_DecodePng4096x2048)->Unit(benchmark::kMillisecond);

}  // namespace
