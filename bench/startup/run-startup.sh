#!/usr/bin/env bash
# Start-up figures of the real window over a shop's data directory:
#   bench/startup/run-startup.sh [DATA_DIR] [RUNS]
# Each run prints one JSON object (see bench/README.md). The sign-in is a
# stand-in where the directory has none, and the server address is a closed
# loopback port, so the first sync is skipped at once, as for a shop offline.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
data=${1:-/tmp/stockmere-fixture}
runs=${2:-5}
app="$root/build/release/src/stockmere"
[ -x "$app" ] || { echo "build the release preset first: cmake --build --preset release --target stockmere" >&2; exit 2; }
for _ in $(seq "$runs"); do
  xvfb-run -a -s "-screen 0 1920x1080x24" "$app" --data "$data" --server http://127.0.0.1:9 --startup-figures 2>/dev/null
done
