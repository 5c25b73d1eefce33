#!/usr/bin/env bash
# Whole-program CPU use of the planetarium under Xvfb, on a display of its
# own: the start-up to the first frame on the screen, then 30 s idle, then
# 30 s with time flow running (started by the program's own key, A). CPU
# time is user and system time of all the process's threads; per frame is
# per second divided by the frame timer's 30.3 ticks (33 ms each).
#
#   scripts/measure-cpu.sh [-d :N] [-s WxH] [-t seconds] [-r rounds] [BUILD ...]
#
# Each BUILD is a build folder holding bin/Corvela and run/ (default: this
# checkout's build/). With several builds the runs alternate, round after
# round, so that a before/after comparison sees the same load; on a shared
# machine pin the whole script to free cores (taskset -c 4-7 scripts/...).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

display=:99
screen=1024x768
seconds=30
rounds=1
while getopts "d:s:t:r:" opt; do
  case $opt in
    d) display=$OPTARG ;;
    s) screen=$OPTARG ;;
    t) seconds=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
builds=()
for b in "${@:-$top/build}"; do
  [ -x "$b/bin/Corvela" ] && [ -d "$b/run" ] || { echo "no $b/bin/Corvela with $b/run" >&2; exit 1; }
  builds+=("$(cd "$b" && pwd)")
done
missing=()
for tool in Xvfb xdotool xdpyinfo xwd openbox; do
  command -v $tool >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "needed: ${missing[*]} (scripts/install-deps.sh installs them:" \
    "xvfb xdotool x11-utils x11-apps openbox)" >&2
  exit 1
fi

work=$(mktemp -d)
xvfb_pid= wm_pid= app_pid=
stop() { [ -n "$1" ] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null || true; }
cleanup() {
  stop "$app_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# Our own X server: refuse a display that is taken, and make sure the one
# that answers is ours.
if [ -e "/tmp/.X${display#:}-lock" ] || [ -e "/tmp/.X11-unix/X${display#:}" ]; then
  echo "display $display is in use: give another with -d" >&2
  exit 1
fi
Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
up=
for _ in $(seq 100); do
  kill -0 "$xvfb_pid" 2>/dev/null || break
  if xdpyinfo >/dev/null 2>&1; then up=1; break; fi
  sleep 0.1
done
if [ -z "$up" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
  echo "Xvfb did not start on $display:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
# A window manager, as on a desktop: it hands the window the focus the
# frame timer needs.
openbox >"$work/wm.log" 2>&1 &
wm_pid=$!
sleep 1

now_ns() { date +%s%N; }
# CPU time of a process so far, in nanoseconds: what the scheduler ran its
# threads for (user and system), exact where clock-tick counts are coarse.
cpu_ns() {
  local stats
  stats=$(cat /proc/"$1"/task/*/schedstat 2>/dev/null) || return 1
  # %.0f: some awks cut %d at 2^31 (2.1 s).
  awk '{ s += $1 } END { printf "%.0f\n", s }' <<<"$stats"
}
# The window's pixels: a fingerprint, and whether any is not black.
picture() { xwd -silent -id "$1" 2>/dev/null | tail -c $((800 * 600 * 4)); }
drawn() { [ "$(picture "$1" | tr -d '\0' | head -c 1 | wc -c)" -gt 0 ]; }
fingerprint() { picture "$1" | md5sum | cut -d' ' -f1; }

fail() {
  echo "$1: $2" >&2
  [ -s "$work/out.log" ] && sed 's/^/  | /' "$work/out.log" >&2
  stop "$app_pid"
  app_pid=
  exit 1
}

# Prints "build start-ms start-cpu-ms idle-cpu-ns flow-cpu-ns".
measure() {
  local build=$1 window= t0 c0 t1 t2 t3 start_ms start_cpu before
  export XDG_CONFIG_HOME="$work/config.$RANDOM"
  mkdir -p "$XDG_CONFIG_HOME"
  t0=$(now_ns)
  (cd "$build/run" && SDL_AUDIODRIVER=dummy exec "$build/bin/Corvela" >"$work/out.log" 2>&1) &
  app_pid=$!
  # The sky window (found by the program's process, not by its title alone),
  # then its first frame on the screen.
  while [ -z "$window" ]; do
    kill -0 "$app_pid" 2>/dev/null || fail "$build" "the program ended before its window came up"
    [ $(($(now_ns) - t0)) -lt 20000000000 ] || fail "$build" "no window within 20 s"
    window=$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Qorvane$' 2>/dev/null | head -1) || true
    [ -n "$window" ] || sleep 0.01
  done
  until drawn "$window"; do
    kill -0 "$app_pid" 2>/dev/null || fail "$build" "the program ended before its first frame"
    [ $(($(now_ns) - t0)) -lt 20000000000 ] || fail "$build" "no frame within 20 s"
    sleep 0.01
  done
  start_ms=$((($(now_ns) - t0) / 1000000))
  start_cpu=$(cpu_ns "$app_pid") || fail "$build" "the program ended after its first frame"
  start_cpu=$((start_cpu / 1000000))

  sleep 5 # past the splash and the first frames
  c0=$(cpu_ns "$app_pid") || fail "$build" "the program ended while idle"
  sleep "$seconds"
  t1=$(cpu_ns "$app_pid") || fail "$build" "the program ended while idle"

  # A real key press (XTEST) to the focused window: time flow on, which
  # changes the status line on every tick.
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  before=$(fingerprint "$window")
  xdotool key a
  sleep 2
  [ "$(fingerprint "$window")" != "$before" ] || fail "$build" "time flow did not start (key A)"
  t2=$(cpu_ns "$app_pid") || fail "$build" "the program ended with time flow"
  sleep "$seconds"
  t3=$(cpu_ns "$app_pid") || fail "$build" "the program ended with time flow"
  stop "$app_pid"
  app_pid=
  echo "$build $start_ms $start_cpu $((t1 - c0)) $((t3 - t2))"
}

# Averages the runs of each build, in the order the builds were given.
report() {
  awk -v s="$seconds" '
    { if (!($1 in n)) order[++builds] = $1
      n[$1]++; sm[$1] += $2; sc[$1] += $3; i[$1] += $4; f[$1] += $5 }
    END {
      fps = 1000 / 33
      for (k = 1; k <= builds; k++) {
        b = order[k]; m = n[b]
        printf "%s%s\n  first frame %5.0f ms (%4.0f ms CPU)   idle %.4f CPU-s/s %.3f ms/frame" \
               "   time flow %.4f CPU-s/s %.3f ms/frame\n",
               b, (m > 1 ? " (mean of " m ")" : ""), sm[b] / m, sc[b] / m,
               i[b] / m / 1e9 / s, i[b] / m / 1e6 / s / fps, f[b] / m / 1e9 / s, f[b] / m / 1e6 / s / fps
      }
    }' "$@"
}

echo "screen $screen on $display, ${seconds} s idle and ${seconds} s time flow, $rounds round(s)"
for r in $(seq "$rounds"); do
  for b in "${builds[@]}"; do
    measure "$b" >"$work/run"
    report "$work/run"
    cat "$work/run" >>"$work/runs"
  done
done
if [ "$rounds" -gt 1 ]; then
  echo "mean of the rounds:"
  report "$work/runs"
fi
