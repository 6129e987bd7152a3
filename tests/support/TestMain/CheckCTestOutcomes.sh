#!/usr/bin/env bash
# Builds the set-up failure probe, runs its tests through CTest as the test run does
# and checks what CTest makes of each: a suite whose set-up threw has failed, a test
# that skipped itself is skipped, a passing test passed.
#
#   CheckCTestOutcomes.sh <probe sources> <probe build> <cmake> <ctest> <generator> <C++ compiler> <source root>
set -uo pipefail
probe=$1 build=$2 cmake=$3 ctest=$4

if ! "$cmake" -S "$probe" -B "$build" -G "$5" -DCMAKE_CXX_COMPILER="$6" -DVXL_SOURCE_ROOT="$7" >"$build.log" 2>&1 ||
   ! "$cmake" --build "$build" >>"$build.log" 2>&1; then
  cat "$build.log"
  echo "the probe did not build"
  exit 1
fi

output=$("$ctest" --test-dir "$build" 2>&1)
status=$?
printf '%s\n' "$output"

failed=0
expect() {
  if ! grep -Eq "$1" <<<"$output"; then
    echo "expected a line matching: $1"
    failed=1
  fi
}
expect 'SetUpThrows\.Probe \.+\*\*\*Failed'
expect 'SkipsItself\.Probe \.+\*\*\*Skipped'
expect 'Passes\.Probe \.+ +Passed'
if [ "$status" -eq 0 ]; then
  echo "ctest passed a run in which a set-up failed"
  failed=1
fi
exit "$failed"
