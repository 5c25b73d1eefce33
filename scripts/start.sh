#!/usr/bin/env bash
# Builds everything, then starts the planetarium in its working folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build.sh"
if [ ! -x "$top/build/bin/Corvela" ]; then
  echo "The sky viewer is not built yet."
  exit 0
fi
cd "$top/build/run"
exec "$top/build/bin/Corvela" "$@"
