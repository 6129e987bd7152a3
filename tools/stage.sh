# Sourced by .ci/run and the test scripts. stage <name> <command...> runs the
# command and prints its wall time when it ends, failed or not; with VXL_STAGE_LOG
# naming a file, the time is added there as well, for the CI's closing table.
stage() {
  local name=$1 started=$SECONDS status=0
  shift
  "$@" || status=$?
  local took=$((SECONDS - started)) outcome=""
  [ "$status" -eq 0 ] || outcome=" (failed, exit status $status)"
  echo "stage '$name' took $took s$outcome"
  if [ -n "${VXL_STAGE_LOG:-}" ]; then
    printf '%6d s  %s%s\n' "$took" "$name" "$outcome" >>"$VXL_STAGE_LOG"
  fi
  return "$status"
}
