#!/usr/bin/env bash
# Configures, builds and runs every test but the road's name tests on the emulated
# i386 roads, which tools/test-emulated-names.sh runs after it. Run
# tools/install-deps.sh once first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/stage.sh

# One copy of the test databases for each test ctest runs at once: making more only
# costs the start of the run.
stage configure cmake -S . -B build -G Ninja -DVXL_TEST_DATABASE_LANES="$(tools/test-slots.sh)"
stage build cmake --build build
# The road's name tests on the emulated i386 roads run in a run of their own
# afterwards (tools/test-emulated-names.sh); the list tells why.
source tools/emulated-name-tests.sh
stage tests ctest --test-dir build --output-on-failure -j "$(tools/test-slots.sh)" -E "$emulated_name_tests"
