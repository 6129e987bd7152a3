#!/usr/bin/env bash
# Builds what the checked test runs need: the memory-checked build
# (tools/build-sanitized.sh) and the race-checked one (tools/build-thread-sanitized.sh),
# both configured with the arguments given. CI runs it beside the plain tests.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/build-sanitized.sh "$@"
tools/build-thread-sanitized.sh "$@"
