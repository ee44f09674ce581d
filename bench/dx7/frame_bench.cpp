// Frames of the viewer's scene on the software device: 254 textured strips of the cylinder
// (radius 100, height 700) with the viewer's projection and scene settings, yaw 1.0, pitch 0.2,
// at several target and texture sizes, on one render thread and on all of them, back to back
// and paced as a window paces them (a sleep between frames); beside them a memset of the same
// frame, the floor any renderer of the frame stands on. cpu_ms_per_frame is the process's
// processor time per frame, the workers' waiting and waking included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include <time.h>

#include "backend/backend.h"
#include "backend/headless/headless.h"
#include "device_scene.h"

namespace {

using dx7bench::AllThreads;
using dx7bench::Scene;

// The processor time of every thread of the process so far.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void SetFrameCounters(benchmark::State& state, std::int32_t w, std::int32_t h, int threads,
                      double cpuSeconds) {
    state.counters["threads"] = threads;
    state.counters["time_per_pixel"] = benchmark::Counter(
        double(w) * h, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["cpu_ms_per_frame"] =
        state.iterations() ? cpuSeconds * 1e3 / double(state.iterations()) : 0.0;
}

// Arguments: width, height, texture width, texture height, threads (0: all).
void BM_Device(benchmark::State& state) {
    backend::Install(std::make_unique<backend::Headless>());
    const auto w = std::int32_t(state.range(0)), h = std::int32_t(state.range(1));
    Scene scene(w, h, std::int32_t(state.range(2)), std::int32_t(state.range(3)));
    const int threads = state.range(4) ? int(state.range(4)) : AllThreads();
    scene.device->SetRenderThreads(threads);
    // Frames of a view turning a little, as in the viewer; the same views in every run.
    float yaw = 1.0f;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        scene.Frame(yaw, 0.2f);
        yaw = yaw < 1.05f ? yaw + 0.001f : 1.0f;
    }
    SetFrameCounters(state, w, h, threads, ProcessCpuSeconds() - cpuStart);
}

void DeviceArgs(benchmark::internal::Benchmark* b) {
    for (const auto& [w, h] : {std::pair{640, 480}, {1280, 720}, {1920, 1080}})
        for (const auto& [tw, th] : {std::pair{4096, 1024}, {8192, 2048}, {16384, 2048}})
            for (int threads : {1, 0}) b->Args({w, h, tw, th, threads});
    // How the frame scales with the worker count.
    for (const auto& [w, h] : {std::pair{1280, 720}, {1920, 1080}})
        for (int threads : {2, 4, 8}) b->Args({w, h, 8192, 2048, threads});
}
BENCHMARK(BM_Device)->Apply(DeviceArgs)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Frames a window's rate apart: the time is the frame's own, from its first draw to its last
// pixel; the processor time spans the pauses too, so that workers that spin instead of
// sleeping show. Arguments: width, height, texture width, texture height, threads (0: all),
// frames a second.
void BM_DevicePaced(benchmark::State& state) {
    backend::Install(std::make_unique<backend::Headless>());
    const auto w = std::int32_t(state.range(0)), h = std::int32_t(state.range(1));
    Scene scene(w, h, std::int32_t(state.range(2)), std::int32_t(state.range(3)));
    const int threads = state.range(4) ? int(state.range(4)) : AllThreads();
    const auto period = std::chrono::nanoseconds(1'000'000'000 / state.range(5));
    scene.device->SetRenderThreads(threads);
    scene.Frame(1.0f, 0.2f);  // the caches and the pool as after any earlier frame
    float yaw = 1.0f;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.Frame(yaw, 0.2f);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        yaw = yaw < 1.05f ? yaw + 0.001f : 1.0f;
        std::this_thread::sleep_until(start + period);
    }
    SetFrameCounters(state, w, h, threads, ProcessCpuSeconds() - cpuStart);
}
BENCHMARK(BM_DevicePaced)
    ->ArgsProduct({{1280}, {720}, {8192}, {2048}, {1, 0}, {60}})
    ->ArgsProduct({{1920}, {1080}, {8192}, {2048}, {1, 0}, {60}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The floor: writing every pixel of the frame once.
void BM_MemsetFrame(benchmark::State& state) {
    const auto w = std::size_t(state.range(0)), h = std::size_t(state.range(1));
    std::vector<std::uint32_t> frame(w * h);
    std::uint8_t value = 0;
    for (auto _ : state) {
        std::memset(frame.data(), ++value, frame.size() * 4);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.counters["time_per_pixel"] = benchmark::Counter(
        double(w * h), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MemsetFrame)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

// The same floor from memory: frames in turn from a ring larger than any cache, so that each
// memset writes lines the caches no longer hold, as a frame's target is on a busy machine.
void BM_MemsetFrameFromMemory(benchmark::State& state) {
    const auto w = std::size_t(state.range(0)), h = std::size_t(state.range(1));
    const std::size_t frameWords = w * h;
    constexpr std::size_t kRingBytes = std::size_t{256} << 20;
    const std::size_t frames = std::max<std::size_t>(2, kRingBytes / (frameWords * 4));
    std::vector<std::uint32_t> ring(frameWords * frames, 1);
    std::size_t next = 0;
    std::uint8_t value = 0;
    for (auto _ : state) {
        std::memset(ring.data() + next * frameWords, ++value, frameWords * 4);
        benchmark::DoNotOptimize(ring.data());
        benchmark::ClobberMemory();
        next = (next + 1) % frames;
    }
    state.counters["time_per_pixel"] = benchmark::Counter(
        double(w * h), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MemsetFrameFromMemory)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
