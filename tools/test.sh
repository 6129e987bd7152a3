#!/usr/bin/env bash
# Configures, builds and runs every test. Run tools/install-deps.sh once first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/stage.sh

stage configure cmake -S . -B build -G Ninja
stage build cmake --build build
stage tests ctest --test-dir build --output-on-failure -j "$(tools/test-slots.sh)"
