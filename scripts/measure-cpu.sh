#!/usr/bin/env bash
# Whole-program CPU use of the planetarium under Xvfb: 30 s idle, then 30 s
# with time flow running (the A key), measured as the CPU time of the
# process (all its threads). Prints CPU-seconds per second and CPU-milliseconds per frame (the
# frame timer runs every 33 ms, so a second holds about 30.3 frames).
#
#   scripts/measure-cpu.sh [-d :N] [-s WxH] [-t seconds] [-r repeats] [BUILD ...]
#
# Each BUILD is a build folder holding bin/Corvela and run/ (default: this
# checkout's build/). With several builds the runs alternate, so that a
# before/after comparison sees the same load on a shared machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

display=:99
screen=1024x768
seconds=30
repeats=1
while getopts "d:s:t:r:" opt; do
  case $opt in
    d) display=$OPTARG ;;
    s) screen=$OPTARG ;;
    t) seconds=$OPTARG ;;
    r) repeats=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=("$top/build")

for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "$tool is needed (apt-get install xvfb xdotool)"; exit 1; }
done
for b in "${builds[@]}"; do
  [ -x "$b/bin/Corvela" ] || { echo "no $b/bin/Corvela"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

if [ -e "/tmp/.X${display#:}-lock" ]; then
  echo "display $display is in use: give another with -d"
  exit 1
fi
Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start on $display"; exit 1; }
if command -v openbox >/dev/null; then
  openbox >"$work/wm.log" 2>&1 &
  wm_pid=$!
  sleep 1
fi

# CPU time of a process so far, in nanoseconds: what the scheduler ran its
# threads for (user and system), exact where clock-tick counts are coarse.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%d\n", s }'; }

# Prints "name idle-cpu/s idle-ms/frame flow-cpu/s flow-ms/frame".
measure() {
  local build=$1 pid window t0 t1 t2 t3
  export XDG_CONFIG_HOME="$work/config.$RANDOM"
  mkdir -p "$XDG_CONFIG_HOME"
  (cd "$build/run" && SDL_AUDIODRIVER=dummy exec "$build/bin/Corvela" >"$work/out.log" 2>&1) &
  pid=$!
  window=$(timeout 20 xdotool search --sync --pid "$pid" --name '^Qorvane$' | head -1) || true
  if [ -z "$window" ]; then
    echo "$build: no window" >&2
    kill "$pid" 2>/dev/null || true
    return 1
  fi
  sleep 5 # past the splash and the first frames
  t0=$(cpu_ns "$pid")
  sleep "$seconds"
  t1=$(cpu_ns "$pid")
  # A real key press (XTEST) to the focused window: time flow on.
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  xdotool key a
  sleep 2
  t2=$(cpu_ns "$pid")
  sleep "$seconds"
  t3=$(cpu_ns "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v b="$build" -v i=$((t1 - t0)) -v f=$((t3 - t2)) -v s="$seconds" 'BEGIN {
    fps = 1000 / 33
    printf "%-40s idle %.4f CPU-s/s %.3f ms/frame   time flow %.4f CPU-s/s %.3f ms/frame\n",
      b, i / 1e9 / s, i / 1e6 / s / fps, f / 1e9 / s, f / 1e6 / s / fps }'
}

echo "screen $screen on $display, ${seconds} s each, $repeats round(s)"
for r in $(seq "$repeats"); do
  for b in "${builds[@]}"; do measure "$(cd "$b" && pwd)"; done
done
