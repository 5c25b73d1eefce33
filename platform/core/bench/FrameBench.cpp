// One busy sky frame drawn the way the sky view draws: the speed target is a
// median of at most 3 ms.
#include "Canvas.h"
#include "PictureCollection.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Builds a fixed scene once and draws it again on every Frame call. Members are initialised in
// declaration order, and canvas is built from surface, so surface has to stay declared above it.
struct Scene {
    Surface surface;
    Canvas canvas{surface};
    TPictureCollection pictures;
    struct P {
        int x, y;
    };
    std::vector<P> sprites, glows, lineEnds, labelAt;
    std::vector<std::string> labels;

    Scene() {
        // The seed is fixed, so every run draws the same scene. next(n) takes one linear
        // congruential step and returns 0..n-1 from the bits above the lowest eight.
        uint32_t seed = 12345;
        auto next = [&](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
        };
        auto picture = [&](int w, int h) {
            TRxfImage img;
            img.Width = w;
            img.Height = h;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // r is the distance from the centre of the 20-px cell that x falls in. Pixels
                    // closer than 6 get dimmer white: r = 3 gives 0xFFFFFF - 0x303030 = 0xCFCFCF.
                    // All other pixels are 0xFF00FF, the colour also passed as Add's last
                    // argument.
                    double r = std::hypot(x % 20 - 9.5, y - h / 2.0 + 0.5);
                    img.Pixels.push_back(r < 6 ? 0xFFFFFF - static_cast<uint32_t>(r) * 0x101010
                                               : 0xFF00FF);
                }
            return img;
        };
        TRxfWriter w;
        w.Add("StarShine", picture(140, 20), 20, 20, RGB(255, 0, 255));
        w.Add("CloudImg", picture(20, 20), 0, 0, RGB(255, 0, 255));
        w.Add("Comp", picture(64, 64), 0, 0, RGB(255, 0, 255));
        pictures.LoadFromBytes(w.Bytes(), "bench.rxf");
        // Sprite positions run from -10 to 809 across and -10 to 609 down.
        for (int i = 0; i < 3000; ++i) sprites.push_back({next(820) - 10, next(620) - 10});
        for (int i = 0; i < 100; ++i) glows.push_back({next(800), next(600)});
        for (int i = 0; i < 10000; ++i) lineEnds.push_back({next(800), next(600)});
        // Short figure and grid segments with some long ones running off.
        for (int i = 0; i < 10000; i += 2)
            if (i % 50) {
                // Each pair's second end is moved to within -30..29 of its first end. Pairs whose
                // first index is a multiple of 50 keep their random end, so one pair in 25 stays
                // long.
                lineEnds[i + 1] = {lineEnds[i].x + next(60) - 30, lineEnds[i].y + next(60) - 30};
            }
        // CP936 bytes, the encoding the program keeps its text in.
        const char* words[] = {"\xCC\xEC\xC0\xC7", "\xB1\xB1\xB6\xB7\xC6\xDF\xD0\xC7",
                               "\xD6\xAF\xC5\xAE", "\xC0\xCE\xD0\xC7 M31"};
        for (int i = 0; i < 160; ++i) {
            labels.push_back(words[i % 4]);
            labelAt.push_back({next(760), next(580)});
        }
    }

    // Draws in this order: background, lines, glows added onto the surface, sprites cycling
    // through picture indexes 0..6, labels, the Moon, then one rotated picture.
    void Frame() {
        surface.fill(0x000032);
        canvas.Pen.Color = RGB(64, 64, 64);
        for (size_t i = 0; i < lineEnds.size(); i += 2) {
            canvas.MoveTo(lineEnds[i].x, lineEnds[i].y);
            canvas.LineTo(lineEnds[i + 1].x, lineEnds[i + 1].y);
        }
        canvas.Release();
        const auto& cloud = pictures.Find("CloudImg");
        for (const P& g : glows)
            cloud.DrawAdd(surface, TRect{g.x - 10, g.y - 10, g.x + 10, g.y + 10}, 0, 200);
        const auto& shine = pictures.Find("StarShine");
        for (size_t i = 0; i < sprites.size(); ++i)
            shine.Draw(surface, sprites[i].x, sprites[i].y, static_cast<int>(i % 7));
        canvas.Font.Color = RGB(255, 255, 255);
        for (size_t i = 0; i < labels.size(); ++i) {
            // Odd labels draw with a clear brush and even ones on a black box. Setting the colour
            // makes a clear brush solid again, so each even label undoes the odd one before it.
            if (i % 2)
                canvas.Brush.SetStyle(bsClear);
            else
                canvas.Brush.SetColor(RGB(0, 0, 0));
            canvas.TextOut(labelAt[i].x, labelAt[i].y, labels[i]);
        }
        // The Moon: a disc, its limb and terminator, the lit part filled.
        canvas.Pen.Color = RGB(255, 255, 0);
        canvas.Brush.SetColor(RGB(0, 0, 50));
        canvas.Ellipse(389, 289, 411, 311);
        canvas.Pen.Color = RGB(10, 10, 10);
        // The limb runs from -10 to 190 degrees at radius 10 around (400, 300); at 90 degrees it
        // reaches (400, 290).
        for (int d = -10; d <= 190; ++d) {
            double t = d * M_PI / 180;
            int x = 400 + static_cast<int>(std::lround(10 * std::cos(t)));
            int y = 300 - static_cast<int>(std::lround(10 * std::sin(t)));
            d == -10 ? canvas.MoveTo(x, y) : canvas.LineTo(x, y);
        }
        for (int d = -10; d <= 190; ++d) {
            double t = d * M_PI / 180;
            int x = 400 + static_cast<int>(std::lround(10 * std::cos(t)));
            // The terminator is a half ellipse with a vertical radius of 4 that bows below the
            // centre: at 90 degrees y = 304.
            int y = 300 - static_cast<int>(std::lround(-4 * std::sin(t)));
            d == -10 ? canvas.MoveTo(x, y) : canvas.LineTo(x, y);
        }
        canvas.Brush.SetColor(RGB(255, 255, 0));
        // The seed (400, 293) lies between the limb and the terminator. The border colour is the
        // pen colour both arcs were drawn in, and the rectangle keeps the fill inside the Moon's
        // box.
        canvas.FloodFill(400, 293, RGB(10, 10, 10), TRect{389, 289, 411, 311});
        canvas.Release();
        pictures.Find("Comp").DrawRotate(surface, 700, 500, 64, 64, 0, 37);
    }
};

void BM_BusySkyFrame(benchmark::State& state) {
    // The scene is built outside the timed loop, so only Frame is measured. DoNotOptimize and
    // ClobberMemory keep the drawing from being optimised away.
    Scene scene;
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.surface.pixels());
        benchmark::ClobberMemory();
    }
}
// Ten repetitions in milliseconds, reporting only aggregates such as the median.
BENCHMARK(BM_BusySkyFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
