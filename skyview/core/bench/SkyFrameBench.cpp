// One whole frame of the busiest view: every name and line on, the ground
// on, a programme step with marks, lines and labels, the story panel up.
#include "../tests/SkyDrawFixture.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DrawFrameBusiestView(benchmark::State& state) {
    auto v = skyfix::MakeSkyView();
    skyfix::BusiestView();
    v->Form->DrawFrame(); // faces and glyphs loaded once, as in a running program
    for (auto _ : state) {
        // Drawn whole each time, nothing of the frame before kept.
        v->Form->FrameKept = false;
        v->Form->PanelLayer.Invalidate();
        v->Form->DrawFrame();
        benchmark::DoNotOptimize(v->Form->BackSurface.pixels());
    }
}
BENCHMARK(BM_DrawFrameBusiestView)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
