#!/usr/bin/env bash
# Configures build-tsan/ with ThreadSanitizer and builds only the bridge's client and
# server test binaries and servers that tools/test-thread-sanitized.sh runs, which
# keeps the build short. Arguments are passed to the configure. Run
# tools/install-deps.sh once first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/stage.sh

stage "thread-sanitized configure" cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVXL_SANITIZE=thread \
  -DVXL_TEST_DATABASE_LANES="$(tools/test-slots.sh)" "$@"
stage "thread-sanitized build" cmake --build build-tsan --target OdbcShmTransportTests ShmServerProcessTests OdbcShmServerTests OdbcShmServerDriverTests \
  OdbcClientLibDriverTests VxOdbcShmServer64 OdbcShmServer32
