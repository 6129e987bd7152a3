# Sourced by .ci/run and the test scripts. stage <name> <command...> runs the
# command and prints its wall time when it ends, failed or not, and the processor
# time its processes used (user and system, of every process it waited for; a
# database server it started runs on its own and is not counted). The processor
# time tells what the stage costs on a machine with fewer cores: on two cores a
# stage that keeps them busy takes about half of it. With VXL_STAGE_LOG naming a
# file, both are added there as well, for the CI's closing table.

# children_cpu_seconds <variable>: sets the variable to the processor seconds this
# shell's waited-for children have used so far. It runs in this shell, not in a
# command substitution, whose subshell would count only its own children.
children_cpu_seconds() {
  local record
  record=$(mktemp)
  times >"$record"
  printf -v "$1" '%s' "$(awk 'NR == 2 { for (i = 1; i <= NF; i++) { split($i, ms, "m"); total += ms[1] * 60 + ms[2] } }
       END { printf "%d", total }' "$record")"
  rm -f "$record"
}

stage() {
  local name=$1 started=$SECONDS cpu_before cpu_after status=0
  shift
  children_cpu_seconds cpu_before
  "$@" || status=$?
  children_cpu_seconds cpu_after
  local took=$((SECONDS - started)) cpu=$((cpu_after - cpu_before)) outcome=""
  [ "$status" -eq 0 ] || outcome=" (failed, exit status $status)"
  echo "stage '$name' took $took s, $cpu processor s$outcome"
  if [ -n "${VXL_STAGE_LOG:-}" ]; then
    printf '%6d s %7d cpu-s  %s%s\n' "$took" "$cpu" "$name" "$outcome" >>"$VXL_STAGE_LOG"
  fi
  return "$status"
}
