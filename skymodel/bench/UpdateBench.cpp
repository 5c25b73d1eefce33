// The recompute with a full catalogue: 3144 stars, 1600 boundary points,
// 100 deep-sky objects, figures and asterisms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "UnitAstro.h"
#include "UnitStar.h"

namespace {

// Builds a model at catalogue sizes from repeatable pseudo-random data. SeedRandom(7) fixes the
// tree layout that InitSky draws, and the fixed mt19937 seed fixes every position, so runs time
// the same work.
std::unique_ptr<TCorvela> FullSky() {
    InitUnitAstro();
    auto m = std::make_unique<TCorvela>();
    star::SeedRandom(7);
    m->InitSky();
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> u(0, 1);
    auto lon = [&] { return 2 * std::numbers::pi * u(gen); };
    // asin(2u-1) spreads points evenly over the sphere instead of crowding the poles: u=0.5 gives
    // 0, u=1 gives pi/2.
    auto lat = [&] { return std::asin(2 * u(gen) - 1); };
    m->StarCount = CatalogueStarCount;
    for (int i = 1; i <= CatalogueStarCount; ++i) {
        m->Stars[i].Lon = lon();
        m->Stars[i].Lat = lat();
        // Truncation gives -15..49, all below StarLimit 65, so no star is dropped by the faint
        // limit.
        m->Stars[i].Mag = static_cast<int32_t>(u(gen) * 65) - 15;
        m->Stars[i].Group = 1 + i % 88;
    }
    for (int k = 1; k <= 700; ++k) {
        // Endpoints stay in 1..3144: for k=700, 2800%3144+1 = 2801.
        m->ConstLines[k] = {1 + k * 4 % CatalogueStarCount, 1 + k * 7 % CatalogueStarCount,
                            1 + k % 88};
        m->AsterLines[k] = {1 + k * 3 % CatalogueStarCount, 1 + k * 5 % CatalogueStarCount,
                            1 + k % 300};
    }
    for (int i = 1; i <= BoundaryCapacity; ++i) {
        m->Boundaries[i].Lon = lon();
        m->Boundaries[i].Lat = lat();
        // Rings of 19 points; Mag is 1 only on every nineteenth point, closing a ring. 1600 =
        // 84*19+4, so points 1597..1600 get group 85 and no closing point.
        m->Boundaries[i].Group = 1 + (i - 1) / 19 % 88;
        m->Boundaries[i].Mag = i % 19 == 0;
    }
    for (int i = 1; i <= DeepSkyCapacity; ++i) {
        m->DeepSky[i].Lon = lon();
        m->DeepSky[i].Lat = lat();
    }
    for (int g = 1; g <= 88; ++g) {
        m->Constellations[g].RA = lon();
        m->Constellations[g].Dec = lat();
    }
    m->Year = 2002;
    m->Month = 12;
    m->Day = 15;
    m->Hour = 21;
    m->TimeZone = 8;
    m->Latitude = 0.7;
    m->Longitude = 2.03;
    m->ViewAltitude = 0.7;
    m->ViewWidth = 800;
    m->ViewHeight = 432;
    m->Zoom = 533;
    m->StarLimit = 65;
    m->DisplayFlags = dfGround | dfNet | dfConst;
    return m;
}

void BM_TCorvelaUpdate(benchmark::State& state) {
    auto m = FullSky();
    int minute = 0;
    for (auto _ : state) {
        // Each pass sets a new minute, so Update sees a new moment, as when time flows.
        m->Minute = minute++ % 60; // a new moment each time, as when time flows
        m->Update();
        benchmark::DoNotOptimize(m->Stars[1].X);
    }
}
BENCHMARK(BM_TCorvelaUpdate)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
