// Benchmarks of the speed targets; built by default, never run by CI.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
