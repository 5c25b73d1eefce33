// Presenting the back surface in the sky view's window (Flip).
#include "SkyWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// The benchmark program has no QApplication of its own: make one, on the
// offscreen platform unless a display is there (or one is named).
void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "corvela_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the program ends
}

// Shows the window with a test pattern on its back surface.
bool ShowPattern(plat::SkyWindow& window) {
    window.show();
    QElapsedTimer wait;
    wait.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Surface& surface = window.BackSurface();
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            surface.setPixel(x, y, static_cast<uint32_t>((x * 3) << 16 | (y * 5) << 8 | (x ^ y)));
    return window.windowHandle()->isExposed();
}

// Flips back to back: on X11 each one also waits for the server to finish
// taking the previous picture.
void BM_PresentSurface(benchmark::State& state) {
    EnsureApplication();
    plat::SkyWindow window;
    if (!ShowPattern(window)) {
        state.SkipWithError("window not exposed");
        return;
    }
    uint32_t frame = 0;
    for (auto _ : state) {
        window.BackSurface().setPixel(static_cast<int>(frame % 800), 300, frame);
        ++frame;
        window.Flip();
    }
    state.SetLabel(QGuiApplication::platformName().toStdString());
}
BENCHMARK(BM_PresentSurface)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// One flip per frame as the frame loop does it: the event loop runs for a
// few milliseconds between flips (not timed).
void BM_PresentSurfacePaced(benchmark::State& state) {
    EnsureApplication();
    plat::SkyWindow window;
    if (!ShowPattern(window)) {
        state.SkipWithError("window not exposed");
        return;
    }
    uint32_t frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QElapsedTimer gap;
        gap.start();
        while (gap.elapsed() < 3) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        window.BackSurface().setPixel(static_cast<int>(frame % 800), 300, frame);
        ++frame;
        state.ResumeTiming();
        window.Flip();
    }
    state.SetLabel(QGuiApplication::platformName().toStdString());
}
BENCHMARK(BM_PresentSurfacePaced)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
