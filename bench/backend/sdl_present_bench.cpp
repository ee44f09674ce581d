// What a present costs on the desktop back end: a whole window of the screen copied into the
// X window, as the viewer's frame loop does once a frame. Needs an X display.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "backend/sdl/sdl.h"

namespace {

void BM_PresentWindow(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs an X display: DISPLAY is not set");
        return;
    }
    const auto w = static_cast<std::int32_t>(state.range(0));
    const auto h = static_cast<std::int32_t>(state.range(1));
    backend::Sdl b;
    if (b.Screen().width < w || b.Screen().height < h) {
        state.SkipWithError("the X screen is smaller than the window");
        return;
    }
    backend::WindowSnapshot form;
    form.hwnd = 0x10010;
    form.screen = RECT{0, 0, w, h};
    form.visible = true;
    form.title = "present bench";
    b.WindowChanged(form);
    b.WaitForEvents(b.Now() + 0.2);  // mapped and exposed before timing
    std::uint32_t shade = 0;
    for (auto _ : state) {
        // A changed frame each time, so nothing can skip the copy.
        ++shade;
        b.Screen().at(std::int32_t(shade % std::uint32_t(w)), 0) = shade;
        b.Presented(form.screen);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(w) * h);
}

BENCHMARK(BM_PresentWindow)->Args({1024, 768})->Args({640, 480})->Unit(benchmark::kMillisecond);

}  // namespace
