#!/usr/bin/env bash
# Builds the programs and their working folder, not the tests (the test
# command builds those), then starts the planetarium in that folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/build.sh" Corvela Drestel workfolder
cd "$top/build/run"
exec "$top/build/bin/Corvela" "$@"
