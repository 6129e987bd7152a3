#!/usr/bin/env bash
# Configures, builds and runs every test. Run tools/install-deps.sh once first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/stage.sh

# One copy of the test databases for each test ctest runs at once: making more only
# costs the start of the run.
stage configure cmake -S . -B build -G Ninja -DVXL_TEST_DATABASE_LANES="$(tools/test-slots.sh)"
stage build cmake --build build
stage tests ctest --test-dir build --output-on-failure -j "$(tools/test-slots.sh)"
