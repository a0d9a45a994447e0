#!/usr/bin/env bash
# Runs every bench_* executable of a release build BENCH_RUNS times (default 5)
# and prints one table of medians with their spread; see tools/bench-harness.py.
#   tools/run-benchmarks.sh BUILD_DIR OUT_JSON [--runs N] [--only physics,car]
set -euo pipefail
exec python3 "$(dirname "$0")/bench-harness.py" "$@"
