// The yardstick for the device's frames: the same view (1280 x 720 and 1920 x 1080, 8192 x 2048
// texture, yaw 1.0, pitch 0.2) drawn by a remap through a table prebuilt for it, with the
// library's fastest nearest-texel form of the table, on one thread and on all of them. The
// table is what the device itself draws from a texture whose texels hold their own index, so
// both read the same texels for the same pixels.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>

#include "backend/backend.h"
#include "backend/headless/headless.h"
#include "device_scene.h"

namespace {

constexpr std::int32_t kTexWidth = 8192, kTexHeight = 2048;

// Arguments: width, height, threads (0: all).
void BM_PrebuiltRemap(benchmark::State& state) {
    backend::Install(std::make_unique<backend::Headless>());
    const auto w = std::int32_t(state.range(0)), h = std::int32_t(state.range(1));
    // 8192 x 2048 indices fit the 24 bits of colour that a X8R8G8B8 target keeps.
    dx7bench::Scene indexed(w, h, kTexWidth, kTexHeight, [](std::int32_t x, std::int32_t y) {
        return std::uint32_t(y) * kTexWidth + std::uint32_t(x);
    });
    indexed.Frame(1.0f, 0.2f);
    cv::Mat mapX(h, w, CV_32FC1), mapY(h, w, CV_32FC1);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
    for (std::int32_t y = 0; y < h; ++y) {
        indexed.back->ReadPixels(RECT{0, y, w, y + 1}, row.data(), w);
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t index = row[std::size_t(x)] & 0xFFFFFFu;
            const std::uint32_t column = index % kTexWidth, line = index / kTexWidth;
            mapX.at<float>(y, x) = float(column);
            mapY.at<float>(y, x) = float(line);
        }
    }
    cv::Mat table, unused;
    cv::convertMaps(mapX, mapY, table, unused, CV_16SC2, true);

    cv::Mat texture(kTexHeight, kTexWidth, CV_8UC4);
    for (std::int32_t y = 0; y < kTexHeight; ++y) {
        auto* texels = reinterpret_cast<std::uint32_t*>(texture.ptr(y));
        for (std::int32_t x = 0; x < kTexWidth; ++x) texels[x] = dx7bench::Scene::Pattern(x, y);
    }
    cv::Mat frame(h, w, CV_8UC4);

    const int threads = state.range(2) ? int(state.range(2)) : dx7bench::AllThreads();
    const int saved = cv::getNumThreads();
    cv::setNumThreads(threads);
    for (auto _ : state) {
        cv::remap(texture, frame, table, cv::noArray(), cv::INTER_NEAREST, cv::BORDER_WRAP);
        benchmark::DoNotOptimize(frame.data);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(saved);

    // The remap's frame against the device's own: a table that maps the view gives its pixels.
    dx7bench::Scene device(w, h, kTexWidth, kTexHeight);
    device.Frame(1.0f, 0.2f);
    std::int64_t differing = 0;
    for (std::int32_t y = 0; y < h; ++y) {
        device.back->ReadPixels(RECT{0, y, w, y + 1}, row.data(), w);
        const auto* remapped = reinterpret_cast<const std::uint32_t*>(frame.ptr(y));
        for (std::int32_t x = 0; x < w; ++x)
            differing += ((row[std::size_t(x)] ^ remapped[x]) & 0xFFFFFFu) != 0;
    }
    state.counters["pixels_unlike_device"] = double(differing);
    state.counters["threads"] = threads;
    state.counters["time_per_pixel"] = benchmark::Counter(
        double(w) * h, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrebuiltRemap)
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
