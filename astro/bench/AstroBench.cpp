// Cost of one solar-system table, the astronomy part of every sky recompute.
#include <benchmark/benchmark.h>

#include "UnitAstro.h"

namespace {

void BM_ComputeSolarSystem(benchmark::State& state) {
    InitUnitAstro();
    const long double d = DayNumber(2026, 12, 15, 21, 30, 8);
    for (auto _ : state) {
        ComputeSolarSystem(d);
        benchmark::DoNotOptimize(SolarBodies[10].RA);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComputeSolarSystem)->Unit(benchmark::kMicrosecond);

} // namespace
