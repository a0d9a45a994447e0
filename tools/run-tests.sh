#!/usr/bin/env bash
# The test suite of a build, once through. A test played in a real window
# (CTest label "window": real X input on real time, where a starved machine
# can make a step miss its moment) that fails is run once more, alone; one
# that passes then is listed as FLAKY in the summary, never passed over in
# silence. Every other test gets one run.
#
# Exit status: 0 when every test passed, possibly after a window test's
# second run; 1 when any other test failed or a window test failed twice;
# ctest's own status when it found no tests to run.
#   tools/run-tests.sh BUILD_DIR [JOBS]
# CTEST_ARGS adds to ctest's selection (e.g. "-LE allcars").
set -uo pipefail
dir=${1:?usage: tools/run-tests.sh BUILD_DIR [JOBS]}
jobs=${2:-2}
cd "$dir" || exit 2

failed_log=Testing/Temporary/LastTestsFailed.log
rm -f "$failed_log"
# shellcheck disable=SC2086 # CTEST_ARGS is a list of words
ctest --output-on-failure -j "$jobs" --timeout 600 ${CTEST_ARGS:-}
status=$?
[ "$status" -eq 0 ] && exit 0
# No list of failed tests: ctest itself did not get to run them.
[ -s "$failed_log" ] || exit "$status"

mapfile -t failed < <(cut -d: -f2- "$failed_log")
mapfile -t window < <(ctest -N -L '^window$' | sed -n 's/^ *Test *#[0-9]*: *//p')
is_window() {
  local name
  for name in "${window[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}

other=() flaky=() twice=()
for name in "${failed[@]}"; do
  if ! is_window "$name"; then
    other+=("$name")
    continue
  fi
  echo "== $name failed: its second run =="
  if ctest --output-on-failure --timeout 600 -R "^$(printf '%s' "$name" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"; then
    flaky+=("$name")
  else
    twice+=("$name")
  fi
done

echo
echo "== test summary =="
for name in "${flaky[@]}"; do echo "FLAKY: $name (failed, then passed on its second run)"; done
for name in "${twice[@]}"; do echo "FAILED: $name (both runs)"; done
for name in "${other[@]}"; do echo "FAILED: $name"; done
[ ${#other[@]} -eq 0 ] && [ ${#twice[@]} -eq 0 ]
