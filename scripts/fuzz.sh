#!/usr/bin/env bash
# Runs the fuzz targets for a bounded time each.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); TARGETs from the list below (default all).
# JOBS=n runs n targets at a time (default 2). Builds the targets with clang
# into build-fuzz/ (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer)
# over the working folder of the ordinary build (build/run, built first when
# missing). Each target starts from its kept inputs (<module>/tests/fuzz/
# <target>/) and its corpus of earlier runs (build-fuzz/corpus/<target>/).
# A finding is written to build-fuzz/findings/<target>/; once mended, keep
# it beside the seeds as repro-<what> so that the test suite runs it. The
# exit status is 1 when any target found something.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true

# target, module that holds its kept inputs, longest input
targets=(
  "stardata   skymodel      4096"
  "stories    skymodel      8192"
  "cities     skymodel      6432"
  "config     skymodel      12000"
  "settings   platform/core 4096"
  "pictures   platform/core 65536"
  "layouttext skyview/core  8192"
  "scenefiles skyview/core  30000"
  "programme  skyview/core  100000"
  "helpfile   skyview/core  16384"
  "music      platform/qt   16384"
)

wanted=("$@")
if [ ${#wanted[@]} -eq 0 ]; then
  for t in "${targets[@]}"; do wanted+=("${t%% *}"); done
fi
for w in "${wanted[@]}"; do
  found=no
  for t in "${targets[@]}"; do [ "${t%% *}" = "$w" ] && found=yes; done
  [ $found = yes ] || { echo "unknown target: $w" >&2; exit 2; }
done

if ! command -v clang++ >/dev/null; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends clang >/dev/null
fi
[ -f "$top/build/run/StarData.dat" ] || bash "$top/scripts/build.sh"

out=$top/build-fuzz
export ASAN_OPTIONS=detect_leaks=0 # the build runs instrumented tools
CC=clang CXX=clang++ cmake -S "$top" -B "$out" -G Ninja -DCORVELA_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j"$(nproc)" --target $(printf 'fuzz_%s ' "${wanted[@]}")

export CORVELA_RUN_DIR=$top/build/run
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_one() {
  local name=$1 module=$2 maxlen=$3
  local corpus=$out/corpus/$name findings=$out/findings/$name
  mkdir -p "$corpus" "$findings" "$out/logs"
  # Leaks are looked for once, at the end of the run: looking after every
  # input runs each one twice.
  "$out/bin/fuzz_$name" -max_total_time="$seconds" -max_len="$maxlen" -timeout=30 -detect_leaks=0 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$top/$module/tests/fuzz/$name" >"$out/logs/$name.log" 2>&1
}

jobs_max=${JOBS:-2}
pids=()
names=()
for w in "${wanted[@]}"; do
  for t in "${targets[@]}"; do
    read -r name module maxlen <<<"$t"
    [ "$name" = "$w" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do sleep 1; done
    echo "fuzzing $name for ${seconds}s"
    run_one "$name" "$module" "$maxlen" &
    pids+=($!)
    names+=("$name")
  done
done

status=0
printf '\n%-11s %10s %8s %8s %7s %8s  %s\n' target executions per-sec coverage corpus seconds result
for i in "${!pids[@]}"; do
  name=${names[$i]}
  log=$out/logs/$name.log
  result=clean
  wait "${pids[$i]}" || result="FINDING (see $log)"
  [ "$result" = clean ] || status=1
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1 || true)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1 || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  units=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1 || true)
  printf '%-11s %10s %8s %8s %7s %8s  %s\n' "$name" "${execs:--}" "${speed:--}" "${cov:--}" \
    "${units:--}" "${secs:--}" "$result"
done
exit $status
