// The sky view's frame tick with time flow running (input, tickers, one
// recompute, the whole frame, flip): target a median of at most 5 ms. And
// the start-up, from the units' start to the first frame shown: at most 1 s.
//
// The idle tick, the busiest tick, presenting a frame and the start-up also
// print, as "before_ms", the CPU time the same benchmark took on the
// development machine before the panel was kept between frames (ccdb20d,
// side by side in one run, pinned to two cores): what they are compared with.
#include "../../core/tests/SkyDrawFixture.h"

#include "Application.h"
#include "TestFolder.h"
#include "UnitAstro.h"
#include "UnitCity.h"
#include "UnitGlobalParm.h"
#include "UnitLecture.h"
#include "UnitPublic.h"
#include "UnitSkyQt.h"
#include "UnitStar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#ifndef CORVELA_BENCH_RUN_DIR
#define CORVELA_BENCH_RUN_DIR ""
#endif

namespace {

namespace fs = std::filesystem;

// CPU milliseconds of the code before (medians, same machine and run).
constexpr double kBeforeStartUpMs = 72.0;
constexpr double kBeforeIdleTickMs = 0.625;
constexpr double kBeforeBusiestTickMs = 1.39;
constexpr double kBeforePresentMs = 0.105;

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static int argc = 1;
    static char name[] = "corvela_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the program ends
}

// A copy of the working folder to start in, removed at the end.
class BenchFolder {
public:
    BenchFolder() {
        const char* env = std::getenv("CORVELA_RUN_DIR");
        const fs::path run = env ? env : CORVELA_BENCH_RUN_DIR;
        std::error_code ec;
        for (const char* name : {"StarData.dat", "StoryAll.dat", "CityInfo.dat", "Config.dat",
                                 "LoadImg.rxf", "Messia2.rxf", "资源文件"})
            fs::copy(run / name, dir_.path() / name, fs::copy_options::recursive, ec);
        in_.emplace(dir_.path());
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }

private:
    testsupport::TempFolder dir_{"corvela-bench"};
    std::optional<testsupport::InFolder> in_; // left before the folder is removed
};

// The program's start-up up to the first frame on the screen.
void StartUp() {
    InitUnitAstro();
    InitUnitStar();
    InitUnitCity();
    InitUnitGlobalParm();
    InitUnitPublic();
    InitUnitLecture();
    TFormSkyQt* form = new TFormSkyQt();
    FormSky = form;
    form->FormCreate();
    form->DXDraw->show();
    (void)QTest::qWaitForWindowExposed(form->DXDraw.get());
    form->DXTimer1Timer();
}

void ShutDown() {
    TFormSkyQt* form = static_cast<TFormSkyQt*>(FormSky);
    form->FormDestroy();
    FormSky = nullptr;
    delete form;
    DoneUnitLecture();
    DoneUnitPublic();
    DoneUnitStar();
}

// The figure of the code before, beside this one.
void Before(benchmark::State& state, double ms) {
    state.counters["before_ms"] = ms;
}

void BM_SkyViewStartUpToFirstFrame(benchmark::State& state) {
    EnsureApplication();
    BenchFolder folder;
    for (auto _ : state) {
        StartUp();
        state.PauseTiming();
        ShutDown();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    Before(state, kBeforeStartUpMs);
}
BENCHMARK(BM_SkyViewStartUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SkyViewTickWithTimeFlow(benchmark::State& state) {
    EnsureApplication();
    BenchFolder folder;
    StartUp();
    TFormSky& f = *FormSky;
    // Time flow playing forward, a minute a tick, names and lines on.
    SkyModel->Mode1 = dfConstName | dfStarName | dfSunName | dfMessierName;
    SkyModel->Mode2 = dfConst | dfNet | dfEcliptic;
    f.DoCommand(cmdToggleNames);
    f.DoCommand(cmdToggleLines);
    TimeStepUnit = 1;
    TimeStepAmount = 1;
    f.DoCommand(cmdPlay);
    for (int i = 0; i < 10; ++i) f.DXTimer1Timer();
    for (auto _ : state) {
        f.DXTimer1Timer();
        if (f.RecomputeRequest || !StatusStack[0].Active) state.SkipWithError("time flow stopped");
    }
    ShutDown();
}
BENCHMARK(BM_SkyViewTickWithTimeFlow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Nothing moves: the tick of a user looking at the sky.
void BM_SkyViewTickIdle(benchmark::State& state) {
    EnsureApplication();
    BenchFolder folder;
    StartUp();
    TFormSky& f = *FormSky;
    for (int i = 0; i < 10; ++i) f.DXTimer1Timer();
    for (auto _ : state) f.DXTimer1Timer();
    ShutDown();
    Before(state, kBeforeIdleTickMs);
}
BENCHMARK(BM_SkyViewTickIdle)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Everything changes on every tick: the busiest view (every name and line,
// a full programme step, a long story) with time flow running and the view
// turning, so the sky is recomputed and the status line, the compass and
// the story panel are all new.
void BM_SkyViewTickBusiest(benchmark::State& state) {
    EnsureApplication();
    BenchFolder folder;
    StartUp();
    TFormSky& f = *FormSky;
    skyfix::BusiestView();
    TimeStepUnit = 1;
    TimeStepAmount = 1;
    f.DoCommand(cmdPlay);
    for (int i = 0; i < 10; ++i) f.DXTimer1Timer();
    for (auto _ : state) {
        f.DoCommand(cmdTurnRight);
        f.DXTimer1Timer();
        if (!StatusStack[0].Active) state.SkipWithError("time flow stopped");
    }
    ShutDown();
    Before(state, kBeforeBusiestTickMs);
}
BENCHMARK(BM_SkyViewTickBusiest)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Showing a composed frame in the (offscreen) window, as each tick ends.
void BM_SkyViewPresentFrame(benchmark::State& state) {
    EnsureApplication();
    BenchFolder folder;
    StartUp();
    TFormSky& f = *FormSky;
    for (auto _ : state) {
        f.FrameChanged = TRect{0, 0, 800, 600}; // a whole new frame each time
        f.FlipBackSurface();
    }
    state.SetLabel(QGuiApplication::platformName().toStdString());
    ShutDown();
    Before(state, kBeforePresentMs);
}
BENCHMARK(BM_SkyViewPresentFrame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
