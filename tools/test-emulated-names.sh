#!/usr/bin/env bash
# Runs the road's name tests that tools/test.sh leaves out on the emulated i386
# roads (tools/emulated-name-tests.sh), in its build/ and on its real i386 server.
# Run tools/test.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/stage.sh
source tools/emulated-name-tests.sh

stage "i386 name tests" ctest --test-dir build --output-on-failure -j "$(tools/test-slots.sh)" \
  -R "$emulated_name_tests"
