// What making the viewer's picture costs: the layout, and the reprojection of an
// equirectangular sphere to the cylindrical rows the viewer shows (rows per second of result).
#include <benchmark/benchmark.h>

#include "panorama/viewer_picture.h"

namespace orvo {
namespace {

void BM_LayOut(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(LayOut({.horizon = 550}, 6283, 1250));
        benchmark::DoNotOptimize(
            LayOut({.projection = Projection::Equirectangular, .vfov = 180}, 8192, 4096));
    }
}
BENCHMARK(BM_LayOut);

void BM_ReprojectSphere(benchmark::State& state) {
    const auto width = static_cast<std::int32_t>(state.range(0));
    imaging::Image source{width, width / 2,
                          std::vector<std::uint32_t>(std::size_t(width) * std::size_t(width / 2))};
    for (std::size_t i = 0; i < source.argb.size(); ++i)
        source.argb[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    const PanoramaLayout layout =
        LayOut({.projection = Projection::Equirectangular, .vfov = 180}, width, width / 2);
    imaging::Image out;
    for (auto _ : state) {
        Reproject(source, layout, out);
        benchmark::DoNotOptimize(out.argb.data());
    }
    state.SetItemsProcessed(state.iterations() * layout.height);
    state.counters["result_mpixels"] = double(layout.width) * layout.height / 1e6;
}
BENCHMARK(BM_ReprojectSphere)->Arg(2048)->Arg(4096)->Arg(8192)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvo
