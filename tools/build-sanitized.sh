#!/usr/bin/env bash
# Configures and builds the x86-64 side with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitized/, for tools/test-sanitized.sh.
# Arguments are passed to the configure. Run tools/install-deps.sh once first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/stage.sh

stage "sanitized configure" cmake -S . -B build-sanitized -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVXL_SANITIZE=ON \
  -DVXL_TEST_DATABASE_LANES="$(tools/test-slots.sh)" "$@"
stage "sanitized build" cmake --build build-sanitized
