#!/usr/bin/env bash
# Runs .ci/run as CI does, from a fresh clone of this checkout's HEAD pinned to a
# number of cores (2 by default: the smallest machine CI may get), and shows where
# the time went: each stage's wall time, the slowest tests of each test run and the
# slowest steps of each build.
#
#   tools/ci-profile.sh [--cores N] [--keep DIR] [--top N]
#
# The clone stays in DIR (default: a new folder under /tmp), with the run's output
# in DIR/ci.log; tools/ci-profile.sh --report DIR shows a finished run's figures
# again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

cores=2 dir="" top=30 report_only=""
while [ $# -gt 0 ]; do
  case $1 in
    --cores) cores=$2; shift 2 ;;
    --keep) dir=$2; shift 2 ;;
    --top) top=$2; shift 2 ;;
    --report) report_only=1; dir=$2; shift 2 ;;
    *) echo "usage: $0 [--cores N] [--keep DIR] [--top N] | --report DIR" >&2; exit 2 ;;
  esac
done

# The slowest tests of one ctest run, from the per-test times ctest keeps.
slowest_tests() {
  local build=$1 costs=$1/Testing/Temporary/CTestCostData.txt
  [ -f "$costs" ] || return 0
  echo "--- the $top slowest tests of $(basename "$build") (seconds)"
  # Lines are "<name> <runs> <seconds>" up to the "---" that starts the failed list.
  awk '/^---/ { exit } NF >= 3 { printf "%8.1f  %s\n", $NF, $1 }' "$costs" | sort -rn | sed -n "1,${top}p"
  awk '/^---/ { exit } NF >= 3 { sum += $NF; n++ } END { printf "%8.1f  sum over %d tests\n", sum, n }' "$costs"
}

# The slowest steps of one build and of the builds it runs inside it (the i386
# server, the fuzzers), from ninja's logs: a step with several outputs is logged
# once for each, and is told once, by its command.
slowest_steps() {
  local build=$1 log
  echo "--- the $top slowest build steps of $(basename "$build") (seconds)"
  while IFS= read -r log; do
    awk -v prefix="${log#"$build"/}" 'NR > 1 && !seen[$5]++ {
        sub(/\.ninja_log$/, "", prefix); printf "%8.1f  %s%s\n", ($2 - $1) / 1000, prefix, $4 }' "$log"
  done < <(find "$build" -name .ninja_log) | sort -rn | sed -n "1,${top}p"
}

report() {
  echo "=== stage times"
  sed -n '/^ci: wall time and processor time of each stage/,$p' "$dir/ci.log"
  local build
  for build in "$dir/build" "$dir/build-sanitized" "$dir/build-tsan"; do
    [ -d "$build" ] || continue
    echo "=== $(basename "$build")"
    slowest_tests "$build"
    slowest_steps "$build"
  done
}

if [ -z "$report_only" ]; then
  [ -n "$dir" ] || dir=$(mktemp -d /tmp/vxl-ci-profile.XXXXXX)
  [ ! -e "$dir/.git" ] || { echo "$dir already holds a clone; name another folder" >&2; exit 2; }
  git clone -q "$here" "$dir"
  echo "ci-profile: .ci/run in $dir on $cores cores; output in $dir/ci.log"
  status=0
  (cd "$dir" && CI=true taskset -c "0-$((cores - 1))" bash .ci/run </dev/null >"$dir/ci.log" 2>&1) || status=$?
  echo "ci-profile: .ci/run ended with exit status $status"
fi
report
exit "${status:-0}"
