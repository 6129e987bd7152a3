#!/usr/bin/env bash
# Configures, builds and runs every test. Run tools/install-deps.sh once first.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
